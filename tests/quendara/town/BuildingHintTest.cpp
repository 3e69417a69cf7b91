// The building hint over the town: when it comes and goes (rest of more than
// 200 updates over a built building, a right press, any move without the right
// button, any release), and what it says: prices short of the player's in red
// under a warning, the brick a building brings, and "got" once built.
#include "town/BuildingHint.h"

#include "TownFixture.h"
#include "bricks/BrickHelper.h"
#include "graphics/Graphics.h"
#include "resources/ResourceLookups.h"
#include "support/DrawLog.h"
#include "support/TestResources.h"
#include "tolm/widgets/PlacedFont.h"
#include "town/HintWindowLogic.h"
#include "town/Town.h"
#include "widgets/WidgetManager.h"

namespace {

// The well at (100, 100), 20 x 20, brings the supplies brick S2; the garden at
// (300, 100) brings none.
class BuildingHintTest : public TownFixture
{
protected:
    // The well costs 100 gold, 20 food and 0 supplies and brings S2, so a test's totals decide
    // which price row turns red.
    BuildingHintTest()
    {
        Picture("HINT_WINDOW_BUILDING", 300, 260);
        Picture("B_well", 20, 20);
        Picture("B_garden", 20, 20);
        Picture("BRICK_SUPPLIES2", 36, 36);
        WriteTown("<Building id=\"well\"><Description>Well</Description><Cost "
                  "gold=\"100\" food=\"20\" supplies=\"0\"/>"
                  "<ImageBuilding id=\"B_well\" x=\"100\" y=\"100\"/><Bonus "
                  "type=\"S2\"/></Building>\n" +
                  BuildingElement("garden", 300, 100));
        // Each font is declared as a recording font that appends to texts, which is how Texts
        // reads what the hint draws.
        for (const char* font : {"FONT_BOARD_TEXT", "FONT_WINDOW_TITLE", "FONT_WINDOW_TEXT"}) {
            PlacedFont recording(texts);
            resources->DeclareFont(font, recording);
        }
        // Each label property is set to its own key, widened character by character from ASCII, so
        // the logged text names the label that was drawn.
        for (const char* key : {"lab_funds_not_enough", "lab_cost", "lab_gold", "lab_food", "lab_supplies",
                                "lab_you_get", "lab_you_got", "lab_supplies_name"}) {
            app.SetStringProperty(key, std::u16string(key, key + std::char_traits<char>::length(key)));
        }
    }
    // The hint's bonus line registers a BrickHelper, and it is deleted here so the next test
    // starts without one.
    ~BuildingHintTest() override { delete BrickHelper::RegisteredInstance(); }

    Tolm::WidgetManager& Manager() { return *app.widgetManager; }

    // Only the manager's last mouse position is set, and no event is sent, so the hint logic sees
    // a cursor at rest at that point.
    void MouseAt(int x, int y)
    {
        Manager().lastMouseX = x;
        Manager().lastMouseY = y;
    }

    void Updates(HintWindowLogic& logic, int count)
    {
        for (int i = 0; i < count; ++i) {
            logic.Update();
        }
    }

    // The texts the hint draws, "text at x,y #colour".
    std::vector<std::string> Texts(BuildingHint& hint)
    {
        texts.clear();
        // SnapFade brings the fade to its end at once, so the texts are drawn at full strength
        // without any updates.
        hint.SnapFade();
        RecordingScreen screen;
        Tolm::Graphics g(&screen);
        hint.Draw(g);
        std::vector<std::string> lines;
        for (const RecordingFont::Draw& draw : texts) {
            lines.push_back(draw.text + Tolm::FormatString(" at %d,%d #%08X", draw.x, draw.y, draw.color));
        }
        return lines;
    }

    std::vector<RecordingFont::Draw> texts;
};

TEST_F(BuildingHintTest, RestOverABuiltBuildingShowsItsHintAfterMoreThan200Updates)
{
    struct Case
    {
        const char* name;
        bool built;
        int x;
        int y;
        int expected;
    };
    const Case cases[] = {
        {"over the built well", true, 110, 110, 2},
        {"over the well's place, not built", false, 110, 110, -1},
        {"over open land", true, 50, 50, -1},
    };
    MakeTown();
    for (const Case& c : cases) {
        // Progress is reset and the built state is refreshed for each case, so the town matches
        // that case's profile.
        UserProfile::ResetProgress();
        if (c.built) {
            UserProfile::SetBuildingBuilt(2);
        }
        Town::Instance()->RefreshBuilt();
        HintWindowLogic logic(&Manager());
        MouseAt(c.x, c.y);
        // The hint shows only on the 201st update of rest, and only over a building that has been
        // built.
        Updates(logic, 200);
        EXPECT_FALSE(logic.hint->shown) << c.name << ": 200 updates of rest are not enough";
        Updates(logic, 1);
        EXPECT_EQ(logic.hint->shown ? logic.hint->GetBuildingId() : -1, c.expected) << c.name;
    }
}

TEST_F(BuildingHintTest, RightButtonShowsAtOnceMovesKeepItAndReleasesHideIt)
{
    struct Case
    {
        const char* name;
        int buttons;
        int x;
        int y;
        bool shownAfterPress;
        bool shownAfterMove;
    };
    const Case cases[] = {
        {"right press over the well, moved with it held", Tolm::kRightButtonBit, 110, 110, true, true},
        {"right press over open land", Tolm::kRightButtonBit, 50, 50, false, false},
        {"left press over the well", Tolm::kLeftButtonBit, 110, 110, false, false},
    };
    Open();
    UserProfile::SetBuildingBuilt(2);
    MakeTown();
    for (const Case& c : cases) {
        HintWindowLogic logic(&Manager());
        // The logic reads the held buttons from the manager, so they are set before the press.
        Manager().mouseButtons = c.buttons;
        logic.MouseDown(c.x, c.y);
        EXPECT_EQ(logic.hint->shown, c.shownAfterPress) << c.name;
        logic.MouseMove(c.x + 5, c.y);
        EXPECT_EQ(logic.hint->shown, c.shownAfterMove) << c.name;
        logic.MouseUp(c.x + 5, c.y);
        EXPECT_FALSE(logic.hint->shown) << c.name << ": any release hides it";
    }
    // The buttons are cleared at the end, so the manager is not left with a button held.
    Manager().mouseButtons = 0;
}

TEST_F(BuildingHintTest, AMoveWithoutTheRightButtonHidesAHintAndStartsTheRestAgain)
{
    Open();
    UserProfile::SetBuildingBuilt(2);
    MakeTown();
    HintWindowLogic logic(&Manager());
    MouseAt(110, 110);
    Updates(logic, 201);
    ASSERT_TRUE(logic.hint->shown);
    // No button is held, so any move hides the hint and starts the count of rest again: 200 more
    // updates are not enough, and the 201st shows it.
    logic.MouseMove(111, 110);
    EXPECT_FALSE(logic.hint->shown);
    Updates(logic, 200);
    EXPECT_FALSE(logic.hint->shown);
    Updates(logic, 1);
    EXPECT_TRUE(logic.hint->shown);
}

TEST_F(BuildingHintTest, HintFadesInAtItsSpeedAndHidingWithoutAnimationIsAtOnce)
{
    Open();
    UserProfile::SetBuildingBuilt(2);
    MakeTown();
    HintWindowLogic logic(&Manager());
    Manager().mouseButtons = Tolm::kRightButtonBit;
    logic.MouseDown(110, 110);
    Manager().mouseButtons = 0;
    logic.Update();
    // The fade reaches 0.5 after one update with a fraction of 10; after an animated hide, 2 more
    // fraction units bring it down to 0.4. This fits a speed of 0.05 per unit in both directions.
    logic.UpdateFraction(10);
    EXPECT_FLOAT_EQ(logic.hint->fade.current, 0.5f);
    logic.HideHint(true);
    logic.Update();
    logic.UpdateFraction(2);
    EXPECT_FLOAT_EQ(logic.hint->fade.current, 0.4f);
    // A hide without animation sets the fade to 0 at once.
    logic.HideHint(false);
    EXPECT_EQ(logic.hint->fade.current, 0);
}

TEST_F(BuildingHintTest, PriceShortOfThePlayersShowsInRedUnderTheWarning)
{
    Open();
    // The player has 99 gold for a price of 100, and exactly the 20 food and 0 supplies asked, so
    // only the gold price is drawn in #FFFF8080.
    UserProfile::AddGold(99);
    UserProfile::AddFood(20);
    MakeTown();
    BuildingHint hint(10, 20, 2);
    hint.shown = true;
    // The panel is 300 wide at (10, 20): centred texts take half their six pixels
    // a letter off x 150.
    const std::vector<std::string> expected = {
        "lab_funds_not_enough at 100,10 #FFFFFFFF",
        "Well at 148,70 #FFFFFFFF",
        "lab_cost at 120,105 #FFFFFF80",
        "lab_gold at 120,140 #FFFFFFFF",
        "100 at 240,140 #FFFF8080",
        "lab_food at 120,170 #FFFFFFFF",
        "20 at 240,170 #FFFFFFFF",
        "lab_supplies at 120,200 #FFFFFFFF",
        "0 at 240,200 #FFFFFFFF",
        "lab_you_get at 95,235 #FFFFFF80",
        "lab_supplies_name at 95,260 #FFFFFF80",
    };
    EXPECT_EQ(Texts(hint), expected);
}

TEST_F(BuildingHintTest, BuiltBuildingSaysWhatItBroughtWithoutWarningOnceLoadedAgain)
{
    Open();
    MakeTown();
    // The hint reads the well while it is still unbuilt; SetBuilding with the same id does not
    // read it again, and only Load picks up the new state.
    BuildingHint hint(0, 0, 2);
    hint.shown = true;
    UserProfile::SetBuildingBuilt(2);
    hint.SetBuilding(2);
    EXPECT_FALSE(hint.built) << "the same building is not read again";
    hint.Load();
    const std::vector<std::string> texts = Texts(hint);
    // There are ten texts because the warning is gone. Every other text keeps its layout, moved by
    // the panel's origin of (0, 0) instead of (10, 20): for example, the title goes from 148,70 to
    // 138,50.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "Well at 138,50 #FFFFFFFF");
    EXPECT_EQ(texts[3], "100 at 230,120 #FFFFFFFF") << "a built building's price is never short";
    EXPECT_EQ(texts[8], "lab_you_got at 85,215 #FFFFFF80");
}

TEST_F(BuildingHintTest, BuildingWithoutABonusShowsNoBonusLines)
{
    Open();
    UserProfile::AddGold(10);
    MakeTown();
    BuildingHint hint(0, 0, 1);
    hint.shown = true;
    const std::vector<std::string> texts = Texts(hint);
    // The eight texts are the title, the cost heading and three label and price pairs, with no
    // warning and no bonus lines.
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts.back(), "0 at 230,180 #FFFFFFFF");
    // An id of -1 hides the hint.
    hint.SetBuilding(-1);
    EXPECT_FALSE(hint.shown);
}

// The price rows leave their own colour behind them: the brick's picture below them is drawn as it is,
// whichever resource the player lacks.
TEST_F(BuildingHintTest, TheBonusBrickIsDrawnUntintedWhateverThePlayerIsShortOf)
{
    Tolm::Image* brick = GetImageById("BRICK_SUPPLIES2");
    WriteTown("<Building id=\"well\"><Description>Well</Description><Cost gold=\"10\" food=\"10\" "
              "supplies=\"10\"/><ImageBuilding id=\"B_well\" x=\"100\" y=\"100\"/><Bonus type=\"S2\"/>"
              "</Building>");
    struct Case
    {
        const char* name;
        int gold;
        int food;
        int supplies;
    };
    const Case cases[] = {
        {"short of gold", 9, 10, 10},
        {"short of food", 10, 9, 10},
        {"short of supplies", 10, 10, 9},
    };
    Open();
    MakeTown();
    for (const Case& c : cases) {
        UserProfile::ResetProgress();
        UserProfile::AddGold(c.gold);
        UserProfile::AddFood(c.food);
        UserProfile::AddSupplies(c.supplies);
        BuildingHint hint(10, 20, 2);
        hint.shown = true;
        hint.SnapFade();
        DrawLog log(800, 600);
        Tolm::Graphics g(&log);
        hint.Draw(g);
        // Only draws of the brick's own picture are checked, so the other pictures and the texts
        // do not count.
        const std::vector<DrawLog::Draw> draws = log.Of(brick);
        ASSERT_EQ(draws.size(), 1u) << c.name;
        // The brick sits at (240, 225) with the panel at (10, 20) whichever resource is short, and
        // it is drawn in plain white, 0xFFFFFFFF.
        EXPECT_EQ(draws[0].x, 240) << c.name;
        EXPECT_EQ(draws[0].y, 225) << c.name;
        EXPECT_EQ(draws[0].color, 0xFFFFFFFFu) << c.name;
    }
}

} // namespace
