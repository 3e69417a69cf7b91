/*
 * Reads one building's description, price, pictures, place, build effect and bonus brick type from
 * its "Building" element, and draws its picture while it is built. The constructor keeps the
 * element so that PreparePostBuild can make the dust effect again from its "PostBuildGfx" lines.
 * StartPostBuildEffect moves that effect onto the building's own effect list, and SetBuilt(false)
 * prepares a new one. StartBuildEffect chooses the fade-in or the fall from the "Effects" gfx
 * attribute. HitTest looks at the alpha of the picture's first frame.
 */
#include "town/BaseTownBuilding.h"

#include "bricks/BrickHelper.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "town/BuildingEffects.h"
#include "town/TownFile.h"

#include <cstring>
#include <tinyxml.h>

namespace {

// A pixel this transparent or more is no part of the building.
constexpr uint32_t kHitAlpha = 20;

} // namespace

BaseTownBuilding::BaseTownBuilding(const TiXmlDocument* document, const std::string& name, int buildingId)
    : id(buildingId)
{
    // When no element is found, Read is skipped and every field keeps its default, so ShowsPicture
    // stays false and HitTest always misses.
    element = FindTownElement(document, "Building", name);
    if (element) {
        Read(*element, name);
    }
}

BaseTownBuilding::~BaseTownBuilding()
{
    postBuild.reset();
    Clear();
}

void BaseTownBuilding::Read(const TiXmlElement& building, const std::string& name)
{
    const TownElementReader reader(building, name);
    description = reader.RequiredText("Description");
    const TiXmlElement* cost = reader.RequiredChild("Cost");
    costGold = TownElementReader::Integer(cost, "gold");
    costFood = TownElementReader::Integer(cost, "food");
    costSupplies = TownElementReader::Integer(cost, "supplies");
    buildingImage = reader.RequiredImage("ImageBuilding");
    const TiXmlElement* picture = building.FirstChildElement("ImageBuilding");
    x = TownElementReader::Integer(picture, "x");
    y = TownElementReader::Integer(picture, "y");
    // Without an "ImagePreview" or "ImageGfx" child, the building picture is used for the preview
    // or the fall.
    previewImage = building.FirstChildElement("ImagePreview") ? reader.OptionalImage("ImagePreview") : buildingImage;
    fallImage = building.FirstChildElement("ImageGfx") ? reader.OptionalImage("ImageGfx") : buildingImage;
    const char* effect = reader.Attribute("Effects", "gfx");
    // Only the gfx value "appear" gives the fade-in; any other value, or no attribute, gives the
    // fall.
    appear = effect && std::strcmp(effect, "appear") == 0 ? 1 : 0;
    // This has to come after x and y are read, because the dust lines are placed relative to them.
    PreparePostBuild();
    const char* bonus = reader.Attribute("Bonus", "type");
    bonusBrickType = bonus ? ParseBrickCode(bonus) : 0;
}

void BaseTownBuilding::PreparePostBuild()
{
    // This uses the element kept by the constructor rather than Read's argument, so SetBuilt can
    // call it again later.
    const TiXmlElement* lines = element ? element->FirstChildElement("PostBuildGfx") : nullptr;
    if (lines) {
        postBuild = std::make_unique<GfxBuildingPostBuild>(*lines, x, y);
    }
}

void BaseTownBuilding::Tick(float) {}

void BaseTownBuilding::Step() {}

void BaseTownBuilding::DrawPicture(Tolm::Graphics& g)
{
    g.DrawImage(buildingImage, x, y);
}

void BaseTownBuilding::Draw(Tolm::Graphics& g)
{
    if (ShowsPicture()) {
        DrawPicture(g);
    }
    DrawEffects(g);
}

void BaseTownBuilding::SetBuilt(bool b)
{
    built = b;
    // StartPostBuildEffect moves the prepared dust out and leaves postBuild null, so only then is
    // a new one made; an unstarted one is kept as it is.
    if (!b && !postBuild) {
        PreparePostBuild();
    }
}

bool BaseTownBuilding::HitTest(int px, int py) const
{
    if (!buildingImage || px < x || py < y || px - x >= buildingImage->GetFrameWidth() ||
        py - y >= buildingImage->GetFrameHeight()) {
        return false;
    }
    const uint32_t* pixels = buildingImage->GetBits();
    if (!pixels) {
        return false;
    }
    // The row stride is the whole image's width, while the bounds above use the frame size, so
    // only the first frame is read. For example, with a 100-wide frame in a 400-wide image, the
    // offset (5, 2) reads index 2*400+5 = 805.
    const std::size_t index = std::size_t(py - y) * std::size_t(buildingImage->GetWidth()) + std::size_t(px - x);
    // The top byte is the alpha, so values from 21 to 255 count as a hit.
    return pixels[index] >> 24 > kHitAlpha;
}

void BaseTownBuilding::StartBuildEffect(std::unique_ptr<baseCallback> onDone, std::unique_ptr<baseCallback> onPlaced)
{
    if (appear == 1) {
        // The effect gets the id, not this building, and copies what it needs through the factory.
        AddEffect(std::make_unique<GfxBuildigAppear>(id, std::move(onDone), std::move(onPlaced)), false);
    } else {
        AddEffect(std::make_unique<GfxBuildingFall>(id, std::move(onDone), std::move(onPlaced)), false);
    }
}

void BaseTownBuilding::StartPostBuildEffect()
{
    if (postBuild) {
        // After the move postBuild is null, so a second call does nothing until SetBuilt(false)
        // prepares new dust.
        AddEffect(std::move(postBuild), false);
    }
}
