// The modal windows through the real main loop: how many updates a show takes with and without its
// effects, its sounds, the refusal of a window shown already, the delay window, nesting, the screen below
// that keeps running, input during the effects, the effects' drawing, and a singleton window shown twice
// in one update.
#include "ScreensFixture.h"
#include "core/Singleton.h"
#include "gamewidgets/WindowLight.h"
#include "graphics/Graphics.h"
#include "support/CountedCallback.h"
#include "support/DrawLog.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"
#include "windows/DelayWidget.h"
#include "windows/WindowEffects.h"

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

// The screen below the windows: it counts its updates, presses and keys.
class Backdrop : public Tolm::Widget
{
public:
    // The base update runs first so the backdrop's children still update. The count then lets a
    // test compare backdrop updates with the application's.
    void Update() override
    {
        Tolm::Widget::Update();
        ++updates;
    }
    using Widget::MouseDown;
    void MouseDown(int, int, int, int) override { ++presses; }
    void KeyDown(int) override { ++keys; }

    int updates = 0;
    int presses = 0;
    int keys = 0;
};

// The destructor bumps the given counter, so a test can see when deferred deletion actually runs.
// A window on the stack passes no counter. ButtonClicked lets the base class act first and then
// sets the button's id as the result, which ends the modal wait with that id.
class TestWindow : public BaseWindow
{
public:
    TestWindow(Tolm::Image* background, int id, int* deaths)
        : BaseWindow(background, id, false, "", "", ""), deaths(deaths)
    {}
    ~TestWindow() override
    {
        if (deaths) {
            ++*deaths;
        }
    }
    void ButtonClicked(int buttonId) override
    {
        BaseWindow::ButtonClicked(buttonId);
        result = buttonId;
    }

    int* deaths;
};

// A singleton window that chooses its result in its first update.
class QuickWindow : public BaseWindow, public Singleton<QuickWindow>
{
public:
    // The window has no background and id 77. Its first update picks result 7 when none is set, so
    // each modal show of it ends after a single pass. The death count is static because the
    // windows are made by the singleton getter and deleted by the application.
    QuickWindow() : BaseWindow(nullptr, 77, false, "", "", "") {}
    ~QuickWindow() override { ++deaths; }
    void Update() override
    {
        BaseWindow::Update();
        if (result == kNoResult) {
            result = 7;
        }
    }

    static inline int deaths = 0;
};

class BaseWindowTest : public ScreensTest
{
protected:
    // The 400 x 300 background gives a window centred at (200, 150). The full-screen backdrop is
    // in the widget manager, so any press or key the windows let through reaches it.
    BaseWindowTest()
    {
        background = Picture("", 400, 300);
        backdrop.Resize(0, 0, 800, 600);
        app->widgetManager->AddWidget(&backdrop);
        Sounds({"SOUND_SHOW_WINDOW", "SOUND_HIDE_WINDOW"});
    }

    // Updates until the condition holds, at most a thousand.
    void RunUntil(const std::function<bool()>& done)
    {
        // The condition is checked before each update. The cap of a thousand ends a condition that
        // never holds, so the test fails instead of hanging.
        for (int i = 0; i < 1000 && !done(); ++i) {
            app->UpdateApp();
        }
    }

    Tolm::MemoryImage* background = nullptr;
    Backdrop backdrop;
    int deaths = 0;
};

} // namespace

// The window is centred: (800 - 400) / 2 = 200 and (600 - 300) / 2 = 150. The first update after
// the show is start + 1. Setting the result in update start + 5 makes ShowModal return after six
// updates. Without effects only the show sound plays. The window is unregistered and removed at
// once, but deleted only when the deferred list is flushed.
TEST_F(BaseWindowTest, AResultChosenInUpdateKReturnsAfterKPlusOneUpdatesWithTheShowSoundOnly)
{
    auto* window = new TestWindow(background, 5, &deaths);
    EXPECT_EQ(window->GetRect(), Tolm::Rect(200, 150, 400, 300)) << "centred";
    EXPECT_EQ(window->finalResult, Tolm::Dialog::kNoResult);
    int start = app->updateCount;
    bool modalWhileWaiting = false;
    app->onUpdate = [&](int update) {
        if (update == start + 1) {
            modalWhileWaiting = app->widgetManager->baseModalWidget == window &&
                                app->widgetManager->focusWidget == window && window->IsModal();
        }
        if (update == start + 5) {
            window->result = 3;
        }
    };
    EXPECT_EQ(window->ShowModal(), 3);
    EXPECT_EQ(app->updateCount - start, 6);
    EXPECT_TRUE(modalWhileWaiting);
    EXPECT_EQ(sounds.Take(), Strings{"SOUND_SHOW_WINDOW"});
    EXPECT_FALSE(app->widgetManager->HasWidget(window));
    EXPECT_EQ(app->GetDialog(5), nullptr);
    EXPECT_EQ(app->widgetManager->baseModalWidget, nullptr);
    EXPECT_EQ(deaths, 0) << "queued for deletion after the step it was killed in";
    app->DeleteDeferredWidgets();
    EXPECT_EQ(deaths, 1);
}

// Visible entry i records update start + i + 1. The appear effect fills the first twenty updates
// with the window hidden, so entry 20 is the first shown. The result set in update start + 30
// hides the window in the next update and plays the hide sound. The disappear effect's twenty
// updates then give 30 + 1 + 20 in all.
TEST_F(BaseWindowTest, WithEffectsTheHideSoundPlaysWithTheResultAndTheWaitEndsTwentyUpdatesLater)
{
    ForceWindowEffects(true);
    auto* window = new TestWindow(background, 5, &deaths);
    int start = app->updateCount;
    std::vector<bool> visible;
    Strings soundsAtClose;
    app->onUpdate = [&](int update) {
        visible.push_back(window->visible);
        if (update == start + 30) {
            window->result = 2;
        }
        if (update == start + 31) {
            soundsAtClose = sounds.Take();
        }
    };
    EXPECT_EQ(ShowWindowModal(window, 1, 2), 2);
    EXPECT_EQ(app->updateCount - start, 30 + 1 + 20);
    EXPECT_EQ(std::count(visible.begin(), visible.begin() + 20, true), 0) << "hidden while it grows in";
    EXPECT_TRUE(visible[20]) << "shown in the update the appear effect leaves";
    EXPECT_FALSE(visible[30]) << "hidden as soon as it closes";
    EXPECT_EQ(soundsAtClose, (Strings{"SOUND_SHOW_WINDOW", "SOUND_HIDE_WINDOW"}));
    EXPECT_TRUE(sounds.Take().empty());
}

// Without ForceWindowEffects, ShowWindowModal shows the window at once. It stays visible in every
// update, and a result in the first update returns after two.
TEST_F(BaseWindowTest, WithoutA3DDisplayShowWindowModalPlaysNoEffects)
{
    auto* window = new TestWindow(background, 5, &deaths);
    int start = app->updateCount;
    app->onUpdate = [&](int update) {
        EXPECT_TRUE(window->visible);
        if (update == start + 1) {
            window->result = 0;
        }
    };
    EXPECT_EQ(ShowWindowModal(window, 1, 2), 0);
    EXPECT_EQ(app->updateCount - start, 2);
}

// Showing a window that is already shown returns -1 at once, through ShowModal or ShowWindowModal,
// and leaves the outer wait running to its own result.
TEST_F(BaseWindowTest, AWindowShownAlreadyGivesMinusOne)
{
    auto* window = new TestWindow(background, 5, &deaths);
    int start = app->updateCount;
    int again = 0;
    int againThroughTheHelper = 0;
    app->onUpdate = [&](int update) {
        if (update == start + 2) {
            again = window->ShowModal();
            againThroughTheHelper = ShowWindowModal(window, 1, 2);
            window->result = 1;
        }
    };
    EXPECT_EQ(window->ShowModal(), 1);
    EXPECT_EQ(again, -1);
    EXPECT_EQ(againThroughTheHelper, -1);
}

TEST_F(BaseWindowTest, DelayTakesItsUpdatesPlusOneAndSwallowsAllInput)
{
    struct Case
    {
        int updates;
        int taken;
    };
    // A delay of n updates takes n + 1, and never fewer than two: both 0 and 1 take two.
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{5, 6}, Case{100, 101}}) {
        int start = app->updateCount;
        bool modalDelay = false;
        app->onUpdate = [&](int update) {
            if (update == start + 1) {
                // The delay is a full-screen dialog with id 1000, and it is the base modal widget.
                Tolm::Dialog* delay = app->GetDialog(1000);
                modalDelay = delay && delay->GetRect() == Tolm::Rect(0, 0, 800, 600) &&
                             app->widgetManager->baseModalWidget == delay;
                // A press, a release and Escape (27) are sent through the manager. Even with focus
                // given to the backdrop, none of them reaches it.
                app->widgetManager->MouseDown(400, 300, 1);
                app->widgetManager->MouseUp(400, 300, 1);
                app->widgetManager->KeyDown(27);
            }
        };
        app->widgetManager->SetFocus(&backdrop);
        EXPECT_EQ(DelayModal(c.updates), 0) << c.updates;
        EXPECT_EQ(app->updateCount - start, c.taken) << c.updates;
        EXPECT_TRUE(modalDelay) << c.updates;
    }
    EXPECT_EQ(backdrop.presses, 0);
    EXPECT_EQ(backdrop.keys, 0);
    EXPECT_TRUE(sounds.Take().empty()) << "a delay makes no sound";
}

// The inner window's wait runs inside the outer window's update at start + 3. Update numbers keep
// rising through it, so the inner result at start + 8 ends the inner wait. Focus and the base
// modal then return to the outer window. The backdrop counts every update, the inner ones
// included.
TEST_F(BaseWindowTest, NestedWindowsHandTheFocusBackAndTheScreenBelowKeepsUpdating)
{
    auto* outer = new TestWindow(background, 5, &deaths);
    TestWindow* inner = nullptr;
    int start = app->updateCount;
    int innerResult = 0;
    bool outerRestored = false;
    app->onUpdate = [&](int update) {
        if (update == start + 3) {
            inner = new TestWindow(background, 6, &deaths);
            innerResult = inner->ShowModal();
            outerRestored = app->widgetManager->focusWidget == outer && app->widgetManager->baseModalWidget == outer;
            outer->result = 9;
        }
        if (inner && update == start + 8) {
            inner->result = 4;
        }
    };
    int backdropBefore = backdrop.updates;
    EXPECT_EQ(outer->ShowModal(), 9);
    EXPECT_EQ(innerResult, 4);
    EXPECT_TRUE(outerRestored);
    EXPECT_EQ(backdrop.updates - backdropBefore, app->updateCount - start);
    EXPECT_EQ(app->widgetManager->baseModalWidget, nullptr);
}

// With the window at (200, 150), the button's rectangle (10, 10, 60, 20) covers screen x 210 to
// 269 and y 160 to 179. So (230, 170) hits the button, and (5, 5) misses the window. The clicks at
// start + 10 fall in the appear effect and the ones at start + 45 in the disappear effect, so both
// are dropped. Only the click at start + 40 gives the result.
TEST_F(BaseWindowTest, PressesDuringAnEffectReachNeitherTheWindowNorTheScreenBelow)
{
    ForceWindowEffects(true);
    auto* window = new TestWindow(background, 5, &deaths);
    Tolm::ButtonWidget button(11, window);
    button.Resize(10, 10, 60, 20);
    window->AddWidget(&button);
    int start = app->updateCount;
    auto click = [&](int x, int y) {
        app->widgetManager->MouseDown(x, y, 1);
        app->widgetManager->MouseUp(x, y, 1);
    };
    app->onUpdate = [&](int update) {
        if (update == start + 10 || update == start + 45) {
            click(230, 170);
            click(5, 5);
        }
        if (update == start + 40) {
            click(230, 170);
        }
    };
    EXPECT_EQ(ShowWindowModal(window, 1, 2), 11) << "the only click that arrived";
    EXPECT_EQ(backdrop.presses, 0);
    window->RemoveWidget(&button);
}

// The font's width makes "Options" 70 pixels wide. With one light faded fully in, a draw gives
// four entries: the background at the window's own origin first, then the header. Hidden, the
// window draws two, with the lights left out. A press and drag leave the window where it was.
TEST_F(BaseWindowTest, AWindowIsDrawnFromItsBackgroundWithNoContentInsetAndCannotBeDragged)
{
    Font("FONT_WINDOW_TITLE", 10, 12, 16);
    Picture("UI_WINDOW_LIGHT", 10, 10);
    Picture("UI_WINDOW_LIGHT_GLOW", 20, 20);
    TestWindow window(background, 5, nullptr);
    window.SetHeaderFont(resources->GetFont("FONT_WINDOW_TITLE"));
    window.header = "Options";
    window.backgroundInsets.top = 20;
    window.AddLight(30, 40);
    window.lights->lights.back()->alpha.current = 1.0f;
    EXPECT_EQ(window.contentInsets.left, 0);
    EXPECT_EQ(window.contentInsets.top, 0);
    EXPECT_FALSE(window.wantsHandCursor);

    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    window.Draw(&g);
    ASSERT_EQ(log.draws.size(), 4u);
    EXPECT_EQ(log.draws[0].source, background);
    EXPECT_EQ(log.draws[0].x, 0.0f);
    // The header centred at the top inset: (400 - 70) / 2, the cell's top at 20.
    EXPECT_EQ(log.draws[1].kind, DrawLog::Kind::Fill);
    EXPECT_EQ(log.draws[1].x, 165.0f);
    EXPECT_EQ(log.draws[1].y, 20.0f);
    EXPECT_EQ(log.draws[1].color, 0xFFFFFFFFu);
    window.SetVisible(false);
    log.draws.clear();
    window.Draw(&g);
    EXPECT_EQ(log.draws.size(), 2u) << "a hidden window draws no lights";

    window.MouseDown(50, 50, 0, 1);
    window.MouseDrag(150, 120);
    EXPECT_EQ(window.GetRect(), Tolm::Rect(200, 150, 400, 300));
}

// Types 0 and 3 make no effect, 1 appears and 2 disappears. Over twenty frames, appear grows from
// 0.7 and disappear shrinks to 0.715 in step 19. At frame 10 the scale is 0.85: the corner is at
// 400 - 170 = 230 and 300 - 127.5, rounded down to 172, and the size is 340 x 255. The alpha is
// 255 x 0.5, giving 127. At 0.715 the height is 214.5, rounded up to 215, and the alpha is 255 /
// 20, giving 12.
TEST_F(BaseWindowTest, EffectsDrawTheWindowScaledAndFadedAboutTheScreenCentre)
{
    EXPECT_EQ(CreateWindowEffect(nullptr, 0), nullptr);
    EXPECT_EQ(CreateWindowEffect(nullptr, 3), nullptr);
    TestWindow window(background, 5, nullptr);
    struct Case
    {
        const char* name;
        int type;
        int frames;
        Tolm::Rect drawn;
        uint32_t alpha;
    };
    // Scale s about (400, 300): the window's corner (200, 150) goes to 400 - 200 s, 300 - 150 s (rounded
    // down) and its size to 400 s by 300 s (rounded up).
    const Case cases[] = {
        {"appear at its start: 0.7, clear", 1, 0, Tolm::Rect(260, 195, 280, 210), 0},
        {"appear half-way: 0.85, half", 1, 10, Tolm::Rect(230, 172, 340, 255), 127},
        {"disappear half-way: 0.85, half", 2, 10, Tolm::Rect(230, 172, 340, 255), 127},
        {"disappear's last frame: 0.715, nearly clear", 2, 19, Tolm::Rect(257, 192, 286, 215), 12},
    };
    for (const Case& c : cases) {
        WidgetEffectBase* effect = CreateWindowEffect(&window, c.type);
        app->widgetManager->AddWidget(effect);
        // Each case takes a new effect through its frames, then removes and deletes it, so the
        // cases start alike.
        app->Frames(c.frames);
        DrawLog log(800, 600);
        Tolm::Graphics g(&log);
        effect->Draw(&g);
        std::vector<DrawLog::Draw> drawn = log.Of(background);
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        EXPECT_EQ(drawn[0].kind, DrawLog::Kind::Stretch) << c.name;
        EXPECT_EQ(Tolm::Rect(int(drawn[0].x), int(drawn[0].y), drawn[0].width, drawn[0].height), c.drawn) << c.name;
        EXPECT_EQ(drawn[0].color >> 24, c.alpha) << c.name;
        EXPECT_FALSE(app->widgetManager->HasWidget(&window)) << "drawn without staying in the manager";
        app->widgetManager->RemoveWidget(effect);
        delete effect;
    }
}

// The effect covers the whole screen. After its twenty frames it is finished, but its callback has
// not run. The next frame runs the callback once, deletes it with the effect, and removes the
// effect, leaving only the backdrop.
TEST_F(BaseWindowTest, AnEffectThatHasRunOutLeavesRunsItsCallbackOnceAndIsDeleted)
{
    TestWindow window(background, 5, nullptr);
    int invoked = 0;
    int deleted = 0;
    WidgetEffectBase* effect = CreateWindowEffect(&window, 2);
    EXPECT_EQ(effect->GetRect(), Tolm::Rect(0, 0, 800, 600));
    effect->SetFinishCallback(std::make_unique<CountedCallback>(invoked, deleted));
    app->widgetManager->AddWidget(effect);
    app->Frames(20);
    EXPECT_TRUE(effect->finished);
    EXPECT_EQ(invoked, 0);
    app->Frame();
    EXPECT_EQ(invoked, 1);
    EXPECT_EQ(deleted, 1) << "deleted with the effect after the update";
    EXPECT_EQ(app->widgetManager->GetChildren().size(), 1u) << "only the backdrop is left";
}

// Both shows run inside one update, each with its own nested wait, and `done` keeps those nested
// updates from starting them again. The first show kills its window, so the getter builds a new
// one. The extra update afterwards flushes the deferred deletions of both.
TEST_F(BaseWindowTest, ASingletonWindowShownTwiceInOneUpdateIsTwoWindowsEachDeletedOnce)
{
    QuickWindow::deaths = 0;
    QuickWindow* first = nullptr;
    QuickWindow* second = nullptr;
    int results[2] = {0, 0};
    bool done = false;
    app->onUpdate = [&](int) {
        if (done) {
            return;
        }
        done = true;
        first = QuickWindow::Instance();
        results[0] = ShowWindowModal(first, 1, 2);
        second = QuickWindow::Instance();
        results[1] = ShowWindowModal(second, 1, 2);
    };
    RunUntil([&] { return done; });
    app->onUpdate = nullptr;
    app->UpdateApp();
    EXPECT_NE(first, second) << "the getter made a fresh window after the first was killed";
    EXPECT_EQ(results[0], 7);
    EXPECT_EQ(results[1], 7);
    EXPECT_EQ(QuickWindow::deaths, 2);
    EXPECT_EQ(QuickWindow::RegisteredInstance(), nullptr);
    EXPECT_TRUE(app->safeDeleteList.empty());
}

// Queuing the same widget twice keeps one entry, so it is deleted once.
TEST_F(BaseWindowTest, TheDeletionQueueTakesAWidgetOnce)
{
    auto* window = new TestWindow(background, 5, &deaths);
    app->DeferWidgetDeletion(window);
    app->DeferWidgetDeletion(window);
    EXPECT_EQ(app->safeDeleteList.size(), 1u);
    app->DeleteDeferredWidgets();
    EXPECT_EQ(deaths, 1);
}
