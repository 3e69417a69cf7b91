// Module lists stepped on the core time: tweens, timed and speed-driven values, sequence delays and
// callbacks, with the step results 0, -1 and -2.
#include "core/CoreTimer.h"
#include "core/TweenModules.h"
#include "support/CountedCallback.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Core time source whose time moves only when a test adds to coreTime; its update count is always
// 0.
class FakeApplicationTime : public CoreTimeSource
{
public:
    int GetUpdateCount() const override { return 0; }
    double GetCoreTime() const override { return coreTime; }
    double coreTime = 0;
};

// Counts its steps; answers with a result that the test picks.
class Counter : public mutBase
{
public:
    // steps is held by reference, so a clone counts into the same variable as the module it came
    // from.
    Counter(int& steps, int result = kContinue) : steps(steps), result(result) {}
    int Step() override
    {
        ++steps;
        return result;
    }
    mutBase* Clone() override { return new Counter(steps, result); }

    int& steps;
    int result;
};

class ModuleTest : public testing::Test
{
protected:
    ModuleTest()
    {
        // Shuts the core down first so that no core state carries over between tests, then ticks
        // once against the fake source before any module is added.
        ShutdownCore();
        SetCoreTimeSource(&application);
        TickCore();
    }
    ~ModuleTest() override
    {
        // The source is unset after shutdown because application is destroyed with the fixture.
        ShutdownCore();
        SetCoreTimeSource(nullptr);
    }

    // One frame of the given number of 10 ms updates (25 make a quarter second), then one pass.
    void Pass(int updates = 25)
    {
        // Adding 0 ticks the core without any time passing.
        application.coreTime += updates;
        TickCore();
        object.UpdateModules();
    }

    FakeApplicationTime application;
    baseObject object;
};

} // namespace

TEST_F(ModuleTest, LerpWithoutLimitNeverFinishesAndALimitedOneKeepsTheTimeItStillNeeded)
{
    auto* endless = new mutLerp(0);
    object.AddModule(endless, false);
    // Fifty quarter seconds pass, yet with a limit of 0 the lerp stays first in the list.
    for (int i = 0; i < 50; ++i) {
        Pass();
    }
    EXPECT_EQ(object.FirstModule(), endless);
    EXPECT_FLOAT_EQ(endless->lastTickSeconds, 0.25f);
    object.ClearModules();

    auto* limited = new mutLerp(0.6f);
    object.AddModule(limited, false);
    Pass();
    Pass();
    // Step is called directly, outside a pass. After two passes 0.5 s have run, so only 0.1 s of
    // the 0.6 s limit is left, and lastTickSeconds keeps that instead of a full 0.25.
    EXPECT_EQ(limited->Step(), mutBase::kFinished) << "a third quarter second passes the limit";
    EXPECT_NEAR(limited->lastTickSeconds, 0.1f, 1e-6f);
}

TEST_F(ModuleTest, ValueSetMovesAtItsSpeedAndFinishesOnTheGoal)
{
    struct Case
    {
        const char* name;
        float start;
        float goal;
        float speed;
        std::vector<float> values;
    };
    // Speed is units per second and a pass is a quarter second. Speed 2 moves 0.5 per pass, 0 to
    // 0.5 to 1. Speed 3 moves 0.75, so the second step would reach 1.5 and is held at 1. Speed 4
    // going down gives 1, 0, -1.
    const Case cases[] = {
        {"lands on the goal", 0, 1, 2, {0.5f, 1}},
        {"stops at the goal", 0, 1, 3, {0.75f, 1}},
        {"downwards", 1, -1, 4, {0, -1}},
    };
    for (const Case& c : cases) {
        float value = c.start;
        object.AddModule(new mutValueSet<float>(&value, c.goal, c.speed), false);
        for (size_t i = 0; i < c.values.size(); ++i) {
            Pass();
            EXPECT_EQ(value, c.values[i]) << c.name << " pass " << i;
            // The module leaves the list in the same pass that lands the value on its goal, not a
            // pass later.
            EXPECT_EQ(object.FirstModule() == nullptr, i + 1 == c.values.size()) << c.name << " pass " << i;
        }
    }
}

TEST_F(ModuleTest, ValueSetAtItsGoalIsDeletedAtItsStartWithoutAStep)
{
    float value = 3;
    int steps = 0;
    object.AddModule(new mutValueSet<float>(&value, 3, 1), false);
    // The Counter behind shows that the pass goes on after the value set is removed.
    object.AddModule(new Counter(steps), false);
    Pass();
    EXPECT_EQ(value, 3);
    EXPECT_EQ(steps, 1);
    EXPECT_NE(object.FirstModule(), nullptr);
    object.ClearModules();
    EXPECT_EQ(object.FirstModule(), nullptr);
}

TEST_F(ModuleTest, ValueToTweensFromItsStartValueAndZeroDurationJumps)
{
    float value = 2;
    object.AddModule(new mutValueTo<float>(&value, 6, 1.0f), false);
    // The value is changed after the module is added, so the tween starts from 4, not 2, and
    // covers the 2 units in four quarter-second passes of 0.5 each.
    value = 4;
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        Pass();
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<float>{4.5f, 5, 5.5f, 6})) << "the start value is read when it starts";
    EXPECT_EQ(object.FirstModule(), nullptr);

    float jump = 0;
    object.AddModule(new mutValueTo<float>(&jump, 7, 0), false);
    // A zero duration sets the goal even when no time passes.
    Pass(0);
    EXPECT_EQ(jump, 7);
    EXPECT_EQ(object.FirstModule(), nullptr);
}

TEST_F(ModuleTest, CallbackAfterATweenAndAWaitingDelayFiresInThePassTheTweenEnds)
{
    float alpha = 1;
    int invoked = 0;
    int deleted = 0;
    object.AddModule(new mutValueTo<float>(&alpha, 0, 0.5f), false);
    // A waiting delay of no time holds the callback until the tween ahead of it has finished.
    object.AddModule(new mutSequenceDelay(0, true), false);
    object.AddModule(new mutCallbackStep(std::make_unique<CountedCallback>(invoked, deleted)), false);
    Pass();
    EXPECT_EQ(alpha, 0.5f);
    EXPECT_EQ(invoked, 0);
    Pass();
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(invoked, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(object.FirstModule(), nullptr);
    // The callback was deleted after its one call, so a further pass cannot invoke it.
    Pass();
    EXPECT_EQ(invoked, 1);
}

TEST_F(ModuleTest, DelayHoldsTheModulesAfterItWhileThoseBeforeItRun)
{
    int before = 0;
    int after = 0;
    object.AddModule(new Counter(before), false);
    // Not waiting: this delay counts its own half second, which ends in the second quarter-second
    // pass.
    object.AddModule(new mutSequenceDelay(0.5f, false), false);
    object.AddModule(new Counter(after), false);
    Pass();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    Pass();
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1) << "the modules behind start in the pass in which the delay ends";
    Pass();
    EXPECT_EQ(after, 2);
}

TEST_F(ModuleTest, ModuleAddedAtTheFrontRunsAheadOfADelayAlreadyQueued)
{
    float alpha = 0;
    object.AddModule(new mutSequenceDelay(0.5f, false), false);
    mutBase* fade = new mutValueTo<float>(&alpha, 1, 0.5f);
    // true places the module ahead of the delay queued earlier.
    object.AddModule(fade, true);
    EXPECT_EQ(object.FirstModule(), fade);
    Pass();
    EXPECT_FLOAT_EQ(alpha, 0.5f) << "a quarter of a second into a half-second fade, not held by the delay";
}

TEST_F(ModuleTest, WaitingDelayOfNoTimeAtTheFrontIsDroppedAtOnce)
{
    int after = 0;
    // Nothing is queued ahead of it, so there is nothing to wait for.
    object.AddModule(new mutSequenceDelay(0, true), false);
    object.AddModule(new Counter(after), false);
    Pass();
    EXPECT_EQ(after, 1);
}

TEST_F(ModuleTest, HoldResultEndsThePassAndFinishedResultDeletes)
{
    int holder = 0;
    int behind = 0;
    int once = 0;
    // This Counter finishes in its first step and is deleted. The holder then answers kHoldRest
    // each pass, so the Counter behind it never steps.
    object.AddModule(new Counter(once, mutBase::kFinished), false);
    object.AddModule(new Counter(holder, mutBase::kHoldRest), false);
    object.AddModule(new Counter(behind), false);
    Pass();
    Pass();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(holder, 2);
    EXPECT_EQ(behind, 0);
}

TEST_F(ModuleTest, ModuleAddedAtTheEndDuringAPassRunsInThatPass)
{
    int added = 0;
    int invoked = 0;
    int deleted = 0;
    // The callback appends a Counter while the list is being stepped, and the new module still
    // steps in that same pass.
    object.AddModule(new mutCallbackStep(std::make_unique<CountedCallback>(
                         invoked, deleted, [&] { object.AddModule(new Counter(added), false); })),
                     false);
    Pass();
    EXPECT_EQ(added, 1);
}

TEST_F(ModuleTest, NothingMovesWhileTheCoreTimeStandsStill)
{
    float value = 0;
    int after = 0;
    object.AddModule(new mutValueTo<float>(&value, 1, 0.5f), false);
    object.AddModule(new mutSequenceDelay(0.25f, false), false);
    object.AddModule(new Counter(after), false);
    for (int i = 0; i < 10; ++i) {
        Pass(0);
    }
    EXPECT_EQ(value, 0);
    EXPECT_EQ(after, 0);
}

TEST_F(ModuleTest, CallbacksRunAtMostOnceAndAreDeletedExactlyOnce)
{
    int invoked = 0;
    int deleted = 0;
    {
        // Never reached: the owner dies first.
        baseObject owner;
        // The ten seconds never pass: UpdateModules runs once with no time added.
        owner.AddModule(new mutSequenceDelay(10, false), false);
        owner.AddModule(new mutCallbackStep(std::make_unique<CountedCallback>(invoked, deleted)), false);
        owner.UpdateModules();
    }
    EXPECT_EQ(invoked, 0);
    EXPECT_EQ(deleted, 1);

    // Clears its own list while it runs.
    object.AddModule(
        new mutCallbackStep(std::make_unique<CountedCallback>(invoked, deleted, [&] { object.ClearModules(); })),
        false);
    object.AddModule(new mutCallbackStep(std::make_unique<CountedCallback>(invoked, deleted)), false);
    Pass();
    EXPECT_EQ(invoked, 1);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(object.FirstModule(), nullptr);

    // A clone holds a callback of its own.
    mutCallbackStep original(std::make_unique<CountedCallback>(invoked, deleted));
    // The copy's callback is invoked and deleted after its pass, while the original keeps its own
    // until the end of the test.
    mutBase* copy = original.Clone();
    object.AddModule(copy, false);
    Pass();
    EXPECT_EQ(invoked, 2);
    EXPECT_EQ(deleted, 4);
}
