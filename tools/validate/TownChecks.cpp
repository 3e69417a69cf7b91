/*
 * Checks the town file against what the town code expects, adding every problem to one list
 * instead of stopping at the first. CheckTownFile loads the file, and CheckNames maps each known
 * building and person name to its single element. CheckBuilding fills one Building record per id
 * with costs, bonus, picture and position. CheckGroups, CheckSpots and CheckLayout then read only
 * those records, so they must run after every building has been read; a building with no element
 * keeps a zeroed record. Reader carries the picture lookup and the problem list through every
 * check.
 */
#include "TownChecks.h"

#include "bricks/BrickHelper.h"
#include "core/PakXmlDocument.h"
#include "core/StringUtils.h"
#include "graphics/MemoryImage.h"
#include "town/BuildingsFactory.h"
#include "town/TownManFactory.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <tinyxml.h>
#include <vector>

namespace {

// Buildings come in groups of five consecutive ids: group 0 is ids 0 to 4, group 1 is ids 5 to 9.
constexpr int kGroupSize = 5;
// Dust rises every 10 pixels; a line longer than this raises a wall of it.
constexpr double kLongestDustLine = 120;

// A point of a building's picture the code draws something at, and what must be drawn there.
struct Spot
{
    int building;
    int x;
    int y;
    const char* what;
};
// The flares (in screen coordinates, as the town places them) and the smoke and spray (relative to the
// picture's corner; the smoke starts a few pixels into its chimney top).
const Spot kFlares[] = {
    {12, 65, 184, "flare"}, {14, 134, 124, "flare"}, {17, 318, 262, "flare"}, {26, 182, 236, "flare"}};
// Unlike kFlares, CheckSpots tests these against the picture directly, without subtracting the
// building's x and y.
const Spot kSpouts[] = {{3, 71, 6, "chimney"}, {7, 38, 6, "chimney"}, {19, 79, 15, "spout"}};

// The town is drawn on the 800 x 600 screen; the menu lays its title at the top and its panel in the
// bottom-right corner over it, and the airship bobs 5 pixels up and down.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The one building id that CheckLayout lays three times, at -5, 0 and +5 pixels, so every height
// of its bob must be clear.
constexpr int kAirship = 25;
constexpr int kAirshipBob = 5;
// A pixel more opaque than this is part of a picture's shape.
constexpr uint32_t kSolid = 40;

// Holds references to the caller's lookup and list, so it must not outlive CheckTownFile's
// arguments; Add prefixes every line with the file and the owner.
struct Reader
{
    const std::function<Tolm::MemoryImage*(const std::string&)>& picture;
    std::vector<std::string>& problems;

    void Add(const std::string& owner, const std::string& text)
    {
        problems.push_back("town.xml: " + owner + ": " + text);
    }

    // Reports a missing child and returns null, so every caller must accept null; Attribute does.
    const TiXmlElement* Child(const TiXmlElement& parent, const char* name, const std::string& owner)
    {
        const TiXmlElement* child = parent.FirstChildElement(name);
        if (!child) {
            Add(owner, std::string("no ") + name);
        }
        return child;
    }
    // A missing child is reported once, by Child, as "no X"; a present child with no text is
    // reported as empty.
    void Text(const TiXmlElement& parent, const char* name, const std::string& owner)
    {
        const TiXmlElement* child = Child(parent, name, owner);
        if (child && (!child->GetText() || !*child->GetText())) {
            Add(owner, std::string("an empty ") + name);
        }
    }
    // When required is false, a missing element goes unreported, but a present one whose id is
    // absent or loads nothing is still reported.
    Tolm::MemoryImage* Image(const TiXmlElement& parent, const char* name, const std::string& owner, bool required)
    {
        const TiXmlElement* child = required ? Child(parent, name, owner) : parent.FirstChildElement(name);
        if (!child) {
            return nullptr;
        }
        const char* id = child->Attribute("id");
        Tolm::MemoryImage* image = id ? picture(id) : nullptr;
        if (!image) {
            Add(owner, std::string(name) + " names no loaded picture");
        }
        return image;
    }
};

// A null element or a missing attribute gives 0, so a missing Cost leaves every cost at 0 after
// Child has reported it.
int Attribute(const TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? Tolm::LeadingInt(text) : 0;
}

// Uses a stricter alpha (over 200) than kSolid and tests the first frame only; the row stride is
// the whole sheet's width. A null picture or a point outside the frame gives false, so a building
// without a picture is reported at each of its spots.
bool Opaque(Tolm::MemoryImage* image, int x, int y)
{
    const uint32_t* bits = image ? image->GetBits() : nullptr;
    return bits && x >= 0 && y >= 0 && x < image->GetFrameWidth() && y < image->GetFrameHeight() &&
           (bits[std::size_t(y) * std::size_t(image->GetWidth()) + std::size_t(x)] >> 24) > 200;
}

// The codes the levels can take: G5-G10, F1-F8, S1-S8, B1-B5 (the live bonus, 32, is no building's).
bool IsUnlockableType(int type)
{
    return type >= 5 && type <= 31;
}

// Zeroed by default; a building without an element keeps bonus 0 and a null picture, which the
// group, spot and layout checks then see.
struct Building
{
    const TiXmlElement* element = nullptr;
    int costs[3] = {};
    int bonus = 0;
    Tolm::MemoryImage* picture = nullptr;
    int x = 0;
    int y = 0;
};

void CheckBuilding(Reader& reader, const TiXmlElement& element, const std::string& name, Building& building)
{
    reader.Text(element, "Description", name);
    const TiXmlElement* cost = reader.Child(element, "Cost", name);
    const char* kinds[] = {"gold", "food", "supplies"};
    for (int kind = 0; kind < 3; ++kind) {
        building.costs[kind] = Attribute(cost, kinds[kind]);
        if (building.costs[kind] < 0) {
            reader.Add(name, std::string("a negative ") + kinds[kind] + " cost");
        }
    }
    building.picture = reader.Image(element, "ImageBuilding", name, true);
    // Read even when the picture failed to load, and 0 when ImageBuilding is missing.
    building.x = Attribute(element.FirstChildElement("ImageBuilding"), "x");
    building.y = Attribute(element.FirstChildElement("ImageBuilding"), "y");
    reader.Image(element, "ImagePreview", name, false);
    reader.Image(element, "ImageGfx", name, false);
    if (const TiXmlElement* bonus = element.FirstChildElement("Bonus")) {
        const char* code = bonus->Attribute("type");
        // A Bonus with no type attribute gets 0 and so is reported; a building without any Bonus
        // keeps 0 silently.
        building.bonus = code ? ParseBrickCode(code) : 0;
        if (!IsUnlockableType(building.bonus)) {
            reader.Add(name, std::string("the bonus \"") + (code ? code : "") + "\" is no brick a level can take");
        }
    }
    const TiXmlElement* dust = element.FirstChildElement("PostBuildGfx");
    for (const TiXmlElement* line = dust ? dust->FirstChildElement("line") : nullptr; line;
         line = line->NextSiblingElement("line")) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // A missing coordinate reads as 0.
        Tolm::LeadingReal(line->Attribute("x1") ? line->Attribute("x1") : "0", x1);
        Tolm::LeadingReal(line->Attribute("y1") ? line->Attribute("y1") : "0", y1);
        Tolm::LeadingReal(line->Attribute("x2") ? line->Attribute("x2") : "0", x2);
        Tolm::LeadingReal(line->Attribute("y2") ? line->Attribute("y2") : "0", y2);
        const double length = std::hypot(x2 - x1, y2 - y1);
        // Negated so that a NaN length counts as too long. A line from (0, 0) to (90, 90) is about
        // 127.3 pixels and is reported.
        if (!(length <= kLongestDustLine)) {
            reader.Add(name, "a dust line longer than " + std::to_string(int(kLongestDustLine)) + " pixels");
        }
    }
}

void CheckGroups(Reader& reader, const Building (&buildings)[BuildingsFactory::kBuildings])
{
    std::map<int, int> unlockedBy;
    for (int id = 0; id < BuildingsFactory::kBuildings; ++id) {
        const int type = buildings[id].bonus;
        // Bonus 0 is skipped; emplace keeps the first id, so each later building is reported
        // against the first one that unlocks the brick.
        if (type && !unlockedBy.emplace(type, id).second) {
            reader.Add(BuildingsFactory::kNames[id],
                       "unlocks the same brick as " + std::string(BuildingsFactory::kNames[unlockedBy[type]]));
        }
    }
    bool food = false, supplies = false, tool = false;
    for (int id = 0; id < kGroupSize; ++id) {
        const Building& b = buildings[id];
        // costs[1] is food and costs[2] supplies, in the order CheckBuilding reads them.
        if (b.costs[1] || b.costs[2]) {
            reader.Add(BuildingsFactory::kNames[id], "the first group is bought with gold alone");
        }
        // Across the first group's five bonuses, at least one must lie in each range: 11 to 18, 19
        // to 26, and 27 and above.
        food |= b.bonus >= 11 && b.bonus <= 18;
        supplies |= b.bonus >= 19 && b.bonus <= 26;
        tool |= b.bonus >= 27;
    }
    if (!food || !supplies || !tool) {
        reader.Add("first group", "must unlock a food brick, a supplies brick and a bonus brick");
    }
    // Each group's cheapest total must exceed the dearest total of the group before: if group 0's
    // dearest costs 300 and group 1's cheapest costs 300, it is reported. Integer division leaves
    // any ids past the last full group unchecked.
    for (int group = 1; group < BuildingsFactory::kBuildings / kGroupSize; ++group) {
        int previousMost = 0;
        int least = INT32_MAX;
        for (int i = 0; i < kGroupSize; ++i) {
            const Building& before = buildings[(group - 1) * kGroupSize + i];
            const Building& now = buildings[group * kGroupSize + i];
            previousMost = std::max(previousMost, before.costs[0] + before.costs[1] + before.costs[2]);
            least = std::min(least, now.costs[0] + now.costs[1] + now.costs[2]);
        }
        if (least <= previousMost) {
            reader.Add("group " + std::to_string(group), "costs no more than the group before it");
        }
    }
}

void CheckSpots(Reader& reader, const Building (&buildings)[BuildingsFactory::kBuildings])
{
    // Flares are in screen coordinates, so the building's position is subtracted to reach the
    // picture's pixel.
    for (const Spot& spot : kFlares) {
        const Building& b = buildings[spot.building];
        if (!Opaque(b.picture, spot.x - b.x, spot.y - b.y)) {
            reader.Add(BuildingsFactory::kNames[spot.building], "draws nothing under its flare");
        }
    }
    for (const Spot& spot : kSpouts) {
        if (!Opaque(buildings[spot.building].picture, spot.x, spot.y)) {
            reader.Add(BuildingsFactory::kNames[spot.building],
                       std::string("has no ") + spot.what + " where it starts");
        }
    }
}

// Which picture covers each pixel of the screen: -1 none, a building id, or kMenu for the menu's pictures.
class Cover
{
public:
    // Must differ from every building id, since CheckLayout compares the hit against it to tell
    // the menu from a building.
    static constexpr int kMenu = 100;

    // One cell per screen pixel, 800 x 600 = 480000, all starting as -1.
    Cover() : owner(std::size_t(kScreenWidth) * kScreenHeight, -1) {}

    // Lays the picture's shape (every cel of an animation sheet) at (x, y), shifted down by each of dy;
    // returns what it first overlaps (-1 for nothing) and whether it runs off the screen.
    int Lay(Tolm::MemoryImage& image, int x, int y, int owner, std::initializer_list<int> shifts, bool& off)
    {
        int hit = -1;
        const uint32_t* bits = image.GetBits();
        const int frameWidth = image.GetFrameWidth();
        const int frameHeight = image.GetFrameHeight();
        // Walks the sheet's cels left to right, one frame width apart; a 250-wide sheet of
        // 100-wide frames lays cels at 0 and 100 and skips the 50-pixel remainder.
        for (int cel = 0; bits && cel + frameWidth <= image.GetWidth(); cel += frameWidth) {
            for (int row = 0; row < frameHeight; ++row) {
                for (int column = 0; column < frameWidth; ++column) {
                    // Uses the looser kSolid threshold, so soft edges count as part of the shape
                    // here.
                    if ((bits[std::size_t(row) * std::size_t(image.GetWidth()) + std::size_t(cel + column)] >> 24) <=
                        kSolid) {
                        continue;
                    }
                    for (const int dy : shifts) {
                        hit = Mark(x + column, y + row + dy, owner, off, hit);
                    }
                }
            }
        }
        return hit;
    }

private:
    // An off-screen pixel sets off without marking anything. The first picture to claim a cell
    // keeps it, a picture never hits itself (another cel or shift of it), and only the first
    // foreign owner found is returned.
    int Mark(int x, int y, int who, bool& off, int hit)
    {
        if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) {
            off = true;
            return hit;
        }
        int& cell = owner[std::size_t(y) * kScreenWidth + std::size_t(x)];
        if (cell != -1 && cell != who && hit == -1) {
            hit = cell;
        }
        if (cell == -1) {
            cell = who;
        }
        return hit;
    }

    std::vector<int> owner;
};

// Every building stands inside the screen, clear of the others and of the menu's title and panel, so that
// the full town and every town on the way to it show each building whole, over the menu as well.
void CheckLayout(Reader& reader, const Building (&buildings)[BuildingsFactory::kBuildings])
{
    Cover cover;
    bool off = false;
    // The menu is laid first, so a building over it finds kMenu unless another building's pixel
    // came first in scan order.
    if (Tolm::MemoryImage* title = reader.picture("UI_MENU_TITLE")) {
        cover.Lay(*title, 0, 0, Cover::kMenu, {0}, off);
    }
    if (Tolm::MemoryImage* panel = reader.picture("UI_MENU_BACK")) {
        // Aligned by the whole picture's size, not a frame's, to the bottom-right corner.
        cover.Lay(*panel, kScreenWidth - panel->GetWidth(), kScreenHeight - panel->GetHeight(), Cover::kMenu, {0}, off);
    }
    for (int id = 0; id < BuildingsFactory::kBuildings; ++id) {
        const Building& b = buildings[id];
        if (!b.picture) {
            continue;
        }
        // Reset for each building, so the menu pictures running off the screen is never reported.
        off = false;
        // Buildings are laid in id order, so an overlap is reported only by the later building,
        // naming the earlier one.
        const int hit = id == kAirship ? cover.Lay(*b.picture, b.x, b.y, id, {-kAirshipBob, 0, kAirshipBob}, off)
                                       : cover.Lay(*b.picture, b.x, b.y, id, {0}, off);
        const std::string name = BuildingsFactory::kNames[id];
        if (off) {
            reader.Add(name, "runs off the screen");
        }
        if (hit == Cover::kMenu) {
            reader.Add(name, "stands under the menu's title or panel");
        } else if (hit >= 0) {
            reader.Add(name, std::string("overlaps ") + BuildingsFactory::kNames[hit]);
        }
    }
}

// At least one of the seven goal values must be above 0; a missing element counts as 0.
void CheckPerson(Reader& reader, const TiXmlElement& element, const std::string& name)
{
    reader.Text(element, "Name", name);
    reader.Text(element, "Comments", name);
    reader.Image(element, "Image", name, true);
    reader.Image(element, "ImagePreview", name, true);
    bool goal = false;
    for (const char* kind :
         {"ChainLength", "ComboLength", "LevelGold", "LevelFood", "LevelSupplies", "LevelCells", "LevelCombos"}) {
        goal |= Attribute(element.FirstChildElement(kind), "val") > 0;
    }
    if (!goal) {
        reader.Add(name, "no goal above 0: the person would come with the first chain");
    }
}

// Each name of the table exactly once; names the table does not hold are problems too.
template <int N>
void CheckNames(Reader& reader, const TiXmlElement& town, const char* kind, const char* const (&names)[N],
                std::map<std::string, const TiXmlElement*>& found)
{
    // An element without an id is treated as the name "", which is not in the table and is
    // reported as unknown.
    for (const TiXmlElement* element = town.FirstChildElement(kind); element;
         element = element->NextSiblingElement(kind)) {
        const char* id = element->Attribute("id");
        const std::string name = id ? id : "";
        if (std::find(std::begin(names), std::end(names), name) == std::end(names)) {
            reader.Add(std::string(kind) + " \"" + name + "\"", "not a name the town knows");
        } else if (!found.emplace(name, element).second) {
            reader.Add(name, std::string("a second ") + kind + " element, never read");
        }
    }
    for (const char* name : names) {
        if (!found.count(name)) {
            reader.Add(name, std::string("no ") + kind + " element");
        }
    }
}

} // namespace

void CheckTownFile(const std::function<Tolm::MemoryImage*(const std::string&)>& picture,
                   std::vector<std::string>& problems)
{
    Reader reader{picture, problems};
    TiXmlDocument document;
    // Only a failed load or a missing Town root stops the checks early.
    const TiXmlElement* town =
        LoadXmlDocument(document, "properties\\town.xml") ? document.FirstChildElement("Town") : nullptr;
    if (!town) {
        reader.Add("properties\\town.xml", "unreadable or without a Town root");
        return;
    }
    std::map<std::string, const TiXmlElement*> elements;
    CheckNames(reader, *town, "Building", BuildingsFactory::kNames, elements);
    Building buildings[BuildingsFactory::kBuildings];
    for (int id = 0; id < BuildingsFactory::kBuildings; ++id) {
        if (const auto found = elements.find(BuildingsFactory::kNames[id]); found != elements.end()) {
            CheckBuilding(reader, *found->second, found->first, buildings[id]);
        }
    }
    // These three rely on every record being filled above, including the zeroed ones for missing
    // buildings.
    CheckGroups(reader, buildings);
    CheckSpots(reader, buildings);
    CheckLayout(reader, buildings);
    std::map<std::string, const TiXmlElement*> people;
    CheckNames(reader, *town, "People", TownManFactory::kNames, people);
    // The map gives people in name order, so their problems come out sorted by name, not in table
    // order.
    for (const auto& [name, element] : people) {
        CheckPerson(reader, *element, name);
    }
}
