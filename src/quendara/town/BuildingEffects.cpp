/*
 * Runs the three effects a purchase plays on a building's own effect list: the fade-in, the fall,
 * and the dust along the building's base. The fade-in and the fall copy the place and pictures of
 * the building the factory finds by id; without such a building they draw nothing, but their fade
 * still runs to its end. Tick moves each LiveValue by dt, and Update, once per update, checks
 * whether it has arrived and returns -1 to end the effect. Each effect runs its placed and done
 * callbacks through BuildCallbacks.
 */
#include "town/BuildingEffects.h"

#include "effects/ParticleConfigManager.h"
#include "effects/ParticleManager.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "town/BaseTownBuilding.h"
#include "town/BuildingsFactory.h"
#include "town/TownFile.h"

#include <cmath>
#include <tinyxml.h>

namespace {

// At 0.02 per update period, the fade-in goes from transparent to opaque in 50 periods.
constexpr float kFadeInSpeed = 0.02f;
// At 0.1 per period, the building under the landed fall becomes opaque in 10 periods.
constexpr float kFallFadeSpeed = 0.1f;
// Added to the fall's speed per update period.
constexpr float kFallAcceleration = 0.2f;
// Pixels between two dust emitters along a line.
constexpr float kDustSpacing = 10;

// The part of the picture at the alpha (0 to 1) of its opacity.
void DrawFading(Tolm::Graphics& g, Tolm::MemoryImage* image, float x, float y, const Tolm::Rect& part, float alpha)
{
    if (!image || alpha <= 0) {
        return;
    }
    g.PushState();
    g.SetTintImages(true);
    // For example, an alpha of 0.5 gives 127, because int() truncates 127.5.
    g.SetColor(Tolm::Color(255, 255, 255, int(alpha * 255)));
    g.DrawImagePartF(image, x, y, part);
    g.PopState();
}

} // namespace

BuildCallbacks::BuildCallbacks(std::unique_ptr<baseCallback> done, std::unique_ptr<baseCallback> placed)
    : onDone(std::move(done)), onPlaced(std::move(placed))
{}

void BuildCallbacks::Placed()
{
    InvokeOnce(onPlaced);
}

void BuildCallbacks::Done()
{
    InvokeOnce(onDone);
}

GfxBuildigAppear::GfxBuildigAppear(int buildingId, std::unique_ptr<baseCallback> onDone,
                                   std::unique_ptr<baseCallback> onPlaced)
    : callbacks(std::move(onDone), std::move(onPlaced))
{
    alpha.target = 1;
    alpha.speed = kFadeInSpeed;
    if (const BaseTownBuilding* building = BuildingsFactory::Instance()->GetById(buildingId)) {
        x = building->GetX();
        y = building->GetY();
        fallImage = building->GetFallImage();
        buildingImage = building->GetBuildingImage();
    }
}

bool GfxBuildigAppear::Start()
{
    // The fade-in counts as placed from its first moment, before anything is visible.
    callbacks.Placed();
    return true;
}

int GfxBuildigAppear::Update()
{
    // The effect ends only when alpha.current equals 1 exactly.
    if (alpha.current != 1) {
        return 0;
    }
    callbacks.Done();
    return -1;
}

void GfxBuildigAppear::Tick(float dt)
{
    alpha.Update(dt);
}

void GfxBuildigAppear::Draw(Tolm::Graphics& g)
{
    if (buildingImage) {
        DrawFading(g, buildingImage, float(x), float(y),
                   Tolm::Rect(0, 0, buildingImage->GetWidth(), buildingImage->GetHeight()), alpha.current);
    }
}

GfxBuildingFall::GfxBuildingFall(int buildingId, std::unique_ptr<baseCallback> onDone,
                                 std::unique_ptr<baseCallback> onPlaced)
    : callbacks(std::move(onDone), std::move(onPlaced))
{
    // Alpha gets its target only once the picture lands, in Update.
    alpha.speed = kFallFadeSpeed;
    if (const BaseTownBuilding* building = BuildingsFactory::Instance()->GetById(buildingId)) {
        x = building->GetX();
        y.target = float(building->GetY());
        fallImage = building->GetFallImage();
        buildingImage = building->GetBuildingImage();
    }
    // Its bottom edge starts on the screen's top edge.
    y.current = buildingImage ? -float(buildingImage->GetFrameHeight()) : 0;
    y.previous = y.current;
}

int GfxBuildingFall::Update()
{
    // Once landed, this is true on every later update; BuildCallbacks lets Placed run only the
    // first time.
    if (y.current == y.target) {
        callbacks.Placed();
        alpha.target = 1;
    }
    if (alpha.current != 1) {
        return 0;
    }
    callbacks.Done();
    return -1;
}

void GfxBuildingFall::Tick(float dt)
{
    y.Update(dt);
    alpha.Update(dt);
    // The speed grows after the step, so each step uses the speed of the step before. With dt 1,
    // the speed rises by 0.2 pixels per period on each update period.
    y.speed += dt * kFallAcceleration;
}

void GfxBuildingFall::Draw(Tolm::Graphics& g)
{
    if (!buildingImage) {
        return;
    }
    // The building picture fades in at the falling position; after landing, that position is its
    // own place.
    DrawFading(g, buildingImage, float(x), y.current, buildingImage->GetFrameRect(0), alpha.current);
    if (fallImage) {
        // The fall picture is drawn untinted on top and cut to the building picture's first frame
        // rect.
        g.DrawImagePartF(fallImage, float(x), y.current, buildingImage->GetFrameRect(0));
    }
}

GfxBuildingPostBuild::GfxBuildingPostBuild(const TiXmlElement& postBuildGfx, int x, int y)
    : buildingX(x), buildingY(y), particles(std::make_unique<ParticleManager>(0.0f))
{
    for (const TiXmlElement* line = postBuildGfx.FirstChildElement("line"); line;
         line = line->NextSiblingElement("line")) {
        // Each "line" child gives one line, with coordinates relative to the building's place.
        lines.push_back({TownRealAttribute(*line, "x1"), TownRealAttribute(*line, "y1"), TownRealAttribute(*line, "x2"),
                         TownRealAttribute(*line, "y2")});
    }
}

GfxBuildingPostBuild::~GfxBuildingPostBuild() = default;

bool GfxBuildingPostBuild::Start()
{
    for (const Line& line : lines) {
        // Spawning stops at the first line that fails, and the later lines get no dust; the effect
        // still starts.
        if (!SpawnAlong(line)) {
            break;
        }
    }
    return true;
}

bool GfxBuildingPostBuild::SpawnAlong(const Line& line)
{
    ParticleConfig dust;
    // Without the "building_dust" config nothing spawns, and the next Update ends the effect.
    if (!GetParticleConfig("building_dust", dust)) {
        return false;
    }
    const float dx = line.x2 - line.x1;
    const float dy = line.y2 - line.y1;
    const float length = std::hypot(dx, dy);
    // A line the file cannot place (a coordinate or its length beyond the floats) raises no dust.
    if (!std::isfinite(length) || !std::isfinite(line.x1) || !std::isfinite(line.y1)) {
        return true;
    }
    const float startX = float(buildingX) + line.x1;
    const float startY = float(buildingY) + line.y1;
    if (length == 0) {
        // A zero-length line gets a single emitter at its start.
        return particles->SpawnEmitter(dust, startX, startY) != nullptr;
    }
    const float ux = dx / length;
    const float uy = dy / length;
    // Counted in whole steps, so that a line too long for a float to step along still ends.
    for (int step = 0; float(step) * kDustSpacing <= length; ++step) {
        const float t = float(step) * kDustSpacing;
        if (!particles->SpawnEmitter(dust, startX + ux * t, startY + uy * t)) {
            return false;
        }
    }
    return true;
}

int GfxBuildingPostBuild::Update()
{
    // The effect ends on the first update with no live emitter.
    return particles->HasEmitters() ? 0 : -1;
}

void GfxBuildingPostBuild::Tick(float dt)
{
    particles->UpdateEmitters(dt);
}

void GfxBuildingPostBuild::Draw(Tolm::Graphics& g)
{
    particles->DrawEmitters(g);
}
