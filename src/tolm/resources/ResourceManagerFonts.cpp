// Font records: system fonts, image fonts from a descriptor or from a picture and its width list, and
// copies of fonts loaded before.
#include "core/SystemVersion.h"
#include "graphics/FontData.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "resources/ResourceHost.h"
#include "resources/ResourceManager.h"

namespace Tolm {

namespace {

// The tags of a "tags" value, split at commas and white space.
std::vector<std::string> SplitTags(const std::string& tags)
{
    std::vector<std::string> split;
    std::size_t start = 0;
    // find_first_not_of skips any run of separators, so leading, trailing or doubled separators
    // give no empty tags; when no separator follows a tag, end is npos, substr takes the rest and
    // start becomes npos, ending the loop. Example: " a,,b\n" gives {"a", "b"}.
    while ((start = tags.find_first_not_of(", \r\n\t", start)) != std::string::npos) {
        const std::size_t end = tags.find_first_of(", \r\n\t", start);
        split.push_back(tags.substr(start, end - start));
        start = end;
    }
    return split;
}

} // namespace

ResourceManager::FontRes::FontRes() : BaseRes(KindFont) {}

ResourceManager::FontRes::~FontRes() = default;

// Drops the font first, then the picture an image font was built from, if the record kept one.
void ResourceManager::FontRes::Unload()
{
    font.reset();
    fontImage.reset();
}

// Takes the font from one of four sources, tried in this order: a system font, a picture with its
// width list named by path, a "!ref:" copy of a font already loaded, and otherwise an image font
// descriptor at path. Any result that is an image font must have loaded font data before its tags
// are added.
bool ResourceManager::LoadFontRecord(FontRes* record)
{
    static const std::string kRefPrefix = "!ref:";
    std::unique_ptr<Font> font;
    if (record->sysFont) {
        // The old single-user systems drew bold badly: they get a simulated bold instead.
        const bool simulateBold = record->bold && IsWindows9x();
        // A requested bold reaches the system font only when it is not being simulated.
        auto sysFont = std::make_unique<SysFont>(record->path, record->size, record->bold && !simulateBold,
                                                 record->italic, record->underline);
        sysFont->shadow = record->shadow;
        sysFont->simulatedBold = simulateBold;
        font = std::move(sysFont);
    } else if (!record->imagePath.empty()) {
        std::unique_ptr<MemoryImage> image = app->GetImage(record->imagePath, true);
        if (!image) {
            return SetError("Failed to load image: " + record->imagePath);
        }
        // The record owns the picture; the font built on the next line is handed only its raw
        // pointer.
        record->fontImage = std::move(image);
        font = ImageFont::ImageFontFromImage(record->fontImage.get(), record->path);
    } else if (record->path.compare(0, kRefPrefix.size(), kRefPrefix) == 0) {
        const std::string refId = record->path.substr(kRefPrefix.size());
        Font* original = GetFont(refId);
        if (!original) {
            return SetError("Ref font not found: " + refId);
        }
        font = original->Clone();
    } else {
        font = std::make_unique<ImageFont>(app, record->path);
    }
    // Only image fonts, clones of image fonts included, are checked here; a system font goes
    // straight through.
    if (auto* imageFont = dynamic_cast<ImageFont*>(font.get())) {
        if (!imageFont->fontData || !imageFont->fontData->loaded) {
            font.reset();
            // The picture kept above is dropped as well, so a failed record holds neither font nor
            // picture.
            record->fontImage.reset();
            return SetError("Failed to load font: " + record->path);
        }
        if (!record->tags.empty()) {
            for (const std::string& tag : SplitTags(record->tags)) {
                imageFont->AddTag(tag);
            }
            imageFont->EnsureActiveLayers();
        }
    }
    record->font = std::move(font);
    // Reached only on success, after the record holds its font.
    OnResourceLoaded(record);
    return true;
}

} // namespace Tolm
