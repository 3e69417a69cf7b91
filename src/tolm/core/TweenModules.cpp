/*
 * Steps the timed modules. Each one reads the frame's core tick, counts its time down or its
 * progress up, and reports whether it goes on, holds the modules after it, or is finished.
 */
#include "core/TweenModules.h"

#include "core/CoreTimer.h"

int mutLerp::Step()
{
    float tick = CoreTickSeconds();
    lastTickSeconds = tick;
    // A zero time runs until something else ends it, and each step still records the full tick.
    if (remaining == 0) {
        return kContinue;
    }
    remaining -= tick;
    if (remaining > 0) {
        return kContinue;
    }
    // Example: with 0.05 s left and a tick of 0.1, remaining becomes -0.05, so the last step used
    // 0.1 - 0.05 = 0.05 s. mutValueSet scales its speed by that figure.
    lastTickSeconds = tick + remaining;
    remaining = 0;
    return kFinished;
}

int mutLerpTo::Step()
{
    elapsed += CoreTickSeconds();
    // A zero or negative duration jumps straight to 1 and finishes on the first step.
    progress = duration > 0 ? elapsed / duration : 1.0f;
    if (progress >= 1) {
        progress = 1;
        return kFinished;
    }
    return kContinue;
}

bool mutSequenceDelay::Start()
{
    if (waitForTurn && remaining == 0) {
        mutBase* first = owner ? owner->FirstModule() : nullptr;
        if (!first || first == this) {
            return false;
        }
    }
    return true;
}

int mutSequenceDelay::Step()
{
    // Until this module heads its list, no time is counted and the later modules stay held.
    if (waitForTurn && owner && owner->FirstModule() != this) {
        return kHoldRest;
    }
    remaining -= CoreTickSeconds();
    return remaining > 0 ? kHoldRest : kFinished;
}

// Kept after it runs: the module, and the callback with it, is deleted once it leaves the list.
bool mutCallbackStep::Start()
{
    if (callback) {
        callback->Invoke();
    }
    return false;
}

mutBase* mutCallbackStep::Clone()
{
    return new mutCallbackStep(callback ? std::unique_ptr<baseCallback>(callback->Clone()) : nullptr);
}
