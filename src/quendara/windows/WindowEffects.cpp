/*
 * Window transitions run as widgets of the widget manager. PlayWindowEffect makes an effect and
 * adds it; the effect's UpdateFraction advances two tweens, one on alpha and one on shrink. Once
 * no tween is left, the effect is marked finished, and the next Update takes it out of the
 * manager, queues its deletion and runs its finish callback. RemoveWindowEffects deletes a
 * window's effects at once instead.
 */
#include "windows/WindowEffects.h"

#include "app/TolmAppBase.h"
#include "core/Callback.h"
#include "core/TweenModules.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetManager.h"
#include "windows/BaseWindow.h"

#include <vector>

using Tolm::gTolmApp;

namespace {

constexpr float kEffectSeconds = 0.2f;
// How much smaller than full size the window is at the far end of an effect.
constexpr float kShrinkScale = 0.3f;

} // namespace

WidgetEffectBase::WidgetEffectBase()
{
    Resize(0, 0, gTolmApp->width, gTolmApp->height);
    flagsChange.add |= Tolm::WidgetFlagMarkDirty;
}

WidgetEffectBase::~WidgetEffectBase() = default;

void WidgetEffectBase::SetFinishCallback(std::unique_ptr<baseCallback> callback)
{
    onFinished = std::move(callback);
}

void WidgetEffectBase::Update()
{
    Tolm::Widget::Update();
    if (!finished) {
        return;
    }
    gTolmApp->widgetManager->RemoveWidget(this);
    // The deletion is only queued, so the effect and its callback still exist while Invoke runs
    // below.
    gTolmApp->DeferWidgetDeletion(this);
    // Out of the manager, the effect is updated no more: the callback runs once, and goes with the effect.
    if (onFinished) {
        onFinished->Invoke();
    }
}

// The window's position is read once, here; a later move of the window is not followed.
WindowEffectAlt::WindowEffectAlt(BaseWindow* window, float alphaFrom, float alphaTo, float shrinkFrom, float shrinkTo)
    : window(window), x(window->x), y(window->y), alpha(alphaFrom), shrink(shrinkFrom)
{
    AddModule(new mutValueTo<float>(&alpha, alphaTo, kEffectSeconds), false);
    AddModule(new mutValueTo<float>(&shrink, shrinkTo, kEffectSeconds), false);
}

void WindowEffectAlt::UpdateFraction(float /*dt*/)
{
    UpdateModules();
    // No first module means no tween is left.
    if (!FirstModule()) {
        finished = true;
    }
}

void WindowEffectAlt::DrawScaled(Tolm::Graphics* g, float scale)
{
    g->PushState();
    g->SetTintImages(true);
    g->SetColor(Tolm::Color::White);
    g->SetAlphaMultiplier(alpha);
    // The effect sits at (0, 0): this puts the window's origin where the window stood, and the scale's
    // origin, given relative to that, at the middle of the screen.
    g->Translate(x, y);
    // With an 800 x 600 screen and the window at (200, 100), the scale origin is (200, 200) from
    // the window's origin, which is the screen's centre (400, 300).
    g->SetScale(scale, scale, float(gTolmApp->width) * 0.5f - float(x), float(gTolmApp->height) * 0.5f - float(y));
    window->DrawForEffect(g);
    g->PopState();
}

EffectWindowAppearAlt::EffectWindowAppearAlt(BaseWindow* window) : WindowEffectAlt(window, 0.0f, 1.0f, 1.0f, 0.0f) {}

void EffectWindowAppearAlt::Draw(Tolm::Graphics* g)
{
    // At the start, shrink 1 gives 1 - 0.3 = 0.7; at the end, shrink 0 gives full size 1.0.
    DrawScaled(g, 1.0f - shrink * kShrinkScale);
}

EffectWindowDisappearAlt::EffectWindowDisappearAlt(BaseWindow* window)
    : WindowEffectAlt(window, 1.0f, 0.0f, 0.0f, -1.0f)
{}

void EffectWindowDisappearAlt::Draw(Tolm::Graphics* g)
{
    // At the end, shrink -1 gives 1 - 0.3 = 0.7.
    DrawScaled(g, 1.0f + shrink * kShrinkScale);
}

WidgetEffectBase* CreateWindowEffect(BaseWindow* window, int type)
{
    switch (type) {
    case 1:
        return new EffectWindowAppearAlt(window);
    case 2:
        return new EffectWindowDisappearAlt(window);
    default:
        return nullptr;
    }
}

void PlayWindowEffect(BaseWindow* window, int type, std::unique_ptr<baseCallback> onFinished)
{
    WidgetEffectBase* effect = CreateWindowEffect(window, type);
    // For an unknown type, the callback is destroyed unrun when it goes out of scope here.
    if (!effect) {
        return;
    }
    effect->SetFinishCallback(std::move(onFinished));
    gTolmApp->widgetManager->AddWidget(effect);
}

void RemoveWindowEffects(BaseWindow* window)
{
    Tolm::WidgetManager* widgetManager = gTolmApp ? gTolmApp->widgetManager.get() : nullptr;
    if (!widgetManager) {
        return;
    }
    // Matches are gathered first so that the manager's children are not changed while they are
    // walked. Each match is then deleted at once, and its callback goes with it unrun.
    std::vector<WindowEffectAlt*> effects;
    for (Tolm::Widget* widget : widgetManager->GetChildren()) {
        auto* effect = dynamic_cast<WindowEffectAlt*>(widget);
        if (effect && effect->window == window) {
            effects.push_back(effect);
        }
    }
    for (WindowEffectAlt* effect : effects) {
        widgetManager->RemoveWidget(effect);
        delete effect;
    }
}
