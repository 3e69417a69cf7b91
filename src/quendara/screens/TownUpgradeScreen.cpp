/*
 * Runs the town upgrade screen, where an upgrade panel of buy slots, a side panel and the shared
 * top panel slide over the living town, and a press on the free town puts them away behind a
 * click-to-continue label. A buy button's id maps to a slot and the slot to a building id. A
 * purchase is checked again against the profile, paid and marked built, and the building's effects
 * call back with the id to add it to the town and play a sound. After a purchase the panels slide
 * out, and the slots refresh only once the upgrade panel is hidden and the top panel is off
 * screen. Finishing a building group schedules a delayed stage-complete show.
 */
#include "screens/TownUpgradeScreen.h"

#include "app/GameStateManager.h"
#include "app/TolmAppBase.h"
#include "core/Callback.h"
#include "core/Random.h"
#include "effects/GfxDelay.h"
#include "gameeffects/GfxParticledText.h"
#include "gameeffects/GfxStageComplete.h"
#include "gamewidgets/FadingLabel.h"
#include "hud/TopPanel.h"
#include "profile/UserProfile.h"
#include "resources/ResourceLookups.h"
#include "town/BaseTownBuilding.h"
#include "town/BuildingsFactory.h"
#include "town/HintWindowLogic.h"
#include "town/Town.h"
#include "town/UpgradePanel.h"
#include "town/UpgradeSidePanel.h"
#include "widgets/WidgetManager.h"
#include "windows/ProfileWindows.h"

#include <iterator>
#include <string>

namespace {

constexpr int kKeyEnter = 13;
// What each debug key adds to the totals.
constexpr int kCheatAmount = 200;
// One of these is played at random each time a building is placed.
constexpr const char* kBuildSounds[] = {"SOUND_TOWN_BUILD1", "SOUND_TOWN_BUILD2", "SOUND_TOWN_BUILD3",
                                        "SOUND_TOWN_BUILD4"};

// Buy ids run from kFirstBuyId up to kFirstBuyId + kSlots - 1; id kFirstBuyId + 2, for example, is
// slot 2.
bool IsBuyButton(int id)
{
    return id >= UpgradePanel::kFirstBuyId && id < UpgradePanel::kFirstBuyId + UpgradePanel::kSlots;
}

} // namespace

TownUpgradeScreen::TownUpgradeScreen()
{
    upgradePanel = std::make_unique<UpgradePanel>(this);
    sidePanel = std::make_unique<UpgradeSidePanel>(this);
    AddWidget(upgradePanel.get());
    AddWidget(sidePanel.get());
    // The top panel is one shared instance, taken into this screen here and again on each OnEnter.
    AdoptTopPanel(*this);
    label = std::make_unique<LabelClickToContinue>();
    label->SetShown(false, false);
    AddWidget(label.get());
    hintLogic = std::make_unique<HintWindowLogic>(Tolm::gTolmApp->widgetManager.get());
}

TownUpgradeScreen::~TownUpgradeScreen()
{
    // Empties the widget tree before the owned panels are reset; the shared top panel is not owned
    // here and is left alone.
    RemoveAllWidgets(false, false);
    upgradePanel.reset();
    sidePanel.reset();
    label.reset();
    hintLogic.reset();
}

// The game screen may have taken the top panel since the last visit.
void TownUpgradeScreen::OnEnter()
{
    AdoptTopPanel(*this);
    Tolm::gTolmApp->widgetManager->SetFocus(this);
    Town::Instance()->RefreshBuilt();
    upgradePanel->RefreshSlots();
    // Each panel is hidden at once and then shown with sliding, so every visit slides the panels
    // in from out of view.
    upgradePanel->Show(false, false, nullptr);
    upgradePanel->Show(true, true, nullptr);
    sidePanel->Show(false, false);
    sidePanel->Show(true, true);
    TopPanel* top = TopPanel::Instance();
    top->SetShown(false, false);
    top->SetShown(true, true);
    panelsShown = true;
    // The slots were just refreshed, so no refresh is left waiting.
    refreshPending = false;
}

// Leaving drops a stage-complete show still waiting for its time.
void TownUpgradeScreen::OnLeave()
{
    BaseScreen::OnLeave();
    Town::Instance()->RefreshBuilt();
    Clear();
}

void TownUpgradeScreen::Update()
{
    Widget::Update();
    Town::Instance()->Step();
    UpdateEffects();
    // While the player has put the panels away or a refresh waits, they keep sliding out;
    // otherwise they slide in and the label fades.
    if (!panelsShown || refreshPending) {
        SlidePanels(false);
    } else {
        SlidePanels(true);
        label->SetShown(false, true);
    }
    if (upgradePanel->IsHidden()) {
        label->SetShown(true, true);
    }
    // Refreshing only while both panels are out of view keeps the slot faces from changing in
    // sight. panelsShown stays false after a purchase, so the panels stay out until the next press
    // on the town.
    if (refreshPending && upgradePanel->IsHidden() && !TopPanel::Instance()->IsOnScreen()) {
        refreshPending = false;
        upgradePanel->RefreshSlots();
    }
    hintLogic->Update();
}

void TownUpgradeScreen::SlidePanels(bool in)
{
    upgradePanel->Show(in, true, nullptr);
    sidePanel->Show(in, true);
    TopPanel::Instance()->SetShown(in, true);
}

void TownUpgradeScreen::UpdateFraction(float dt)
{
    Town::Instance()->Tick(dt);
    TickEffects(dt);
    hintLogic->UpdateFraction(dt);
}

void TownUpgradeScreen::Draw(Tolm::Graphics* g)
{
    Town::Instance()->Draw(*g);
    // Effects go above the town but below the hints.
    DrawEffects(*g);
    hintLogic->Draw(g);
}

// A press on a panel's button is the button's; one on the free town puts the panels away or brings them
// back.
void TownUpgradeScreen::MouseDown(int x, int y, int signedClickCount)
{
    Widget::MouseDown(x, y, signedClickCount);
    if (Tolm::gTolmApp->widgetManager->IsLeftButtonDown()) {
        panelsShown = !panelsShown;
    }
    hintLogic->MouseDown(x, y);
}

void TownUpgradeScreen::MouseUp(int x, int y, int signedClickCount)
{
    Widget::MouseUp(x, y, signedClickCount);
    hintLogic->MouseUp(x, y);
}

void TownUpgradeScreen::MouseMove(int x, int y)
{
    hintLogic->MouseMove(x, y);
}

void TownUpgradeScreen::KeyDown(int keyCode)
{
    if (keyCode == kKeyEnter) {
        // Enter works as the continue button.
        ButtonClicked(kContinueButton);
    }
}

// Lower case only: an upper-case letter is no debug key.
void TownUpgradeScreen::KeyChar(char ch)
{
    if (!Tolm::gTolmApp->GetBoolProperty("cheat_keys", false)) {
        return;
    }
    // Each key adds 200: one press of q takes 50 gold to 250.
    if (ch == 'q') {
        UserProfile::AddGold(kCheatAmount);
    } else if (ch == 'w') {
        UserProfile::AddFood(kCheatAmount);
    } else if (ch == 'e') {
        UserProfile::AddSupplies(kCheatAmount);
    }
    // Refreshed after any character, so the slots show what the new totals can buy.
    upgradePanel->RefreshSlots();
}

void TownUpgradeScreen::ButtonClicked(int id)
{
    if (id == kContinueButton) {
        // The switch runs as the leave's callback, after the fade-out.
        LeaveWithCallback(
            std::make_unique<CB_Callback<TownUpgradeScreen>>(this, &TownUpgradeScreen::SwitchToGameScreen));
    } else if (id == kSideButton) {
        LeaveWithCallback(
            std::make_unique<CB_Callback<TownUpgradeScreen>>(this, &TownUpgradeScreen::SwitchToMenuScreen));
    } else if (IsBuyButton(id)) {
        Purchase(id - UpgradePanel::kFirstBuyId);
    }
}

void TownUpgradeScreen::ButtonMouseEnter(int id)
{
    // Pointing at a buy button swaps the town's hint for that slot's entry on the panel.
    if (IsBuyButton(id)) {
        hintLogic->HideHint(true);
        upgradePanel->SelectSlot(id - UpgradePanel::kFirstBuyId);
    }
}

void TownUpgradeScreen::ButtonMouseLeave(int id)
{
    if (IsBuyButton(id)) {
        upgradePanel->HideHint(true);
    }
}

bool TownUpgradeScreen::CanBuy(int id)
{
    // False for an unknown id, a building already built, or any cost above the current stock. A
    // cost equal to the stock passes: a 200-gold building with 200 gold leaves 0.
    const BaseTownBuilding* building = BuildingsFactory::Instance()->GetById(id);
    return building && !UserProfile::IsBuildingBuilt(id) && building->GetCostGold() <= UserProfile::GetGold() &&
           building->GetCostFood() <= UserProfile::GetFood() &&
           building->GetCostSupplies() <= UserProfile::GetSupplies();
}

// The slots are refreshed only once the panel has slid out, so a click can come from a face shown before
// the last purchase was paid: the purchase is judged against the profile as it stands now.
void TownUpgradeScreen::Purchase(int slot)
{
    // Read before the building is marked built, so that a purchase completing its group can be
    // seen below.
    const int group = UserProfile::GetBuildingGroup();
    const int id = upgradePanel->SlotToBuildingId(slot);
    if (!CanBuy(id)) {
        // With a refresh already waiting, the faces are left to Update rather than changed in
        // view.
        if (!refreshPending) {
            upgradePanel->RefreshSlots();
        }
        return;
    }
    BaseTownBuilding* building = BuildingsFactory::Instance()->GetById(id);
    // Marked built and paid before the effect starts, so a second click on the same slot fails
    // CanBuy.
    UserProfile::SetBuildingBuilt(id);
    UserProfile::AddGold(-building->GetCostGold());
    UserProfile::AddFood(-building->GetCostFood());
    UserProfile::AddSupplies(-building->GetCostSupplies());
    building->StartBuildEffect(
        std::make_unique<CB_Callback_P1<TownUpgradeScreen, int>>(this, &TownUpgradeScreen::BuildDone, id),
        std::make_unique<CB_Callback_P1<TownUpgradeScreen, int>>(this, &TownUpgradeScreen::BuildPlaced, id));
    // Sends the panels out and holds the slot refresh until Update sees them hidden.
    panelsShown = false;
    refreshPending = true;
    hintLogic->HideHint(true);
    upgradePanel->RefreshHint();
    if (UserProfile::GetBuildingGroup() != group) {
        // The stage-complete show waits kStageCompleteDelay; OnLeave's Clear drops it if the
        // screen is left first.
        AddEffect(std::make_unique<GfxDelay>(kStageCompleteDelay, std::make_unique<CB_Callback<TownUpgradeScreen>>(
                                                                      this, &TownUpgradeScreen::ShowStageComplete)),
                  false);
    }
    // Last, so that the building rises behind a word that the save failed.
    SaveProgressTellingFailure();
}

void TownUpgradeScreen::BuildDone(int id)
{
    // Adds the building to the shared town, which every screen draws.
    Town::Instance()->BuildBuilding(id);
}

void TownUpgradeScreen::BuildPlaced(int id)
{
    if (BaseTownBuilding* building = BuildingsFactory::Instance()->GetById(id)) {
        building->StartPostBuildEffect();
    }
    // The draw counts from 1, as the sounds' names do.
    PlaySoundById(kBuildSounds[RandomRange(1, std::size(kBuildSounds)) - 1]);
}

void TownUpgradeScreen::ShowStageComplete()
{
    AddEffect(std::make_unique<GfxStageComplete>(), false);
    // Centred on the app's middle: on an 800 by 600 window, at 400, 300.
    AddEffect(std::make_unique<GfxParticledText>(Tolm::GetLocalizedText("stage_completed"),
                                                 GetFontById("FONT_BOARD_TEXT"), Tolm::gTolmApp->width / 2,
                                                 Tolm::gTolmApp->height / 2),
              false);
    PlaySoundById("SOUND_STAGE_COMPLETED");
}

void RegisterTownUpgradeScreen(GameStateManager* manager, const std::string& name)
{
    auto* screen = new TownUpgradeScreen();
    // The manager becomes the listener before it gets the screen, so the screen's switches have a
    // target.
    screen->listener = manager;
    manager->Register(name, screen);
}
