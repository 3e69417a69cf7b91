/*
 * Shows the shared town on its own: each update steps the Town singleton and the hint logic, and
 * each draw paints the town with the hints above it. A click-to-continue label fades in on entry
 * and out on leave, and a left-button press fades the screen out and then pops it from the state
 * manager that registered it.
 */
#include "screens/TownScreen.h"

#include "app/GameStateManager.h"
#include "app/TolmAppBase.h"
#include "core/Callback.h"
#include "gamewidgets/FadingLabel.h"
#include "town/HintWindowLogic.h"
#include "town/Town.h"
#include "widgets/WidgetManager.h"

TownScreen::TownScreen() : label(std::make_unique<LabelClickToContinue>())
{
    // Hidden at once, without fading, so that the first OnEnter fades it in from nothing.
    label->SetShown(false, false);
    AddWidget(label.get());
    hintLogic = std::make_unique<HintWindowLogic>(Tolm::gTolmApp->widgetManager.get());
}

TownScreen::~TownScreen()
{
    // Detaches the label from the widget tree before the unique_ptr member destroys it after this
    // body.
    RemoveAllWidgets(false, false);
}

void TownScreen::OnEnter()
{
    Tolm::gTolmApp->widgetManager->SetFocus(this);
    label->SetShown(true, true);
}

// The label fades in from nothing on the next visit.
void TownScreen::OnLeave()
{
    BaseScreen::OnLeave();
    label->SetShown(false, true);
}

void TownScreen::Update()
{
    Widget::Update();
    Town::Instance()->Step();
    hintLogic->Update();
}

void TownScreen::UpdateFraction(float dt)
{
    Town::Instance()->Tick(dt);
    hintLogic->UpdateFraction(dt);
}

void TownScreen::Draw(Tolm::Graphics* g)
{
    Town::Instance()->Draw(*g);
    hintLogic->Draw(g);
}

void TownScreen::MouseDown(int x, int y, int signedClickCount)
{
    Widget::MouseDown(x, y, signedClickCount);
    if (Tolm::gTolmApp->widgetManager->IsLeftButtonDown()) {
        // The pop waits for the fade-out: PopSelf only runs as the leave's callback.
        LeaveWithCallback(std::make_unique<CB_Callback<TownScreen>>(this, &TownScreen::PopSelf));
    }
    hintLogic->MouseDown(x, y);
}

void TownScreen::MouseUp(int x, int y)
{
    hintLogic->MouseUp(x, y);
}

void TownScreen::MouseMove(int x, int y)
{
    hintLogic->MouseMove(x, y);
}

void TownScreen::PopSelf()
{
    // The listener is the GameStateManager that RegisterTownScreen set.
    listener->Pop();
}

void RegisterTownScreen(GameStateManager* manager, const std::string& name)
{
    auto* screen = new TownScreen();
    screen->listener = manager;
    manager->Register(name, screen);
}
