/*
 * Start and Update run the callback once the delay is used up and then end the effect; Tick counts
 * it down.
 */
#include "effects/GfxDelay.h"

GfxDelay::GfxDelay(float seconds, std::unique_ptr<baseCallback> onDone) : delay(seconds), callback(std::move(onDone)) {}

bool GfxDelay::Start()
{
    if (delay > 0) {
        return true;
    }
    InvokeOnce(callback);
    return false;
}

int GfxDelay::Update()
{
    if (delay > 0) {
        return 0;
    }
    InvokeOnce(callback);
    return -1;
}

void GfxDelay::Tick(float dt)
{
    // A dt of 100 takes 1 from the delay.
    delay -= dt * 0.01f;
}
