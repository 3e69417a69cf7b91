/*
 * Each entry makes a new title screen and adds it to the game's widget manager; leaving removes
 * it, and RegisterTitle registers one such state by name.
 */
#include "TitleState.h"

#include "game/GameApp.h"
#include "game/TitleScreen.h"
#include "widgets/WidgetManager.h"

TitleState::TitleState(GameApp* app) : app(app) {}

TitleState::~TitleState() = default;

void TitleState::Enter()
{
    screen = std::make_unique<TitleScreen>(app);
    app->widgetManager->AddWidget(screen.get());
}

void TitleState::Leave()
{
    // Guards a Leave before any Enter; the removed screen stays owned here until the next Enter
    // replaces it.
    if (screen) {
        app->widgetManager->RemoveWidget(screen.get());
    }
}

void RegisterTitle(GameStateListener* states, const std::string& name, GameApp* app)
{
    auto* title = new TitleState(app);
    title->listener = states;
    states->Register(name, title);
}
