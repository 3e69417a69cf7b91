// Unscaled blits onto a software image: normal mode with its run-length path for an opaque destination
// and its general path that respects the destination alpha, and additive mode.
#include "graphics/BlendKernels.h"
#include "graphics/DrawnSpans.h"
#include "graphics/MemoryImage.h"
#include "graphics/SoftwareDraw.h"

#include <cstring>
#include <vector>

namespace Tolm {

namespace {

// Reads the source rows of a blit, in the order the destination takes them: straight from the source's
// pixels, through a row buffer from a palette form or when mirrored, or from a copy when the source is the
// destination itself, so that the blit sees the pixels as they were before it started. A source without
// pixels gives no rows.
class SourceRows
{
public:
    SourceRows(MemoryImage& source, const BlitArea& area, bool isDestination, BlitFacing facing)
        : source(source), area(area), facing(facing)
    {
        if (source.HasPalette() || isDestination || facing == BlitFacing::Mirrored) {
            scratch.resize(std::size_t(area.dest.width));
        } else {
            direct = source.GetBits();
            return;
        }
        if (!isDestination) {
            return;
        }
        copy.resize(std::size_t(area.dest.width) * std::size_t(area.dest.height));
        for (int row = 0; row < area.dest.height; ++row) {
            const uint32_t* pixels = Read(row);
            if (!pixels) {
                copy.clear();
                return;
            }
            std::copy(pixels, pixels + area.dest.width, copy.begin() + std::ptrdiff_t(row) * area.dest.width);
        }
    }

    // How far apart the rows lie in memory, in pixels, when they all do evenly; 0 when each is read on
    // its own.
    std::ptrdiff_t Stride() const
    {
        return direct ? std::ptrdiff_t(source.width) : copy.empty() ? 0 : std::ptrdiff_t(area.dest.width);
    }

    const uint32_t* Row(int row)
    {
        if (direct) {
            return direct + std::size_t(area.sourceY + row) * std::size_t(source.width) + std::size_t(area.sourceX);
        }
        if (!copy.empty()) {
            return copy.data() + std::size_t(row) * std::size_t(area.dest.width);
        }
        return Read(row);
    }

private:
    const uint32_t* Read(int row)
    {
        const uint32_t* pixels = source.ReadRow(area.sourceX, area.sourceY + row, area.dest.width, scratch.data());
        if (!pixels || facing == BlitFacing::Plain) {
            return pixels;
        }
        if (pixels == scratch.data()) {
            std::reverse(scratch.begin(), scratch.end());
        } else {
            std::reverse_copy(pixels, pixels + area.dest.width, scratch.begin());
        }
        return scratch.data();
    }

    MemoryImage& source;
    const BlitArea& area;
    BlitFacing facing;
    // The source's own pixels, when its rows are read as they stand.
    const uint32_t* direct = nullptr;
    std::vector<uint32_t> scratch;
    std::vector<uint32_t> copy;
};

// Calls draw(row, dest, source, rows, destStride, sourceStride) for the area's rows: once for all of them
// where the source rows lie evenly in memory, else for each, until a source row cannot be read.
template <typename Draw>
void DrawRows(uint32_t* pixels, int width, const BlitArea& area, SourceRows& rows, Draw draw)
{
    uint32_t* first = pixels + std::size_t(area.dest.y) * std::size_t(width) + std::size_t(area.dest.x);
    if (std::ptrdiff_t stride = rows.Stride()) {
        draw(0, first, rows.Row(0), area.dest.height, std::ptrdiff_t(width), stride);
        return;
    }
    for (int row = 0; row < area.dest.height; ++row) {
        const uint32_t* sourceRow = rows.Row(row);
        if (!sourceRow) {
            return;
        }
        draw(row, first + std::ptrdiff_t(row) * width, sourceRow, 1, std::ptrdiff_t(0), std::ptrdiff_t(0));
    }
}

// The blit of the given facing after the checks every blit makes of its source and draw mode.
void DispatchBlit(MemoryImage& destination, Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                  int drawMode, BlitFacing facing)
{
    auto* memorySource = dynamic_cast<MemoryImage*>(source);
    if (!memorySource || (drawMode != DrawModeNormal && drawMode != DrawModeAdditive)) {
        return;
    }
    if (!IsEmpty(sourceRect) && !LiesInside(sourceRect, *memorySource)) {
        return;
    }
    if (drawMode == DrawModeNormal) {
        destination.BlitNormal(*memorySource, x, y, sourceRect, color, facing);
    } else {
        destination.BlitAdditive(*memorySource, x, y, sourceRect, color, facing);
    }
}

} // namespace

void MemoryImage::Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    DispatchBlit(*this, source, x, y, sourceRect, color, drawMode, BlitFacing::Plain);
}

void MemoryImage::BlitMirror(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    DispatchBlit(*this, source, x, y, sourceRect, color, drawMode, BlitFacing::Mirrored);
}

void MemoryImage::BlitNormal(MemoryImage& source, int x, int y, const Rect& sourceRect, const Color& color,
                             BlitFacing facing)
{
    Color tint = ClampColor(color);
    BlitArea area = PlaceBlit(*this, x, y, sourceRect, facing);
    uint32_t* pixels = IsEmpty(area.dest) ? nullptr : GetBits();
    if (pixels) {
        bool white = ColorEquals(tint, Color::White);
        // The flags as last computed: a destination that has changed since may still count as opaque.
        bool ontoOpaque = !hasPartialAlpha && !hasTransparency && white;
        if (ontoOpaque) {
            source.UpdateAlphaFlags();
        }
        // An opaque source is copied row by row, which is what its spans would do. Forced flags may not
        // match the pixels, so the spans decide then.
        bool copyRows = ontoOpaque && !source.alphaFlagsForced && !source.hasTransparency && !source.hasPartialAlpha;
        // The spans describe the source left to right; a mirrored row is classed pixel by pixel instead,
        // which copies, skips and blends exactly as the spans would.
        const DrawnSpans* spans =
            ontoOpaque && !copyRows && facing == BlitFacing::Plain ? source.GetDrawnSpans() : nullptr;
        SourceRows rows(source, area, &source == this, facing);
        const BlendKernels& kernels = ActiveBlendKernels();
        BlendRows blend = ontoOpaque     ? kernels.blitOntoOpaque
                          : white        ? kernels.blendWhite
                          : IsGrey(tint) ? kernels.blendGrey
                                         : kernels.blendTinted;
        const int count = area.dest.width;
        DrawRows(pixels, width, area, rows,
                 [&](int row, uint32_t* dest, const uint32_t* from, int rowCount, std::ptrdiff_t destStride,
                     std::ptrdiff_t sourceStride) {
                     if (copyRows) {
                         for (int r = 0; r < rowCount; ++r) {
                             std::memcpy(dest + r * destStride, from + r * sourceStride,
                                         std::size_t(count) * sizeof(uint32_t));
                         }
                     } else if (spans) {
                         BlitSpansOntoOpaque(kernels, *spans, area.sourceY + row, area.sourceX, count, rowCount, dest,
                                             destStride, from, sourceStride);
                     } else {
                         blend(dest, from, RowBlock{count, rowCount, destStride, sourceStride}, ToTint(tint));
                     }
                 });
    }
    NoteBitsChanged();
}

void MemoryImage::BlitAdditive(MemoryImage& source, int x, int y, const Rect& sourceRect, const Color& color,
                               BlitFacing facing)
{
    Color tint = ClampColor(color);
    BlitArea area = PlaceBlit(*this, x, y, sourceRect, facing);
    uint32_t* pixels = IsEmpty(area.dest) ? nullptr : GetBits();
    if (pixels) {
        const BlendKernels& kernels = ActiveBlendKernels();
        // The source's flag as last computed: it is not brought up to date here.
        bool weighted = source.hasPartialAlpha;
        BlendRows add;
        BlendTint scaled;
        if (ColorEquals(tint, Color::White)) {
            add = weighted ? kernels.addWhiteWeighted : kernels.addWhite;
        } else {
            add = weighted ? kernels.addTintedWeighted : kernels.addTinted;
            scaled.red = uint32_t(tint.red * tint.alpha) / 255;
            scaled.green = uint32_t(tint.green * tint.alpha) / 255;
            scaled.blue = uint32_t(tint.blue * tint.alpha) / 255;
        }
        SourceRows rows(source, area, &source == this, facing);
        DrawRows(pixels, width, area, rows,
                 [&](int, uint32_t* dest, const uint32_t* from, int rowCount, std::ptrdiff_t destStride,
                     std::ptrdiff_t sourceStride) {
                     add(dest, from, RowBlock{area.dest.width, rowCount, destStride, sourceStride}, scaled);
                 });
    }
    NoteBitsChanged();
}

} // namespace Tolm
