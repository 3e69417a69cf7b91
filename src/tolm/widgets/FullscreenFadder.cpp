/*
 * Fades a black layer over the whole host area, then removes itself. Start sizes the widget to the
 * host, queues three modules in order (a tween of alpha, a zero delay and a callback step to
 * Finish), adds the widget to the manager and raises it to the front. Each fractional update
 * advances the modules. Draw only queues an overlay, which fills the rectangle with black at the
 * current alpha. Finish takes the widget out of the manager, hands it to the host for deferred
 * deletion and then runs the optional callback.
 */
#include "widgets/FullscreenFadder.h"

#include "core/TweenModules.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

#include <utility>

using Tolm::gWidgetHost;

namespace {

constexpr float kFadeSeconds = 0.2f;
// Above the screens' own overlays, below the cursor's.
constexpr int kOverlayPriority = 2;

} // namespace

FullscreenFadder::FullscreenFadder(bool fadeIn)
{
    Start(fadeIn);
}

FullscreenFadder::FullscreenFadder(bool fadeIn, std::unique_ptr<baseCallback> callback)
    : onFinished(std::move(callback))
{
    Start(fadeIn);
}

void FullscreenFadder::Start(bool fadeIn)
{
    Resize(0, 0, gWidgetHost->GetWidth(), gWidgetHost->GetHeight());
    flagsChange.add |= Tolm::WidgetFlagMarkDirty;
    alpha = fadeIn ? 1.0f : 0.0f;
    // The tween, then a delay that holds the callback back until the tween has left the list.
    AddModule(new mutValueTo<float>(&alpha, fadeIn ? 0.0f : 1.0f, kFadeSeconds), false);
    AddModule(new mutSequenceDelay(0, true), false);
    AddModule(new mutCallbackStep(std::make_unique<CB_Callback<FullscreenFadder>>(this, &FullscreenFadder::Finish)),
              false);
    Tolm::WidgetManager* widgetManager = gWidgetHost->GetWidgetManager();
    widgetManager->AddWidget(this);
    widgetManager->BringToFront(this);
}

void FullscreenFadder::UpdateFraction(float /*fraction*/)
{
    UpdateModules();
}

void FullscreenFadder::Draw(Tolm::Graphics* /*g*/)
{
    DeferOverlay(kOverlayPriority);
}

void FullscreenFadder::DrawOverlay(Tolm::Graphics* g)
{
    // The alpha becomes a 0 to 255 byte by truncation: 0.5 gives int(127.5) = 127.
    g->SetColor(Tolm::Color(0, 0, 0, int(alpha * 255)));
    g->FillRect(0, 0, width, height);
}

void FullscreenFadder::Finish()
{
    gWidgetHost->GetWidgetManager()->RemoveWidget(this);
    gWidgetHost->DeferWidgetDeletion(this);
    InvokeOnce(onFinished);
}
