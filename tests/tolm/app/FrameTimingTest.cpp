// The main loop's frame timing, driven by a manual clock: the clock moves only when the loop sleeps
// or a present waits for the display.
#include "app/TolmAppBase.h"
#include "display/DDImage.h"
#include "platform/Clock.h"
#include "support/NullSound.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tolm;

namespace {

// 10^6 seconds in nanoseconds. PresentScreen measures refresh boundaries from this start.
constexpr uint64_t kStartNs = uint64_t(1000000) * 1000000;

// Records every sleep into the event log.
class LoggingClock : public Platform::ManualClock
{
public:
    explicit LoggingClock(std::string& log) : ManualClock(kStartNs), log(log) {}
    // Sleeping is one of the two things that move the manual clock. Each sleep is logged as 'S'
    // and its length is kept for the loading tests.
    void Sleep(uint32_t milliseconds) override
    {
        log += 'S';
        sleeps.push_back(milliseconds);
        ManualClock::Sleep(milliseconds);
    }

    std::vector<uint32_t> sleeps;

private:
    std::string& log;
};

// Logs updates ('U') and presents ('P'). A present waits for the next refresh when vsyncHz is set.
class TimedApp : public TolmAppBase
{
public:
    explicit TimedApp(std::string& log, Platform::ManualClock& clock) : log(log), clock(clock)
    {
        // A 4 × 4 screen with one full-size widget is enough to give the loop something to draw
        // and present.
        screen.Create(4, 4);
        widgetManager->screenImage = &screen;
        gameScreen.Resize(0, 0, 4, 4);
        widgetManager->AddWidget(&gameScreen);
    }
    ~TimedApp() override
    {
        widgetManager->RemoveWidget(&gameScreen);
        widgetManager->screenImage = nullptr;
    }

    void Update() override
    {
        TolmAppBase::Update();
        log += 'U';
        // The screens redraw on every update, as a game screen does.
        gameScreen.Invalidate();
        if (onUpdate) {
            onUpdate(updateCount);
        }
    }
    void UpdateFraction(float steps) override
    {
        TolmAppBase::UpdateFraction(steps);
        fractions.push_back(steps);
    }
    // At 60 Hz the period is 16,666,666 ns. At 20,000,000 ns since the start, 20,000,000 /
    // 16,666,666 = 1, so the clock moves on 2 × 16,666,666 − 20,000,000 = 13,333,332 ns to the
    // next boundary. Exactly on a boundary, it waits a full period.
    void PresentScreen(const Rect*) override
    {
        log += 'P';
        presentTimes.push_back(clock.Milliseconds());
        if (vsyncHz > 0) {
            uint64_t period = 1000000000 / uint64_t(vsyncHz);
            uint64_t sinceStart = clock.Nanoseconds() - kStartNs;
            clock.AdvanceNanoseconds((sinceStart / period + 1) * period - sinceStart);
        }
    }
    void ShutdownHook() override { ++shutdownHooks; }
    void WriteToRegistry() override { ++registryWrites; }

    // Steps the loop until the clock has moved the given time on. Each step costs 50 microseconds: the
    // loop waits out the last fraction of a millisecond by running, not sleeping.
    void RunFor(uint32_t milliseconds)
    {
        // The comparison goes through a signed difference, so it stays correct if the 32-bit
        // millisecond count wraps. The 50 µs step makes sure the clock advances even in steps that
        // neither sleep nor present, so the loop cannot spin forever.
        uint32_t end = clock.Milliseconds() + milliseconds;
        while (int32_t(clock.Milliseconds() - end) < 0) {
            StepMainLoop(nullptr);
            clock.AdvanceNanoseconds(50000);
        }
    }

    std::string& log;
    Platform::ManualClock& clock;
    DDImage screen;
    Widget gameScreen;
    int vsyncHz = 0;
    std::vector<float> fractions;
    std::vector<uint32_t> presentTimes;
    std::function<void(int)> onUpdate;
    int shutdownHooks = 0;
    int registryWrites = 0;
};

class FrameTimingTest : public testing::Test
{
protected:
    FrameTimingTest() { Platform::SetClock(&clock); }
    ~FrameTimingTest() override { Platform::SetClock(nullptr); }

    int Count(char event) const { return int(std::count(log.begin(), log.end(), event)); }

    // The number of updates between one present and the next, for every present after the first.
    std::vector<int> UpdatesPerFrame() const
    {
        std::vector<int> frames;
        size_t present = log.find('P');
        while (present != std::string::npos) {
            size_t next = log.find('P', present + 1);
            if (next == std::string::npos) {
                break;
            }
            std::string between = log.substr(present + 1, next - present - 1);
            frames.push_back(int(std::count(between.begin(), between.end(), 'U')));
            present = next;
        }
        return frames;
    }

    // The log is declared before the clock, so it is built before the clock that writes to it and
    // outlives it.
    std::string log;
    LoggingClock clock{log};
};

} // namespace

TEST_F(FrameTimingTest, WindowedLogicRunsAHundredUpdatesPerSecondWhateverTheRefresh)
{
    struct Case
    {
        const char* name;
        bool smoothUpdates;
        int refreshRate;
        float fraction;
    };
    // At 100 updates per second, a frame at 60 Hz stands for 100 / 60 = 1000 / 600 ≈ 1.667
    // updates, and at 75 Hz for 1.333. Framework timing always passes 1.
    const Case cases[] = {
        {"framework timing", false, 100, 1.0f},
        {"game timing at 60 Hz", true, 60, float(1000.0 / 600.0)},
        {"game timing at 100 Hz", true, 100, 1.0f},
        {"game timing at 75 Hz", true, 75, float(1000.0 / 750.0)},
    };
    for (const Case& c : cases) {
        // Each case builds a new app on the shared log, so the log is cleared. The clock keeps
        // running from case to case.
        log.clear();
        TimedApp app(log, clock);
        app.smoothUpdates = c.smoothUpdates;
        app.refreshRate = c.refreshRate;
        // The first 100 ms are run before counting, so the updates of start-up are left out of the
        // 200 expected over 2000 ms.
        app.RunFor(100);
        int before = Count('U');
        app.RunFor(2000);
        EXPECT_NEAR(Count('U') - before, 200, 2) << c.name;
        ASSERT_FALSE(app.fractions.empty()) << c.name;
        for (float fraction : app.fractions) {
            EXPECT_FLOAT_EQ(fraction, c.fraction) << c.name;
        }
    }
}

TEST_F(FrameTimingTest, FullScreenAtSixtyHertzAlternatesOneAndTwoUpdatesPerFrame)
{
    TimedApp app(log, clock);
    app.smoothUpdates = true;
    app.refreshRate = 60;
    app.isWindowedNow = false;
    app.vsyncHz = 60;
    app.RunFor(3000);
    std::vector<int> frames = UpdatesPerFrame();
    ASSERT_GE(frames.size(), 170u);
    // Each frame stands for 1000 / 600 updates: the carried fraction gives 1, 2, 2, 1, 2, 2, ...
    for (size_t i = 2; i + 3 <= frames.size(); i += 3) {
        EXPECT_TRUE(frames[i] == 1 || frames[i] == 2) << "frame " << i;
        EXPECT_EQ(frames[i] + frames[i + 1] + frames[i + 2], 5) << "frames " << i;
    }
    EXPECT_EQ(app.fractions.back(), float(1000.0 / 600.0));
    EXPECT_FALSE(app.vsyncBroken);
    EXPECT_EQ(Count('S'), 0) << "the presents pace the frames; the loop never sleeps";
}

TEST_F(FrameTimingTest, PresentsThatDoNotWaitForTheRefreshTurnSmoothTimingOff)
{
    TimedApp app(log, clock);
    app.smoothUpdates = true;
    app.refreshRate = 60;
    app.isWindowedNow = false;
    // Presents return at once: a second's worth of updates runs in far less than 800 ms, and after
    // three such checkpoints in a row the clock paces the frames instead.
    app.RunFor(500);
    EXPECT_TRUE(app.vsyncBroken);
    log.clear();
    app.RunFor(1000);
    EXPECT_NEAR(Count('U'), 100, 2);
}

TEST_F(FrameTimingTest, FiveSecondStallCostsTwentyUpdatesNotFiveHundred)
{
    TimedApp app(log, clock);
    app.onUpdate = [&](int update) {
        if (update == 50) {
            clock.Advance(5000);
        }
    };
    app.RunFor(6000);
    // 6000 ms of clock, 5000 of them stalled: 100 updates of running time plus 20 of capped debt.
    EXPECT_NEAR(app.updateCount, 100 + 20, 2);
}

TEST_F(FrameTimingTest, DrawIsForcedWhenTheTenthUpdateInARowIsDue)
{
    TimedApp app(log, clock);
    app.loadingCompleted = true;
    app.onUpdate = [&](int update) {
        if (update == 50) {
            clock.Advance(5000);
            log += '|';
        }
    };
    app.RunFor(6000);
    // Only the catch-up burst is kept: the text after the stall marker, up to the first sleep.
    std::string catchUp = log.substr(log.find('|') + 1);
    catchUp = catchUp.substr(0, catchUp.find('S'));
    // The stalled update was the first in a row: eight more, then a draw, then nine and a draw...
    EXPECT_EQ(catchUp.substr(0, 20), "UUUUUUUUPUUUUUUUUUPU");
}

TEST_F(FrameTimingTest, BeforeLoadingHasCompletedCatchUpIsNotInterruptedByDraws)
{
    TimedApp app(log, clock);
    app.onUpdate = [&](int update) {
        if (update == 50) {
            clock.Advance(5000);
            log += '|';
        }
    };
    app.RunFor(6000);
    std::string catchUp = log.substr(log.find('|') + 1);
    // Without loadingCompleted, at least the first 19 catch-up updates run with no present between
    // them.
    EXPECT_EQ(catchUp.substr(0, 19), std::string(19, 'U'));
}

TEST_F(FrameTimingTest, WhileTheLoadingThreadRunsDrawsComeAtMostEveryFiftyMilliseconds)
{
    TimedApp app(log, clock);
    app.loadingThreadStarted = true;
    app.loadingThreadRunning = true;
    app.RunFor(1000);
    // Each draw is due 50 ms after the one before was due, so one that came late brings the next closer.
    std::vector<uint32_t> whileLoading = std::exchange(app.presentTimes, {});
    // 1000 ms at one draw per 50 ms gives about 20 presents.
    EXPECT_NEAR(whileLoading.size(), 20, 1);
    for (size_t i = 1; i < whileLoading.size(); ++i) {
        EXPECT_GE(whileLoading[i] - whileLoading[i - 1], 45u) << "present " << i;
    }
    app.loadingThreadDone = true;
    app.RunFor(1000);
    EXPECT_NEAR(app.presentTimes.size(), 100, 2) << "once loading is done, a draw for every update";
}

TEST_F(FrameTimingTest, WhileTheLoadingThreadRunsTheLoopSleepsTwiceItsWorkButAtMostAQuarterSecond)
{
    struct Case
    {
        uint32_t updateMs;
        uint32_t sleepMs;
    };
    // An update of 30 ms gives a sleep of 60 ms. An update of 200 ms would give 400 ms, but the
    // sleep is capped at 250.
    for (const Case& c : {Case{30, 60}, Case{200, 250}}) {
        TimedApp app(log, clock);
        app.loadingThreadStarted = true;
        app.loadingThreadRunning = true;
        size_t sleepsBefore = 0;
        app.onUpdate = [&](int update) {
            if (update == 20) {
                clock.Advance(c.updateMs);
                // The sleep count is taken at the slow update, so the next recorded sleep is the
                // one that follows it.
                sleepsBefore = clock.sleeps.size();
            }
        };
        app.RunFor(1000);
        ASSERT_GT(clock.sleeps.size(), sleepsBefore);
        EXPECT_EQ(clock.sleeps[sleepsBefore], c.sleepMs) << "an update of " << c.updateMs << " ms";
        EXPECT_LE(*std::max_element(clock.sleeps.begin(), clock.sleeps.end()), 250u);
        app.loadingThreadStarted = false;
    }
}

TEST_F(FrameTimingTest, NothingDirtyStillPresentsOnceASecond)
{
    TimedApp app(log, clock);
    // Update invalidates the widget and this hook clears the flag straight after, so nothing is
    // dirty when the loop checks. Presents drop to about one a second, while updates stay at 100.
    app.onUpdate = [&](int) { app.gameScreen.dirty = false; };
    app.gameScreen.dirty = false;
    app.RunFor(5000);
    EXPECT_NEAR(Count('P'), 5, 1);
    EXPECT_NEAR(app.updateCount, 500, 2);
}

TEST_F(FrameTimingTest, WithoutSpeedNoLogicRunsWhileMessagesAreStillHandled)
{
    TimedApp app(log, clock);
    // With a multiplier of 0, 100 steps over 1000 ms run no update. The key message is still taken
    // from deferredMessages within two steps.
    app.updateMultiplier = 0;
    for (int i = 0; i < 100; ++i) {
        app.StepMainLoop(nullptr);
        clock.Advance(10);
    }
    EXPECT_EQ(app.updateCount, 0);
    app.deferredMessages.push_back({0, Platform::WM_KEYDOWN, 'A', 1});
    app.StepMainLoop(nullptr);
    app.StepMainLoop(nullptr);
    EXPECT_TRUE(app.deferredMessages.empty());
    EXPECT_TRUE(app.widgetManager->keyDown['A']);
}

namespace {

// Counts its own destruction.
class TrackedWidget : public Widget
{
public:
    explicit TrackedWidget(std::vector<std::string>& deaths, std::string name) : deaths(deaths), name(std::move(name))
    {}
    ~TrackedWidget() override { deaths.push_back(name); }

    // The vector belongs to the test and outlives every tracked widget, so the destructor can
    // append to it.
    std::vector<std::string>& deaths;
    std::string name;
};

} // namespace

TEST_F(FrameTimingTest, WidgetQueuedBeforeAModalWaitOutlivesItAndOnesQueuedInsideDoNot)
{
    TimedApp app(log, clock);
    std::vector<std::string> deaths;
    std::vector<std::string> seenInsideWait;
    bool waiting = false;
    // The guard stops the nested updates 6 to 10 from starting a second wait. During the wait,
    // only update 7 queues "inner".
    app.onUpdate = [&](int update) {
        if (update != 5 || waiting) {
            if (waiting && update == 7) {
                app.DeferWidgetDeletion(new TrackedWidget(deaths, "inner"));
            }
            return;
        }
        app.DeferWidgetDeletion(new TrackedWidget(deaths, "outer"));
        // A modal wait: the application keeps updating in a nested loop until the window has a result.
        waiting = true;
        for (int i = 0; i < 5; ++i) {
            // A failing ASSERT here returns only from the lambda, not from the test body.
            ASSERT_TRUE(app.UpdateApp());
        }
        waiting = false;
        seenInsideWait = deaths;
    };
    app.RunFor(200);
    // Only "inner" is deleted inside the wait. "outer", queued before the wait began, is deleted
    // after the nested loop has ended.
    EXPECT_EQ(seenInsideWait, std::vector<std::string>{"inner"});
    EXPECT_EQ(deaths, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(FrameTimingTest, ShutdownEndsNestedLoopsAndTheMainLoop)
{
    TimedApp app(log, clock);
    bool nestedResult = true;
    app.onUpdate = [&](int update) {
        if (update == 3) {
            app.Shutdown();
            // After Shutdown, a nested UpdateApp must return false. MainLoop then stops with no
            // update past the third.
            nestedResult = app.UpdateApp();
        }
    };
    app.MainLoop();
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(app.updateCount, 3);
}

TEST_F(FrameTimingTest, ShutdownCalledTwiceDoesItsWorkOnce)
{
    TimedApp app(log, clock);
    app.registryRead = true;
    app.Shutdown();
    // The second call must not run the shutdown hook or the registry write again.
    app.Shutdown();
    EXPECT_TRUE(app.shutDown);
    EXPECT_TRUE(app.exitNestedLoops);
    EXPECT_EQ(app.shutdownHooks, 1);
    EXPECT_EQ(app.registryWrites, 1);
}

TEST_F(FrameTimingTest, ShutdownFromAnotherThreadWaitsForTheMainThreadsNextPass)
{
    TimedApp app(log, clock);
    // The test thread is marked as the main thread. Shutdown from the joined thread only records
    // the request, and the main thread's next Process call carries it out.
    app.mainThreadId = std::this_thread::get_id();
    std::thread([&] { app.Shutdown(); }).join();
    EXPECT_TRUE(app.shutdownRequested);
    EXPECT_FALSE(app.shutDown);
    EXPECT_EQ(app.shutdownHooks, 0);
    app.processState = 1;
    app.Process(true);
    EXPECT_TRUE(app.shutDown);
    EXPECT_EQ(app.shutdownHooks, 1);
}

TEST_F(FrameTimingTest, ADemoCaughtUpInSilenceStopsTheSoundsItsUpdatesStartedBeforeItIsHeardAgain)
{
    // Logs 'X' for every stop of all sounds, with whether the application was muted then.
    class StoppingSounds : public NullSoundManager
    {
    public:
        explicit StoppingSounds(TimedApp& app) : app(app) {}
        void StopAll() override { mutedAtStops.push_back(app.IsMuted()); }
        TimedApp& app;
        std::vector<bool> mutedAtStops;
    };
    TimedApp app(log, clock);
    // Mute is counted, so Unmute is called until the application is no longer muted at all.
    while (app.IsMuted()) {
        app.Unmute(true);
    }
    auto sounds = std::make_unique<StoppingSounds>(app);
    // A reference is kept before ownership moves into the application, so the stops can still be
    // read afterwards.
    StoppingSounds& stopping = *sounds;
    app.soundManager = std::move(sounds);
    app.playingDemo = true;
    // A target 300 updates ahead is reached within 100 ms of clock, so the catch-up runs faster
    // than real time while muted. All sounds are stopped once, still muted, before the application
    // unmutes.
    app.demoTargetUpdate = app.updateCount + 300;
    app.demoNextEventUpdate = -1;
    app.RunFor(100);
    EXPECT_GE(app.updateCount, app.demoTargetUpdate);
    EXPECT_EQ(stopping.mutedAtStops, std::vector<bool>{true});
    EXPECT_FALSE(app.IsMuted());
    EXPECT_EQ(app.autoMuteCount, 0) << "the catch-up's mute was automatic, and so is its end";
    app.playingDemo = false;
}
