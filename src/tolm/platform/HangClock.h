#pragma once

#include <cstdint>

namespace Platform {

// How long a thread has been at something, less the time it stood ready to run while the processors ran
// others: on a crowded machine a thread that is slow is not one that hangs. Where the system does not
// say how long a thread waited for a processor, the time is the clock's. A thread that goes to sleep
// after running more than its share stays queued for a while (the kernel's delayed dequeue), and that
// part of its sleep is counted as a wait: a thread blocked for good is seen to hang later, never
// sooner. Uses system calls alone, so that a signal handler may read it.
class HangClock
{
public:
    // Starts the count for the calling thread.
    void Start();
    // Milliseconds since Start, less the thread's wait for a processor meanwhile.
    int64_t ElapsedMilliseconds() const;

private:
    // -1 where the system does not say.
    int64_t ProcessorWaitNanoseconds() const;

    // "/proc/self/task/<thread>/schedstat": the thread's times on and waiting for a processor.
    char statPath[48] = {};
    int64_t startNanoseconds = 0;
    int64_t startWaitNanoseconds = 0;
};

} // namespace Platform
