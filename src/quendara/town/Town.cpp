/*
 * Runs the town screen: sky, clouds, field and sea, the thirty buildings in drawing order, the
 * people, and the town document. Tick runs once per frame and Step once per update. Both run every
 * building's own effect list, but only built buildings get their own Tick and Step. The town's own
 * effect list holds the flare flashes. Whether each building stands comes from the profile through
 * RefreshBuilt, which RefreshTownFromProfile calls on the registered town.
 */
#include "town/Town.h"

#include "app/TolmAppBase.h"
#include "core/Random.h"
#include "gameeffects/GfxFlareFlash.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "profile/ProfileCallsUp.h"
#include "profile/UserProfile.h"
#include "resources/ResourceLookups.h"
#include "town/BaseTownBuilding.h"
#include "town/BuildingsFactory.h"
#include "town/CloudStrip.h"
#include "town/TownAirship.h"
#include "town/TownFile.h"
#include "town/TownMan.h"
#include "town/TownManFactory.h"
#include "town/TownSea.h"

#include <tinyxml.h>

// Each building id from 0 to 29 appears once, back to front; HitTest walks the list in reverse so
// that the frontmost building wins.
const int Town::kDrawOrder[30] = {25, 24, 14, 15, 9,  10, 11, 6,  0,  4,  2,  1,  5,  3,  8,
                                  7,  16, 13, 12, 17, 21, 22, 23, 18, 19, 20, 26, 29, 28, 27};
// Each pair is a person and a building; the person is drawn right after that building while it
// stands. Building 19 has two people.
const int Town::kPeopleByBuilding[15][2] = {{0, 1},  {1, 15}, {2, 9},  {3, 10}, {4, 19}, {6, 19},  {5, 3},  {7, 14},
                                            {8, 20}, {9, 25}, {10, 4}, {11, 5}, {12, 6}, {13, 27}, {14, 28}};
// Each entry is a building id and an x, y spot; a flare there needs that building to stand.
const int Town::kFlareSpots[4][3] = {{12, 65, 184}, {14, 134, 124}, {17, 318, 262}, {26, 182, 236}};

Town::Town()
    : field(GetImageById("TOWN_BACKGROUND_FIELD")), clouds(std::make_unique<CloudStrip>()),
      document(std::make_unique<TiXmlDocument>())
{
    LoadTownDocument(*document);
    // Factories made before the town read no file: they make way for ones that do.
    BuildingsFactory::DeleteInstance();
    TownManFactory::DeleteInstance();
    // People first: the airship looks up the person it carries.
    TownManFactory::Instance();
    BuildingsFactory::Instance();
    sea = std::make_unique<TownSea>();
    // These pointers come from the factory instance, which the destructor deletes.
    for (int id : kDrawOrder) {
        buildings.push_back(BuildingsFactory::Instance()->GetById(id));
    }
    for (int id = 0; id < TownManFactory::kPeople; ++id) {
        people.push_back(TownManFactory::Instance()->GetById(id));
    }
    // Each unbuilt building also prepares its dust here, through SetBuilt(false).
    RefreshBuilt();
}

Town::~Town()
{
    clouds.reset();
    sea.reset();
    BuildingsFactory::DeleteInstance();
    TownManFactory::DeleteInstance();
    document.reset();
    Clear();
}

void Town::Tick(float dt)
{
    clouds->Update(dt);
    sea->Update();
    for (BaseTownBuilding* building : buildings) {
        if (building->IsBuilt()) {
            building->Tick(dt);
        }
        // Effects run for unbuilt buildings too, so a build plays before the building counts as
        // built.
        building->TickEffects(dt);
    }
    TickEffects(dt);
}

void Town::Step()
{
    for (BaseTownBuilding* building : buildings) {
        if (building->IsBuilt()) {
            building->Step();
        }
        building->UpdateEffects();
    }
    for (TownMan* person : people) {
        person->Step();
    }
    TryFlare();
    UpdateEffects();
}

// The chance is drawn on every update and the spot only on a hit: the draws follow the game's one
// random stream.
void Town::TryFlare()
{
    // There is one draw per update, and only a result of 1 goes on to a flare.
    if (RandomBelow(kFlareChance) != 1) {
        return;
    }
    const int* spot = kFlareSpots[RandomBelow(4)];
    BaseTownBuilding* building = FindBuilding(spot[0]);
    // A missing or unbuilt building gives no flare, though both draws have been taken.
    if (building && building->IsBuilt()) {
        AddEffect(std::make_unique<GfxFlareFlash>(spot[1], spot[2], kFlareScale, Tolm::Color::White), false);
    }
}

void Town::Draw(Tolm::Graphics& g)
{
    g.DrawImage(GetImageById("TOWN_SKY_BACK"), 0, 0);
    clouds->Draw(g);
    g.DrawImage(field, 0, 0);
    sea->Draw(g, Tolm::gTolmApp->height);
    for (BaseTownBuilding* building : buildings) {
        building->Draw(g);
        if (building->IsBuilt()) {
            // People come right after their building, so the buildings drawn later cover them.
            DrawPeopleBy(g, building->GetId());
        }
    }
    DrawEffects(g);
}

void Town::DrawPeopleBy(Tolm::Graphics& g, int buildingId)
{
    for (const auto& [person, by] : kPeopleByBuilding) {
        // The airship's passenger is never drawn here, and nobody is drawn before the profile says
        // they have arrived.
        if (by == buildingId && person != TownAirship::kPassenger && UserProfile::HasPersonArrived(person)) {
            people[std::size_t(person)]->Draw(g);
        }
    }
}

int Town::HitTest(int x, int y) const
{
    for (auto building = buildings.rbegin(); building != buildings.rend(); ++building) {
        // Unbuilt buildings never catch a click; -1 means none was hit.
        if ((*building)->IsBuilt() && (*building)->HitTest(x, y)) {
            return (*building)->GetId();
        }
    }
    return -1;
}

BaseTownBuilding* Town::FindBuilding(int id) const
{
    for (BaseTownBuilding* building : buildings) {
        if (building && building->GetId() == id) {
            return building;
        }
    }
    return nullptr;
}

void Town::RefreshBuilt()
{
    for (int id = 0; id < BuildingsFactory::kBuildings; ++id) {
        if (BaseTownBuilding* building = FindBuilding(id)) {
            // Every id from 0 to kBuildings-1 is set from the profile, built or not.
            building->SetBuilt(UserProfile::IsBuildingBuilt(id));
        }
    }
}

void Town::BuildBuilding(int id)
{
    if (BaseTownBuilding* building = FindBuilding(id)) {
        // This sets only the flag; it neither writes the profile nor starts an effect.
        building->SetBuilt(true);
    }
}

void RefreshTownFromProfile()
{
    // Nothing happens when no town is registered.
    if (Town* town = Town::RegisteredInstance()) {
        town->RefreshBuilt();
    }
}
