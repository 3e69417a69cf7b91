// Sparkles on an ellipse and the stage-complete burst: switching on and off, the ellipse, the number of
// turns before the sparkles stop and the effect ends, and the burst's life.
#include "gameeffects/RoundFly.h"

#include "effects/GfxManager.h"
#include "gameeffects/GfxStageComplete.h"
#include "support/WatchedEffect.h"
#include "tolm/effects/ParticleFixtures.h"

#include <cmath>

namespace {

using ParticleFixtures::Key;
using ParticleFixtures::ParticleFile;
using ParticleFixtures::ParticleTest;

// Each test gets a fresh GfxManager, and the particle effects come from ParticleTest's Load. So a
// test loads "round" or "stage_complete" before it builds the effect that looks it up.
class RoundFlyTest : public ParticleTest
{
protected:
    // Sparkles that live 0.1 s, 100 a second, without a birth box.
    void LoadRound()
    {
        // A lifetime of -1 keeps the emitter emitting until it is stopped, as the endless
        // stage-complete case below shows. So only SetActive(false) or the turn count ends these
        // sparkles.
        ASSERT_TRUE(Load("round", ParticleFile(Key("emission", "100") + Key("lifetime", "-1") +
                                               Key("particle_life_min", "0.1") + Key("particle_life_max", "0.1"))));
    }
    // One pass and one tick of one update period each, `count` times; the passes the list still held
    // an effect after.
    int Run(int count)
    {
        int passes = 0;
        for (int k = 0; k < count && !list.IsEmpty(); ++k) {
            list.UpdateEffects();
            list.TickEffects(1);
            // A pass is counted only when an effect survives it, so a result below count means the
            // list emptied early.
            passes += list.IsEmpty() ? 0 : 1;
        }
        return passes;
    }

    GfxManager list;
};

TEST_F(RoundFlyTest, TheEmitterRidesTheEllipseWithoutItsParticles)
{
    LoadRound();
    RoundFly fly(100, 200, 50, 20);
    fly.SetActive(true);
    // After 10 update periods the angle is 10 / 40 = 0.25 radians, so x = 100 + sin(0.25) x 50 ≈
    // 112.4 and y = 200 + cos(0.25) x 20 ≈ 219.4.
    fly.Update(10);
    const float a = 10.0f / 40;
    EXPECT_FLOAT_EQ(fly.emitter->currentX, 100 + std::sin(a) * 50);
    EXPECT_FLOAT_EQ(fly.emitter->currentY, 200 + std::cos(a) * 20);
    ASSERT_EQ(fly.emitter->liveCount, 9) << "10 update periods at 100 a second, with 0.01 a little short in float";
    const float bornX = fly.emitter->GetParticle(0).x;
    // Moving the centre changes only where the emitter sits from now on. Particle 0's x from
    // before the move is kept to check that born particles stay put.
    fly.SetCentre(0, 0);
    fly.Update(0.01f);
    EXPECT_NEAR(fly.emitter->currentX, std::sin(10.01f / 40) * 50, 1e-4) << "the centre moved";
    EXPECT_EQ(fly.emitter->GetParticle(0).x, bornX) << "the particles stay where they are";
}

TEST_F(RoundFlyTest, SwitchingToTheSameStateChangesNothing)
{
    LoadRound();
    RoundFly fly(10, 10, 5, 5);
    fly.SetActive(false);
    EXPECT_FALSE(fly.active);
    EXPECT_TRUE(fly.emitter->IsStopped());
    fly.SetActive(true);
    fly.Update(5);
    const float age = fly.emitter->age;
    // Seeding, switching on again and then drawing shows whether SetActive(true) on an active fly
    // used random numbers. A match with the freshly seeded draw means it did not restart.
    SeedRandom(9);
    fly.SetActive(true);
    const float next = RandomFloat(0, 1);
    SeedRandom(9);
    EXPECT_EQ(next, RandomFloat(0, 1)) << "no restart, no draws";
    EXPECT_EQ(fly.emitter->age, age);
    fly.SetActive(false);
    EXPECT_TRUE(fly.emitter->IsStopped());
    EXPECT_GT(fly.emitter->liveCount, 0) << "stopping keeps the particles";
}

// A turn is 2 pi x 40 = 251.3 update periods: 1.5 turns stop the sparkles in the pass that sees 377 of
// them, and the effect ends once their 0.1 s have run out.
TEST_F(RoundFlyTest, GfxRoundFlyRunsItsTurnsThenLetsItsParticlesDie)
{
    LoadRound();
    auto fly = WatchedEffect<GfxRoundFly>::Make(656, 515, 50, 50, 1.5f);
    list.AddEffect(fly.Give(), false);
    // 1.5 turns are 1.5 x 6.283185 x 40 = 376.99 periods. After these 377 ticks the fly is still
    // active, and the next update is the one that compares and stops it.
    EXPECT_EQ(Run(377), 377);
    EXPECT_TRUE(fly->active);
    list.UpdateEffects();
    EXPECT_FALSE(fly->active) << "377 > 1.5 x 6.283185 x 40";
    list.TickEffects(1);
    int passes = 0;
    // lastDied is taken before the update, and it predicts the pass in which the list empties. No
    // tick runs once the list is empty.
    while (!list.IsEmpty()) {
        const bool lastDied = fly->emitter->liveCount == 0;
        list.UpdateEffects();
        EXPECT_EQ(list.IsEmpty(), lastDied);
        if (!list.IsEmpty()) {
            list.TickEffects(1);
        }
        ASSERT_LT(++passes, 100);
    }
    EXPECT_EQ(passes, 11) << "the last particles, born 0.01 s before the stop, live 10 ticks more";
}

TEST_F(RoundFlyTest, UnderOneTurnNeverStartsAndAMissingEffectEmitsNothing)
{
    LoadRound();
    // Half a turn is under one turn, so this fly leaves the list in its first update without
    // emitting.
    list.AddEffect(std::make_unique<GfxRoundFly>(0, 0, 10, 10, 0.5f), false);
    list.UpdateEffects();
    EXPECT_TRUE(list.IsEmpty());

    // Deleting the registered config manager drops the loaded "round" effect. The next fly
    // therefore finds no effect and emits nothing over 10 passes.
    delete ParticleConfigManager::RegisteredInstance();
    auto fly = WatchedEffect<GfxRoundFly>::Make(0, 0, 10, 10, 1);
    list.AddEffect(fly.Give(), false);
    Run(10);
    EXPECT_EQ(fly->emitter->liveCount, 0) << "a value-initialised effect";
}

TEST_F(RoundFlyTest, StageCompleteBurstsInTheMiddleAndLastsWhileItsParticlesDo)
{
    list.AddEffect(std::make_unique<GfxStageComplete>(), false);
    list.UpdateEffects();
    EXPECT_TRUE(list.IsEmpty()) << "without its effect it vanishes in its first pass";

    ASSERT_TRUE(
        Load("stage_complete", ParticleFile(Key("emission", "40") + Key("lifetime", "-3") +
                                            Key("particle_life_min", "0.045") + Key("particle_life_max", "0.045"))));
    auto burst = WatchedEffect<GfxStageComplete>::Make();
    list.AddEffect(burst.Give(), false);
    list.UpdateEffects();
    ASSERT_EQ(burst->particles.count, 1);
    // The burst is placed at the screen's centre, half the app's width and half its height.
    EXPECT_EQ(burst->particles.emitters[0]->currentX, app.width * 0.5f);
    EXPECT_EQ(burst->particles.emitters[0]->currentY, app.height * 0.5f);
    EXPECT_EQ(Run(20), 6) << "born in the first tick, dead in the sixth, gone in the next pass";

    // The same name is loaded again with an endless lifetime, replacing the one-shot burst for the
    // next effect.
    ASSERT_TRUE(
        Load("stage_complete", ParticleFile(Key("emission", "40") + Key("lifetime", "-1") +
                                            Key("particle_life_min", "0.05") + Key("particle_life_max", "0.05"))));
    list.AddEffect(std::make_unique<GfxStageComplete>(), false);
    EXPECT_EQ(Run(500), 500) << "an endless burst ends only with its list";
}

} // namespace
