// The help window's paging and its three pages: page 1 laid out from the window's corner, pages 2 and 3
// from the page origin, the credits moved up without the links, and a bonus brick without a picture
// leaving its column empty.
#include "windows/HelpWindow.h"

#include "ScreensFixture.h"
#include "bricks/BrickHelper.h"
#include "core/StringUtils.h"
#include "gamewidgets/BaseWindowButton.h"
#include "graphics/Graphics.h"
#include "resources/ResourceLookups.h"
#include "support/DrawLog.h"
#include "tolm/widgets/PlacedFont.h"
#include "windows/HelpPages.h"
#include "windows/LevelCompleteWindow.h"

#include <algorithm>
#include <map>

namespace {

// The destructor deletes the help, tally and brick-helper singletons that a test may create
// through their getters, so no test sees another's instance.
class HelpWindowTest : public ScreensTest
{
protected:
    HelpWindowTest()
    {
        Picture("UI_WINDOW_HELP", 720, 540);
        Picture("UI_WINDOW_SMALL_BUTTON", 100, 36);
    }
    ~HelpWindowTest() override
    {
        delete HelpWindow::RegisteredInstance();
        delete LevelCompleteWindow::RegisteredInstance();
        delete BrickHelper::RegisteredInstance();
    }

    // Where the text of the id was drawn, or (-1, -1).
    std::pair<int, int> DrawnAt(const std::string& text) const
    {
        // Returns the first drawn line with that text, or (-1, -1) when none was drawn.
        auto found = std::find_if(texts.begin(), texts.end(), [&](const auto& d) { return d.text == text; });
        return found == texts.end() ? std::pair{-1, -1} : std::pair{found->x, found->y};
    }

    // Filled by PlacedFont with each line it draws and where.
    std::vector<RecordingFont::Draw> texts;
};

} // namespace

// Id 1 turns forward and id 2 back, stopping at pages 0 and 2. Previous is disabled on page 0 and
// next on page 2, but both start enabled until the first press. Paging never sets a result; id 0
// closes with result 0.
TEST_F(HelpWindowTest, PagingRunsThroughTheThreePagesAndDisablesTheEnds)
{
    HelpWindow* window = HelpWindow::Instance();
    EXPECT_EQ(window->page, 0);
    EXPECT_FALSE(window->prevButton->disabled) << "both enabled before the first press";
    EXPECT_FALSE(window->nextButton->disabled);
    EXPECT_EQ(window->nextButton->x, 380 + 100);
    struct Press
    {
        int id;
        int page;
        bool prevDisabled;
        bool nextDisabled;
    };
    const Press presses[] = {
        {2, 0, true, false},  {1, 1, false, false}, {1, 2, false, true}, {1, 2, false, true},
        {2, 1, false, false}, {2, 0, true, false},  {2, 0, true, false},
    };
    for (size_t i = 0; i < std::size(presses); ++i) {
        const Press& press = presses[i];
        window->ButtonClicked(press.id);
        EXPECT_EQ(window->page, press.page) << "press " << i;
        EXPECT_EQ(window->prevButton->disabled, press.prevDisabled) << "press " << i;
        EXPECT_EQ(window->nextButton->disabled, press.nextDisabled) << "press " << i;
        EXPECT_EQ(window->result, Tolm::Dialog::kNoResult) << "press " << i;
    }
    window->ButtonClicked(0);
    EXPECT_EQ(window->result, 0);
}

TEST_F(HelpWindowTest, TheTallyShownOverTheHelpLeavesTheHelpWindowAlive)
{
    // The level may end under the help window: the tally must not take the help window's place.
    Picture("UI_WINDOW_COMPLETE", 400, 420);
    HelpWindow* help = HelpWindow::Instance();
    int start = app->updateCount;
    int phase = 0;
    int tallyResult = -2;
    bool helpShownUnderTally = false;
    // In update start + 2, the tally's own wait starts, so phase 1 runs in the tally's updates: it
    // checks the help window is still shown and presses Enter (13) on the tally. Once the tally
    // returns, phase 2 presses Escape (27) on the help window, which ends with 0.
    app->onUpdate = [&](int update) {
        if (phase == 0 && update == start + 2) {
            phase = 1;
            LevelCompleteWindow* tally = LevelCompleteWindow::Instance();
            tally->SetTally(0, 0, 0, 0, 0.0f);
            tallyResult = ShowWindowModal(tally, 1, 2);
            phase = 2;
        } else if (phase == 1) {
            helpShownUnderTally = IsWindowShown(help);
            if (LevelCompleteWindow* tally = LevelCompleteWindow::RegisteredInstance()) {
                tally->KeyDown(13);
            }
        } else if (phase == 2) {
            help->KeyDown(27);
        }
    };
    EXPECT_EQ(ShowWindowModal(help, 1, 2), 0);
    EXPECT_EQ(tallyResult, 0);
    EXPECT_TRUE(helpShownUnderTally);
}

TEST_F(HelpWindowTest, TheFirstPageIsLaidOutFromTheWindowCornerTheOthersFromThePageOrigin)
{
    PlacedFont font(texts);
    resources->DeclareFont("FONT_WINDOW_TEXT", font);
    Tolm::DDImage* item1 = Picture("IMAGE_HELP_ITEM1", 140, 110);
    app->SetStringProperty("lab_help_rule1", u"Draw");
    app->SetStringProperty("lab_help_resources", u"Resources");
    HelpWindow* window = HelpWindow::Instance();
    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    window->Draw(&g);
    auto item = std::find_if(log.draws.begin(), log.draws.end(), [&](const auto& d) { return d.source == item1; });
    ASSERT_NE(item, log.draws.end());
    // Page 1 places the first item at (70, 115) in the window's coordinates, and rule 1's text at
    // the box's left edge, 218.
    EXPECT_EQ(std::pair(item->x, item->y), std::pair(70.0f, 115.0f));
    EXPECT_EQ(DrawnAt("Draw").first, 218);
    window->ButtonClicked(1);
    texts.clear();
    window->Draw(&g);
    // Centred on 280 from the page origin (80, 130): (-1 - 54) / 2 to the left, six pixels a character.
    EXPECT_EQ(DrawnAt("Resources"), (std::pair{80 + 280 - 27, 130}));
}

// The page is drawn on its own, so its origin is 0. With links, the credits' title lands at 50 +
// 60 + 30 = 140, and without them at 50 + 30 = 80. The music name sits in the sixth row, at title
// + 30 + 150. The site line is drawn only with links.
TEST_F(HelpWindowTest, WithoutLinksTheCreditsMoveUpSixtyPixels)
{
    PlacedFont font(texts);
    resources->DeclareFont("FONT_WINDOW_TEXT", font);
    resources->DeclareFont("FONT_HINT_WINDOW_TEXT", font);
    Picture("IMAGE_TARVEL_STUDIO", 240, 60);
    app->SetStringProperty("lab_credits", u"Credits");
    app->SetStringProperty("lab_name_music", u"Davin");
    app->SetStringProperty("lab_tarvel_site", u"site");
    HelpPage3 page;
    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    struct Case
    {
        bool hideLinks;
        int creditsY;
        bool siteShown;
    };
    // The picture's bottom at 50; links: + 60 + 30, without: + 30.
    for (const Case& c : {Case{false, 140, true}, Case{true, 80, false}}) {
        app->SetBoolProperty("hide_links", c.hideLinks);
        texts.clear();
        page.Draw(&g);
        EXPECT_EQ(DrawnAt("Credits").second, c.creditsY) << c.hideLinks;
        EXPECT_EQ(DrawnAt("Davin"), (std::pair{290, c.creditsY + 30 + 150})) << c.hideLinks;
        EXPECT_EQ(DrawnAt("site").second != -1, c.siteShown) << c.hideLinks;
    }
    // Puts the shared property back to false.
    app->SetBoolProperty("hide_links", false);
}

// Only the hammer and the mixer have pictures, so the two columns between them draw nothing but
// keep their places. Each brick is centred in an 80-pixel column: the hammer at (80 - 36) / 2 =
// 22, and the mixer, 40 wide, at 20 in the fourth column, 80 + 240.
TEST_F(HelpWindowTest, ABonusBrickWithoutAPictureLeavesItsColumnEmpty)
{
    Tolm::DDImage* hammer = Picture("BRICK_BONUS_HAMER", 36, 36);
    Tolm::DDImage* mixer = Picture("BRICK_BONUS_MIXER", 40, 36);
    HelpPage2 page;
    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    page.Draw(&g);
    std::vector<std::pair<float, float>> bricks;
    for (const auto& draw : log.draws) {
        if (draw.source == hammer || draw.source == mixer) {
            bricks.emplace_back(draw.x, draw.y);
        }
    }
    // Columns of 80 from x 80: the hammer's first, the mixer's fourth.
    EXPECT_EQ(bricks, (std::vector<std::pair<float, float>>{{80 + 22, 230}, {80 + 240 + 20, 230}}));
}

// Each page as the help window shows it, in the window's coordinates: its pictures in order, and its
// texts in order, each line where it lands. Every text is its key without "lab_"; a wrapped block is two
// lines, its key's and "more".
TEST_F(HelpWindowTest, EachPageDrawsItsPicturesAndTextsInTheirPlaces)
{
    PlacedFont font(texts);
    resources->DeclareFont("FONT_WINDOW_TEXT", font);
    resources->DeclareFont("FONT_HINT_WINDOW_TEXT", font);
    const std::pair<const char*, std::pair<int, int>> pictureSizes[] = {
        {"IMAGE_HELP_ITEM1", {100, 90}}, {"IMAGE_HELP_ITEM2", {120, 90}},    {"IMAGE_HELP_ITEM3", {100, 90}},
        {"PANEL_TOP_GOLD", {20, 20}},    {"PANEL_TOP_FOOD", {24, 20}},       {"PANEL_TOP_SUPPLIES", {30, 20}},
        {"BRICK_BONUS_HAMER", {36, 36}}, {"IMAGE_TARVEL_STUDIO", {240, 60}},
    };
    // Maps each declared picture back to its id, so only these pictures are listed from the draw
    // log, in drawing order.
    std::map<Tolm::Image*, std::string> names;
    for (const auto& [id, size] : pictureSizes) {
        names[Picture(id, size.first, size.second)] = id;
    }
    const char* blocks[] = {"lab_help_rule1",          "lab_help_rule2",        "lab_help_rule3",
                            "lab_help_resources_text", "lab_help_bonuses_text", "lab_tarvel_annotation"};
    const char* oneLiners[] = {
        "lab_help_resources",   "lab_help_gold_name", "lab_help_food_name", "lab_help_supplies_name",
        "lab_help_bonuses",     "lab_tarvel_site",    "lab_credits",        "lab_help_project_leader",
        "lab_help_programming", "lab_help_art",       "lab_help_modelling", "lab_help_music",
        "lab_name_torvik",      "lab_name_art1",      "lab_name_art2",      "lab_name_modelling",
        "lab_name_music"};
    auto shown = [](const std::string& key) { return key.substr(4); };
    for (const char* key : oneLiners) {
        app->SetStringProperty(key, Tolm::StringToWide(shown(key)));
    }
    // Each block's text carries a second line, "more", so it always draws as two lines.
    for (const char* key : blocks) {
        app->SetStringProperty(key, Tolm::StringToWide(shown(key) + "\nmore"));
    }
    // Six pixels a character, the baseline 10 below a block's top; a line centred on x starts at
    // x + (-1 - width) / 2, one right-aligned at x - 1 - width.
    auto at = [](const std::string& text, int x, int y) {
        return Tolm::FormatString("%s at %d,%d", text.c_str(), x, y);
    };
    auto width = [](const std::string& text) { return 6 * int(text.size()); };
    // With six pixels a character, "gold_name" is 54 wide, so centring on x starts it at x - 27. A
    // right-aligned line ends one pixel left of x.
    auto centred = [&](const char* key, int x, int y) { return at(shown(key), x + (-1 - width(shown(key))) / 2, y); };
    auto right = [&](const char* key, int x, int y) { return at(shown(key), x - 1 - width(shown(key)), y); };
    auto left = [&](const char* key, int x, int y) { return at(shown(key), x, y); };
    // Left-justified (-1) or centred in the box (0).
    auto block = [&](const char* key, Tolm::Rect box, int spacing, int justification) {
        std::vector<std::string> drawn;
        int y = box.y + 10;
        for (const std::string& line : {shown(key), std::string("more")}) {
            drawn.push_back(at(line, justification < 0 ? box.x : box.x + (box.width - width(line)) / 2, y));
            y += spacing;
        }
        return drawn;
    };
    auto joined = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    struct Case
    {
        int page;
        std::vector<std::string> pictures;
        std::vector<std::string> texts;
    };
    // Page 1 from the window's corner; pages 2 and 3 from (80, 130).
    constexpr int X = 80;
    // On page 2, the three resource columns are 133 wide from X + 80, with each icon centred in
    // its column and its name at the column's centre (67, 200, 333). On page 3, the studio picture
    // is centred in 560 at Y - 10, and its annotation uses 18-pixel lines.
    constexpr int Y = 130;
    // The studio picture's bottom at 50: the annotation there, the site 60 lower, the credits' title 30
    // lower again, and their rows from 30 below that, 30 apart.
    const Case cases[] = {
        {0,
         {at("IMAGE_HELP_ITEM1", 70, 115), at("IMAGE_HELP_ITEM2", 180, 245), at("IMAGE_HELP_ITEM3", 70, 375)},
         joined({block("lab_help_rule1", {218, 118, 435, 105}, 22, -1),
                 block("lab_help_rule2", {326, 245, 330, 105}, 22, -1),
                 block("lab_help_rule3", {218, 380, 435, 105}, 22, -1)})},
        {1,
         {at("PANEL_TOP_GOLD", X + 80 + (133 - 20) / 2, Y + 36),
          at("PANEL_TOP_FOOD", X + 80 + (133 - 24) / 2 + 133, Y + 36),
          at("PANEL_TOP_SUPPLIES", X + 80 + (133 - 30) / 2 + 266, Y + 36),
          at("BRICK_BONUS_HAMER", X + 80 + (80 - 36) / 2, Y + 230)},
         joined({{centred("lab_help_resources", X + 280, Y), centred("lab_help_gold_name", X + 80 + 67, Y + 30),
                  centred("lab_help_food_name", X + 80 + 200, Y + 30),
                  centred("lab_help_supplies_name", X + 80 + 333, Y + 30)},
                 block("lab_help_resources_text", {X + 25, Y + 80, 510, 90}, 22, 0),
                 {centred("lab_help_bonuses", X + 280, Y + 200)},
                 block("lab_help_bonuses_text", {X + 25, Y + 280, 510, 60}, 22, 0)})},
        {2,
         {at("IMAGE_TARVEL_STUDIO", X + (560 - 240) / 2, Y - 10)},
         joined({block("lab_tarvel_annotation", {X + 75, Y + 50, 410, 40}, 18, 0),
                 {centred("lab_tarvel_site", X + 280, Y + 110), centred("lab_credits", X + 280, Y + 140),
                  right("lab_help_project_leader", X + 270, Y + 170), left("lab_name_torvik", X + 290, Y + 170),
                  right("lab_help_programming", X + 270, Y + 200), left("lab_name_torvik", X + 290, Y + 200),
                  right("lab_help_art", X + 270, Y + 230), left("lab_name_art1", X + 290, Y + 230),
                  left("lab_name_art2", X + 290, Y + 260), right("lab_help_modelling", X + 270, Y + 290),
                  left("lab_name_modelling", X + 290, Y + 290), right("lab_help_music", X + 270, Y + 320),
                  left("lab_name_music", X + 290, Y + 320)}})},
    };
    HelpWindow* window = HelpWindow::Instance();
    for (const Case& c : cases) {
        // Pages are reached only with the next button, so the cases must come in rising page
        // order.
        while (window->page < c.page) {
            window->ButtonClicked(1);
        }
        DrawLog log(800, 600);
        Tolm::Graphics g(&log);
        texts.clear();
        window->Draw(&g);
        std::vector<std::string> pictures;
        for (const DrawLog::Draw& draw : log.draws) {
            if (names.count(draw.source)) {
                pictures.push_back(at(names[draw.source], int(draw.x), int(draw.y)));
            }
        }
        std::vector<std::string> lines;
        // Lines are kept in the order the font drew them, so a wrong order fails the test as
        // surely as a wrong place.
        for (const RecordingFont::Draw& text : texts) {
            lines.push_back(at(text.text, text.x, text.y));
        }
        EXPECT_EQ(pictures, c.pictures) << "page " << c.page + 1;
        EXPECT_EQ(lines, c.texts) << "page " << c.page + 1;
    }
}
