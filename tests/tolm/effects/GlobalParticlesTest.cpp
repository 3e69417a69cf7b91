// The global particle layer: the fifteen effects loaded with it, firing by name, the global effect list
// and its pending test, the order of steps and draws, and what goes when the layer goes.
#include "ParticleFixtures.h"
#include "effects/GfxManager.h"

namespace {

using EffectFixtures::DrawRecorder;
using ParticleFixtures::Key;
using ParticleFixtures::ParticleFile;
using ParticleFixtures::ParticleTest;

// Finishes in the given pass; writes down its draws and its deletion.
class CountdownEffect : public gfxBase
{
public:
    // passes counts down inside Update: with 2, the first update leaves 1 and returns 0, the
    // second leaves 0 and returns -1. Start is gfxBase's own.
    CountdownEffect(int passes, std::vector<std::string>& journal) : passes(passes), journal(journal) {}
    ~CountdownEffect() override { journal.push_back("effect deleted"); }
    int Update() override { return --passes > 0 ? 0 : -1; }
    void Tick(float) override { journal.push_back("effect tick"); }
    void Draw(Tolm::Graphics&) override { journal.push_back("effect draw"); }

    // Public so a test could read what is left, though the tests here only use the journal.
    int passes;
    std::vector<std::string>& journal;
};

// Shares ParticleTest's temporary folder, which files are written into before the layer loads
// them.
class GlobalParticlesTest : public ParticleTest
{
protected:
    // A lasting effect of the dot under the name.
    void WriteEffect(const std::string& name)
    {
        // Every effect written this way has the same keys, so only the name tells them apart when
        // the layer loads them.
        temp.Write("properties/particles/" + name + ".xml",
                   ParticleFile(Key("image_id", "GFX_TEST_DOT") + Key("emission", "100") + Key("lifetime", "-1") +
                                Key("particle_life_min", "1") + Key("particle_life_max", "1") + Key("size_start", "1") +
                                Key("size_end", "1")));
    }
};

TEST_F(GlobalParticlesTest, TheLayerLoadsTheGamesEffectsAndLeavesOutThoseThatDoNotLoad)
{
    // Writes a loadable file for each listed effect except fountain, which gets an element that is
    // never closed on the next line, so exactly that one fails to load.
    for (const ParticleEffectFile& file : kParticleEffectFiles) {
        if (std::string(file.name) != "fountain") {
            WriteEffect(file.name);
        }
    }
    temp.Write("properties/particles/fountain.xml", "<particles>");
    // Instance is called only after the files exist, since the loading checked below happens with
    // the layer.
    GlobalParticles* layer = GlobalParticles::Instance();
    EXPECT_EQ(std::size(kParticleEffectFiles), 15u);
    for (const ParticleEffectFile& file : kParticleEffectFiles) {
        ParticleConfig config;
        // GetParticleConfig succeeds for each listed name except fountain.
        EXPECT_EQ(GetParticleConfig(file.name, config), std::string(file.name) != "fountain") << file.name;
    }
    // A step rate of 0 has the emitters step by the frame.
    EXPECT_EQ(layer->stepRate, 0);
    // Neither the name that failed to load nor an unknown name makes an emitter.
    SpawnGlobalParticles("fountain", 1, 2);
    SpawnGlobalParticles("no_such_effect", 1, 2);
    EXPECT_FALSE(layer->HasEmitters()) << "an absent effect fires nothing, silently";
    // The one emitter made starts at the spawn point.
    SpawnGlobalParticles("brick_explode", 10, 20);
    ASSERT_EQ(layer->count, 1);
    EXPECT_EQ(layer->emitters[0]->currentX, 10);
    EXPECT_EQ(layer->emitters[0]->currentY, 20);
}

TEST_F(GlobalParticlesTest, EffectsArePendingUntilThePassInWhichTheLastOneEnds)
{
    std::vector<std::string> journal;
    // These two checks must come before any call that makes the layer, since both expect none to
    // exist yet.
    EXPECT_FALSE(GlobalEffectsPending()) << "no layer, nothing pending";
    EXPECT_EQ(GlobalParticles::RegisteredInstance(), nullptr) << "asking makes no layer";
    AddGlobalEffect(std::make_unique<CountdownEffect>(2, journal), false);
    // Pending right after the add, before any pass has started the effect.
    EXPECT_TRUE(GlobalEffectsPending()) << "added, not yet started";
    GlobalParticles::Instance()->UpdateEffects();
    // The first pass returns 0, so the effect stays; the second returns -1, deletes it, and
    // pending turns false in that same pass.
    EXPECT_TRUE(GlobalEffectsPending());
    GlobalParticles::Instance()->UpdateEffects();
    EXPECT_FALSE(GlobalEffectsPending());
    EXPECT_EQ(journal, std::vector<std::string>{"effect deleted"});
}

TEST_F(GlobalParticlesTest, EffectsLieAboveTheParticlesAndGoBeforeThem)
{
    LoadDot();
    WriteEffect("round");
    std::vector<std::string> journal;
    GlobalParticles* layer = GlobalParticles::Instance();
    SpawnGlobalParticles("round", 50, 50);
    // With 100 passes the effect outlives every call in this test and is only removed by deleting
    // the layer.
    AddGlobalEffect(std::make_unique<CountdownEffect>(100, journal), false);
    layer->UpdateEffects();
    // The pass above only starts the effect; the tick moves both the emitters and the effect.
    layer->Tick(1);
    EXPECT_EQ(layer->emitters[0]->liveCount, 1) << "the emitters step in the tick";
    EXPECT_EQ(journal, std::vector<std::string>{"effect tick"});

    DrawRecorder screen;
    Tolm::Graphics g(&screen);
    layer->Draw(g);
    // The markers are pushed after Draw returns, so both the particle draw and the effect draw
    // happened within that one call.
    screen.draws.push_back("then");
    journal.push_back("then");
    EXPECT_EQ(screen.draws.front().substr(0, 6), "matrix") << "the particles first";
    EXPECT_EQ(journal, (std::vector<std::string>{"effect tick", "effect draw", "then"}));

    // Deleting the layer deletes its effects, unregisters it and takes the configuration manager
    // with it.
    delete layer;
    EXPECT_EQ(journal.back(), "effect deleted");
    EXPECT_EQ(GlobalParticles::RegisteredInstance(), nullptr);
    EXPECT_EQ(ParticleConfigManager::RegisteredInstance(), nullptr) << "the configurations go with the layer";
}

} // namespace
