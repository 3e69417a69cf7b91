/*
 * Checks the timer against a manual clock that the fixture installs for each test and removes
 * after it, so durations come out exact. Nanosecond steps read as fractions of a millisecond, and
 * Advance moves by whole milliseconds.
 */
#include "diagnostics/PerfTimer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

class PerfTimerTest : public testing::Test
{
protected:
    PerfTimerTest() { Platform::SetClock(&clock); }
    ~PerfTimerTest() override { Platform::SetClock(nullptr); }

    Platform::ManualClock clock{uint64_t(7) * 1000000000};
};

} // namespace

TEST_F(PerfTimerTest, MeasuresMillisecondsFromStartToStop)
{
    PerfTimer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Start();
    clock.AdvanceNanoseconds(1500000);
    // 1,500,000 ns reads as 1.5 ms while the timer runs. Stop then fixes the time at 1.75 ms, so
    // the later 40 ms are not counted, and a second Stop returns false and leaves it as it was.
    EXPECT_EQ(timer.GetDuration(), 1.5);
    clock.AdvanceNanoseconds(250000);
    EXPECT_TRUE(timer.Stop());
    clock.Advance(40);
    EXPECT_EQ(timer.GetDuration(), 1.75);
    EXPECT_FALSE(timer.Stop());
    EXPECT_EQ(timer.GetDuration(), 1.75);
}

TEST_F(PerfTimerTest, StopWithoutStartReportsThatItWasNotRunning)
{
    PerfTimer timer;
    EXPECT_FALSE(timer.Stop());
    EXPECT_EQ(timer.GetDuration(), 0.0);
}

TEST_F(PerfTimerTest, RestartMeasuresFromTheNewStart)
{
    PerfTimer timer;
    timer.Start();
    clock.Advance(5);
    timer.Stop();
    timer.Start();
    clock.Advance(2);
    EXPECT_EQ(timer.GetDuration(), 2.0);
}
