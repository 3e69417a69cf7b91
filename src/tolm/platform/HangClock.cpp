#include "platform/HangClock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Platform {

namespace {

int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Appends the digits of a non-negative number; returns the end of what was written.
char* AppendNumber(char* out, long number)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

// The second field of a schedstat line: the nanoseconds spent runnable but not running.
int64_t SecondField(const char* text)
{
    while (*text >= '0' && *text <= '9') {
        ++text;
    }
    while (*text == ' ') {
        ++text;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
    }
    return value;
}

} // namespace

void HangClock::Start()
{
    constexpr char kPrefix[] = "/proc/self/task/";
    char* end = statPath;
    for (const char* in = kPrefix; *in; ++in) {
        *end++ = *in;
    }
    end = AppendNumber(end, long(syscall(SYS_gettid)));
    for (const char* in = "/schedstat"; *in; ++in) {
        *end++ = *in;
    }
    *end = '\0';
    // The clock first and the waits last, here and the other way round when it is read: a wait that falls
    // between the two readings then counts as time taken, never as time taken away.
    startNanoseconds = MonotonicNanoseconds();
    startWaitNanoseconds = ProcessorWaitNanoseconds();
}

int64_t HangClock::ElapsedMilliseconds() const
{
    int64_t now = ProcessorWaitNanoseconds();
    int64_t waited = now >= 0 && startWaitNanoseconds >= 0 ? now - startWaitNanoseconds : 0;
    return (MonotonicNanoseconds() - startNanoseconds - waited) / 1'000'000;
}

int64_t HangClock::ProcessorWaitNanoseconds() const
{
    int file = open(statPath, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return -1;
    }
    char text[96];
    ssize_t count;
    do {
        count = read(file, text, sizeof text - 1);
    } while (count < 0 && errno == EINTR);
    close(file);
    if (count <= 0) {
        return -1;
    }
    text[count] = '\0';
    return SecondField(text);
}

} // namespace Platform
