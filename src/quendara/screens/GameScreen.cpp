/*
 * Runs the screen on which a level is played: a lamp-lit backdrop, the menu and town buttons, and
 * the shared bonus, top and timer panels around the live board. Each Update first updates the
 * board. Then, while the screen is entered and a board is registered, it ends the level on a full
 * timer bar, restarts it on failure, and offers hints. Pause, level end and failure each hide the
 * board with a callback that runs once the board is hidden. Those callbacks wait in modal delays
 * and windows, during which the screen may be left, so each checks IsPlaying again after every
 * wait. Leaving writes the level in progress, the counters and the bonus charges into the profile.
 */
#include "screens/GameScreen.h"

#include "app/GameStateManager.h"
#include "app/TolmAppBase.h"
#include "board/BonusManHelper.h"
#include "board/BonusPanel.h"
#include "board/FieldLive.h"
#include "board/Level.h"
#include "bricks/BoardTypes.h"
#include "bricks/BrickHelper.h"
#include "core/Callback.h"
#include "core/Random.h"
#include "effects/GlobalParticles.h"
#include "gameeffects/GfxParticledText.h"
#include "gamewidgets/GameFieldButton.h"
#include "gamewidgets/WindowLight.h"
#include "graphics/Graphics.h"
#include "hud/TimerPanel.h"
#include "hud/TopPanel.h"
#include "profile/UserProfile.h"
#include "resources/ResourceLookups.h"
#include "sound/MusicManager.h"
#include "widgets/WidgetManager.h"
#include "windows/DelayWidget.h"
#include "windows/FieldHints.h"
#include "windows/HelpWindow.h"
#include "windows/LevelCompleteWindow.h"
#include "windows/PauseWindow.h"
#include "windows/ProfileWindows.h"

namespace {

using Tolm::gTolmApp;

// Seconds the board holds before it disappears after a full bar, and after a failure.
constexpr float kCompleteHideTime = 3.0f;
constexpr float kFailedHideTime = 1.5f;
// Updates of the waits between the steps of a level's end and of the pause.
constexpr int kPauseDelay = 100;
constexpr int kResumeDelay = 50;
constexpr int kTallyDelay = 120;
constexpr int kTownDelay = 50;
constexpr int kRetryDelay = 200;
// The last building: once it stands, completed levels follow one another on this screen.
constexpr int kLastBuilding = 29;

constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;
constexpr int kKeyKeypadPlus = 107;
constexpr int kKeyF1 = 112;
// Progress that the cheat key adds to the timer bar at each press.
constexpr float kCheatProgress = 10.0f;

// Results of the pause window: 1 leaves to the menu, 2 opens the help, and any other result
// resumes play.
constexpr int kPauseMainMenu = 1;
constexpr int kPauseHelp = 2;

constexpr int kMenuButtonX = 719;
constexpr int kMenuButtonY = 256;
constexpr int kTownButtonX = 732;
constexpr int kTownButtonY = 368;

// The backdrop's lamps.
constexpr int kLights[][2] = {{56, 29}, {81, 71}, {11, 190}, {111, 247}, {12, 318}, {111, 384}, {703, 315}, {722, 436}};

// Hints and where they point.
constexpr int kHintMenuButton = 0;
constexpr int kHintTownButton = 1;
constexpr int kHintLockedCell = 2;
constexpr int kMenuHintX = 748;
constexpr int kMenuHintY = 286;
constexpr int kTownHintX = 760;
constexpr int kTownHintY = 400;
// A brick hint points this far into its cell.
constexpr int kCellHintOffset = 18;
// Random cells tried per update when looking for a locked cell or a brick to point at; when none
// fits, no hint shows that update.
constexpr int kLockProbes = 21;
constexpr int kBrickProbes = 11;
// The update at which the first level opens the rules once per profile.
constexpr int kHelpUpdate = 150;
// The tool bricks, hammer to destroy, and their hints.
constexpr int kFirstToolBrick = 27;
constexpr int kLastToolBrick = 31;
// Tool brick 27 takes hint 5, and brick 31 takes hint 9.
constexpr int kToolHintShift = -22;
// The gold bricks from the fifth up, the food and the supplies bricks: hint = type + 5.
constexpr int kFirstHintedBrick = 5;
constexpr int kLastHintedBrick = 26;
// Brick 5 takes hint 10, and brick 26 takes hint 31.
constexpr int kBrickHintShift = 5;

// Border, face, pressed face, hit mask, sign, sign glow.
using RoundButtonImages = const char* const[6];
constexpr RoundButtonImages kMenuButtonImages = {"FIELD_BUTTON_MENU_BORDER",      "FIELD_BUTTON_MENU_BUTTON",
                                                 "FIELD_BUTTON_MENU_BUTTON_DOWN", "FIELD_BUTTON_MENU_BUTTON_MASK",
                                                 "FIELD_BUTTON_MENU_SIGN",        "FIELD_BUTTON_MENU_SIGN_GLOW"};
constexpr RoundButtonImages kTownButtonImages = {"FIELD_BUTTON_EYE_BORDER",      "FIELD_BUTTON_EYE_BUTTON",
                                                 "FIELD_BUTTON_EYE_BUTTON_DOWN", "FIELD_BUTTON_EYE_BUTTON_MASK",
                                                 "FIELD_BUTTON_EYE_SIGN",        "FIELD_BUTTON_EYE_SIGN_GLOW"};

bool CheatKeys()
{
    // Read again at each key press; false when the property is missing.
    return gTolmApp->GetBoolProperty("cheat_keys", false);
}

std::unique_ptr<GameFieldButton> MakeRoundButton(int id, Tolm::ButtonListener* listener, RoundButtonImages& ids, int x,
                                                 int y)
{
    // The six images are looked up in the order the table lists them; the listener receives the
    // button's clicks.
    Tolm::Image* images[std::size(ids)];
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        images[i] = GetImageById(ids[i]);
    }
    auto button = std::make_unique<GameFieldButton>(id, listener, images[0], images[1], images[2], images[3], images[4],
                                                    images[5]);
    button->Move(x, y);
    return button;
}

bool IsWindowOpen()
{
    // Any modal window on the stack counts, whoever opened it.
    return !gTolmApp->widgetManager->modalStack.empty();
}

} // namespace

BackgroundGameScreen::BackgroundGameScreen()
    : image(GetImageById("FIELD_BACKGROUND")), lights(std::make_unique<WindowLightList>())
{
    for (const auto& light : kLights) {
        // One lamp at the coordinates of each kLights entry.
        lights->Add(light[0], light[1]);
    }
}

BackgroundGameScreen::~BackgroundGameScreen() = default;

void BackgroundGameScreen::SetLightsOn(bool on)
{
    lights->SetAllOn(on);
}

void BackgroundGameScreen::Tick(float dt)
{
    lights->Update(dt);
}

void BackgroundGameScreen::Draw(Tolm::Graphics* g)
{
    // Without the backdrop image, only the lamps are drawn.
    if (image) {
        g->DrawImage(image, 0, 0);
    }
    lights->Draw(g);
}

GameScreen::GameScreen()
{
    // The shared panels are added as children, while the round buttons are owned here through
    // unique_ptr.
    AddWidget(BonusPanel::Instance());
    AdoptTopPanel(*this);
    AddWidget(TimerPanel::Instance());
    menuButton = MakeRoundButton(kMenuButton, this, kMenuButtonImages, kMenuButtonX, kMenuButtonY);
    AddWidget(menuButton.get());
    townButton = MakeRoundButton(kTownButton, this, kTownButtonImages, kTownButtonX, kTownButtonY);
    AddWidget(townButton.get());
    background = std::make_unique<BackgroundGameScreen>();
    updateCount = 0;
}

GameScreen::~GameScreen()
{
    // Children are removed before the shared panels and windows among them are deleted.
    RemoveAllWidgets(false, false);
    PauseWindow::DeleteInstance();
    LevelCompleteWindow::DeleteInstance();
    BonusPanel::DeleteInstance();
    TimerPanel::DeleteInstance();
    FieldLive::DeleteInstance();
    FieldHints::DeleteInstance();
    BonusManHelper::DeleteInstance();
    HelpWindow::DeleteInstance();
    // A board that OnLeave parked inside its own update, and that UpdateBoard has not yet deleted,
    // is deleted here.
    delete boardLeftInUpdate;
}

void GameScreen::OnEnter()
{
    // IsPlaying and TakesCommands read this flag, and OnLeave clears it.
    entered = true;
    updateCount = 0;
    AdoptTopPanel(*this);
    TopPanel* top = TopPanel::Instance();
    gTolmApp->widgetManager->SetFocus(this);
    // The charges come from the profile, where OnLeave last stored them.
    RestoreBonusCharges();
    BonusPanel::Instance()->SetGatesOpen(true);
    top->ResetCounters();
    // Each panel is first set hidden and then shown, so entering starts from hidden whatever state
    // it was left in.
    top->SetShown(false, false);
    top->SetShown(true, true);
    TimerPanel::Instance()->SetShown(false, false);
    TimerPanel::Instance()->SetShown(true, true);
    menuButton->SetDisabled(false);
    townButton->SetDisabled(false);
    menuButton->SetGateOpen(true);
    townButton->SetGateOpen(true);
    // The lamps are off during play; HidePanels turns them on while the board is hidden.
    background->SetLightsOn(false);
    PlayLevelMusic(UserProfile::GetLevel());
}

void GameScreen::RestoreBonusCharges()
{
    float charges[BonusPanel::kButtons];
    UserProfile::GetSavedBonusCharges(&charges[0], &charges[1], &charges[2], &charges[3], &charges[4]);
    BonusPanel* panel = BonusPanel::Instance();
    panel->ResetCharges();
    panel->SetCharges(charges[0], charges[1], charges[2], charges[3], charges[4]);
}

void GameScreen::OnLeave()
{
    entered = false;
    // Saved before the board is deleted below, because SaveBoardIfStarted reads the registered
    // board.
    SaveLevelState();
    FieldLive* field = FieldLive::RegisteredInstance();
    if (field && boardUpdates > 0) {
        // The screen was left from inside the board's own update (a callback's modal wait): the board goes
        // once that update has returned.
        field->Unregister();
        boardLeftInUpdate = field;
    } else {
        // With no registered board, field is null and the delete does nothing.
        delete field;
    }
    Clear();
    BaseScreen::OnLeave();
}

void GameScreen::SaveLevelState()
{
    SaveBoardIfStarted();
    // The counters are written whether or not the board was.
    SaveCounters();
    float charges[BonusPanel::kButtons];
    BonusPanel::Instance()->GetCharges(&charges[0], &charges[1], &charges[2], &charges[3], &charges[4]);
    UserProfile::SetSavedBonusCharges(charges[0], charges[1], charges[2], charges[3], charges[4]);
}

// A level that has earned nothing yet is not worth keeping: the profile keeps what it held.
void GameScreen::SaveBoardIfStarted()
{
    const TopPanel* top = TopPanel::Instance();
    FieldLive* field = FieldLive::RegisteredInstance();
    // Example: no gold, food or supplies collected and an empty bar, so the board is not saved and
    // the profile keeps its earlier level.
    const bool started = top->GetGold() > 0 || top->GetFood() > 0 || top->GetSupplies() > 0 ||
                         TimerPanel::Instance()->GetProgressFraction() > 0;
    if (field && started) {
        UserProfile::SaveLevel(*field);
    }
}

void GameScreen::SaveCounters()
{
    const TopPanel* top = TopPanel::Instance();
    // The timer argument receives the bar's progress fraction.
    UserProfile::SetSavedCounters(top->GetGold(), top->GetFood(), top->GetSupplies(), top->GetScore(),
                                  TimerPanel::Instance()->GetProgressFraction());
}

bool GameScreen::Pause()
{
    // Pausing takes the screen out of the widget manager; Resume puts it back and gives it focus.
    gTolmApp->widgetManager->RemoveWidget(this);
    return true;
}

void GameScreen::Resume()
{
    gTolmApp->widgetManager->AddWidget(this);
    gTolmApp->widgetManager->SetFocus(this);
}

bool GameScreen::IsPlaying() const
{
    // Becomes false once OnLeave has deleted the board, which is what the callbacks check after
    // each wait.
    return entered && FieldLive::RegisteredInstance();
}

bool GameScreen::TakesCommands() const
{
    const FieldLive* field = FieldLive::RegisteredInstance();
    // Also false while the board is hidden, so no pause or town trip can start during a level end,
    // a failure or a pause.
    return entered && !leaving && field && !field->hidden;
}

void GameScreen::Update()
{
    Widget::Update();
    // The board is updated before the IsPlaying check, through the counted UpdateBoard.
    UpdateBoard(FieldLive::Instance());
    if (!IsPlaying()) {
        return;
    }
    GlobalParticles::Instance()->UpdateEffects();
    UpdateEffects();
    // A level ends only in the open: under a window (help, hint, a person's arrival) it waits.
    FieldLive* field = FieldLive::Instance();
    // The displayed fraction is used, so the level ends when the bar shown on screen is full.
    if (!IsWindowOpen() && !field->hidden && !field->levelMissing &&
        TimerPanel::Instance()->GetDisplayedFraction() >= 1.0f) {
        OnLevelComplete();
    }
    if (!IsWindowOpen() && field->failed && !field->hidden) {
        OnLevelFailed();
    }
    UpdateHints();
    // UpdateHints may open the help modally, and the screen may be left meanwhile, so IsPlaying is
    // asked again.
    if (IsPlaying()) {
        BonusManHelper::Instance()->Update();
    }
}

void GameScreen::UpdateBoard(FieldLive* field)
{
    // Counts nested board updates. If OnLeave runs inside field->Update, boardUpdates is 1 there,
    // so the board is parked; once that update returns the count is 0 and the board is deleted
    // below.
    ++boardUpdates;
    field->Update();
    --boardUpdates;
    if (boardUpdates == 0 && boardLeftInUpdate) {
        delete boardLeftInUpdate;
        boardLeftInUpdate = nullptr;
    }
}

void GameScreen::UpdateFraction(float dt)
{
    // Time-based ticks of the board, the particles, the effects and the lamps.
    FieldLive::Instance()->Tick(dt);
    GlobalParticles::Instance()->Tick(dt);
    TickEffects(dt);
    background->Tick(dt);
}

void GameScreen::Draw(Tolm::Graphics* g)
{
    background->Draw(g);
    FieldLive::Instance()->Draw(*g);
    DrawEffects(*g);
    // Asks for DrawOverlay, which draws the global particles above everything drawn here.
    DeferOverlay(1);
}

void GameScreen::DrawOverlay(Tolm::Graphics* g)
{
    GlobalParticles::Instance()->Draw(*g);
}

void GameScreen::LostFocus()
{
    BaseScreen::LostFocus();
    if (FieldLive* field = FieldLive::RegisteredInstance()) {
        // Input the board is handling is cancelled when focus goes.
        field->CancelInput();
    }
}

void GameScreen::KeyDown(int keyCode)
{
    // Escape pauses only when commands are taken, and F1 opens the help regardless; both then fall
    // through to the board's own key handling.
    if (keyCode == kKeyEscape) {
        if (TakesCommands()) {
            OnPauseRequested();
        }
    } else if (keyCode == kKeyF1) {
        // The help asks nothing of the board, so it opens whatever the board or the screen is doing.
        ShowHelp();
    }
    // Nothing below runs once the board is gone or a leave is under way.
    if (!IsPlaying() || leaving) {
        return;
    }
    if (CheatKeys() && keyCode == kKeyEnter) {
        OnLevelComplete();
    }
    if (CheatKeys() && keyCode == kKeyKeypadPlus) {
        // Adds 10 to the timer progress; Update ends the level once the displayed fraction reaches
        // 1.
        TimerPanel::Instance()->AddProgress(kCheatProgress);
        TimerPanel::Instance()->SyncDisplay();
    }
    if (FieldLive* field = FieldLive::RegisteredInstance()) {
        field->KeyDown(keyCode);
    }
}

void GameScreen::MouseMove(int x, int y)
{
    FieldLive::Instance()->MouseMove(x, y);
}

void GameScreen::MouseDown(int x, int y, int button, int)
{
    FieldLive::Instance()->MouseDown(x, y, button);
}

void GameScreen::MouseUp(int x, int y, int button, int)
{
    FieldLive::Instance()->MouseUp(x, y, button);
}

void GameScreen::MouseDrag(int x, int y)
{
    FieldLive::Instance()->MouseDrag(x, y);
}

void GameScreen::ButtonClicked(int id)
{
    // The buttons act only when commands are taken, just as Escape does.
    if (!TakesCommands()) {
        return;
    }
    if (id == kMenuButton) {
        SetHintShownBit(kHintMenuButton);
        OnPauseRequested();
    } else if (id == kTownButton) {
        SetHintShownBit(kHintTownButton);
        BonusPanel::Instance()->Deselect(false);
        FieldLive* field = FieldLive::Instance();
        // The board's visuals are reset before the town screen is pushed; nothing is pushed when
        // no TownScreen is registered.
        field->ResetBoardVisuals();
        field->ShowBoard(-1.0f);
        if (GameState* town = listener->Find("TownScreen")) {
            listener->Push(town);
        }
    }
}

void GameScreen::HidePanels()
{
    BonusPanel* panel = BonusPanel::Instance();
    panel->Deselect(false);
    panel->SetDisabled(true);
    TimerPanel::Instance()->SetShown(false, true);
    TopPanel::Instance()->SetShown(false, true);
    // Behind closed gates the buttons must not act: the menu button would replace a level end's callback.
    for (GameFieldButton* button : {menuButton.get(), townButton.get()}) {
        button->SetGateOpen(false);
        button->SetDisabled(true);
    }
    // The lamps light while the board is hidden, and ShowPanels turns them off again.
    background->SetLightsOn(true);
}

void GameScreen::ShowPanels()
{
    TimerPanel::Instance()->SetShown(true, true);
    TopPanel::Instance()->SetShown(true, true);
    for (GameFieldButton* button : {menuButton.get(), townButton.get()}) {
        button->SetGateOpen(true);
        button->SetDisabled(false);
    }
    background->SetLightsOn(false);
}

void GameScreen::OnPauseRequested()
{
    // Hides the board at once (time 0); RunPauseMenu runs once it is hidden.
    FieldLive::Instance()->SetHidden(
        true, std::make_unique<CB_Callback_P1<GameScreen, bool>>(this, &GameScreen::RunPauseMenu, true), 0.0f);
    HidePanels();
}

void GameScreen::RunPauseMenu(bool)
{
    // The screen may be left during any wait or window, so IsPlaying is checked after each one.
    DelayModal(kPauseDelay);
    if (!IsPlaying()) {
        return;
    }
    const int result = ShowWindowModal(PauseWindow::Instance(), 1, 2);
    if (!IsPlaying()) {
        return;
    }
    if (result == kPauseMainMenu) {
        // SwitchToMenuScreen is handed on as the leave's callback.
        LeaveWithCallback(std::make_unique<CB_Callback<GameScreen>>(this, &GameScreen::SwitchToMenuScreen));
        return;
    }
    if (result == kPauseHelp) {
        ShowWindowModal(HelpWindow::Instance(), 1, 2);
    }
    DelayModal(kResumeDelay);
    if (!IsPlaying()) {
        return;
    }
    // Any other result, and the closing of the help, resume play: the board shows again and the
    // panels return.
    FieldLive::Instance()->SetHidden(false, nullptr, 0.0f);
    ShowPanels();
}

void GameScreen::OnLevelComplete()
{
    // The board holds for kCompleteHideTime seconds, and then FinishLevel runs.
    FieldLive::Instance()->SetHidden(true, std::make_unique<CB_Callback<GameScreen>>(this, &GameScreen::FinishLevel),
                                     kCompleteHideTime);
    PlaySoundById("SOUND_LEVEL_COMPLETE");
    FadeOutMusic();
    HidePanels();
    AddEffect(std::make_unique<GfxParticledText>(Tolm::GetLocalizedText("level_completed"),
                                                 GetFontById("FONT_BOARD_TEXT"), gTolmApp->width / 2,
                                                 gTolmApp->height / 2),
              false);
}

void GameScreen::FinishLevel()
{
    DelayModal(kTallyDelay);
    if (!IsPlaying()) {
        return;
    }
    FadeInMusic();
    TopPanel* top = TopPanel::Instance();
    // The level's earnings are read from the top panel before its counters are reset.
    const int gold = top->GetGold();
    const int food = top->GetFood();
    const int supplies = top->GetSupplies();
    const int score = top->GetScore();
    LevelCompleteWindow* window = LevelCompleteWindow::Instance();
    window->SetTally(gold, food, supplies, score, FieldLive::Instance()->GetLockProgress());
    // The earnings go into the profile, wrapping in 32 bits, and the top panel is then zeroed so
    // nothing is counted twice.
    UserProfile::AddGold(gold);
    UserProfile::AddFood(food);
    UserProfile::AddSupplies(supplies);
    UserProfile::AddScore(score);
    top->ResetCounters();
    ShowWindowModal(window, 1, 2);
    // The level advances after the window closes, and the save then writes the earnings and the
    // new level together.
    UserProfile::AdvanceLevel();
    SaveProgressTellingFailure();
    if (!IsPlaying()) {
        return;
    }
    // Example: with building 29 unbuilt, a wait then the town upgrade follow; otherwise the panels
    // return and the next level starts on this screen.
    if (UserProfile::IsTownUnfinished()) {
        DelayModal(kTownDelay);
        if (!IsPlaying()) {
            return;
        }
        GoToTownUpgrade();
        FieldLive::Instance()->StartLevel(true, false);
    } else {
        ShowPanels();
        FieldLive::Instance()->StartLevel(false, false);
    }
    // Hint timers restart for the next level.
    updateCount = 0;
}

void GameScreen::GoToTownUpgrade()
{
    LeaveWithCallback(std::make_unique<CB_Callback<GameScreen>>(this, &GameScreen::SwitchToTownUpgradeScreen));
}

void GameScreen::OnLevelFailed()
{
    FieldLive::Instance()->SetHidden(
        true, std::make_unique<CB_Callback<GameScreen>>(this, &GameScreen::RestartAfterFailure), kFailedHideTime);
    HidePanels();
}

void GameScreen::RestartAfterFailure()
{
    DelayModal(kRetryDelay);
    if (!IsPlaying()) {
        return;
    }
    // The level in progress is dropped before the restart, so its saved board does not come back.
    UserProfile::ClearSavedLevel();
    ShowPanels();
    // A second failure has moved the player on.
    FieldLive::Instance()->StartLevel(false, true);
    SaveProgressTellingFailure();
    updateCount = 0;
}

void GameScreen::ShowHelp()
{
    ShowWindowModal(HelpWindow::Instance(), 1, 2);
}

bool GameScreen::HintsAllowed(const FieldLive& field) const
{
    const HelpWindow* help = HelpWindow::RegisteredInstance();
    // No hints while the board is hidden, a chain runs, the bar is full, FieldHints forbids them,
    // or a people bonus or the help window shows.
    return !field.hidden && !field.IsChainInProgress() && TimerPanel::Instance()->GetProgressFraction() < 1.0f &&
           FieldHints::Instance()->IsHintAllowed() && !IsPeopleBonusWindowShown() &&
           !(help && IsWindowShown(const_cast<HelpWindow*>(help)));
}

template <typename Wanted>
bool GameScreen::ProbeCells(int probes, Wanted wanted, int& x, int& y)
{
    // x and y keep the last cell tried, even when none fits.
    for (int i = 0; i < probes; ++i) {
        x = int(RandomBelow(kFieldWidth));
        y = int(RandomBelow(kFieldHeight));
        if (wanted(x, y)) {
            return true;
        }
    }
    return false;
}

void GameScreen::ShowHintAtCell(int hintType, int x, int y)
{
    int px = 0;
    int py = 0;
    // The hint points kCellHintOffset pixels in from the cell's pixel origin.
    CellToPixel(x, y, px, py);
    ShowFieldHint(hintType, px + kCellHintOffset, py + kCellHintOffset);
}

void GameScreen::UpdateHints()
{
    const FieldLive* field = FieldLive::RegisteredInstance();
    if (!field || !HintsAllowed(*field)) {
        return;
    }
    const int level = UserProfile::GetLevel();
    // The menu hint comes from level 2 and the town hint from level 3 with building 0 built, each
    // after its own number of updates.
    if (level >= 2 && updateCount > 3000) {
        ShowFieldHint(kHintMenuButton, kMenuHintX, kMenuHintY);
    }
    if (level >= 3 && updateCount > 2000 && UserProfile::IsBuildingBuilt(0) && IsPlaying()) {
        ShowFieldHint(kHintTownButton, kTownHintX, kTownHintY);
    }
    // The locked-cell hint is skipped once shown; otherwise up to 21 random cells are tried each
    // update.
    if (!IsHintShown(kHintLockedCell) && level >= 3 && updateCount > 3000 && IsPlaying()) {
        int x = 0;
        int y = 0;
        const FieldLive* board = FieldLive::RegisteredInstance();
        const auto locked = [board](int cx, int cy) { return board->IsCellLocked(cx, cy); };
        if (ProbeCells(kLockProbes, locked, x, y)) {
            ShowHintAtCell(kHintLockedCell, x, y);
        }
    }
    if (level >= 4 && updateCount > 500) {
        // IsPlaying is checked again before each brick type.
        for (int type = kFirstToolBrick; type <= kLastToolBrick && IsPlaying(); ++type) {
            TryBrickHint(type, type + kToolHintShift);
        }
    }
    if (updateCount > 700) {
        for (int type = kFirstHintedBrick; type <= kLastHintedBrick && IsPlaying(); ++type) {
            TryBrickHint(type, type + kBrickHintShift);
        }
    }
    // Fires only at exactly update 150 on level 1; the bit is set before ShowHelp, so the help
    // opens once per profile.
    if (level == 1 && updateCount == kHelpUpdate && !IsHintShown(kHintHelpWindow) && IsPlaying()) {
        SetHintShownBit(kHintHelpWindow);
        ShowHelp();
    }
}

void GameScreen::TryBrickHint(int brickType, int hintType)
{
    // Skipped when the level does not allow the type, its hint was already shown, or FieldHints
    // allows none.
    if (!Level::Instance()->IsTypeAllowed(brickType) || IsHintShown(hintType) ||
        !FieldHints::Instance()->IsHintAllowed()) {
        return;
    }
    int x = 0;
    int y = 0;
    const FieldLive* board = FieldLive::RegisteredInstance();
    const auto ofType = [board, brickType](int cx, int cy) { return board->GetBrickType(cx, cy) == brickType; };
    if (ProbeCells(kBrickProbes, ofType, x, y)) {
        ShowHintAtCell(hintType, x, y);
    }
}

void RegisterGameScreen(GameStateManager* manager, const std::string& name)
{
    auto* screen = new GameScreen();
    // The manager is set as listener before registration; ButtonClicked uses it to find and push
    // TownScreen.
    screen->listener = manager;
    manager->Register(name, screen);
}
