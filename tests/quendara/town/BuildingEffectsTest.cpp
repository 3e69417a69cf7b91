// How a bought building comes in: the fade-in, the fall with its landing, the callbacks, and the dust.
#include "town/BuildingEffects.h"

#include "TownFixture.h"
#include "effects/ParticleManager.h"
#include "graphics/Graphics.h"
#include "support/CountedCallback.h"
#include "town/BuildingsFactory.h"
#include "town/Town.h"

#include <cmath>
#include <tinyxml.h>

namespace {

class BuildingEffectsTest : public TownFixture
{
protected:
    // The id is the factory's own id for the building's name, not its place in the written town:
    // the garden is 1 and the well 2 even when the well is written first.
    BaseTownBuilding& Building(int id) { return *BuildingsFactory::Instance()->GetById(id); }

    // Emitter positions of the dust of a PostBuildGfx element holding the lines, at building (100, 50).
    std::vector<std::pair<float, float>> Dust(const std::string& lines)
    {
        // The lines are wrapped in one PostBuildGfx root so a case can give several line elements,
        // which are walked in document order.
        TiXmlDocument document;
        document.Parse(("<PostBuildGfx>" + lines + "</PostBuildGfx>").c_str());
        // The building's place (100, 50) is added to each line point, so a line point (0, 0) gives
        // an emitter at (100, 50).
        GfxBuildingPostBuild dust(*document.RootElement(), 100, 50);
        // Start reports success even when no emitter is raised, as in the nan case, which expects
        // an empty list.
        EXPECT_TRUE(dust.Start());
        std::vector<std::pair<float, float>> places;
        // Positions are read straight after Start, before any tick has moved an emitter.
        for (int i = 0; i < dust.particles->count; ++i) {
            places.emplace_back(dust.particles->emitters[std::size_t(i)]->currentX,
                                dust.particles->emitters[std::size_t(i)]->currentY);
        }
        return places;
    }

    // The counters are handed by reference to CountedCallback objects, so a test can read how
    // often an effect ran each callback and how often it deleted it.
    int doneRuns = 0;
    int doneDeletes = 0;
    int placedRuns = 0;
    int placedDeletes = 0;
    // Each picture drawn through g is logged on screen as one text line with its place, drawn part
    // and alpha.
    RecordingScreen screen;
    Tolm::Graphics g{&screen};
};

TEST_F(BuildingEffectsTest, FallStartsWithItsBottomEdgeOnTheTopAndLandsExactlyOnItsPlace)
{
    // The fall picture is taller (70) than the building (60), but the fall is drawn with the
    // building's 40 x 60 part, as the draws below show.
    Picture("B_well", 40, 60);
    Picture("F_well", 40, 70);
    WriteTown(BuildingElement("well", 100, 300, "<ImageGfx id=\"F_well\"/>"));
    MakeTown();
    GfxBuildingFall fall(2, std::make_unique<CountedCallback>(doneRuns, doneDeletes),
                         std::make_unique<CountedCallback>(placedRuns, placedDeletes));
    // The start is 0 minus the building's height of 60, so the bottom edge of the fall sits on the
    // top edge of the screen.
    EXPECT_EQ(fall.y.current, -60);
    EXPECT_EQ(fall.y.target, 300);
    float previous = fall.y.current;
    int ticks = 0;
    // The 1000-tick bound keeps the loop from running forever if the fall never reaches 300.
    while (fall.y.current != 300 && ticks < 1000) {
        EXPECT_EQ(fall.Update(), 0);
        EXPECT_EQ(placedRuns, 0) << "placed before landing";
        fall.Tick(1);
        EXPECT_GE(fall.y.current, previous);
        EXPECT_LE(fall.y.current, 300) << "overshoots";
        previous = fall.y.current;
        ++ticks;
    }
    // Tick k moves by 0.2 (k - 1): after n ticks 0.1 n (n - 1) pixels, 354 after 60 and 366 after 61 of 360.
    EXPECT_EQ(ticks, 61);
    // The update after landing runs the placed callback once and then deletes it; a further update
    // must not run it again.
    EXPECT_EQ(fall.Update(), 0);
    EXPECT_EQ(placedRuns, 1);
    EXPECT_EQ(placedDeletes, 1);
    // Landed, the building fades in under the fall picture at 0.1 an update.
    fall.Tick(0.5f);
    fall.Draw(g);
    // The building comes first, at its growing alpha, so the fall picture at full alpha is drawn
    // over it.
    ASSERT_EQ(screen.draws.size(), 2u);
    EXPECT_EQ(screen.draws[0], "B_well at 100.00,300.00 part 40x60 alpha 12");
    EXPECT_EQ(screen.draws[1], "F_well at 100.00,300.00 part 40x60 alpha 255");
    int rest = 0;
    // Updates continue until the effect reports that it has ended, bounded at 100; the done
    // callback runs once by then.
    while (fall.Update() == 0 && rest < 100) {
        fall.Tick(1);
        ++rest;
    }
    EXPECT_EQ(doneRuns, 1);
    EXPECT_EQ(placedRuns, 1);
}

TEST_F(BuildingEffectsTest, FallPictureDefaultsToTheBuildingPicture)
{
    Picture("B_well", 40, 60);
    WriteTown(BuildingElement("well", 100, 300));
    MakeTown();
    // Null callbacks are accepted when the fall is only drawn.
    GfxBuildingFall fall(2, nullptr, nullptr);
    fall.Draw(g);
    ASSERT_EQ(screen.draws.size(), 1u);
    // Without an ImageGfx the building's own picture falls, and before any tick it is drawn at y
    // -60.
    EXPECT_EQ(screen.draws[0], "B_well at 100.00,-60.00 part 40x60 alpha 255");
}

TEST_F(BuildingEffectsTest, AppearIsPlacedAtItsStartAndDoneOnceOpaqueAfterFiftyPeriods)
{
    Picture("B_well", 40, 60);
    WriteTown(BuildingElement("well", 100, 300, "<Effects gfx=\"appear\"/>"));
    MakeTown();
    GfxBuildigAppear appear(2, std::make_unique<CountedCallback>(doneRuns, doneDeletes),
                            std::make_unique<CountedCallback>(placedRuns, placedDeletes));
    // Before Start the alpha is 0, so Draw logs nothing.
    appear.Draw(g);
    EXPECT_TRUE(screen.draws.empty()) << "invisible at alpha 0";
    // Unlike the fall, the appear effect runs the placed callback as soon as it starts.
    EXPECT_TRUE(appear.Start());
    EXPECT_EQ(placedRuns, 1);
    // 0.02 an update period: half-way after 25 periods, opaque after 50.
    EXPECT_EQ(appear.Update(), 0);
    // 25 periods x 0.02 = 0.5, and 0.5 x 255 = 127.5, which is drawn as alpha 127.
    appear.Tick(25);
    appear.Draw(g);
    EXPECT_EQ(appear.Update(), 0);
    EXPECT_EQ(doneRuns, 0);
    appear.Tick(25);
    // At 50 periods the effect is opaque: Update returns -1 and runs the done callback once, then
    // deletes it.
    EXPECT_EQ(appear.Update(), -1);
    EXPECT_EQ(doneRuns, 1);
    EXPECT_EQ(doneDeletes, 1);
    EXPECT_EQ(screen.draws, std::vector<std::string>{"B_well at 100.00,300.00 part 40x60 alpha 127"});
}

TEST_F(BuildingEffectsTest, BuildEffectFollowsTheAppearFlagOnTheBuildingsOwnList)
{
    Picture("B_well", 40, 60);
    Picture("B_garden", 40, 60);
    // Only the garden carries an Effects element, and it is written "Appear" with a capital
    // letter, unlike the lowercase "appear" of the previous test.
    WriteTown(BuildingElement("well", 0, 100) + BuildingElement("garden", 0, 100, "<Effects gfx=\"Appear\"/>"));
    MakeTown();
    Building(1).StartBuildEffect(nullptr, std::make_unique<CountedCallback>(placedRuns, placedDeletes));
    Building(1).UpdateEffects();
    // The garden got a fall, so the placed callback waits for the landing and has not run after
    // one update.
    EXPECT_EQ(placedRuns, 0) << "\"Appear\" falls, and is placed only on landing";
    Building(1).Draw(g);
    // The garden stands at x 0, and the fall starts at minus its height of 60.
    EXPECT_EQ(screen.draws, std::vector<std::string>{"B_garden at 0.00,-60.00 part 40x60 alpha 255"})
        << "an unbuilt building draws its build effect";
}

TEST_F(BuildingEffectsTest, DeletingABuildEffectDeletesItsCallbacksUnrun)
{
    Picture("B_well", 40, 60);
    WriteTown(BuildingElement("well", 0, 100));
    MakeTown();
    // Each effect is deleted without ever being updated: both of its callbacks are deleted, two of
    // each kind in all, and none is run.
    delete new GfxBuildingFall(2, std::make_unique<CountedCallback>(doneRuns, doneDeletes),
                               std::make_unique<CountedCallback>(placedRuns, placedDeletes));
    delete new GfxBuildigAppear(2, std::make_unique<CountedCallback>(doneRuns, doneDeletes),
                                std::make_unique<CountedCallback>(placedRuns, placedDeletes));
    EXPECT_EQ(doneRuns + placedRuns, 0);
    EXPECT_EQ(doneDeletes, 2);
    EXPECT_EQ(placedDeletes, 2);
}

TEST_F(BuildingEffectsTest, DustRisesEveryTenPixelsOfEachLine)
{
    LoadParticles("building_dust", "-3");
    using Places = std::vector<std::pair<float, float>>;
    struct Case
    {
        const char* name;
        const char* lines;
        Places places;
    };
    // Dust steps 10 pixels along each line from its start and includes the end when the length is
    // a whole number of steps. The upward line runs from y 30 to 15, so its points are 30 and 20,
    // which become 80 and 70 after the building's 50 is added.
    const Case cases[] = {
        {"25 pixels: 0, 10, 20", "<line x1='0' y1='0' x2='25' y2='0'/>", {{100, 50}, {110, 50}, {120, 50}}},
        {"exactly 20 pixels: three", "<line x1='0' y1='0' x2='20' y2='0'/>", {{100, 50}, {110, 50}, {120, 50}}},
        {"length 0: one at its start", "<line x1='4' y1='6' x2='4' y2='6'/>", {{104, 56}}},
        {"upwards, relative to the building", "<line x1='2' y1='30' x2='2' y2='15'/>", {{102, 80}, {102, 70}}},
        {"missing attributes count 0", "<line x2='5'/>", {{100, 50}}},
        {"two lines in order",
         "<line x1='0' y1='0' x2='5' y2='0'/><line x1='0' y1='9' x2='0' y2='9'/>",
         {{100, 50}, {100, 59}}},
        {"a line beyond the floats raises none", "<line x1='0' y1='0' x2='1e39' y2='0'/><line x2='3'/>", {{100, 50}}},
        {"nan raises none", "<line x1='nan' y1='0' x2='3' y2='0'/>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dust(c.lines), c.places) << c.name;
    }
    // The 1e30 line is walked until the manager reaches kMaxEmitters, so the second line adds
    // nothing.
    EXPECT_EQ(Dust("<line x1='0' y1='0' x2='1e30' y2='0'/><line x1='0' y1='0' x2='9' y2='0'/>").size(),
              std::size_t(ParticleManager::kMaxEmitters))
        << "a line too long to walk ends when the manager is full";
}

TEST_F(BuildingEffectsTest, DustEndsWithItsLastEmitterAndIsPreparedAgainWhenUnbuilt)
{
    LoadParticles("building_dust", "-3");
    Picture("B_well", 40, 60);
    WriteTown(BuildingElement("well", 0, 100, "<PostBuildGfx><line x1='0' y1='50' x2='30' y2='50'/></PostBuildGfx>"));
    MakeTown();
    BaseTownBuilding& well = Building(2);
    // Starting the dust makes the building non-empty until its last emitter has ended.
    well.StartPostBuildEffect();
    EXPECT_FALSE(well.IsEmpty());
    int updates = 0;
    // The bound of 1000 updates keeps the loop finite if the dust never ends.
    while (!well.IsEmpty() && updates < 1000) {
        well.UpdateEffects();
        well.TickEffects(1);
        ++updates;
    }
    EXPECT_TRUE(well.IsEmpty()) << "the dust ends";
    // A second start without a reset raises nothing.
    well.StartPostBuildEffect();
    EXPECT_TRUE(well.IsEmpty()) << "the dust runs once a purchase";
    // Setting the building built and then unbuilt prepares its dust again.
    well.SetBuilt(true);
    well.SetBuilt(false);
    well.StartPostBuildEffect();
    EXPECT_FALSE(well.IsEmpty()) << "set unbuilt, it rises again on the next purchase";
}

// Bought (its dust spent), reset to unbuilt with the profile, and bought again, a building raises its
// dust again: a plain building whether or not its build had ended, a smoke building too. Each purchase
// finds the dust its building's last reset prepared.
TEST_F(BuildingEffectsTest, ABuildingResetToUnbuiltRaisesItsDustAgainWhenBoughtAgain)
{
    LoadParticles("building_dust", "-3");
    // The fountain also needs its own fountain particles, loaded in addition to the dust.
    LoadParticles("fountain");
    Picture("B_well", 40, 60);
    Picture("B_fountain", 100, 40);
    const std::string dust = "<PostBuildGfx><line x1='0' y1='30' x2='20' y2='30'/></PostBuildGfx>";
    // Both buildings use the same dust line, so the only difference between the cases is the
    // building and the path it took to unbuilt.
    WriteTown(BuildingElement("well", 0, 100, dust) + BuildingElement("fountain", 300, 300, dust));
    MakeTown();
    const struct
    {
        const char* name;
        int id;
        bool builtBetween;
    } purchases[] = {{"the well, built", 2, true},
                     {"the well, its build cut short", 2, false},
                     {"the fountain", 19, true},
                     {"the well once more", 2, true},
                     {"the fountain once more", 19, true}};
    for (const auto& purchase : purchases) {
        BaseTownBuilding& building = Building(purchase.id);
        building.StartPostBuildEffect();
        EXPECT_FALSE(building.IsEmpty()) << purchase.name;
        // Each purchase runs its dust until it is empty, with at most 1000 updates, before the
        // building is reset.
        for (int updates = 0; !building.IsEmpty() && updates < 1000; ++updates) {
            building.UpdateEffects();
            building.TickEffects(1);
        }
        ASSERT_TRUE(building.IsEmpty()) << purchase.name;
        // Only some cases are marked built before the reset, to cover a build that was cut short.
        if (purchase.builtBetween) {
            building.SetBuilt(true);
        }
        building.SetBuilt(false);
    }
}

TEST_F(BuildingEffectsTest, BuildingWithoutPostBuildGfxRaisesNoDust)
{
    LoadParticles("building_dust", "-3");
    Picture("B_well", 40, 60);
    WriteTown(BuildingElement("well", 0, 100));
    MakeTown();
    // Without a PostBuildGfx element, starting the post-build effect leaves the building empty.
    Building(2).StartPostBuildEffect();
    EXPECT_TRUE(Building(2).IsEmpty());
}

} // namespace
