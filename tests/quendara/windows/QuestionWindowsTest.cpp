// The confirm, continue and inform windows through the real main loop: their results by button and key,
// the continue window's new game with its nested confirmation (answered no, then yes, and yes before its
// hand-played effect has ended), the inform message without effects or dim, and the layout.
#include "GameWindowsFixture.h"
#include "core/StringUtils.h"
#include "gamewidgets/BaseWindowButton.h"
#include "graphics/Graphics.h"
#include "support/DrawLog.h"
#include "windows/ConfirmWindow.h"
#include "windows/ContinueWindow.h"
#include "windows/InformWindow.h"

#include <functional>

namespace {

// Screen centres of the buttons: a 400-wide window is centred at x 200, its buttons 240 wide at x 80.
// The confirm window (360 high) stands at y 120, the continue window (440 high) at y 80.
constexpr int kYesY = 120 + 204 + 20;
// The no button's centre: its top is 252 down a confirm window that stands at y 120, plus half of
// its 40-pixel height, so 120 + 252 + 20 = 392.
constexpr int kNoY = 120 + 252 + 20;
// The inform window's OK button is taken to stand in a window at y 120, like the confirm window;
// the layout case below puts that button at (80, 250).
constexpr int kOkY = 120 + 250 + 20;
// These three are measured from the continue window's y of 80 instead, so the continue button's
// centre is at 80 + 249 + 20 = 349.
constexpr int kContinueY = 80 + 249 + 20;
constexpr int kNewGameY = 80 + 297 + 20;
constexpr int kMainMenuY = 80 + 345 + 20;

// Each test here shows its windows through the shared fixture, which runs the main loop one step
// at a time.
class QuestionWindowsTest : public GameWindowsTest
{
protected:
    // The continue window is deleted first: deleting it also drops the confirmation it made, so
    // ConfirmWindow::RegisteredInstance() may already be null by then.
    ~QuestionWindowsTest() override
    {
        delete ContinueWindow::RegisteredInstance();
        delete ConfirmWindow::RegisteredInstance();
    }
};

} // namespace

// Each case makes a fresh window, runs its answer in step 2, and then checks both the result and
// that the script saw exactly three steps.
TEST_F(QuestionWindowsTest, ResultsByButtonAndKey)
{
    struct Case
    {
        const char* name;
        // A factory instead of a window, so that every case gets a window of its own when its turn
        // comes.
        std::function<BaseWindow*()> make;
        std::function<void()> answer;
        int result;
    };
    // Both helpers return closures, so the table stores the presses and they run later, inside the
    // Show script.
    auto click = [this](int y) { return [this, y] { Click(400, y); }; };
    auto key = [this](int code) { return [this, code] { Key(code); }; };
    auto confirm = [] { return ConfirmWindow::Instance(); };
    auto proceed = [] { return ContinueWindow::Instance(); };
    auto inform = [] { return new InformWindow("Note"); };
    const Case cases[] = {
        {"confirm: yes", confirm, click(kYesY), 1},
        {"confirm: no", confirm, click(kNoY), 0},
        {"confirm: Esc", confirm, key(27), 0},
        {"confirm: Enter does nothing, then no", confirm,
         [this] {
             // Enter leaves the confirm window open, so the No click in the same step is what
             // closes it, and the step count stays at 3.
             Key(13);
             Click(400, kNoY);
         },
         0},
        {"continue: the continue button", proceed, click(kContinueY), 2},
        {"continue: Enter", proceed, key(13), 2},
        {"continue: the main menu button", proceed, click(kMainMenuY), 0},
        {"continue: Esc", proceed, key(27), 0},
        {"inform: OK", inform, click(kOkY), 0},
        {"inform: Esc", inform, key(27), 0},
    };
    for (const Case& c : cases) {
        // Holds the last step the script ran, because Show stops calling the script once the
        // window has a result.
        int updates = 0;
        int result = Show(c.make(), [&](int step) {
            updates = step;
            if (step == 2) {
                c.answer();
            }
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(updates, 3) << c.name << ": the answer comes in the update after the press";
    }
}

// New game hides the continue window under a disappear effect while the confirmation, dialog 201,
// shows. No then brings the window back under an appear effect lasting 20 updates.
TEST_F(QuestionWindowsTest, ContinueWindowsNewGameAnsweredNoBringsItBackWithItsAppearEffect)
{
    ContinueWindow* window = ContinueWindow::Instance();
    bool hiddenForTheQuestion = false;
    bool questionShown = false;
    bool appearing = false;
    std::vector<bool> visibleAfterNo;
    int result = Show(window, [&](int step) {
        if (step == 2) {
            Click(400, kNewGameY);
        }
        if (step == 3) {
            // Step 3 is the update after the click, when the hide has begun.
            hiddenForTheQuestion = !window->visible && EffectsOf<EffectWindowDisappearAlt>(window) == 1;
            questionShown = app->GetDialog(201) != nullptr && app->GetDialog(201)->visible;
        }
        if (step == 5) {
            Click(400, kNoY);
        }
        if (step == 7) {
            appearing = EffectsOf<EffectWindowAppearAlt>(window) == 1;
        }
        // Steps 6 to 39 give the 34 samples asserted below.
        if (step >= 6 && step < 40) {
            visibleAfterNo.push_back(window->visible);
            // Keys reach only a window that shows.
            if (!window->visible) {
                // Enter would pick continue and end Show early, which would leave fewer than 34
                // samples; so this checks that a hidden window ignores keys.
                Key(13);
            }
        }
        if (step == 40) {
            Click(400, kContinueY);
        }
    });
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(hiddenForTheQuestion);
    EXPECT_TRUE(questionShown);
    EXPECT_TRUE(appearing);
    ASSERT_EQ(visibleAfterNo.size(), 34u);
    EXPECT_EQ(std::count(visibleAfterNo.begin(), visibleAfterNo.end(), true), 34 - 20)
        << "hidden for the 0.2 s of its appear effect, shown again in the update the effect leaves";
    // Index i is step 6 + i, so the window is hidden through step 25 and shows from step 26.
    EXPECT_FALSE(visibleAfterNo[19]);
    EXPECT_TRUE(visibleAfterNo[20]);
    EXPECT_EQ(ContinueWindow::RegisteredInstance(), nullptr);
}

// Effects are forced on so that both the sounds and the confirmation's shrink run. New game is
// clicked at step 25 and yes at step 50.
TEST_F(QuestionWindowsTest, NewGameAnsweredYesGivesOneInTheNextUpdateWithoutASecondEffectOrHideSound)
{
    ForceWindowEffects(true);
    ContinueWindow* window = ContinueWindow::Instance();
    int confirmReturned = -1;
    int lastStep = 0;
    int disappearEffectsAfterYes = 0;
    Strings soundsBeforeYes;
    int result = Show(window, [&](int step) {
        if (step == 25) {
            Click(400, kNewGameY);
        }
        if (step == 50) {
            soundsBeforeYes = WindowSounds();
            Click(400, kYesY);
        }
        lastStep = step;
        // Only the first step after yes without dialog 201 is recorded, because confirmReturned
        // stops being negative once it is set.
        if (step > 50 && confirmReturned < 0 && !app->GetDialog(201)) {
            confirmReturned = step;
            disappearEffectsAfterYes = EffectsOf<EffectWindowDisappearAlt>(window);
        }
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(soundsBeforeYes, (Strings{"SOUND_SHOW_WINDOW", "SOUND_SHOW_WINDOW"}))
        << "the continue and confirm windows";
    EXPECT_EQ(WindowSounds(), Strings{"SOUND_HIDE_WINDOW"}) << "the confirm window's only";
    EXPECT_EQ(disappearEffectsAfterYes, 0);
    // The confirmation's disappear effect lasts about 20 updates, so it can only be gone after
    // step 70.
    EXPECT_GT(confirmReturned, 50 + 20) << "the confirmation shrinks away first";
    EXPECT_EQ(lastStep, confirmReturned) << "the continue window closes in the update after";
}

TEST_F(QuestionWindowsTest, YesBeforeTheHandPlayedEffectHasEndedTakesTheEffectAwayWithTheWindow)
{
    ContinueWindow* window = ContinueWindow::Instance();
    int effectsWhenAnswered = 0;
    int result = Show(window, [&](int step) {
        if (step == 2) {
            Click(400, kNewGameY);
        }
        // At step 4 the continue window is still under the disappear effect started by the New
        // game click.
        if (step == 4) {
            effectsWhenAnswered = EffectsOf<EffectWindowDisappearAlt>(window);
            Click(400, kYesY);
        }
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(effectsWhenAnswered, 1);
    // The window goes once the step it closed in is over; the effect would go on drawing it for 0.2 s.
    app->DeleteDeferredWidgets();
    // After the deferred deletion runs, nothing is left queued, and no window effect remains among
    // the manager's children.
    EXPECT_TRUE(app->safeDeleteList.empty());
    for (Tolm::Widget* widget : app->widgetManager->GetChildren()) {
        EXPECT_EQ(dynamic_cast<WindowEffectAlt*>(widget), nullptr);
    }
    // Thirty updates outlast the 0.2 s effect, so any effect that was left behind would have to
    // run on them.
    for (int i = 0; i < 30; ++i) {
        app->UpdateApp();
    }
}

// A confirmation already queued for deferred deletion is not handed out again, so Instance makes a
// fresh one.
TEST_F(QuestionWindowsTest, TheContinueWindowDeletesAConfirmationOnlyWhenNoOneElseWill)
{
    ConfirmWindow* queued = ConfirmWindow::Instance();
    app->DeferWidgetDeletion(queued);
    ConfirmWindow* fresh = ConfirmWindow::Instance();
    EXPECT_NE(fresh, queued);
    delete ContinueWindow::Instance();
    EXPECT_EQ(ConfirmWindow::RegisteredInstance(), nullptr);
    // Two entries: the queued one is not added twice, and the fresh one, which the continue window
    // deleted, is queued once.
    EXPECT_EQ(app->safeDeleteList.size(), 2u) << "each confirmation once";
    // Frees both queued confirmations before the fixture tears down.
    app->DeleteDeferredWidgets();
}

// The inform window is looked up as dialog 300. Esc at the first update gives its result in the
// next one, so only two updates pass.
TEST_F(QuestionWindowsTest, AnInformMessagePlaysNoEffectsAndDoesNotDarkenTheScreen)
{
    ForceWindowEffects(true);
    Text("cap_information", "Note");
    int start = app->updateCount;
    std::vector<bool> visible;
    size_t fills = 0;
    app->onUpdate = [&](int update) {
        Tolm::Dialog* window = app->GetDialog(300);
        visible.push_back(window && window->visible);
        if (update == start + 1) {
            DrawLog log(800, 600);
            Tolm::Graphics g(&log);
            window->Draw(&g);
            for (const DrawLog::Draw& draw : log.draws) {
                // A fill at least as wide as the screen is what the dim would draw.
                fills += draw.kind == DrawLog::Kind::Fill && draw.width >= 800 ? 1 : 0;
            }
            Key(27);
        }
    };
    ShowInformMessage("Please make a profile first.");
    EXPECT_EQ(app->updateCount - start, 2);
    EXPECT_EQ(visible, (std::vector<bool>{true, true})) << "shown from the first update";
    EXPECT_EQ(fills, 0u);
    EXPECT_EQ(WindowSounds(), Strings{"SOUND_SHOW_WINDOW"});
}

TEST_F(QuestionWindowsTest, LayoutOfTheThreeWindows)
{
    Text("saved_game_question", "Go on?\nNow?");
    struct Case
    {
        const char* name;
        BaseWindow* window;
        std::vector<std::pair<BaseWindowButton*, Tolm::Rect>> buttons;
        // The body text's two lines, each centred in the body rectangle's width, the first's 16-high cell
        // on the rectangle's top, the second's a line spacing lower.
        std::vector<Tolm::Rect> bodyLines;
        bool dims;
    };
    // These windows are made directly, not through Instance, and each is deleted at the end of its
    // case.
    auto* confirm = new ConfirmWindow();
    confirm->SetText("Sure?\nReally?");
    auto* proceed = new ContinueWindow();
    auto* inform = new InformWindow("Note\nRead it");
    const Case cases[] = {
        {"confirm",
         confirm,
         {{confirm->yesButton.get(), {80, 204, 240, 40}}, {confirm->noButton.get(), {80, 252, 240, 40}}},
         // (55, 102) 290 wide, lines 23 apart: "Sure?" is 50 wide, "Really?" 70.
         {{55 + 120, 102, 50, 16}, {55 + 110, 102 + 23, 70, 16}},
         true},
        {"continue",
         proceed,
         {{proceed->continueButton.get(), {80, 249, 240, 40}},
          {proceed->newGameButton.get(), {80, 297, 240, 40}},
          {proceed->mainMenuButton.get(), {80, 345, 240, 40}}},
         // (55, 104) 290 wide, lines 24 apart: "Go on?" is 60 wide, "Now?" 40.
         {{55 + 115, 104, 60, 16}, {55 + 125, 104 + 24, 40, 16}},
         true},
        {"inform",
         inform,
         {{inform->okButton.get(), {80, 250, 240, 40}}},
         // (50, 114) 300 wide, lines 30 apart: "Note" is 40 wide, "Read it" 70.
         {{50 + 130, 114, 40, 16}, {50 + 115, 114 + 30, 70, 16}},
         false},
    };
    for (const Case& c : cases) {
        // The rectangles are relative to the window, so x 80 centres a 240-wide button in a
        // 400-wide window.
        for (const auto& [button, rect] : c.buttons) {
            EXPECT_EQ(button->GetRect(), rect) << c.name << " " << button->label;
            EXPECT_EQ(button->parent, c.window) << c.name;
        }
        DrawLog log(800, 600);
        Tolm::Graphics g(&log);
        c.window->Draw(&g);
        // The dim only counts if it is the very first draw, under everything else.
        bool dimmed = !log.draws.empty() && log.draws[0].kind == DrawLog::Kind::Fill && log.draws[0].width >= 800;
        EXPECT_EQ(dimmed, c.dims) << c.name;
        // This keeps the backward offset below from reaching before the start of the log.
        ASSERT_GE(log.draws.size(), c.bodyLines.size()) << c.name;
        auto cell = [](int x, int y, int width, int height) {
            return Tolm::FormatString("%d,%d %dx%d", x, y, width, height);
        };
        std::vector<std::string> body;
        std::vector<std::string> expected;
        // The body lines are the last draws made, so only the final bodyLines.size() draws are
        // compared.
        for (auto draw = log.draws.end() - std::ptrdiff_t(c.bodyLines.size()); draw != log.draws.end(); ++draw) {
            body.push_back(cell(int(draw->x), int(draw->y), draw->width, draw->height));
            EXPECT_EQ(draw->color, 0xFFFFFFFFu) << c.name;
        }
        for (const Tolm::Rect& line : c.bodyLines) {
            expected.push_back(cell(line.x, line.y, line.width, line.height));
        }
        EXPECT_EQ(body, expected) << c.name;
        delete c.window;
    }
}
