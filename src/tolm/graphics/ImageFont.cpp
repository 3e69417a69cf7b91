// Image fonts: the choice of active layers and their rescaled glyph images, metrics, kerned measuring,
// and string drawing ordered by glyph order through one process-wide pool of draw commands.
#include "graphics/ImageFont.h"

#include "core/CriticalSection.h"
#include "core/StringUtils.h"
#include "graphics/FontData.h"
#include "graphics/FontHost.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/TruncToInt.h"

#include <algorithm>
#include <climits>

namespace Tolm {

namespace {

// The 4096 commands are shared by all the layers of one string: 1000 characters over 5 layers
// would need 5000, so the last characters are dropped.
constexpr std::size_t kPoolSize = 4096;
// Orders -128 to 127 each get their own bucket, found as order + 128, so order -128 is bucket 0
// and is drawn first; orders outside that range fall into the end buckets.
constexpr int kOrderBuckets = 256;
// A rescaled glyph image larger than this (in pixels) is left empty: its glyphs measure but do not draw.
constexpr int64_t kMaxRescaledPixels = int64_t(1) << 24;

struct GlyphDrawCommand
{
    // Null when the layer has no image; such a command is skipped when drawing but still takes a
    // place in the pool.
    MemoryImage* image = nullptr;
    int x = 0;
    int y = 0;
    Rect source;
    // -1 leaves the context's mode.
    int drawMode = -1;
    Color color;
    // Links the commands of one bucket in the order they were added.
    GlyphDrawCommand* next = nullptr;
};

// Filled and drained within one locked string draw; sorting by order is a bucket sort, stable within a
// bucket, and drawing allocates nothing.
struct GlyphDrawPool
{
    CriticalSection lock;
    std::array<GlyphDrawCommand, kPoolSize> commands;
    std::array<GlyphDrawCommand*, kOrderBuckets> heads{};
    std::array<GlyphDrawCommand*, kOrderBuckets> tails{};
    std::size_t used = 0;

    // Resets only the bucket lists and the count; the old commands stay in the array until Add
    // overwrites them.
    void Clear()
    {
        heads.fill(nullptr);
        tails.fill(nullptr);
        used = 0;
    }

    bool Full() const { return used >= kPoolSize; }

    // The order is a layer's base order plus a glyph's, both as the descriptor gave them.
    void Add(const GlyphDrawCommand& command, int64_t order)
    {
        // Callers check Full first, because Add takes the next entry without a bound check.
        GlyphDrawCommand* entry = &commands[used++];
        *entry = command;
        entry->next = nullptr;
        auto bucket = std::size_t(std::clamp<int64_t>(order + 128, 0, kOrderBuckets - 1));
        // Appending at the tail keeps commands of equal order in the order they were added, which
        // is what makes the sort stable.
        if (tails[bucket]) {
            tails[bucket]->next = entry;
        } else {
            heads[bucket] = entry;
        }
        tails[bucket] = entry;
    }
};

GlyphDrawPool& DrawPool()
{
    // A function-local static, built on first use and shared by every ImageFont in the process,
    // which is why each string draw locks it.
    static GlyphDrawPool pool;
    return pool;
}

int ClampToInt(int64_t value)
{
    // Narrows 64-bit pen and size sums to int by saturating rather than wrapping: 3,000,000,000
    // becomes INT_MAX.
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// A descriptor's colour lists give multipliers and addends far beyond a byte.
int GlyphChannel(int multiplier, int colour, int addend)
{
    // Multiplier 510, colour 200 and addend -100 give 510 * 200 / 255 - 100 = 300, which is
    // clamped to 255; the 64-bit product cannot overflow.
    return int(std::clamp<int64_t>(int64_t(multiplier) * colour / 255 + addend, 0, 255));
}

Color GlyphColor(const FontDataLayer& layer, const Color& colour)
{
    return Color(GlyphChannel(layer.colorMult.red, colour.red, layer.colorAdd.red),
                 GlyphChannel(layer.colorMult.green, colour.green, layer.colorAdd.green),
                 GlyphChannel(layer.colorMult.blue, colour.blue, layer.colorAdd.blue),
                 GlyphChannel(layer.colorMult.alpha, colour.alpha, layer.colorAdd.alpha));
}

bool InsideImage(const Rect& rect, const Image& image)
{
    // Both sizes must be positive, and both far edges, summed in 64 bits, must lie within the
    // image.
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
           int64_t(rect.x) + rect.width <= image.width && int64_t(rect.y) + rect.height <= image.height;
}

FontHost* ApplicationOf(const FontDataLayer& layer)
{
    // Prefers the application of the font data that owns the layer; otherwise it takes the running
    // application, which may be null.
    return layer.owner && layer.owner->application ? layer.owner->application : gFontHost;
}

} // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : baseLayer(other.baseLayer), image(other.image), glyphRects(other.glyphRects)
{
    // A layer that borrows its image from the font data shares the pointer; only a rescaled image
    // the layer owns needs a real copy.
    if (!other.ownedImage) {
        return;
    }
    // With no application to make the copy, the copy is left with no image at all; the ImageFont
    // copy constructor notices this and marks its layers for rebuilding.
    image = nullptr;
    if (FontHost* app = other.baseLayer ? ApplicationOf(*other.baseLayer) : gFontHost) {
        ownedImage = app->CopyImage(other.ownedImage.get());
        image = ownedImage.get();
    }
}

ActiveFontLayer::~ActiveFontLayer() = default;

ImageFont::ImageFont() : fontData(new FontData)
{
    // The font data is reference counted; this reference is released in the destructor.
    fontData->AddReference();
}

ImageFont::ImageFont(FontHost* app, const std::string& descriptorFileName) : ImageFont()
{
    fontData->Load(app, descriptorFileName);
    // The point size starts at the descriptor's default, and the layers are built at once, so the
    // first measure does no rebuild.
    pointSize = fontData->defaultPointSize;
    RebuildActiveLayers();
    activeLayersValid = true;
}

std::unique_ptr<ImageFont> ImageFont::ImageFontFromImage(MemoryImage* image, const std::string& widthFileName)
{
    std::unique_ptr<ImageFont> font(new ImageFont());
    // Loads from an image and a width file instead of a descriptor, then sets up the point size
    // and layers just as the descriptor constructor does.
    font->fontData->LoadLegacy(image, widthFileName);
    font->pointSize = font->fontData->defaultPointSize;
    font->RebuildActiveLayers();
    font->activeLayersValid = true;
    return font;
}

// A copied layer whose rescaled image could not be copied (no application to copy it) is rebuilt on
// the copy's first use instead.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other), fontData(other.fontData), pointSize(other.pointSize), tags(other.tags),
      activeLayersValid(other.activeLayersValid), scale(other.scale)
{
    fontData->AddReference();
    // Layers that are already invalid are not copied; the copy builds its own on first use.
    if (!other.activeLayersValid) {
        return;
    }
    for (const auto& layer : other.activeLayers) {
        activeLayers.push_back(std::make_unique<ActiveFontLayer>(*layer));
        if (layer->OwnsImage() && !activeLayers.back()->OwnsImage()) {
            activeLayersValid = false;
        }
    }
}

ImageFont::~ImageFont()
{
    // Cleared before the reference is released, since each layer points into the font data's
    // layers.
    activeLayers.clear();
    fontData->ReleaseReference();
}

std::unique_ptr<Font> ImageFont::Clone()
{
    return std::make_unique<ImageFont>(*this);
}

bool ImageFont::LayerIsActive(const FontDataLayer& layer) const
{
    // A maxPointSize of -1 means no upper bound: a layer for sizes 10 to 14 is active at 12 and
    // not at 16.
    bool inRange = layer.minPointSize <= pointSize && (pointSize <= layer.maxPointSize || layer.maxPointSize == -1);
    if (!inRange) {
        return false;
    }
    // Every required tag must be present, and no present tag may be on the excluded list; the
    // comparisons are exact string matches.
    for (const std::string& required : layer.requiredTags) {
        if (std::find(tags.begin(), tags.end(), required) == tags.end()) {
            return false;
        }
    }
    for (const std::string& tag : tags) {
        if (std::find(layer.excludedTags.begin(), layer.excludedTags.end(), tag) != layer.excludedTags.end()) {
            return false;
        }
    }
    return true;
}

// A layer drawn at the size it was made for uses its image as it is; any other size gets a new image
// with every glyph stretched to the new size, placed side by side in character order.
std::unique_ptr<ActiveFontLayer> ImageFont::MakeActiveLayer(FontDataLayer& layer, double& sizeFactor) const
{
    auto active = std::make_unique<ActiveFontLayer>();
    active->baseLayer = &layer;
    // Unscaled at the design size, or for a layer with point size 0 at scale 1, the layer keeps
    // the image owned by the font data and the glyph rectangles as given.
    if (scale == 1.0 && (layer.pointSize == 0 || layer.pointSize == pointSize)) {
        active->image = layer.image.GetImage();
        for (std::size_t c = 0; c < active->glyphRects.size(); ++c) {
            active->glyphRects[c] = layer.glyphs[c].imageRect;
        }
        sizeFactor = 1;
        return active;
    }
    // A layer with point size 0 scales by scale alone (design size 1, new size scale). A 16-point
    // layer drawn at 24 with scale 1 stretches by 24/16, so a 10 by 20 glyph becomes 15 by 30.
    double designSize = layer.pointSize != 0 ? layer.pointSize : 1;
    double newSize = layer.pointSize != 0 ? pointSize * scale : scale;
    int64_t totalWidth = 0;
    int tallest = 0;
    for (std::size_t c = 0; c < active->glyphRects.size(); ++c) {
        const Rect& source = layer.glyphs[c].imageRect;
        // Sizes truncate: a glyph 3 wide at a factor of 0.3 becomes 0 wide and gets an empty
        // rectangle.
        int w = std::max(0, TruncToInt(source.width * newSize * (1 / designSize)));
        int h = std::max(0, TruncToInt(source.height * newSize * (1 / designSize)));
        // Glyphs sit in one row at y 0, each starting at the sum of the widths before it.
        active->glyphRects[c] = Rect(ClampToInt(totalWidth), 0, w, h);
        totalWidth += w;
        tallest = std::max(tallest, h);
    }
    active->ownedImage = std::make_unique<MemoryImage>();
    active->image = active->ownedImage.get();
    // Checked in two steps: 256 glyphs as wide as the largest int, times that height, pass int64_t too.
    if (totalWidth <= kMaxRescaledPixels && totalWidth * tallest <= kMaxRescaledPixels) {
        MemoryImage& rescaled = *active->ownedImage;
        rescaled.Create(int(totalWidth), tallest);
        rescaled.GetBits();
        Rect clip(0, 0, rescaled.width, rescaled.height);
        if (MemoryImage* source = layer.image.GetImage()) {
            for (std::size_t c = 0; c < active->glyphRects.size(); ++c) {
                const Rect& from = layer.glyphs[c].imageRect;
                // A glyph whose source or destination rectangle is empty or reaches outside its
                // image is not stretched.
                if (InsideImage(from, *source) && InsideImage(active->glyphRects[c], rescaled)) {
                    rescaled.StretchBlit(source, active->glyphRects[c], from, clip, Color::White, DrawModeNormal,
                                         false);
                }
            }
        }
        rescaled.ConvertToPalette();
    }
    // Tells the caller how far to scale this layer's metrics: 1.5 in the 16-to-24 example.
    sizeFactor = newSize / designSize;
    return active;
}

void ImageFont::RebuildActiveLayers()
{
    // Without loaded font data, the layers and metrics stay as they were.
    if (!fontData->loaded) {
        return;
    }
    activeLayers.clear();
    // Over the active layers, ascent and height take the largest scaled value, ascentPadding the
    // smallest and lineSpacingOffset the largest; with no active layer all four stay 0.
    ascent = 0;
    ascentPadding = 0;
    height = 0;
    lineSpacingOffset = 0;
    bool first = true;
    for (FontDataLayer& layer : fontData->layers) {
        if (!LayerIsActive(layer)) {
            continue;
        }
        double factor = 1;
        activeLayers.push_back(MakeActiveLayer(layer, factor));
        auto scaled = [factor](int value) { return TruncToInt(value * factor); };
        ascent = std::max(ascent, scaled(layer.ascent));
        // A layer height of 0 falls back to the layer's default height.
        height = std::max(height, scaled(layer.height != 0 ? layer.height : layer.defaultHeight));
        int padding = scaled(layer.ascentPadding);
        int spacingOffset = scaled(layer.lineSpacingOffset);
        ascentPadding = first ? padding : std::min(ascentPadding, padding);
        lineSpacingOffset = first ? spacingOffset : std::max(lineSpacingOffset, spacingOffset);
        first = false;
    }
}

void ImageFont::EnsureActiveLayers()
{
    if (!activeLayersValid) {
        // The setters only mark the layers invalid, so a rebuild happens at most once before the
        // next measure or draw.
        RebuildActiveLayers();
        activeLayersValid = true;
    }
}

int ImageFont::ScaleForLayer(double value, const FontDataLayer& layer) const
{
    // Follows the same three cases as MakeActiveLayer, truncating at the end: the value 10 on a
    // 16-point layer drawn at 24 with scale 1 gives 15.
    if (layer.pointSize == 0) {
        return TruncToInt(scale == 1.0 ? value : value * scale);
    }
    if (scale == 1.0 && layer.pointSize == pointSize) {
        return TruncToInt(value);
    }
    return TruncToInt(value * pointSize * scale / layer.pointSize);
}

int ImageFont::CharWidthKerned(char character, char previous)
{
    EnsureActiveLayers();
    // Characters go through the character map first; a mapped previous glyph of 0 counts as none
    // and adds no kerning.
    unsigned char c = fontData->characterMap[static_cast<unsigned char>(character)];
    unsigned char p = previous ? fontData->characterMap[static_cast<unsigned char>(previous)] : 0;
    int widest = 0;
    for (const auto& active : activeLayers) {
        const FontDataLayer& layer = *active->baseLayer;
        int advance = ScaleForLayer(layer.glyphs[c].width, layer);
        // The previous glyph's kerning toward this one and the layer's spacing are added together
        // before scaling, so truncation happens once.
        int kern = p ? ScaleForLayer(double(layer.glyphs[p].kerning[c]) + layer.spacing, layer) : 0;
        // The widest layer decides the width, and a layer's negative sum counts as 0; with no
        // active layer the width is 0.
        widest = std::max(widest, ClampToInt(int64_t(advance) + kern));
    }
    return widest;
}

int ImageFont::CharWidth(char character)
{
    return CharWidthKerned(character, 0);
}

int ImageFont::StringWidth(const std::string& text)
{
    // Summed in 64 bits and clamped once, so a very long string measures INT_MAX instead of
    // wrapping.
    int64_t width = 0;
    char previous = 0;
    for (char c : text) {
        width += CharWidthKerned(c, previous);
        previous = c;
    }
    return ClampToInt(width);
}

void ImageFont::DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color, const Rect& clipRect)
{
    DrawStringWithRects(g, x, y, text, color, clipRect, nullptr, nullptr);
}

// The glyphs of every active layer are laid out first and drawn afterwards bucket by bucket, so that a
// layer of lower order (a shadow, an outline) lies under the whole string of the layers above it. Once
// the pool is full, the rest of the string adds nothing: no glyphs, no rectangles, no width.
void ImageFont::DrawStringWithRects(Graphics& g, int x, int y, const std::string& text, const Color& color, const Rect&,
                                    std::vector<Rect>* rects, int* width)
{
    GlyphDrawPool& pool = DrawPool();
    // The pool is shared, so the lock is held through both layout and drawing; a draw on another
    // thread waits for it.
    CriticalSectionGuard guard(pool.lock);
    pool.Clear();
    if (rects) {
        rects->clear();
    }
    // Without loaded font data, rects stays empty and width is 0.
    if (!fontData->loaded) {
        if (width) {
            *width = 0;
        }
        return;
    }
    EnsureActiveLayers();
    bool savedTint = g.tintImages;
    // Tinting is switched on so that each glyph takes its command's colour; the caller's setting
    // is restored at the end.
    g.SetTintImages(true);
    int64_t pen = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = fontData->characterMap[static_cast<unsigned char>(text[i])];
        // Each glyph adds its kerning toward the next character; the last character, whose next is
        // 0, adds none.
        unsigned char next = i + 1 < text.size() ? fontData->characterMap[static_cast<unsigned char>(text[i + 1])] : 0;
        int64_t nextPen = pen;
        bool first = true;
        for (const auto& active : activeLayers) {
            if (pool.Full()) {
                break;
            }
            const FontDataLayer& layer = *active->baseLayer;
            const GlyphData& glyph = layer.glyphs[c];
            const Rect& source = active->glyphRects[c];
            GlyphDrawCommand command;
            command.image = active->image;
            // x adds the layer's and the glyph's scaled offsets to the pen; y puts the glyph's top
            // above the baseline y by the layer's scaled ascent, less both vertical offsets.
            command.x = ClampToInt(pen + ScaleForLayer(double(layer.offsetX) + glyph.offsetX, layer));
            command.y =
                ClampToInt(int64_t(y) - ScaleForLayer(double(layer.ascent) - glyph.offsetY - layer.offsetY, layer));
            command.source = source;
            command.drawMode = layer.drawMode;
            command.color = GlyphColor(layer, color);
            // A shadow layer with base order -10 lands in an earlier bucket than a text layer at
            // 0, so all of its glyphs draw first.
            pool.Add(command, int64_t(layer.baseOrder) + glyph.order);
            if (rects) {
                // Rectangles follow character order and then layer order, giving each glyph's
                // position on screen and its rescaled size.
                rects->push_back(Rect(command.x, command.y, source.width, source.height));
            }
            int advance = ScaleForLayer(glyph.width, layer);
            int kern = next ? ScaleForLayer(double(glyph.kerning[next]) + layer.spacing, layer) : 0;
            int64_t layerPen = pen + advance + kern;
            // The pen moves to the farthest advance among the layers, so a wider outline layer
            // pushes the next character to the right.
            nextPen = first ? layerPen : std::max(nextPen, layerPen);
            first = false;
        }
        pen = nextPen;
    }
    if (width) {
        *width = ClampToInt(pen - x);
    }
    Color savedColor = g.color;
    // Buckets are walked from the lowest order up; within a bucket, commands come character by
    // character and, within a character, layer by layer.
    for (GlyphDrawCommand* head : pool.heads) {
        for (GlyphDrawCommand* command = head; command; command = command->next) {
            // Each command's mode is set and then restored, so one layer's mode never carries over
            // to the next command or to the caller.
            int savedMode = g.drawMode;
            if (command->drawMode != -1) {
                g.SetDrawMode(command->drawMode);
            }
            g.SetColor(command->color);
            if (command->image) {
                g.DrawImagePart(command->image, command->x, command->y, command->source);
            }
            g.SetDrawMode(savedMode);
        }
    }
    // The caller's colour is restored only here, because every command has set its own.
    g.SetColor(savedColor);
    g.SetTintImages(savedTint);
}

void ImageFont::SetPointSize(int size)
{
    pointSize = size;
    // Only marks the layers invalid; the metrics still hold the old size until the next measure or
    // draw.
    activeLayersValid = false;
}

int ImageFont::GetPointSize()
{
    return pointSize;
}

void ImageFont::SetScale(double newScale)
{
    scale = newScale;
    activeLayersValid = false;
}

int ImageFont::GetDefaultPointSize()
{
    return fontData->defaultPointSize;
}

bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag)) {
        return false;
    }
    // Tags are stored upper-case; a new tag can change which layers are active, so they are marked
    // for rebuilding.
    tags.push_back(StringToUpper(tag));
    activeLayersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    // The argument is upper-cased to match the form AddTag stores.
    auto found = std::find(tags.begin(), tags.end(), StringToUpper(tag));
    if (found == tags.end()) {
        return false;
    }
    tags.erase(found);
    activeLayersValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

std::string ImageFont::GetDefineText(const std::string& name)
{
    DataElement* value = fontData->FindDefine(name);
    // An unknown define gives an empty string.
    return value ? DescParser::ElementToText(*value) : std::string();
}

} // namespace Tolm
