/*
 * Runs the global particle layer: the emitters it has as a ParticleManager, plus a GfxManager of
 * effects. Construction loads each listed particle config by path and name before the effects list
 * is made. The free functions reach the layer through its instance.
 */
#include "effects/GlobalParticles.h"

#include "effects/GfxManager.h"
#include "effects/ParticleConfigManager.h"

GlobalParticles::GlobalParticles() : ParticleManager(0)
{
    ParticleConfigManager* configs = ParticleConfigManager::Instance();
    for (const ParticleEffectFile& file : kParticleEffectFiles) {
        configs->LoadConfig(file.path, file.name);
    }
    effects = std::make_unique<GfxManager>();
}

GlobalParticles::~GlobalParticles()
{
    ParticleConfigManager::DeleteInstance();
    effects.reset();
}

void GlobalParticles::UpdateEffects()
{
    effects->UpdateEffects();
}

void GlobalParticles::Tick(float dt)
{
    // Emitters move before the effects tick.
    UpdateEmitters(dt);
    effects->TickEffects(dt);
}

void GlobalParticles::Draw(Tolm::Graphics& g)
{
    // Effects draw after the emitters, so they lie over the particles.
    DrawEmitters(g);
    effects->DrawEffects(g);
}

void SpawnGlobalParticles(const std::string& name, int x, int y)
{
    ParticleConfig config;
    // A name with no config spawns nothing.
    if (GetParticleConfig(name, config)) {
        GlobalParticles::Instance()->SpawnEmitter(config, float(x), float(y));
    }
}

void AddGlobalEffect(std::unique_ptr<gfxBase> effect, bool front)
{
    GlobalParticles::Instance()->effects->AddEffect(std::move(effect), front);
}

// Asking creates nothing: without the layer there is nothing pending.
bool GlobalEffectsPending()
{
    const GlobalParticles* layer = GlobalParticles::RegisteredInstance();
    return layer && !layer->effects->IsEmpty();
}
