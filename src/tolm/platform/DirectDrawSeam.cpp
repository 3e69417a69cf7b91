/*
 * Keeps the seam's settings and counters in one function-local static, guarded by a single mutex,
 * which the DirectDraw layer updates and tests set and read. Failure injection pairs FailCall,
 * which arms a named entry, with Injected, which a call site asks before doing its work. Injected
 * counts passing calls down, then returns the stored result once and drops the entry. The canary
 * and pixel counters are atomics touched without the lock. The live-surface set grows and shrinks
 * as surfaces are made and destroyed.
 */
#include "platform/DirectDrawSeam.h"

#include "platform/DirectDraw.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace Platform::DirectDrawSeam {

namespace {

struct Failure
{
    // How many more calls of that name succeed before the stored result is returned.
    int passing;
    HRESULT result;
};

struct SeamState
{
    std::mutex lock;
    std::map<std::string, Failure> failures;
    std::optional<DesktopOverride> desktop;
    bool videoMemoryGiven = false;
    uint32_t videoMemoryTotal = 0;
    uint32_t videoMemoryFree = 0;
    // Read on every call without the lock: most runs inject nothing.
    std::atomic<bool> anyFailure{false};
    std::set<IDirectDrawSurface7*> liveSurfaces;
    std::atomic<int> canaryViolations{0};
    std::atomic<int64_t> pixelsCopied{0};
};

SeamState& State()
{
    static SeamState state;
    return state;
}

} // namespace

void FailCall(const std::string& name, HRESULT result, int passing)
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Arming a name again replaces its earlier entry, so a name has at most one pending failure.
    state.failures[name] = {passing, result};
    state.anyFailure = true;
}

HRESULT Injected(const char* name)
{
    SeamState& state = State();
    // Cheap exit while nothing is armed; the flag is only set under the lock, and a relaxed read
    // is enough to skip the map.
    if (!state.anyFailure.load(std::memory_order_relaxed)) {
        return DD_OK;
    }
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.failures.find(name);
    if (found == state.failures.end()) {
        return DD_OK;
    }
    // Example: FailCall("Lock", DDERR_SURFACELOST, 2) lets two Locks through, counting 2 to 1 to
    // 0, fails the third, and lets the fourth through again.
    if (found->second.passing > 0) {
        --found->second.passing;
        return DD_OK;
    }
    HRESULT result = found->second.result;
    state.failures.erase(found);
    // The fast path comes back once the last armed failure has fired.
    state.anyFailure = !state.failures.empty();
    return result;
}

void LoseAllSurfaces()
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // MarkLost runs with the seam lock held.
    for (IDirectDrawSurface7* surface : state.liveSurfaces) {
        surface->MarkLost();
    }
}

int LiveSurfaceCount()
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return int(state.liveSurfaces.size());
}

int CanaryViolations()
{
    return State().canaryViolations.load();
}

void SetDesktop(const DesktopOverride& desktop)
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.desktop = desktop;
}

std::optional<DesktopOverride> Desktop()
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.desktop;
}

void SetVideoMemory(uint32_t total, uint32_t free)
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.videoMemoryGiven = true;
    state.videoMemoryTotal = total;
    state.videoMemoryFree = free;
}

bool VideoMemory(uint32_t& total, uint32_t& free)
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // The stored numbers are written out even when none were set; callers go by the return value.
    total = state.videoMemoryTotal;
    free = state.videoMemoryFree;
    return state.videoMemoryGiven;
}

// liveSurfaces is left alone: it follows surfaces that still exist and empties only as they are
// destroyed. Old video memory numbers stay, but VideoMemory then returns false.
void Reset()
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.failures.clear();
    state.anyFailure = false;
    state.desktop.reset();
    state.videoMemoryGiven = false;
    state.canaryViolations = 0;
    state.pixelsCopied = 0;
}

void NoteSurfaceMade(IDirectDrawSurface7* surface)
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.liveSurfaces.insert(surface);
}

void NoteSurfaceGone(IDirectDrawSurface7* surface)
{
    SeamState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.liveSurfaces.erase(surface);
}

void NoteCanaryViolation()
{
    ++State().canaryViolations;
}

int64_t PixelsCopied()
{
    return State().pixelsCopied.load();
}

void NotePixelsCopied(int64_t count)
{
    State().pixelsCopied += count;
}

} // namespace Platform::DirectDrawSeam
