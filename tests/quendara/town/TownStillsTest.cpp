// Draws the town's art from the built data set and writes it to the tests' folder, to be looked at:
// "town_sheet.png" (every building standing, its preview and its falling picture; every person's loop and
// portrait), three stills of the town as its scene draws it, "town_empty.png", "town_group0.png" (the first
// five buildings) and "town_full.png" (every building and every person), and every building's hint,
// "building_hints.png", whose names are held inside their title plates.
#include "TownFixture.h"
#include "bricks/BrickHelper.h"
#include "core/PakInterface.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceLookups.h"
#include "resources/ResourceManager.h"
#include "support/PngFile.h"
#include "town/BuildingHint.h"
#include "town/BuildingsFactory.h"
#include "town/Town.h"
#include "town/TownManFactory.h"

#include <algorithm>
#include <memory>

namespace {

class TownStillsTest : public TownFixture
{
protected:
    TownStillsTest()
    {
        folder = previousFolder;
        EXPECT_TRUE(GetSharedPakInterface()->AddPakFile(std::string(QUENDARA_BUILD_DATA) + "/../main.pak"));
        for (const char* manifest : {"properties\\buildings.xml", "properties\\town_animation.xml"}) {
            EXPECT_TRUE(app.resourceManager->ParseResourcesFile(manifest)) << app.resourceManager->GetErrorText();
        }
        EXPECT_TRUE(app.resourceManager->LoadGroup("Buildings")) << app.resourceManager->GetErrorText();
    }
    ~TownStillsTest() override
    {
        // The hint's bonus bricks make the brick helper, which would keep this data set's pictures.
        delete BrickHelper::RegisteredInstance();
        app.resourceManager->UnloadGroup("");
    }

    void Write(Tolm::MemoryImage& picture, const std::string& name)
    {
        EXPECT_TRUE(PngFile::Write(folder + "/" + name, picture.width, picture.height, picture.GetBits()));
    }

    void Still(const std::string& name)
    {
        Tolm::MemoryImage still;
        still.Create(800, 600);
        still.Clear();
        Tolm::Graphics g(&still);
        Town::Instance()->Draw(g);
        Write(still, name);
    }

    std::string folder;
};

// Each of the 30 names on the building hint's title plate, drawn with the data set's panel and title font:
// the name's pixels (those that differ from the hint drawn without it, its outline and shadow among them)
// stay 6 pixels or more inside the plate's inner field, columns 27 to 272, whose ends are rounded with a
// radius of 11. In the font's first size alone, "Dwarven Mine" reached from column 20 to 281, and "Standing
// Stones" across the whole panel.
TEST_F(TownStillsTest, EveryBuildingsNameStaysInsideItsTitlePlate)
{
    constexpr int kFieldLeft = 27;
    constexpr int kFieldRight = 272;
    constexpr int kMargin = 6;
    for (const char* manifest : {"properties\\fonts.xml", "properties\\bonus_panel.xml", "properties\\blocks.xml"}) {
        EXPECT_TRUE(app.resourceManager->ParseResourcesFile(manifest)) << app.resourceManager->GetErrorText();
    }
    for (const char* group : {"Fonts", "BonusPanel", "Blocks"}) {
        EXPECT_TRUE(app.resourceManager->LoadGroup(group)) << app.resourceManager->GetErrorText();
    }
    EXPECT_TRUE(app.LoadProperties("properties\\trans.xml", true, false));
    MakeTown();
    ASSERT_EQ(BuildingsFactory::kBuildings, 30);
    const auto draw = [](BuildingHint& hint) {
        auto picture = std::make_unique<Tolm::MemoryImage>();
        picture->Create(300, 270);
        picture->Clear();
        Tolm::Graphics g(picture.get());
        hint.Draw(g);
        return picture;
    };
    Tolm::MemoryImage sheet;
    sheet.Create(5 * 310, 6 * 280);
    sheet.FillRect(Tolm::Rect(0, 0, sheet.width, sheet.height), Tolm::Color(120, 170, 90), 0);
    Tolm::Graphics sheetGraphics(&sheet);
    for (int id = 0; id < BuildingsFactory::kBuildings; ++id) {
        BuildingHint hint(0, 0, id);
        hint.shown = true;
        hint.SnapFade();
        const std::unique_ptr<Tolm::MemoryImage> named = draw(hint);
        const std::string name = hint.description;
        hint.description.clear();
        const std::unique_ptr<Tolm::MemoryImage> nameless = draw(hint);
        int left = named->width;
        int right = -1;
        for (int y = 0; y < named->height; ++y) {
            for (int x = 0; x < named->width; ++x) {
                const int at = y * named->width + x;
                if (named->GetBits()[at] != nameless->GetBits()[at]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        EXPECT_GT(right, left + 50) << name << " is not drawn: \"Pier\", the narrowest, is 76 pixels wide";
        EXPECT_GE(left, kFieldLeft + kMargin) << name << " reaches from column " << left << " to " << right;
        EXPECT_LE(right, kFieldRight - kMargin) << name << " reaches from column " << left << " to " << right;
        sheetGraphics.DrawImage(named.get(), id % 5 * 310 + 5, id / 5 * 280 + 5);
    }
    Write(sheet, "building_hints.png");
}

TEST_F(TownStillsTest, SheetOfEveryBuildingAndPerson)
{
    MakeTown();
    Tolm::MemoryImage sheet;
    sheet.Create(1200, 2600);
    sheet.FillRect(Tolm::Rect(0, 0, 1200, 2600), Tolm::Color(120, 170, 90), 0);
    Tolm::Graphics g(&sheet);
    int x = 8;
    int y = 8;
    int rowHeight = 0;
    auto place = [&](Tolm::Image* image, int width, int height) {
        ASSERT_NE(image, nullptr);
        if (x + width > 1192) {
            x = 8;
            y += rowHeight + 8;
            rowHeight = 0;
        }
        g.DrawImagePart(image, x, y, Tolm::Rect(0, 0, width, height));
        x += width + 8;
        rowHeight = std::max(rowHeight, height);
    };
    for (int id = 0; id < BuildingsFactory::kBuildings; ++id) {
        const BaseTownBuilding& building = *BuildingsFactory::Instance()->GetById(id);
        Tolm::MemoryImage* picture = building.GetBuildingImage();
        place(picture, picture->width, picture->height);
        place(building.GetPreviewImage(), 84, 84);
        place(building.GetFallImage(), picture->GetFrameWidth(), picture->GetFrameHeight());
    }
    for (int id = 0; id < TownManFactory::kPeople; ++id) {
        const TownMan& person = *TownManFactory::Instance()->GetById(id);
        place(person.GetImage(), person.GetImage()->width, person.GetImage()->height);
        place(person.GetPreviewImage(), 160, 160);
    }
    Write(sheet, "town_sheet.png");
    EXPECT_EQ(warnings.lines.find("town.xml"), std::string::npos) << warnings.lines;
}

TEST_F(TownStillsTest, StillsEmptyFirstGroupAndComplete)
{
    MakeTown();
    Still("town_empty.png");
    for (int id = 0; id < 5; ++id) {
        UserProfile::SetBuildingBuilt(id);
    }
    Town::Instance()->RefreshBuilt();
    Still("town_group0.png");
    for (int id = 0; id < BuildingsFactory::kBuildings; ++id) {
        UserProfile::SetBuildingBuilt(id);
    }
    for (int id = 0; id < TownManFactory::kPeople; ++id) {
        UserProfile::SetPersonArrived(id);
    }
    Town::Instance()->RefreshBuilt();
    Still("town_full.png");
}

} // namespace
