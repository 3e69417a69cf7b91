// The buildings: the factory's table, the picture drawn only when built, the alpha hit test, the smoke and
// spray, the turning wheel, the bobbing airship with its passenger, and the dust prepared again.
#include "TownFixture.h"
#include "effects/ParticleConfigManager.h"
#include "effects/ParticleManager.h"
#include "graphics/Animator.h"
#include "graphics/Graphics.h"
#include "support/DrawLog.h"
#include "town/BuildingsFactory.h"
#include "town/Town.h"
#include "town/TownAirship.h"
#include "town/TownBuildingWithSmoke.h"
#include "town/TownManFactory.h"

#include <cmath>
#include <numbers>

namespace {

// Tests for the town's buildings, each made from a town file written into the temporary folder
// before MakeTown builds the Town. Each test loads pictures and particle effects first, then
// writes the file, then fetches buildings by id from the BuildingsFactory singleton and works on
// them. Drawing goes through g into screen, which records each draw as a line naming the picture,
// its position, the part drawn and its alpha, so that a test can compare what was drawn as plain
// text.
class BuildingTest : public TownFixture
{
protected:
    // Dereferences GetById without a check, so it is only used with ids from 0 to kBuildings - 1,
    // which the first test shows are never null.
    BaseTownBuilding& Building(int id) { return *BuildingsFactory::Instance()->GetById(id); }

    RecordingScreen screen;
    Tolm::Graphics g{&screen};
};

TEST_F(BuildingTest, FactoryHoldsThirtyBuildingsUnderTheirOwnIds)
{
    MakeTown();
    // Every id in the table must hold a building, and that building must report the same id back.
    for (int id = 0; id < BuildingsFactory::kBuildings; ++id) {
        ASSERT_NE(BuildingsFactory::Instance()->GetById(id), nullptr) << id;
        EXPECT_EQ(Building(id).GetId(), id);
    }
    // Ids just past the table and below zero give null, not a building.
    EXPECT_EQ(BuildingsFactory::Instance()->GetById(30), nullptr);
    EXPECT_EQ(BuildingsFactory::Instance()->GetById(-1), nullptr);
    // The smoke buildings are 3, 7 and 19, so the watermill at 7 has to pass this cast as well.
    for (int id : {3, 7, 19}) {
        EXPECT_NE(dynamic_cast<TownBuildingWithSmoke*>(&Building(id)), nullptr) << id;
    }
    EXPECT_NE(dynamic_cast<TownAirship*>(&Building(25)), nullptr);
}

TEST_F(BuildingTest, FactoryMadeBeforeTheTownMakesWayForOneThatReadTheFile)
{
    Picture("B_well", 4, 4);
    WriteTown(BuildingElement("well", 0, 0, "<Bonus type=\"S2\"/>"));
    // The factory that exists before MakeTown has read no file, so the bonus is still 0; after
    // MakeTown the factory has read "S2", giving 2 + 18 = 20.
    EXPECT_EQ(BuildingsFactory::Instance()->GetById(2)->GetBonusBrickType(), 0);
    MakeTown();
    // S followed by d is type d + 18.
    EXPECT_EQ(BuildingsFactory::Instance()->GetById(2)->GetBonusBrickType(), 20);
}

TEST_F(BuildingTest, TownSetsBuildingsBuiltAsTheProfileSaysAndWhenTheirBuildEnds)
{
    Open();
    // The built flag for 4 is set before MakeTown, so the new town reads it. The flag for 5 is set
    // afterwards and only shows once RefreshBuilt runs.
    UserProfile::SetBuildingBuilt(4);
    MakeTown();
    EXPECT_TRUE(Building(4).IsBuilt());
    EXPECT_FALSE(Building(5).IsBuilt());
    UserProfile::SetBuildingBuilt(5);
    Town::Instance()->RefreshBuilt();
    EXPECT_TRUE(Building(5).IsBuilt());
    Town::Instance()->BuildBuilding(6);
    EXPECT_TRUE(Building(6).IsBuilt());
    // Id 30 lies outside the table, and the test only needs this call to return.
    Town::Instance()->BuildBuilding(30);
}

TEST_F(BuildingTest, PictureIsDrawnOnlyWhenBuilt)
{
    Picture("B_well", 40, 30);
    WriteTown(BuildingElement("well", 100, 200));
    MakeTown();
    Building(2).Draw(g);
    // An unbuilt building draws nothing at all.
    EXPECT_TRUE(screen.draws.empty());
    Building(2).SetBuilt(true);
    Building(2).Draw(g);
    ASSERT_EQ(screen.draws.size(), 1u);
    // The whole 40 x 30 picture is drawn at the position given in the file, at full alpha.
    EXPECT_EQ(screen.draws[0], "B_well at 100.00,200.00 part 40x30 alpha 255");
}

TEST_F(BuildingTest, HitTestTakesPixelsOfTheFirstFrameWithAlphaAbove20)
{
    // The 20 x 10 picture has 2 frames, so each frame is 10 x 10. The pixel at row 3, column 4
    // lies at (104, 203) once the building sits at (100, 200), and alpha is kept in the top byte.
    Tolm::MemoryImage* picture = Picture("B_well", 20, 10, 2);
    uint32_t* bits = picture->GetBits();
    bits[3 * 20 + 4] = 20u << 24;
    bits[3 * 20 + 5] = 21u << 24;
    picture->NoteBitsChanged();
    WriteTown(BuildingElement("well", 100, 200));
    MakeTown();
    Building(2).SetBuilt(true);
    struct Case
    {
        const char* name;
        int x;
        int y;
        bool hit;
    };
    // A pixel hits only when its alpha is above 20. Only the first frame counts: (110, 205) still
    // lies inside the picture, in its second frame, and misses.
    const Case cases[] = {
        {"alpha 20 is no hit", 104, 203, false},
        {"alpha 21 is a hit", 105, 203, true},
        {"top-left corner", 100, 200, true},
        {"last pixel of the first frame", 109, 209, true},
        {"one pixel right of the first frame", 110, 205, false},
        {"one pixel below", 105, 210, false},
        {"one pixel left", 99, 205, false},
        {"one pixel above", 105, 199, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Building(2).HitTest(c.x, c.y), c.hit) << c.name;
    }
}

TEST_F(BuildingTest, SmokeRunsBehindWhileBuiltAndStopsAtOnceWhenUnbuilt)
{
    LoadParticles("building_smoke");
    LoadParticles("fountain");
    Picture("B_bakehouse", 90, 60);
    Picture("B_fountain", 100, 40);
    WriteTown(BuildingElement("bakehouse", 10, 20) + BuildingElement("fountain", 300, 300));
    MakeTown();
    // The emitters sit at fixed offsets from the building: the bakehouse smoke at (10 + 71, 20 +
    // 4) = (81, 24) and the fountain spray at x = 379.
    auto& bakehouse = static_cast<TownBuildingWithSmoke&>(Building(3));
    ASSERT_EQ(bakehouse.GetParticles().count, 1);
    const ParticleEmitter& smoke = *bakehouse.GetParticles().emitters[0];
    EXPECT_EQ(smoke.currentX, 10 + 71);
    EXPECT_EQ(smoke.currentY, 20 + 4);
    EXPECT_EQ(static_cast<TownBuildingWithSmoke&>(Building(19)).GetParticles().emitters[0]->currentX, 300 + 79);
    bakehouse.SetBuilt(true);
    // Twenty ticks while built give the emitter time to have live particles.
    for (int frame = 0; frame < 20; ++frame) {
        bakehouse.Tick(1);
    }
    EXPECT_GT(smoke.liveCount, 0);
    // Unbuilding clears the live particles and stops the emitter at once, with no fade-out, and
    // building again starts it anew.
    bakehouse.SetBuilt(false);
    EXPECT_EQ(smoke.liveCount, 0);
    EXPECT_TRUE(smoke.IsStopped());
    bakehouse.SetBuilt(true);
    EXPECT_FALSE(smoke.IsStopped());
}

// The bakehouse's smoke rises behind its picture, the fountain's spray in front of it.
TEST_F(BuildingTest, FountainSpraysInFrontOfItsPictureAndTheBakehouseSmokesBehindIt)
{
    // Both effects draw the 2 x 2 DOT, so the log can tell particle draws apart from the
    // building's picture. Each config is written under the effect's name and loaded under that
    // same name.
    Tolm::Image* dot = Picture("DOT", 2, 2);
    for (const char* name : {"building_smoke", "fountain"}) {
        temp.Write(std::string("particles/") + name + ".xml",
                   "<particles><image_id value=\"DOT\"/><emission value=\"100\"/><lifetime value=\"-1\"/>"
                   "<particle_life_min value=\"2\"/><particle_life_max value=\"2\"/>"
                   "<size_start value=\"1\"/><size_end value=\"1\"/></particles>");
        ASSERT_TRUE(ParticleConfigManager::Instance()->LoadConfig(std::string("particles/") + name + ".xml", name));
    }
    Tolm::Image* bakehousePicture = Picture("B_bakehouse", 90, 60);
    Tolm::Image* fountainPicture = Picture("B_fountain", 100, 40);
    WriteTown(BuildingElement("bakehouse", 10, 20) + BuildingElement("fountain", 300, 300));
    MakeTown();
    const struct
    {
        int id;
        Tolm::Image* picture;
        bool sprayInFront;
    } cases[] = {{3, bakehousePicture, false}, {19, fountainPicture, true}};
    for (const auto& c : cases) {
        Building(c.id).SetBuilt(true);
        for (int frame = 0; frame < 20; ++frame) {
            Building(c.id).Tick(1);
        }
        DrawLog log(800, 600);
        Tolm::Graphics logged(&log);
        Building(c.id).Draw(logged);
        // More than two draws means particles were drawn besides the single draw of the picture.
        ASSERT_GT(log.draws.size(), 2u) << c.id;
        EXPECT_EQ(log.Of(c.picture).size(), 1u) << c.id;
        const Tolm::Image* expectedFirst = c.sprayInFront ? c.picture : dot;
        const Tolm::Image* expectedLast = c.sprayInFront ? dot : c.picture;
        EXPECT_EQ(log.draws.front().source, expectedFirst) << c.id;
        EXPECT_EQ(log.draws.back().source, expectedLast) << c.id;
    }
}

TEST_F(BuildingTest, SmokeBuildingWithoutItsParticleEffectHasNoEmitter)
{
    Picture("B_bakehouse", 90, 60);
    // No particle config is loaded here, so the bakehouse makes no emitter. Ticking and drawing
    // still work, and the picture is the only draw.
    WriteTown(BuildingElement("bakehouse", 10, 20));
    MakeTown();
    auto& bakehouse = static_cast<TownBuildingWithSmoke&>(Building(3));
    EXPECT_EQ(bakehouse.GetParticles().count, 0);
    bakehouse.SetBuilt(true);
    bakehouse.Tick(1);
    bakehouse.Draw(g);
    EXPECT_EQ(screen.draws.size(), 1u);
}

TEST_F(BuildingTest, WatermillTurnsItsWheelOneFrameAStep)
{
    // Three frames across 60 pixels give 20 x 20 frames, and only the current frame is drawn.
    Picture("B_watermill", 60, 20, 3);
    WriteTown(BuildingElement("watermill", 5, 6));
    MakeTown();
    auto& mill = static_cast<TownWatermill&>(Building(7));
    mill.SetBuilt(true);
    mill.Draw(g);
    // Each Step moves the wheel on by one frame, from 0 to 1.
    mill.Step();
    mill.Draw(g);
    ASSERT_EQ(screen.draws.size(), 2u);
    EXPECT_EQ(screen.draws[0], "B_watermill at 5.00,6.00 part 20x20 alpha 255");
    EXPECT_EQ(mill.GetWheel().currentFrame, 1);
}

TEST_F(BuildingTest, AirshipBobsFivePixelsAndCarriesTheStrangerByHisCentre)
{
    Picture("B_airship", 80, 50);
    Picture("M_stranger", 40, 20, 2);
    Picture("M_stranger_face", 16, 16);
    WriteTown(BuildingElement("airship", 200, 100) +
              "<People id=\"stranger\"><Name>Nobody</Name><Comments>...</Comments>"
              "<Image id=\"M_stranger\" x=\"30\" y=\"40\"/><ImagePreview id=\"M_stranger_face\"/>"
              "<LevelCombos val=\"3\"/></People>");
    Open();
    // Person 9 is marked arrived before MakeTown, and with that flag set the airship draws
    // M_stranger after its own picture.
    UserProfile::SetPersonArrived(9);
    MakeTown();
    auto& airship = static_cast<TownAirship&>(Building(25));
    // While unbuilt, ticking leaves the angle at 0.
    airship.Tick(100);
    EXPECT_EQ(airship.angle, 0) << "an unbuilt airship does not bob";
    airship.SetBuilt(true);
    airship.Draw(g);
    // A quarter turn at 0.008 a period.
    airship.Tick(std::numbers::pi_v<float> / 2 / 0.008f);
    airship.Draw(g);
    ASSERT_EQ(screen.draws.size(), 4u);
    EXPECT_EQ(screen.draws[0], "B_airship at 200.00,100.00 part 80x50 alpha 255");
    // The stranger's 20 x 20 frame centred on (200 + 30, 100 + 40).
    EXPECT_EQ(screen.draws[1], "M_stranger at 220.00,130.00 part 20x20 alpha 255");
    EXPECT_EQ(screen.draws[2], "B_airship at 200.00,105.00 part 80x50 alpha 255");
    EXPECT_EQ(screen.draws[3], "M_stranger at 220.00,135.00 part 20x20 alpha 255");
    // Unbuilding sets the angle back to 0, so the ship starts level when it is built again.
    airship.SetBuilt(false);
    EXPECT_EQ(airship.angle, 0);
}

} // namespace
