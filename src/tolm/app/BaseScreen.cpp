/*
 * Runs a screen's entry and exit. Enter adds the screen to the widget manager with a fade-in, then
 * calls OnEnter. LeaveWithCallback starts a fade-out whose end calls Leave. Leave runs the stored
 * callback once and finishes leaving, unless that callback has already made the screen leave. The
 * switch helpers look up a state by name through the listener.
 */
#include "app/BaseScreen.h"

#include "app/TolmAppBase.h"
#include "widgets/FullscreenFadder.h"
#include "widgets/WidgetManager.h"

#include <utility>

using Tolm::gTolmApp;

BaseScreen::BaseScreen()
{
    Resize(0, 0, gTolmApp->width, gTolmApp->height);
    flagsChange.add |= Tolm::WidgetFlagMarkDirty;
}

void BaseScreen::RemoveFromManager()
{
    gTolmApp->widgetManager->RemoveWidget(this);
}

void BaseScreen::Enter()
{
    gTolmApp->widgetManager->AddWidget(this);
    new FullscreenFadder(true);
    OnEnter();
}

void BaseScreen::OnLeave()
{
    RemoveFromManager();
}

void BaseScreen::LeaveWithCallback(std::unique_ptr<baseCallback> callback)
{
    if (leaving || gTolmApp->shutDown) {
        return;
    }
    leaving = true;
    leaveCallback = std::move(callback);
    new FullscreenFadder(false, std::make_unique<CB_Callback<BaseScreen>>(this, &BaseScreen::Leave));
}

void BaseScreen::Leave()
{
    if (leaving && leaveCallback) {
        // Cleared before the callback runs, so a Leave that the callback causes finishes the
        // leaving itself and sets hasLeft, which makes this call return.
        leaving = false;
        // It usually leaves this screen again through the state machine.
        InvokeOnce(leaveCallback);
        if (hasLeft) {
            return;
        }
    }
    leaving = false;
    hasLeft = true;
    OnLeave();
    RemoveFromManager();
}

GameState* BaseScreen::FindStateByName(const std::string& name)
{
    return listener ? listener->Find(name) : nullptr;
}

void BaseScreen::SwitchToState(const std::string& name)
{
    // An unknown name, or a missing listener, leaves the state unchanged.
    if (GameState* state = FindStateByName(name)) {
        listener->Switch(state);
    }
}

void BaseScreen::SwitchToMenuScreen()
{
    SwitchToState("MenuScreen");
}

void BaseScreen::SwitchToGameScreen()
{
    SwitchToState("GameScreen");
}

void BaseScreen::SwitchToTownUpgradeScreen()
{
    SwitchToState("TownUpgradeScreen");
}
