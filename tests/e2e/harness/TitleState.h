// The harness's state "Title": the game's title screen shown again after loading, from its first splash
// picture, and kept (it never goes on to the menu), so that a script sees its splashes and its loading bar
// at updates of its own choosing.
#pragma once

#include "app/GameState.h"

#include <memory>
#include <string>

class GameApp;
class TitleScreen;

class TitleState : public GameState
{
public:
    explicit TitleState(GameApp* app);
    ~TitleState() override;

    void Enter() override;
    void Leave() override;

private:
    GameApp* app;
    // Made anew at each entry, so that it starts from its first splash.
    std::unique_ptr<TitleScreen> screen;
};

void RegisterTitle(GameStateListener* states, const std::string& name, GameApp* app);
