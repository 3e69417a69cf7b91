// The spans a normal-mode blit draws of each row, on small pictures made by hand: clear runs of 32 pixels
// or more lie between spans and at the ends of a row, opaque runs of 64 or more are spans of their own, and
// everything else folds into mixed spans; the parts within a clipped blit.
#include "graphics/DrawnSpans.h"

#include "ImageFixtures.h"
#include "PixelReference.h"
#include "graphics/BlendKernelChoice.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Tolm;

namespace {

using Span = DrawnSpans::Span;

// Runs of one kind each: 'c' clear, 'o' opaque, 'p' partial (alphas 1 to 254 in turn), with their lengths.
std::vector<uint32_t> Row(std::initializer_list<std::pair<char, int>> runs)
{
    std::vector<uint32_t> alphas;
    for (auto [kind, length] : runs) {
        for (int i = 0; i < length; ++i) {
            // A partial pixel's alpha is 1 plus its position in the whole row modulo 254, so it
            // always lies between 1 and 254 and never reads as clear or opaque.
            alphas.push_back(kind == 'c' ? 0 : kind == 'o' ? 255 : 1 + uint32_t(alphas.size()) % 254);
        }
    }
    return alphas;
}

std::vector<Span> SpansOfRow(const std::vector<uint32_t>& alphas)
{
    // The alpha callback takes a pixel index counted row after row; Row(0) gives the spans of the
    // single row.
    DrawnSpans spans(int(alphas.size()), 1, [&](std::size_t i) { return alphas[i]; });
    auto row = spans.Row(0);
    return {row.begin(), row.end()};
}

TEST(DrawnSpansTest, RowsOfHandMadeRunsGiveTheirSpans)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> row;
        std::vector<Span> spans;
    };
    // Each span is {start, end, opaque} with end exclusive. In "short clear runs at both ends",
    // the 10 clear pixels at the start are fewer than 32 and join the first mixed span, 0 to 15,
    // while the 70 opaque pixels form their own span, 15 to 85. In "short gaps beside an opaque
    // span", the 5 clear pixels on each side of the opaque run belong to no span.
    const Case cases[] = {
        {"all clear", Row({{'c', 100}}), {}},
        {"all opaque", Row({{'o', 100}}), {{0, 100, true}}},
        {"all partial", Row({{'p', 100}}), {{0, 100, false}}},
        {"an opaque run one short of its own span", Row({{'o', 63}}), {{0, 63, false}}},
        {"an opaque run just long enough", Row({{'o', 64}}), {{0, 64, true}}},
        {"clear and partial pixels in turn",
         Row({{'c', 1}, {'p', 1}, {'c', 1}, {'p', 1}, {'c', 1}, {'p', 1}}),
         {{0, 6, false}}},
        {"a clear gap of 31 folds in", Row({{'p', 3}, {'c', 31}, {'p', 3}}), {{0, 37, false}}},
        {"a clear gap of 32 parts the spans", Row({{'p', 3}, {'c', 32}, {'p', 3}}), {{0, 3, false}, {35, 38, false}}},
        {"short clear runs at both ends",
         Row({{'c', 10}, {'p', 5}, {'o', 70}, {'p', 5}, {'c', 10}}),
         {{0, 15, false}, {15, 85, true}, {85, 100, false}}},
        {"long clear runs at both ends", Row({{'c', 32}, {'p', 5}, {'c', 32}}), {{32, 37, false}}},
        {"clear runs one short at both ends", Row({{'c', 31}, {'p', 5}, {'c', 31}}), {{0, 67, false}}},
        {"opaque runs against both ends", Row({{'o', 70}, {'c', 40}, {'o', 64}}), {{0, 70, true}, {110, 174, true}}},
        {"short gaps beside an opaque span are not crossed",
         Row({{'p', 2}, {'c', 5}, {'o', 64}, {'c', 5}, {'p', 2}}),
         {{0, 2, false}, {7, 71, true}, {76, 78, false}}},
        {"short opaque runs fold into a mixed span",
         Row({{'o', 10}, {'p', 1}, {'o', 10}, {'c', 3}, {'o', 2}}),
         {{0, 26, false}}},
        {"a short clear run after an opaque span stays out", Row({{'o', 64}, {'c', 3}}), {{0, 64, true}}},
        {"a long clear run alone", Row({{'p', 1}, {'c', 300}, {'o', 1}}), {{0, 1, false}, {301, 302, false}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpansOfRow(c.row), c.spans) << c.name;
    }
}

TEST(DrawnSpansTest, EachRowHasSpansOfItsOwn)
{
    // Three rows of 80: clear; opaque; clear 40 then partial 40.
    std::vector<uint32_t> alphas(80, 0);
    alphas.insert(alphas.end(), 80, 255);
    alphas.insert(alphas.end(), 40, 0);
    alphas.insert(alphas.end(), 40, 128);
    // Pixel (x, y) is at index y * 80 + x.
    DrawnSpans spans(80, 3, [&](std::size_t i) { return alphas[i]; });
    EXPECT_TRUE(spans.Row(0).empty());
    EXPECT_EQ(std::vector<Span>(spans.Row(1).begin(), spans.Row(1).end()), (std::vector<Span>{{0, 80, true}}));
    EXPECT_EQ(std::vector<Span>(spans.Row(2).begin(), spans.Row(2).end()), (std::vector<Span>{{40, 80, false}}));
}

// The parts of the spans within a blit of pixels [x, x + count), offsets from x.
TEST(DrawnSpansTest, AClippedBlitGetsThePartsOfTheSpansWithinIt)
{
    // Clear 0 to 40, partial 40 to 45, opaque 45 to 115, partial 115 to 120 and clear 120 to 160.
    // This gives the spans 40 to 45 mixed, 45 to 115 opaque and 115 to 120 mixed.
    std::vector<uint32_t> alphas = Row({{'c', 40}, {'p', 5}, {'o', 70}, {'p', 5}, {'c', 40}});
    DrawnSpans spans(int(alphas.size()), 1, [&](std::size_t i) { return alphas[i]; });
    struct Case
    {
        int x;
        int count;
        std::string parts;
    };
    // For example, {42, 5} covers pixels 42 to 47: the mixed span's 42 to 45 gives "m0+3", and the
    // opaque span's 45 to 47 gives "o3+2". A blit lying wholly in clear pixels gives nothing.
    const Case cases[] = {
        {0, 160, "m40+5 o45+70 m115+5 "},
        {50, 60, "o0+60 "},
        {42, 5, "m0+3 o3+2 "},
        {114, 3, "o0+1 m1+2 "},
        {0, 40, ""},
        {118, 12, "m0+2 "},
        {120, 40, ""},
    };
    for (const Case& c : cases) {
        std::string parts;
        // Builds the callback for one kind; each call appends the kind, the offset and the length.
        auto note = [&](char kind) {
            return [&, kind](int offset, int length) {
                parts += kind + std::to_string(offset) + "+" + std::to_string(length) + " ";
            };
        };
        // The first argument is the row, then the blit start and width; mixed parts go to the
        // first callback and opaque parts to the second.
        spans.ForEach(0, c.x, c.count, note('m'), note('o'));
        EXPECT_EQ(parts, c.parts) << "from " << c.x << ", " << c.count << " pixels";
    }
}

// Rows that one mixed span covers are blended as one block, the others span by span, clipped on either
// side: every version gives every pixel the blit's rule, and the pixels beside the rows stay.
TEST(DrawnSpansTest, BlocksOfCoveredRowsAndRowsOfSeveralSpansDrawEveryPixelOnce)
{
    const int width = 120;
    // Rows 0 and 5 are wholly partial, and row 1's short clear ends fold into one span, so each is
    // covered by one mixed span. Rows 3 and 4 have several spans or clear edges, and row 6 has
    // none.
    const std::vector<uint32_t> rows[] = {
        Row({{'p', 120}}),
        Row({{'c', 10}, {'p', 100}, {'c', 10}}),
        Row({{'o', 120}}),
        Row({{'c', 40}, {'p', 30}, {'c', 50}}),
        Row({{'p', 20}, {'o', 70}, {'p', 30}}),
        Row({{'p', 120}}),
        Row({{'c', 120}}),
    };
    std::vector<uint32_t> pixels;
    std::mt19937 random(5);
    for (const auto& row : rows) {
        for (uint32_t alpha : row) {
            // The top byte takes the row's alpha and the low 24 bits get a random colour.
            pixels.push_back(alpha << 24 | (uint32_t(random()) & 0x00FFFFFF));
        }
    }
    const int height = int(std::size(rows));
    DrawnSpans spans(width, height, [&](std::size_t i) { return pixels[i] >> 24; });
    for (const BlendKernels* kernels : AvailableBlendKernels()) {
        for (auto [x, count] : {std::pair(0, 120), std::pair(5, 100), std::pair(45, 20), std::pair(100, 20)}) {
            // The stride is 10 wider than the picture, so each row has pixels past the blit that
            // must stay as they were.
            const std::ptrdiff_t stride = 130;
            std::vector<uint32_t> dest(std::size_t(stride * height));
            for (uint32_t& d : dest) {
                // Alpha 0xFF makes every destination pixel opaque, as BlitOntoOpaque expects.
                d = 0xFF000000 | (uint32_t(random()) & 0x00FFFFFF);
            }
            std::vector<uint32_t> out = dest;
            // The source pointer is moved by x and steps by the picture width, while the
            // destination starts at column 0.
            BlitSpansOntoOpaque(*kernels, spans, 0, x, count, height, out.data(), stride, pixels.data() + x, width);
            for (int y = 0; y < height; ++y) {
                for (int i = 0; i < stride; ++i) {
                    std::size_t at = std::size_t(y * stride + i);
                    uint32_t wanted =
                        i < count ? PixelReference::BlitOntoOpaque(pixels[std::size_t(y * width + x + i)], dest[at])
                                  : dest[at];
                    ASSERT_EQ(out[at], wanted) << kernels->name << " row " << y << " pixel " << i << " from " << x;
                }
            }
        }
    }
}

TEST(DrawnSpansTest, ImageBuildsItsSpansOnceAndDropsThemWithAChange)
{
    // Clear 40, a partial pixel, clear 40, an opaque pixel.
    std::vector<uint32_t> pixels(82, 0);
    // Both pixels are part of one-pixel runs, and one opaque pixel is far short of 64, so each
    // becomes its own mixed span, set apart by 40 clear pixels.
    pixels[40] = 0x80102030;
    pixels[81] = 0xFF405060;
    MemoryImage image;
    ImageFixtures::Fill(image, 82, 1, pixels);
    const DrawnSpans* spans = image.GetDrawnSpans();
    ASSERT_NE(spans, nullptr);
    EXPECT_EQ(std::vector<Span>(spans->Row(0).begin(), spans->Row(0).end()),
              (std::vector<Span>{{40, 41, false}, {81, 82, false}}));
    // A second call returns the same object, so the spans are built only once.
    EXPECT_EQ(image.GetDrawnSpans(), spans);
    image.bits[81] = 0;
    // After NoteBitsChanged the cached spans are gone, and the next GetDrawnSpans builds them
    // again from the new pixels.
    image.NoteBitsChanged();
    EXPECT_FALSE(image.drawnSpans);
    spans = image.GetDrawnSpans();
    EXPECT_EQ(std::vector<Span>(spans->Row(0).begin(), spans->Row(0).end()), (std::vector<Span>{{40, 41, false}}));
}

TEST(DrawnSpansTest, APaletteImageTakesItsAlphasFromThePalette)
{
    MemoryImage image;
    ImageFixtures::Fill(image, 3, 1, {0xFF000000, 0x00FFFFFF, 0xFF000000});
    // After conversion the image has no bits, so the alphas come from the palette. The clear
    // middle pixel and the two short opaque runs fold into one mixed span.
    ASSERT_TRUE(image.ConvertToPalette());
    const DrawnSpans* spans = image.GetDrawnSpans();
    ASSERT_NE(spans, nullptr);
    EXPECT_EQ(std::vector<Span>(spans->Row(0).begin(), spans->Row(0).end()), (std::vector<Span>{{0, 3, false}}));
    EXPECT_FALSE(image.bits);
}

} // namespace
