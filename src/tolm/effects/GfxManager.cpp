/*
 * Keeps the owned effect list and two depths that let effects change it mid-walk. Walks run over
 * the std::list nodes in place, and a removal empties a node instead of unlinking it. Effects
 * removed during an effect call wait in removed until the outermost call returns. Emptied nodes
 * are erased only when the outermost walk ends.
 */
#include "effects/GfxManager.h"

GfxManager::GfxManager() = default;

GfxManager::~GfxManager()
{
    Clear();
}

void GfxManager::AddEffect(std::unique_ptr<gfxBase> effect, bool front)
{
    if (!effect) {
        return;
    }
    if (front) {
        effects.push_front(std::move(effect));
    } else {
        effects.push_back(std::move(effect));
    }
    // count tracks live effects, not nodes: an emptied node stays in the list until its walk ends,
    // but IsEmpty already sees it gone.
    ++count;
}

void GfxManager::Remove(std::unique_ptr<gfxBase>& node)
{
    --count;
    std::unique_ptr<gfxBase> effect = std::move(node);
    // Outside any effect call, effect goes out of scope here and is deleted at once.
    if (callDepth > 0) {
        removed.push_back(std::move(effect));
    }
}

void GfxManager::EndWalk()
{
    // Erasing only at the outermost walk keeps the node each nested walk stands on valid.
    if (--walkDepth == 0) {
        effects.remove_if([](const std::unique_ptr<gfxBase>& node) { return !node; });
    }
}

// The effect being called may be removed by what it calls (a callback that clears the list): it is
// deleted only once the call has returned.
template <typename Call>
auto GfxManager::CallEffect(Call&& call)
{
    struct Guard
    {
        GfxManager& list;
        explicit Guard(GfxManager& owner) : list(owner) { ++list.callDepth; }
        ~Guard()
        {
            // Only the outermost call frees removed effects, since an inner call returning may
            // still leave an outer effect's call on the stack.
            if (--list.callDepth > 0) {
                return;
            }
            std::vector<std::unique_ptr<gfxBase>> doomed;
            // The vector is emptied before any destructor runs.
            doomed.swap(list.removed);
            for (std::unique_ptr<gfxBase>& effect : doomed) {
                effect.reset();
            }
        }
    } guard(*this);
    return call();
}

bool GfxManager::Step(std::unique_ptr<gfxBase>& node)
{
    // The raw pointer stays usable for the call even though the call may empty node.
    gfxBase* effect = node.get();
    if (!effect->started) {
        const bool running = CallEffect([effect] { return effect->Start(); });
        // A callback run by Start may have removed this effect; the walk then goes on to the next
        // node.
        if (!node) {
            return true;
        }
        if (!running) {
            Remove(node);
            return true;
        }
        effect->started = true;
    }
    const int result = CallEffect([effect] { return effect->Update(); });
    if (!node) {
        return true;
    }
    // Update's result: -1 removes the effect and goes on, -2 keeps it and ends the pass, any other
    // value keeps it and goes on.
    if (result == -1) {
        Remove(node);
        return true;
    }
    return result != -2;
}

// The list's end stays where it is while effects are appended, so the walk reaches them.
void GfxManager::UpdateEffects()
{
    BeginWalk();
    for (std::unique_ptr<gfxBase>& node : effects) {
        if (node && !Step(node)) {
            break;
        }
    }
    EndWalk();
}

void GfxManager::TickEffects(float dt)
{
    BeginWalk();
    for (std::unique_ptr<gfxBase>& node : effects) {
        // Effects never reached by an update pass are not ticked.
        if (node && node->started) {
            gfxBase* effect = node.get();
            CallEffect([effect, dt] { effect->Tick(dt); });
        }
    }
    EndWalk();
}

void GfxManager::DrawEffects(Tolm::Graphics& g)
{
    BeginWalk();
    for (std::unique_ptr<gfxBase>& node : effects) {
        if (node) {
            gfxBase* effect = node.get();
            CallEffect([effect, &g] { effect->Draw(g); });
        }
    }
    EndWalk();
}

// Every effect is deleted before any node is freed.
void GfxManager::Clear()
{
    BeginWalk();
    for (std::unique_ptr<gfxBase>& node : effects) {
        if (node) {
            // Inside a walk these nodes are freed when the walk ends; inside an effect call the
            // effects are deleted when it returns.
            Remove(node);
        }
    }
    EndWalk();
}
