// Group loading: the load cursor, images with their alpha images, grids and load options, and sounds.
// Every failure stops the group load with the first error kept.
#include "core/StringUtils.h"
#include "display/DDImage.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceHost.h"
#include "resources/ResourceManager.h"
#include "sound/SoundManager.h"

namespace Tolm {

namespace {

// The loader's colour for images made from an alpha companion alone, set for one load and put back to
// white whichever way the load ends.
class AlphaOnlyColorScope
{
public:
    explicit AlphaOnlyColorScope(uint32_t color) { ImageLib::alphaOnlyColor = color; }
    // Because the reset sits in a destructor, it also runs if GetSharedImage exits by an
    // exception.
    ~AlphaOnlyColorScope() { ImageLib::alphaOnlyColor = 0xFFFFFF; }
    AlphaOnlyColorScope(const AlphaOnlyColorScope&) = delete;
    AlphaOnlyColorScope& operator=(const AlphaOnlyColorScope&) = delete;
};

} // namespace

// Releases the id only when one was assigned and a sound manager is still reachable; soundId
// returns to -1 either way, so a second call does nothing.
void ResourceManager::SoundRes::Unload()
{
    if (soundId >= 0 && app && app->GetSoundManager()) {
        app->GetSoundManager()->ReleaseSound(soundId);
    }
    soundId = -1;
}

// Clears the error state and points the cursor at the group's list; indexing with [] creates an
// empty list for an unknown group, so its load finds nothing to do.
void ResourceManager::BeginGroupLoad(const std::string& group)
{
    errorText.clear();
    hadError = false;
    currentGroup = group;
    loadList = &groups[group];
    loadIndex = 0;
}

// Loads at most one record per call, skipping records the program supplied and records already
// loaded. It returns false once the list is used up, when no cursor is set or after an error, so a
// caller can spread a group over many calls until it gets false.
bool ResourceManager::LoadNextInGroup()
{
    if (hadError || !loadList) {
        return false;
    }
    while (loadIndex < loadList->size()) {
        // The index moves past the record before its load, so each call resumes after the record
        // just tried.
        BaseRes* record = (*loadList)[loadIndex++];
        if (record->fromProgram || record->IsLoaded()) {
            continue;
        }
        switch (record->kind) {
        case KindSound:
            return LoadSoundRecord(static_cast<SoundRes*>(record));
        case KindFont:
            return LoadFontRecord(static_cast<FontRes*>(record));
        // Every kind other than sound or font is treated as an image.
        default:
            return LoadImageRecord(static_cast<ImageRes*>(record));
        }
    }
    return false;
}

bool ResourceManager::LoadGroup(const std::string& group)
{
    BeginGroupLoad(group);
    while (LoadNextInGroup()) {
    }
    // The loop ends when LoadNextInGroup returns false; whether the group loaded fully is then
    // read from hadError.
    return !hadError;
}

void ResourceManager::UnloadGroup(const std::string& group)
{
    UnloadGroupInMap(imageMap, group);
    UnloadGroupInMap(soundMap, group);
    UnloadGroupInMap(fontMap, group);
}

void ResourceManager::UnloadGroupInMap(ResMap& map, const std::string& group)
{
    for (auto& [id, record] : map) {
        // An empty group name unloads every record in the map.
        if (group.empty() || record->group == group) {
            record->Unload();
        }
    }
}

// Fetches the shared image for path and variant, applies the alpha companions only if this call
// created it, then sets bit release, palette, texture flags, animation and frame layout on the
// image and keeps the handle in the record.
bool ResourceManager::LoadImageRecord(ImageRes* record)
{
    bool isNew = false;
    SharedImageHandle handle;
    {
        // The scope closes before the image is used, so the colour affects only the load inside
        // GetSharedImage.
        AlphaOnlyColorScope alphaColor(record->alphaColor);
        handle = app->GetSharedImage(record->path, record->variant, &isNew);
    }
    MemoryImage* image = handle.GetImage();
    if (!image) {
        return SetError("Failed to load image: " + record->path);
    }
    // Only the load that made the shared image gives it its alpha; later records of the same file and
    // variant find it done.
    if (isNew && !record->alphaImage.empty() && !ApplyAlphaImage(record, *image)) {
        return false;
    }
    if (isNew && !record->alphaGrid.empty() && !ApplyAlphaGrid(record, *image)) {
        return false;
    }
    image->UpdateAlphaFlags();
    record->image = handle;
    // nobits asks for the memory bits to be dropped once setup is done; the ddsurface case below
    // can also force this.
    image->bitsReleased = record->nobits;
    if (record->ddsurface) {
        image->UpdateAlphaFlags();
        // An image with no partial alpha is marked for a surface and loses its bits; one with
        // partial alpha keeps them.
        if (!image->hasPartialAlpha) {
            if (auto* surfaceImage = dynamic_cast<DDImage*>(image)) {
                surfaceImage->surfaceWanted = true;
            }
            image->bitsReleased = true;
        }
    }
    if (record->palettize) {
        image->ConvertToPalette();
    }
    // Flags are ORed in, so bits already set on a shared image stay: a4r4g4b4 adds 4, a8r8g8b8
    // adds 8, minsubdivide adds 1, and all three give 13.
    image->textureFlags |=
        (record->a4r4g4b4 ? 4u : 0u) | (record->a8r8g8b8 ? 8u : 0u) | (record->minsubdivide ? 1u : 0u);
    if (record->animation.type != ImageAnimation::TypeNone) {
        image->animation = std::make_unique<ImageAnimation>(record->animation);
    }
    image->numRows = record->rows;
    image->numCols = record->cols;
    image->numFrames = record->cels;
    if (image->bitsReleased) {
        // Bits are released only here, after palette conversion and the other setup above.
        image->ReleaseBits();
    }
    OnResourceLoaded(record);
    return true;
}

// Replaces the top byte of each pixel with the low byte of the companion's matching pixel and
// keeps the colour bytes: 0x12345678 with alpha pixel 0x000000AB becomes 0xAB345678. The companion
// must be exactly the image's size.
bool ResourceManager::ApplyAlphaImage(ImageRes* record, MemoryImage& image)
{
    std::unique_ptr<ImageLib::Image> alpha = ImageLib::LoadImage(record->alphaImage, true);
    if (!alpha) {
        return SetError("Failed to load image: " + record->alphaImage);
    }
    if (alpha->width != image.width || alpha->height != image.height) {
        return SetError(FormatString("AlphaImage size mismatch between %s and %s", record->path.c_str(),
                                     record->alphaImage.c_str()));
    }
    uint32_t* pixels = image.GetBits();
    if (!pixels) {
        return SetError("Failed to load image: " + record->path);
    }
    for (std::size_t i = 0; i < image.GetPixelCount(); ++i) {
        pixels[i] = (pixels[i] & 0x00FFFFFF) | ((alpha->bits[i] & 0xFF) << 24);
    }
    image.NoteBitsChanged();
    return true;
}

// Spreads one cel's alpha over every cel of a cols by rows grid. Cel size is the image size
// divided with truncation: a 100x50 image with 3 cols and 2 rows gives 33x25 cels, so the grid
// picture must be 33x25.
bool ResourceManager::ApplyAlphaGrid(ImageRes* record, MemoryImage& image)
{
    std::unique_ptr<ImageLib::Image> grid = ImageLib::LoadImage(record->alphaGrid, true);
    if (!grid) {
        return SetError("Failed to load image: " + record->alphaGrid);
    }
    const int celWidth = image.width / record->cols;
    const int celHeight = image.height / record->rows;
    if (grid->width != celWidth || grid->height != celHeight) {
        return SetError(FormatString("GridAlphaImage size mismatch between %s and %s", record->path.c_str(),
                                     record->alphaGrid.c_str()));
    }
    uint32_t* pixels = image.GetBits();
    if (!pixels) {
        return SetError("Failed to load image: " + record->path);
    }
    // Pixels right of or below the last whole cel keep their alpha.
    for (int y = 0; y < celHeight * record->rows; ++y) {
        uint32_t* row = pixels + std::size_t(y) * std::size_t(image.width);
        // y % celHeight picks the grid row, and each grid row is celWidth pixels wide.
        const uint32_t* gridRow = grid->bits.get() + std::size_t(y % celHeight) * std::size_t(celWidth);
        for (int x = 0; x < celWidth * record->cols; ++x) {
            row[x] = (row[x] & 0x00FFFFFF) | ((gridRow[x % celWidth] & 0xFF) << 24);
        }
    }
    image.NoteBitsChanged();
    return true;
}

// Takes a free id and loads the file into it, then sets volume only when it is zero or more and
// pan only when it is nonzero; otherwise the sound keeps the values it was loaded with.
bool ResourceManager::LoadSoundRecord(SoundRes* record)
{
    SoundManager* sounds = app ? app->GetSoundManager() : nullptr;
    if (!sounds) {
        return SetError("Failed to load sound: " + record->path);
    }
    const int soundId = sounds->GetFreeSoundId();
    if (soundId < 0) {
        return SetError("Out of free sound ids");
    }
    if (!sounds->LoadSound(soundId, record->path)) {
        return SetError("Failed to load sound: " + record->path);
    }
    if (record->volume >= 0) {
        sounds->SetBaseVolume(soundId, record->volume);
    }
    if (record->pan != 0) {
        sounds->SetBasePan(soundId, record->pan);
    }
    // The id is stored only on success, and SoundRes::Unload checks it before releasing anything.
    record->soundId = soundId;
    OnResourceLoaded(record);
    return true;
}

} // namespace Tolm
