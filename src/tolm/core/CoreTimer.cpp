// The core clock, its callbacks, the deferred-deletion list and the millisecond stopwatch.
#include "core/CoreTimer.h"

#include "platform/Clock.h"

#include <memory>
#include <vector>

namespace {

// The installed time source, null until SetCoreTimeSource runs; while it is null the two helpers
// below report update 0 and time 0.0, so timers read zero instead of failing.
CoreTimeSource*& InstalledSource()
{
    static CoreTimeSource* source = nullptr;
    return source;
}

int SourceUpdateCount()
{
    CoreTimeSource* source = InstalledSource();
    return source ? source->GetUpdateCount() : 0;
}

double SourceCoreTime()
{
    CoreTimeSource* source = InstalledSource();
    return source ? source->GetCoreTime() : 0.0;
}

CoreTimeCallbacks& InstalledCallbacks()
{
    static CoreTimeCallbacks callbacks;
    return callbacks;
}

std::vector<std::unique_ptr<CoreObject>>& CoreObjects()
{
    static std::vector<std::unique_ptr<CoreObject>> objects;
    return objects;
}

// The start of the millisecond clock, in the platform clock's nanoseconds.
uint64_t& MillisecondClockStart()
{
    static uint64_t start = 0;
    return start;
}

constexpr uint64_t kNanosecondsPerMillisecond = 1000000;
constexpr uint32_t kLongestStepMs = 100;

// Sets the clock's start to now before the first Update, so the program timer's first reading is
// measured from that moment.
MillisecondTimer StartedMillisecondTimer()
{
    InitMillisecondClock();
    MillisecondTimer timer;
    timer.Update();
    return timer;
}

} // namespace

void SetCoreTimeSource(CoreTimeSource* source)
{
    InstalledSource() = source;
}

tolmTimer::tolmTimer()
    : previousUpdateCount(SourceUpdateCount()), previousCoreTime(SourceCoreTime()),
      currentUpdateCount(previousUpdateCount), currentCoreTime(previousCoreTime)
{}

void tolmTimer::Update()
{
    // Current values move into previous before the source is read, so each tick's difference
    // covers exactly the span since the last Update.
    previousUpdateCount = currentUpdateCount;
    previousCoreTime = currentCoreTime;
    currentUpdateCount = SourceUpdateCount();
    currentCoreTime = SourceCoreTime();
}

bool AlwaysTrue()
{
    return true;
}

float CoreTickSeconds()
{
    tolmTimer* timer = tolmTimer::Instance();
    // A core-time difference of 5 gives 0.05 seconds, and in CoreTickMs two updates between ticks
    // give 20 ms: one update counts as 10 ms.
    return float((timer->GetCurrentCoreTime() - timer->GetPreviousCoreTime()) * 0.01);
}

int CoreTickMs()
{
    tolmTimer* timer = tolmTimer::Instance();
    return (timer->GetCurrentUpdateCount() - timer->GetPreviousUpdateCount()) * 10;
}

int CoreTotalMs()
{
    return tolmTimer::Instance()->GetCurrentUpdateCount() * 10;
}

int CoreTimerFlag()
{
    return tolmTimer::Instance()->GetFlag();
}

const CoreTimeCallbacks& GetCoreTimeCallbacks()
{
    return InstalledCallbacks();
}

void InstallCoreTimeCallbacks()
{
    // The callback table goes in first, then the deferred list is emptied, then the timer instance
    // is created so its constructor samples the installed source now.
    InstalledCallbacks() = CoreTimeCallbacks{AlwaysTrue, CoreTickSeconds, CoreTickMs, CoreTotalMs, CoreTimerFlag};
    CoreObjectList::Init();
    tolmTimer::Instance();
}

void TickCore()
{
    tolmTimer::Instance()->Update();
    CoreObjectList::Tick();
}

void ShutdownCore()
{
    // Deferred objects are deleted while the timer instance still exists.
    CoreObjectList::Shutdown();
    tolmTimer::DeleteInstance();
}

void CoreObjectList::Add(CoreObject* object)
{
    // Takes ownership of the bare pointer; the object is deleted at the next Init, Tick or
    // Shutdown.
    CoreObjects().emplace_back(object);
}

void CoreObjectList::Init()
{
    DeleteAll();
}

void CoreObjectList::Tick()
{
    DeleteAll();
}

void CoreObjectList::Shutdown()
{
    DeleteAll();
}

// An object's destructor may hand over further objects; those wait for the next tick.
void CoreObjectList::DeleteAll()
{
    std::vector<std::unique_ptr<CoreObject>> doomed;
    // The swap empties the global list before anything is deleted, so objects added by destructors
    // land in the fresh list rather than the one being destroyed.
    doomed.swap(CoreObjects());
}

void InitMillisecondClock()
{
    MillisecondClockStart() = Platform::GetClock().Nanoseconds();
}

int MillisecondTimer::Update()
{
    uint64_t now = (Platform::GetClock().Nanoseconds() - MillisecondClockStart()) / kNanosecondsPerMillisecond;
    // Unsigned 32-bit subtraction keeps the step right across a wrap of the millisecond count.
    uint32_t elapsed = uint32_t(now) - uint32_t(lastReading);
    // A speed factor above 1 multiplies the step with no cap; otherwise a 250 ms stall adds only
    // 100 ms.
    if (speedFactor > 1) {
        elapsed *= uint32_t(speedFactor);
    } else if (elapsed > kLongestStepMs) {
        elapsed = kLongestStepMs;
    }
    lastReading = int(uint32_t(now));
    // The total also wraps in unsigned 32-bit arithmetic rather than overflowing a signed int.
    totalMs = int(uint32_t(totalMs) + elapsed);
    elapsedMs = int(elapsed);
    totalSeconds = float(totalMs * 0.001);
    elapsedSeconds = float(elapsed * 0.001);
    return int(elapsed);
}

MillisecondTimer& MillisecondTimer::Program()
{
    static MillisecondTimer timer = StartedMillisecondTimer();
    return timer;
}
