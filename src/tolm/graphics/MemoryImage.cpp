/*
 * Keeps a software image's pixels in one of several forms and builds the others on demand:
 * straight 0xAARRGGBB pixels, a palette of 256 entries with one index per pixel, a display-native
 * copy, and alpha, additive and drawn-span tables derived from them. GetBits is the hub: it
 * returns the pixels, rebuilding them from the palette form, the native copy or a texture
 * read-back when they have been dropped. Any write to the pixels must be followed by
 * NoteBitsChanged, which drops every derived buffer and marks the alpha flags stale.
 * UpdateAlphaFlags then rescans them lazily. ReleaseBits and Restore let the registry drop pixels
 * that a native copy or texture can stand in for, and redo that later.
 */
#include "graphics/MemoryImage.h"

#include "graphics/DrawnSpans.h"
#include "graphics/ExactPalette.h"
#include "graphics/MemoryImageRegistry.h"
#include "graphics/RunTable.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tolm {

namespace {

// The three kinds of pixel that the alpha run table tells apart.
enum AlphaClass : uint8_t
{
    AlphaClear,
    AlphaOpaque,
    AlphaPartial,
};

// For example, alpha 0 is AlphaClear, 255 is AlphaOpaque, and 128 is AlphaPartial.
AlphaClass ClassOfAlpha(uint32_t alpha)
{
    return alpha == 0 ? AlphaClear : alpha == 255 ? AlphaOpaque : AlphaPartial;
}

} // namespace

MemoryImage::MemoryImage() : MemoryImage(MemoryImageRegistry::Instance()) {}

// Every image is listed with its registry for its whole lifetime; the destructor removes it again.
MemoryImage::MemoryImage(MemoryImageRegistry& owner) : registry(&owner)
{
    registry->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    registry->RemoveMemoryImage(this);
}

// The pixels are left unwritten: every caller fills them all.
bool MemoryImage::AllocateBits()
{
    // The extra slot past the last pixel holds EndMarker.
    bits.reset(new (std::nothrow) uint32_t[GetPixelCount() + 1]);
    if (!bits) {
        return false;
    }
    bits[GetPixelCount()] = EndMarker;
    return true;
}

void MemoryImage::FreePalette()
{
    // A native copy made from a palette is indexed by colorIndices, so it cannot outlive them; a
    // per-pixel native copy stays.
    if (nativeIsPaletteTable) {
        nativeBits.reset();
    }
    colorIndices.reset();
    colorTable.reset();
}

const uint32_t* MemoryImage::ReadRow(int x, int y, int count, uint32_t* scratch)
{
    // Computed in size_t so that large images do not overflow int; for example, x 5, y 2 and width
    // 100 give start 205.
    std::size_t start = std::size_t(y) * std::size_t(width) + std::size_t(x);
    // Palette images are expanded into scratch, which must hold count entries; otherwise the
    // returned pointer points into the image's own pixels.
    if (HasPalette()) {
        for (int i = 0; i < count; ++i) {
            scratch[i] = colorTable[colorIndices[start + std::size_t(i)]];
        }
        return scratch;
    }
    uint32_t* pixels = GetBits();
    return pixels ? pixels + start : nullptr;
}

uint32_t* MemoryImage::GetBits()
{
    if (bits) {
        return bits.get();
    }
    if (!AllocateBits()) {
        return nullptr;
    }
    std::size_t count = GetPixelCount();
    // Once expanded, the palette form and any native copy are dropped, so the straight pixels
    // become the only form; usePalette stays set so Restore can convert again.
    if (HasPalette()) {
        for (std::size_t i = 0; i < count; ++i) {
            bits[i] = colorTable[colorIndices[i]];
        }
        colorIndices.reset();
        colorTable.reset();
        nativeBits.reset();
        return bits.get();
    }
    // Here the native copy is kept alongside the rebuilt pixels.
    if (nativeBits && !nativeIsPaletteTable) {
        // The copy is converted back with the format it was made in, even when the display has changed
        // its format since.
        for (std::size_t i = 0; i < count; ++i) {
            bits[i] = nativeFormat.FromNative(nativeBits[i]);
        }
        return bits.get();
    }
    // What the display reads back may leave some pixels as they were.
    std::fill(bits.get(), bits.get() + count, 0u);
    if (textureData) {
        registry->ReadBackTextures(this);
    }
    return bits.get();
}

void MemoryImage::Create(int newWidth, int newHeight)
{
    // No buffer is made here: GetBits allocates it later and, unless a texture copy is read back,
    // fills it with zeros.
    bits.reset();
    // A palette form of the old size would otherwise be expanded into the new size.
    FreePalette();
    // Negative sizes become 0.
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    // Both flags are assumed set until UpdateAlphaFlags scans the new pixels.
    hasTransparency = true;
    hasPartialAlpha = true;
    NoteBitsChanged();
}

void MemoryImage::SetBits(const uint32_t* pixels, int newWidth, int newHeight, bool updateAlphaFlags)
{
    // A null source, or the image's own buffer, leaves the image unchanged.
    if (!pixels || pixels == bits.get()) {
        return;
    }
    FreePalette();
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    // The existing buffer is reused when the size is unchanged.
    if (!bits || newWidth != width || newHeight != height) {
        width = newWidth;
        height = newHeight;
        // When allocation fails, the new size is kept with no pixels.
        if (!AllocateBits()) {
            NoteBitsChanged();
            return;
        }
    }
    std::copy(pixels, pixels + GetPixelCount(), bits.get());
    bits[GetPixelCount()] = EndMarker;
    NoteBitsChanged();
    if (updateAlphaFlags) {
        UpdateAlphaFlags();
    }
}

void MemoryImage::Clear()
{
    // GetBits may first expand a palette form, so that the clear reaches every pixel.
    if (uint32_t* pixels = GetBits()) {
        std::fill(pixels, pixels + GetPixelCount(), 0u);
    }
    NoteBitsChanged();
}

void MemoryImage::NoteBitsChanged()
{
    // Every buffer derived from the old pixels is dropped here, so nothing stale is drawn from
    // later.
    NoteContentChanged();
    ++bitsChangedCount;
    bitsChanged = true;
    nativeBits.reset();
    alphaRuns.reset();
    additiveRuns.reset();
    drawnSpans.reset();
}

void MemoryImage::UpdateAlphaFlags()
{
    // The scan is skipped when nothing has changed since the last one, and when the flags have
    // been forced.
    if (!bitsChanged || alphaFlagsForced) {
        return;
    }
    hasPartialAlpha = false;
    // A palette image is judged by all 256 table entries, used or not.
    const uint32_t* scanned = bits ? bits.get() : colorTable ? colorTable.get() : nullptr;
    std::size_t count = bits ? GetPixelCount() : 256;
    if (scanned) {
        bool clear = false;
        bool partial = false;
        for (std::size_t i = 0; i < count; ++i) {
            uint32_t alpha = scanned[i] >> 24;
            clear |= alpha == 0;
            partial |= alpha != 0 && alpha != 255;
        }
        hasTransparency = clear;
        hasPartialAlpha = partial;
    } else {
        // With no pixel form to scan, transparency is assumed.
        hasTransparency = true;
    }
    bitsChanged = false;
}

void MemoryImage::ForceAlphaFlags(bool transparency, bool partialAlpha)
{
    alphaFlagsForced = true;
    hasTransparency = transparency;
    hasPartialAlpha = partialAlpha;
    NoteContentChanged();
}

void MemoryImage::SetFrequentUpdates(bool on)
{
    frequentUpdates = on;
}

uint32_t* MemoryImage::GetNativeBits(const PixelFormat& format)
{
    // A copy that already exists is returned whatever format is asked for; it is rebuilt only
    // after it has been dropped.
    if (nativeBits) {
        return nativeBits.get();
    }
    UpdateAlphaFlags();
    if (HasPalette()) {
        // A palette image converts only its table; pixels look up their native value through
        // colorIndices.
        nativeBits.reset(new uint32_t[256]);
        for (int i = 0; i < 256; ++i) {
            nativeBits[i] = format.ToNative(colorTable[i]);
        }
        nativeFormat = format;
        nativeIsPaletteTable = true;
        return nativeBits.get();
    }
    const uint32_t* pixels = GetBits();
    if (!pixels) {
        return nullptr;
    }
    std::size_t count = GetPixelCount();
    nativeBits.reset(new (std::nothrow) uint32_t[count]);
    if (!nativeBits) {
        return nullptr;
    }
    for (std::size_t i = 0; i < count; ++i) {
        nativeBits[i] = format.ToNative(pixels[i]);
    }
    nativeFormat = format;
    nativeIsPaletteTable = false;
    return nativeBits.get();
}

template <typename Build>
void MemoryImage::WithAlphaOfPixels(Build build)
{
    if (HasPalette()) {
        // The palette form is preferred, then the native copy, then the pixels, which GetBits may
        // have to rebuild.
        build([this](std::size_t i) { return colorTable[colorIndices[i]] >> 24; });
    } else if (nativeBits && !nativeIsPaletteTable) {
        build([this](std::size_t i) { return nativeBits[i] >> 24; });
    } else if (const uint32_t* pixels = GetBits()) {
        build([pixels](std::size_t i) { return pixels[i] >> 24; });
    }
}

uint8_t* MemoryImage::GetAlphaRuns()
{
    UpdateAlphaFlags();
    if (!alphaRuns) {
        WithAlphaOfPixels([this](auto alphaOf) {
            // Each pixel is classed as clear, opaque or partial, and BuildRuns encodes those
            // classes per row.
            alphaRuns = BuildRuns(width, height, [&](std::size_t i) { return ClassOfAlpha(alphaOf(i)); });
        });
    }
    return alphaRuns.get();
}

const DrawnSpans* MemoryImage::GetDrawnSpans()
{
    UpdateAlphaFlags();
    if (!drawnSpans) {
        WithAlphaOfPixels([this](auto alphaOf) { drawnSpans = std::make_unique<DrawnSpans>(width, height, alphaOf); });
    }
    return drawnSpans.get();
}

uint8_t* MemoryImage::GetAdditiveRuns(const PixelFormat& format)
{
    if (additiveRuns) {
        return additiveRuns.get();
    }
    const uint32_t* native = GetNativeBits(format);
    if (!native) {
        return nullptr;
    }
    if (HasPalette()) {
        // A pixel counts when its native colour bits are all zero; for example, 0x80000000 counts
        // and 0x80000001 does not.
        additiveRuns = BuildRuns(width, height,
                                 [this, native](std::size_t i) { return (native[colorIndices[i]] & 0x00FFFFFF) == 0; });
    } else {
        additiveRuns = BuildRuns(width, height, [native](std::size_t i) { return (native[i] & 0x00FFFFFF) == 0; });
    }
    return additiveRuns.get();
}

void MemoryImage::ReleaseBits()
{
    // The request is remembered so that Restore can repeat it. In 3D mode the pixels go only when
    // a texture exists. In 2D mode the native copy is built first, so drawing and GetBits can
    // still use it.
    bitsReleased = true;
    if (registry->Is3DMode()) {
        if (!textureData) {
            return;
        }
    } else {
        if (!bits && !colorIndices) {
            return;
        }
        GetNativeBits(registry->GetDisplayPixelFormat());
    }
    bits.reset();
    if (textureData) {
        FreePalette();
    }
}

void MemoryImage::FreeNativeBits()
{
    // When the native copy is the only form left, the pixels are rebuilt from it first so that
    // nothing is lost.
    if (!bits && !colorIndices) {
        GetBits();
    }
    nativeBits.reset();
    additiveRuns.reset();
}

void MemoryImage::FreeSoftwareBuffers()
{
    FreeNativeBits();
    alphaRuns.reset();
    drawnSpans.reset();
}

void MemoryImage::FreeTexture()
{
    registry->ReleaseImageSurfaces(this);
}

void MemoryImage::FreeDerivedBuffers()
{
    FreeSoftwareBuffers();
    FreeTexture();
}

void MemoryImage::Restore()
{
    // Repeats a palette conversion and a release made before, in that order.
    if (usePalette) {
        ConvertToPalette();
    }
    if (bitsReleased) {
        ReleaseBits();
    }
}

bool MemoryImage::ConvertToPalette()
{
    UpdateAlphaFlags();
    if (colorTable) {
        return true;
    }
    const uint32_t* pixels = GetBits();
    if (!pixels) {
        return false;
    }
    colorIndices.reset(new (std::nothrow) uint8_t[GetPixelCount()]);
    colorTable.reset(new uint32_t[256]);
    // On success the palette becomes the only form. On failure both palette buffers are dropped
    // and the straight pixels stay.
    if (colorIndices && BuildExactPalette(pixels, GetPixelCount(), colorIndices.get(), colorTable.get())) {
        bits.reset();
        nativeBits.reset();
        usePalette = true;
        return true;
    }
    colorIndices.reset();
    colorTable.reset();
    usePalette = false;
    return false;
}

} // namespace Tolm
