// Stretched blits into a surface image's locked surface: DirectDraw's blitter for opaque, untinted
// copies between surfaces, nearest-pixel loops stepping in 16.16 fixed point over the source's
// display-format words, plain or from right to left (on 32 bits, plain rows of samples go to the blend
// kernels), and the area filter through a picture of display-format words.
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/SurfaceDrawing.h"
#include "graphics/BlendKernels.h"
#include "graphics/SoftwareDraw.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

namespace Tolm {

using namespace SurfaceBlend;
using namespace Platform;

namespace {

// Where the nearest-pixel loops start in the source and how far they step per destination pixel, in
// 64 bits so that a tiny destination of a huge source cannot overflow them.
struct StretchSteps
{
    int64_t x0 = 0;
    int64_t y0 = 0;
    int64_t stepX = 0;
    int64_t stepY = 0;
};

StretchSteps StepsOf(const RectD& source, const Rect& dest)
{
    return {int64_t(source.x * 65536.0), int64_t(source.y * 65536.0), int64_t(source.width * 65536.0 / dest.width),
            int64_t(source.height * 65536.0 / dest.height)};
}

// The untinted normal rules skip only clear samples, which the kernels leave alone themselves.
template <typename Rule>
constexpr bool SkipsOnlyClear = std::is_base_of_v<MaskedWhite<typename Rule::Pixel>, Rule>;

// A row's samples gathered, then blended by the kernels a span at a time, the pixels the rule skips left
// out (whole rows where the kernels leave out the same); rows that sample the same source row blend the
// same samples again.
template <typename Rule, typename Source>
void StretchByKernel(const LockedSurface& surface, const Rect& dest, const StretchSteps& steps, int sourceWidth,
                     const Source& source, const Rule& rule)
{
    static thread_local std::vector<uint32_t> samples;
    samples.resize(std::size_t(dest.width));
    int64_t sampledRow = -1;
    int64_t sy = steps.y0;
    for (int row = 0; row < dest.height; ++row, sy += steps.stepY) {
        if (sy >> 16 != sampledRow) {
            sampledRow = sy >> 16;
            std::size_t rowStart = std::size_t(sampledRow) * std::size_t(sourceWidth);
            int64_t sx = steps.x0;
            for (int i = 0; i < dest.width; ++i, sx += steps.stepX) {
                samples[std::size_t(i)] = source[rowStart + std::size_t(sx >> 16)];
            }
        }
        auto* out = surface.At<typename Rule::Pixel>(dest.x, dest.y + row);
        if constexpr (SkipsOnlyClear<Rule>) {
            rule.BlendRun(out, samples.data(), dest.width);
            continue;
        }
        for (int i = 0; i < dest.width;) {
            if (rule.Skips(samples[std::size_t(i)])) {
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < dest.width && !rule.Skips(samples[std::size_t(end)])) {
                ++end;
            }
            rule.BlendRun(out + i, samples.data() + i, end - i);
            i = end;
        }
    }
}

template <BlitFacing Facing, typename Rule, typename Source>
void StretchNearest(const LockedSurface& surface, const Rect& dest, const StretchSteps& steps, int sourceWidth,
                    const Source& source, const Rule& rule)
{
    if constexpr (BlendsRuns<Rule> && Facing == BlitFacing::Plain) {
        StretchByKernel(surface, dest, steps, sourceWidth, source, rule);
        return;
    }
    using Pixel = typename Rule::Pixel;
    int firstColumn = Facing == BlitFacing::Plain ? dest.x : dest.x + dest.width - 1;
    int64_t sy = steps.y0;
    for (int row = 0; row < dest.height; ++row, sy += steps.stepY) {
        DestinationRow<Pixel, Facing> out{surface.At<Pixel>(firstColumn, dest.y + row)};
        std::size_t rowStart = std::size_t(sy >> 16) * std::size_t(sourceWidth);
        int64_t sx = steps.x0;
        for (int i = 0; i < dest.width; ++i, sx += steps.stepX) {
            uint32_t v = source[rowStart + std::size_t(sx >> 16)];
            if (!rule.Skips(v)) {
                out[i] = rule.Blend(out[i], v);
            }
        }
    }
}

// Calls `draw` with the nearest-pixel rule of the depth, colour and mode: every mode but the normal one
// adds. The blend kernels compute the normal rules on 16 bits, and every rule on 32 bits whose colour
// channels are the low three bytes.
template <typename Draw>
void WithStretchRule(const LockedSurface& surface, const Color& color, bool additive, Draw draw)
{
    const bool white = ColorEquals(color, Color::White);
    const ScaledTint tint = ScaleTint(color);
    const ChannelMasks masks = surface.Masks();
    const BlendKernels& kernels = ActiveBlendKernels();
    std::optional<BlendTint> placed = surface.depth == 32 ? TintByBytes(surface, tint) : std::nullopt;
    if (placed) {
        if (additive) {
            white ? draw(KernelAdd<AddWhite<uint32_t>>{
                        {surface.red, surface.green, surface.blue}, kernels.addWhite, BlendTint()})
                  : draw(KernelAdd<AddTinted<uint32_t>>{
                        {surface.red, surface.green, surface.blue, tint}, kernels.addTinted, *placed});
        } else {
            white ? draw(KernelBlend<MaskedWhite<uint32_t>>{{masks}, kernels.blendPremultiplied, BlendTint()})
                  : draw(KernelBlend<MaskedTinted<uint32_t>>{{masks, tint}, kernels.blendPremultipliedTinted, *placed});
        }
        return;
    }
    if (surface.depth == 16 && !additive) {
        white ? draw(KernelBlend<MaskedWhite<uint16_t>, Surface16Rule>{{masks}, kernels.blendMasked16, {0, masks, {}}})
              : draw(KernelBlend<MaskedTinted<uint16_t>, Surface16Rule>{
                    {masks, tint}, kernels.blendMaskedTinted16, {0, masks, tint}});
        return;
    }
    auto forDepth = [&](auto pixel) {
        using P = decltype(pixel);
        if (additive) {
            white ? draw(AddWhite<P>{surface.red, surface.green, surface.blue})
                  : draw(AddTinted<P>{surface.red, surface.green, surface.blue, tint});
        } else {
            white ? draw(MaskedWhite<P>{masks}) : draw(MaskedTinted<P>{masks, tint});
        }
    };
    surface.depth == 16 ? forDepth(uint16_t()) : forDepth(uint32_t());
}

// The nearest-pixel stretch of a software source: nothing drawn for other sources, whose memory copies go
// all the same.
template <BlitFacing Facing>
void StretchLocked(DDImage& image, Image* source, const Rect& dest, const RectD& sourceArea, const Color& color,
                   int drawMode)
{
    auto* memorySource = dynamic_cast<MemoryImage*>(source);
    if (!memorySource) {
        image.DiscardMemoryCopies();
        return;
    }
    memorySource->UpdateAlphaFlags();
    StretchSteps steps = StepsOf(sourceArea, dest);
    Color tint = ClampColor(color);
    bool locked = DrawOnLockedSurface(image, [&](const LockedSurface& surface) {
        WithStretchRule(surface, tint, drawMode != DrawModeNormal, [&](const auto& rule) {
            WithSourceForm(*memorySource, image.display->GetPixelFormat(), [&](const auto& form) {
                StretchNearest<Facing>(surface, dest, steps, memorySource->width, form, rule);
            });
        });
    });
    if (locked) {
        image.DiscardMemoryCopies();
    }
}

// The source rectangle's pixels after clipping, whole pixels as DirectDraw takes them.
RECT TruncatedRect(const RectD& area)
{
    return {int(area.x), int(area.y), int(area.x + area.width), int(area.y + area.height)};
}

void StretchBySurfaceBlt(DDImage& image, DDImage& source, const Rect& dest, const RectD& area)
{
    image.PauseSurfaceLock();
    RECT destRect{dest.x, dest.y, dest.x + dest.width, dest.y + dest.height};
    RECT sourcePart = TruncatedRect(area);
    image.surface->Blt(&destRect, source.surface, &sourcePart,
                       DDBLT_WAIT | (source.hasTransparency ? DDBLT_KEYSRC : 0u), nullptr);
    image.ResumeSurfaceLock();
    // A lock that could not be taken again leaves the memory copies as the pixels to go by.
    if (image.lockCount == 0 || image.lockDesc.surface) {
        image.DiscardMemoryCopies();
    }
}

// The area filter lays its samples over clear pixels as over opaque ones: each colour comes out multiplied
// by its alpha a, and is divided back, rounded, before the picture is made the display's words, which
// multiply it by (a + 1) / 256. Both steps at once, per alpha and channel value.
const uint8_t* ChannelsOutOfAndIntoAlpha()
{
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> values(256 * 256);
        for (uint32_t alpha = 0; alpha < 256; ++alpha) {
            for (uint32_t c = 0; c < 256; ++c) {
                uint32_t straight =
                    alpha == 0 || alpha == 255 ? c : std::min<uint32_t>((c * 255 + alpha / 2) / alpha, 255);
                values[alpha * 256 + c] = uint8_t(straight * (alpha + 1) >> 8);
            }
        }
        return values;
    }();
    return table.data();
}

// A pixel of the filter's picture as the display's word: its channels through the table, then cut to the
// display's layout, the alpha kept.
uint32_t FilteredToNative(uint32_t pixel, const PixelFormat& format, const uint8_t* table)
{
    const uint8_t* row = table + (pixel >> 24) * 256;
    uint32_t channels =
        uint32_t(row[(pixel >> 16) & 0xFF]) << 16 | uint32_t(row[(pixel >> 8) & 0xFF]) << 8 | row[pixel & 0xFF];
    return (format.ToNative(0xFF000000 | channels) & 0x00FFFFFF) | (pixel & 0xFF000000);
}

// The area filter draws untinted into pixels of its own, kept between draws, which become the display's
// words; the colour and the mode apply once, when those are blitted.
void StretchThroughWords(DDImage& image, MemoryImage& source, const Rect& dest, const RectD& area, const Color& color,
                         int drawMode)
{
    static thread_local std::vector<uint32_t> words;
    words.assign(std::size_t(dest.width) * std::size_t(dest.height), 0);
    MemoryImage::StretchSmoothOnto(source, area, words.data(), std::size_t(dest.width), dest.width, dest.height, false);
    const PixelFormat format = image.display->GetPixelFormat();
    const uint8_t* table = ChannelsOutOfAndIntoAlpha();
    for (uint32_t& word : words) {
        word = FilteredToNative(word, format, table);
    }
    BlitDisplayWords(image, words.data(), dest, color, drawMode);
    image.DiscardMemoryCopies();
}

} // namespace

// Images that cannot have a surface (partial alpha, or no display) are stretched in memory.
void DDImage::StretchBlit(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fast)
{
    NoteDrawn(DrawnCall::StretchBlit, destRect.Intersection(clipRect), source, destRect, sourceRect, clipRect, color,
              drawMode, fast);
    UpdateAlphaFlags();
    auto* memorySource = dynamic_cast<MemoryImage*>(source);
    if (IsOn3DTarget()) {
        if (memorySource && !IsEmpty(sourceRect)) {
            Display3D().StretchBlit(*memorySource, destRect, sourceRect, clipRect, color, drawMode, fast, false);
        }
        return;
    }
    bool inMemory = !display || hasPartialAlpha || (!fast && (hasTransparency || display->is3D));
    if (inMemory || (memorySource && !LiesInside(sourceRect, *memorySource))) {
        if (inMemory) {
            MemoryImage::StretchBlit(source, destRect, sourceRect, clipRect, color, drawMode, fast);
        }
        return;
    }
    RectD area;
    Rect dest;
    if (!ClipStretch(sourceRect, clipRect.Intersection(Rect(0, 0, width, height)), destRect, area, dest)) {
        return;
    }
    if (!fast) {
        if (memorySource) {
            StretchThroughWords(*this, *memorySource, dest, area, color, drawMode);
        }
        return;
    }
    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    if (surfaceSource && ColorEquals(ClampColor(color), Color::White) && drawMode == DrawModeNormal) {
        surfaceSource->UpdateAlphaFlags();
        if (!surfaceSource->hasPartialAlpha && surfaceSource->GetSurface() && GetSurface()) {
            StretchBySurfaceBlt(*this, *surfaceSource, dest, area);
            return;
        }
    }
    StretchLocked<BlitFacing::Plain>(*this, source, dest, area, color, drawMode);
}

void DDImage::StretchBlitMirror(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                                const Color& color, int drawMode, bool fast)
{
    NoteDrawn(DrawnCall::StretchBlitMirror, destRect.Intersection(clipRect), source, destRect, sourceRect, clipRect,
              color, drawMode, fast);
    UpdateAlphaFlags();
    if (IsOn3DTarget()) {
        auto* memorySource = dynamic_cast<MemoryImage*>(source);
        if (memorySource && !IsEmpty(sourceRect)) {
            Display3D().StretchBlit(*memorySource, destRect, sourceRect, clipRect, color, drawMode, fast, true);
        }
        return;
    }
    if (!display || hasPartialAlpha) {
        MemoryImage::StretchBlitMirror(source, destRect, sourceRect, clipRect, color, drawMode, fast);
        return;
    }
    auto* memorySource = dynamic_cast<MemoryImage*>(source);
    RectD area;
    Rect dest;
    if ((memorySource && !LiesInside(sourceRect, *memorySource)) || IsEmpty(destRect) ||
        !ClipStretchMirror(sourceRect, clipRect.Intersection(Rect(0, 0, width, height)), destRect, area, dest) ||
        IsEmpty(dest)) {
        return;
    }
    StretchLocked<BlitFacing::Mirrored>(*this, source, dest, area, color, drawMode);
}

} // namespace Tolm
