// Per row of an image, the spans of pixels that a normal-mode blit draws: every pixel that is not clear
// lies in one, and a span is either all opaque or mixed (any alphas, clear ones among them). Clear runs
// of ClearGap pixels or more lie between spans, so that a blit never reads them: a mostly clear picture
// costs its drawn pixels, not its size. Opaque runs of OpaqueRun pixels or more are spans of their own,
// which a blit may copy whole. Shorter runs fold into mixed spans, whose blends take each pixel by its
// own alpha, so that a row costs few calls; so do short clear runs at the ends of a row, so that a
// sprite's rows start and end where its blocks of pixels do.
#pragma once

#include "graphics/BlendKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace Tolm {

class DrawnSpans
{
public:
    static constexpr int ClearGap = 32;
    static constexpr int OpaqueRun = 64;

    struct Span
    {
        int start;
        int end;
        bool opaque;

        bool operator==(const Span&) const = default;
    };

    // `alphaOf(i)` gives the alpha of pixel i of the image, row by row.
    template <typename AlphaOf>
    DrawnSpans(int width, int height, AlphaOf alphaOf)
    {
        rowStarts.reserve(std::size_t(std::max(height, 0)) + 1);
        for (int y = 0; y < height; ++y) {
            rowStarts.push_back(spans.size());
            std::size_t first = std::size_t(y) * std::size_t(width);
            AddRow(width, [&](int x) { return uint32_t(alphaOf(first + std::size_t(x))); });
        }
        rowStarts.push_back(spans.size());
    }

    std::span<const Span> Row(int y) const
    {
        return {spans.data() + rowStarts[std::size_t(y)], spans.data() + rowStarts[std::size_t(y) + 1]};
    }

    // The parts of row y's spans within pixels [x, x + count): mixed(offset, length) or
    // opaque(offset, length), offsets from x, left to right.
    template <typename Mixed, typename Opaque>
    void ForEach(int y, int x, int count, Mixed mixed, Opaque opaque) const
    {
        for (const Span& span : Row(y)) {
            int start = std::max(span.start, x);
            int end = std::min(span.end, x + count);
            if (start >= end) {
                continue;
            }
            if (span.opaque) {
                opaque(start - x, end - start);
            } else {
                mixed(start - x, end - start);
            }
        }
    }

    // Whether one mixed span of row y holds all of pixels [x, x + count).
    bool MixedSpanCovers(int y, int x, int count) const
    {
        for (const Span& span : Row(y)) {
            if (span.start <= x && span.end >= x + count) {
                return !span.opaque;
            }
        }
        return false;
    }

private:
    template <typename AlphaAt>
    void AddRow(int width, AlphaAt alphaAt);

    std::vector<Span> spans;
    // Where each row's spans begin, and one past the last row's.
    std::vector<std::size_t> rowStarts;
};

template <typename AlphaAt>
void DrawnSpans::AddRow(int width, AlphaAt alphaAt)
{
    bool open = false;
    Span mixed{0, 0, false};
    for (int x = 0; x < width;) {
        uint32_t alpha = alphaAt(x);
        int end = x + 1;
        auto sameClass = [&](uint32_t other) {
            return (other == 0) == (alpha == 0) && (other == 255) == (alpha == 255);
        };
        while (end < width && sameClass(alphaAt(end))) {
            ++end;
        }
        if (alpha == 255 && end - x >= OpaqueRun) {
            if (open) {
                spans.push_back(mixed);
                open = false;
            }
            spans.push_back({x, end, true});
        } else if (alpha != 0) {
            if (open && x - mixed.end < ClearGap) {
                mixed.end = end;
            } else {
                if (open) {
                    spans.push_back(mixed);
                }
                bool first = spans.size() == rowStarts.back();
                mixed = {first && x < ClearGap ? 0 : x, end, false};
                open = true;
            }
        }
        x = end;
    }
    if (open) {
        mixed.end = width - mixed.end < ClearGap ? width : mixed.end;
        spans.push_back(mixed);
    }
}

// Pixels [x, x + count) of rows y to y + rows - 1 of an image with these spans drawn onto a destination
// taken to be opaque, as the kernels' blitOntoOpaque draws them: opaque spans copied, mixed ones blended,
// and the clear pixels between spans neither read nor drawn. Rows that one mixed span covers go to the
// kernel together, a block at a time. `dest` and `source` point at the first row's first pixel, the next
// rows `destStride` and `sourceStride` pixels on.
inline void BlitSpansOntoOpaque(const BlendKernels& kernels, const DrawnSpans& spans, int y, int x, int count, int rows,
                                uint32_t* dest, std::ptrdiff_t destStride, const uint32_t* source,
                                std::ptrdiff_t sourceStride)
{
    int gathered = 0;
    auto blendGathered = [&](int end) {
        if (gathered > 0) {
            std::ptrdiff_t first = end - gathered;
            kernels.blitOntoOpaque(dest + first * destStride, source + first * sourceStride,
                                   RowBlock{count, gathered, destStride, sourceStride}, BlendTint());
            gathered = 0;
        }
    };
    for (int row = 0; row < rows; ++row) {
        if (spans.MixedSpanCovers(y + row, x, count)) {
            ++gathered;
            continue;
        }
        blendGathered(row);
        uint32_t* destRow = dest + row * destStride;
        const uint32_t* sourceRow = source + row * sourceStride;
        spans.ForEach(
            y + row, x, count,
            [&](int i, int length) {
                kernels.blitOntoOpaque(destRow + i, sourceRow + i, RowBlock{length}, BlendTint());
            },
            [&](int i, int length) {
                std::memcpy(destRow + i, sourceRow + i, std::size_t(length) * sizeof(uint32_t));
            });
    }
    blendGathered(rows);
}

} // namespace Tolm
