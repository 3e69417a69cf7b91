#include "platform/HangClock.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Holds the calling thread to one processor, and gives it back all of them at the end.
class OneProcessor
{
public:
    OneProcessor()
    {
        pthread_getaffinity_np(pthread_self(), sizeof all, &all);
        for (processor = 0; !CPU_ISSET(processor, &all); ++processor) {
        }
        PinCallingThread(processor);
    }

    ~OneProcessor() { pthread_setaffinity_np(pthread_self(), sizeof all, &all); }

    static void PinCallingThread(int processor)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    }

    int processor = 0;

private:
    cpu_set_t all;
};

} // namespace

// Two threads that never sleep share one processor: each runs about half the time and waits for the
// processor the other half, which the clock leaves out, however crowded the machine is besides.
TEST(HangClockTest, TimeWaitingForAProcessorIsLeftOut)
{
    if (!std::filesystem::exists("/proc/thread-self/schedstat")) {
        GTEST_SKIP() << "this system does not say how long a thread waits for a processor";
    }
    OneProcessor pinned;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::thread rival([&] {
        OneProcessor::PinCallingThread(pinned.processor);
        running = true;
        while (!stop) {
        }
    });
    while (!running) {
        std::this_thread::sleep_for(1ms);
    }
    HangClock clock;
    clock.Start();
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 800ms) {
    }
    int64_t elapsed = clock.ElapsedMilliseconds();
    stop = true;
    rival.join();
    EXPECT_LE(elapsed, 600);
}
