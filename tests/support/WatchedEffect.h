// An effect a test hands to a list and still looks into. The list deletes an effect that ends; a look
// after that would read freed memory and crash the suite instead of failing the check that looked. The
// watched effect notes its deletion, and a look at a deleted one throws, which the test then reports
// as its failure.
#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

template <typename Effect>
class WatchedEffect
{
public:
    // A new effect of the arguments, for the test to hand to its list.
    template <typename... Args>
    static WatchedEffect Make(Args&&... args)
    {
        auto alive = std::make_shared<bool>(true);
        Effect* effect = new Watched(alive, std::forward<Args>(args)...);
        return WatchedEffect(std::move(alive), effect);
    }

    // To hand over, once: the list owns the effect from then on.
    std::unique_ptr<Effect> Give() const { return std::unique_ptr<Effect>(effect); }
    bool Deleted() const { return !*alive; }
    Effect* operator->() const { return Checked(); }
    Effect& operator*() const { return *Checked(); }

private:
    class Watched final : public Effect
    {
    public:
        template <typename... Args>
        explicit Watched(std::shared_ptr<bool> alive, Args&&... args)
            : Effect(std::forward<Args>(args)...), alive(std::move(alive))
        {}
        ~Watched() override { *alive = false; }

    private:
        std::shared_ptr<bool> alive;
    };

    WatchedEffect(std::shared_ptr<bool> alive, Effect* effect) : alive(std::move(alive)), effect(effect) {}

    Effect* Checked() const
    {
        if (!*alive) {
            throw std::logic_error("the list deleted the effect before the test looked into it");
        }
        return effect;
    }

    std::shared_ptr<bool> alive;
    Effect* effect;
};
