// The pixel words the routines must write, worked out by hand from their arithmetic: opaque stores,
// blends into straight-alpha and opaque destinations, shaded fills, modulation and texel samples.
#include "RasterCanvas.h"
#include "ReferenceRasterizer.h"
#include "rasterizer/PixelFormats.h"
#include "rasterizer/TexelSampling.h"
#include "rasterizer/TriangleRoutineTable.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Tolm;
using RasterTest::Canvas;

namespace {

// Indices below kRgb draw onto ARGB 8888 and those from kRgb up onto RGB 888. Draw takes the
// format from this and the routine's flags from the low five bits.
constexpr int kRgb = 32; // first index of the RGB block

const std::vector<uint32_t> Uniform(uint32_t texel, int count = 1)
{
    return std::vector<uint32_t>(count, texel);
}

// One hand-worked case: a routine, its texture, inputs equal at every vertex, the destination word
// filling the canvas, and the word that must result.
struct Example
{
    const char* name;
    int index; // into the routine table
    std::vector<uint32_t> texels;
    int textureWidth;
    double u, v; // texels, the same at every vertex
    // An ARGB word, put into every vertex's colour by WithColor.
    uint32_t vertexColor;
    TriangleColor global;
    uint32_t destination;
    uint32_t expected;
};

// Full white global colour. Because modulation truncates 255 x 255 to 254, white under it still
// comes out 0xFE in several expected words.
constexpr TriangleColor kWhite{255, 255, 255, 255};

// Draws a triangle whose interpolated values are the same at every pixel and returns pixel (1, 1), after
// checking that every covered pixel got the same word and nothing around the triangle changed.
uint32_t Draw(const Example& example, bool throughReference)
{
    // The canvas is filled with the destination word. The copy keeps the state before drawing, for
    // checking the pixels the triangle must leave.
    Canvas canvas(4, 4, example.destination);
    Canvas untouched = canvas;
    // A right triangle with legs of 4. Under the top-left rule it covers the ten pixels with x + y
    // < 4: four in row 0, three in row 1, two in row 2, one in row 3.
    FixedVertex vertices[3] = {RasterTest::FixedAt(0, 0), RasterTest::FixedAt(4, 0), RasterTest::FixedAt(0, 4)};
    for (FixedVertex& vertex : vertices) {
        vertex = RasterTest::WithTexel(RasterTest::WithColor(vertex, example.vertexColor), example.u, example.v);
    }
    int width = example.textureWidth;
    // The low five bits are the routine's flags. DispatchTriangle gets bits 16, 8, 4 and 2 as its
    // first four arguments, and bit 1 after the format.
    int entry = example.index % 32;
    if (throughReference) {
        // The reference texture's height is the texel count over the width: 4 for the
        // sixteen-texel textures of width 4.
        Reference::Texture texture{example.texels, width, int(example.texels.size()) / width};
        Reference::Vertex model[3];
        for (int k = 0; k < 3; ++k) {
            const FixedVertex& f = vertices[k];
            // The reference vertex takes the same fixed-point fields, so both paths draw from
            // identical inputs.
            model[k] = {f.x, f.y, f.a, f.r, f.g, f.b, f.u, f.v};
        }
        Reference::DrawTriangle(example.index, model, canvas.OriginBytes(), canvas.Pitch(), &texture,
                                {example.global.alpha, example.global.red, example.global.green, example.global.blue});
    } else {
        // This texture's third field is the texel count, not a height.
        TriangleTexture texture{example.texels.data(), width, int(example.texels.size())};
        DispatchTriangle(entry & 16, entry & 8, entry & 4, entry & 2, vertices, canvas.Origin(), canvas.Pitch(),
                         &texture, &example.global, example.index < kRgb ? kFormatArgb8888 : kFormatRgb888, entry & 1,
                         canvas.Limits());
    }
    for (int y = -Canvas::kGuard; y < 4 + Canvas::kGuard; ++y) {
        for (int x = -Canvas::kGuard; x < 4 + Canvas::kGuard; ++x) {
            bool covered = x >= 0 && y >= 0 && x + y < 4;
            // Every covered pixel must equal pixel (1, 1), so the returned word stands for the
            // whole triangle. Every other pixel, guard border included, must keep its old value.
            EXPECT_EQ(canvas.At(x, y), covered ? canvas.At(1, 1) : untouched.At(x, y))
                << example.name << " at " << x << ", " << y;
        }
    }
    return canvas.At(1, 1);
}

// Sixteen opaque white texels, a 4 x 4 texture at width 4.
const std::vector<uint32_t> kWhite4x4 = Uniform(0xFFFFFFFF, 16);

// The groups step the inputs across the alphas where a routine changes course. At 8 or less the
// pixel is left, and at 9 it blends. Global, vertex and fill alphas store from 241, texel alphas
// already from 240. "Global colour without red" traces as red 0 giving channel 0, while 255 under
// 255 gives 254 (0xFE) for green and blue.
const Example kExamples[] = {
    // Opaque textured and untextured ARGB routines.
    {"global colour without red stores directly",
     18,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {255, 0, 255, 255},
     0x12345678,
     0xFF00FEFE},
    {"global alpha 240 blends with weight 239",
     18,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {240, 0, 255, 255},
     0xFF000000,
     0xFF00EDED},
    {"vertex alpha 241 stores directly", 20, Uniform(0xFFFFFFFF), 1, .5, .5, 0xF1FFFFFF, kWhite, 0x12345678,
     0xFFFEFEFE},
    {"vertex alpha 240 blends with weight 239", 20, Uniform(0xFFFFFFFF), 1, .5, .5, 0xF0FFFFFF, kWhite, 0xFF000000,
     0xFFEDEDED},
    {"shaded fill at alpha 240 blends", 4, {}, 1, 0, 0, 0xF0FFFFFF, kWhite, 0xFF000000, 0xFFEFEFEF},
    {"shaded fill at alpha 241 stores", 4, {}, 1, 0, 0, 0xF1FFFFFF, kWhite, 0x12345678, 0xFFFFFFFF},
    {"shaded fill at alpha 8 leaves the pixel", 4, {}, 1, 0, 0, 0x08FFFFFF, kWhite, 0x12345678, 0x12345678},
    {"shaded fill at alpha 9 keeps fraction bits", 4, {}, 1, 0, 0, 0x09C86432, kWhite, 0xFF000000, 0xFF070301},
    {"bilinear under a global colour stores black from transparent texels", 19, Uniform(0x00FFFFFF, 16), 4, 1.5, 1.5, 0,
     kWhite, 0x12345678, 0xFF000000},
    {"bilinear under vertex colours stores black from transparent texels", 21, Uniform(0x00FFFFFF, 16), 4, 1.5, 1.5,
     0xFFFFFFFF, kWhite, 0x12345678, 0xFF000000},

    // Blended ARGB routines.
    {"opaque texel replaces", 24, Uniform(0xFF336699), 1, .5, .5, 0, kWhite, 0x12345678, 0xFF336699},
    {"texel alpha 8 is skipped", 24, Uniform(0x08FFFFFF), 1, .5, .5, 0, kWhite, 0x12345678, 0x12345678},
    {"texel alpha 9 blends", 24, Uniform(0x09FFFFFF), 1, .5, .5, 0, kWhite, 0xFF000000, 0xFF080808},
    {"texel alpha 239 blends", 24, Uniform(0xEFFFFFFF), 1, .5, .5, 0, kWhite, 0xFF000000, 0xFFEEEEEE},
    {"texel alpha 240 stores", 24, Uniform(0xF0FFFFFF), 1, .5, .5, 0, kWhite, 0x00123456, 0xFFFFFFFF},
    {"half red over opaque black", 24, Uniform(0x80FF0000), 1, .5, .5, 0, kWhite, 0xFF000000, 0xFF7F0000},
    {"half red over transparent", 24, Uniform(0x80FF0000), 1, .5, .5, 0, kWhite, 0x00000000, 0x7FFE0000},
    {"half red over opaque white", 24, Uniform(0x80FF0000), 1, .5, .5, 0, kWhite, 0xFFFFFFFF, 0xFFFE7F7F},
    {"half red over half blue", 24, Uniform(0x80FF0000), 1, .5, .5, 0, kWhite, 0x800000FF, 0xBFA90054},
    {"half black over opaque white", 24, Uniform(0x80000000), 1, .5, .5, 0, kWhite, 0xFFFFFFFF, 0xFF7F7F7F},
    {"zero global alpha still lowers an opaque pixel",
     26,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {0, 255, 255, 255},
     0xFFFFFFFF,
     0xFEFEFEFE},
    {"half global alpha without red",
     26,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {128, 0, 255, 255},
     0xFFFFFFFF,
     0xFF7FFDFD},
    {"half vertex alpha", 28, Uniform(0xFFFFFFFF), 1, .5, .5, 0x80FFFFFF, kWhite, 0xFF000000, 0xFF7E7E7E},
    {"global colour folded into vertex colours",
     30,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0xFFFFFFFF,
     {128, 255, 255, 255},
     0xFF000000,
     0xFF7C7C7C},
    {"bilinear at a texel centre", 25, kWhite4x4, 4, 1.5, 1.5, 0, kWhite, 0x12345678, 0xFFFDFDFD},
    {"bilinear at a texel centre over transparent", 25, kWhite4x4, 4, 1.5, 1.5, 0, kWhite, 0x00000000, 0xFFFDFDFD},
    {"bilinear half-alpha texels", 25, Uniform(0x80FFFFFF, 16), 4, 1.5, 1.5, 0, kWhite, 0xFF000000, 0xFF7E7E7E},
    {"bilinear under half global alpha", 27, kWhite4x4, 4, 1.5, 1.5, 0, {128, 255, 255, 255}, 0xFF000000, 0xFF7E7E7E},

    // Opaque textured and untextured RGB routines.
    {"copy makes the top byte opaque", kRgb + 16, Uniform(0x00112233), 1, .5, .5, 0, kWhite, 0x12345678, 0xFF112233},
    {"copy past the texture stores black", kRgb + 16, Uniform(0xFF112233), 1, 1.5, .5, 0, kWhite, 0x12345678,
     0xFF000000},
    {"bilinear copy at a texel centre", kRgb + 17, kWhite4x4, 4, 1.5, 1.5, 0, kWhite, 0x12345678, 0xFFFDFDFD},
    {"bilinear copy between two centres", kRgb + 17, kWhite4x4, 4, 2.0, 1.5, 0, kWhite, 0x12345678, 0xFFFDFDFD},
    {"bilinear copy between four centres", kRgb + 17, kWhite4x4, 4, 2.0, 2.0, 0, kWhite, 0x12345678, 0xFFFBFBFB},
    {"bilinear copy of transparent texels", kRgb + 17, Uniform(0x00FFFFFF, 16), 4, 1.5, 1.5, 0, kWhite, 0x12345678,
     0xFF000000},
    {"RGB global alpha 240 blends",
     kRgb + 18,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {240, 255, 255, 255},
     0xFF000000,
     0xFFEDEDED},
    {"RGB global alpha 241 stores",
     kRgb + 18,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {241, 255, 255, 255},
     0xFF000000,
     0xFFFEFEFE},
    {"RGB zero global alpha still writes",
     kRgb + 18,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {0, 255, 255, 255},
     0x12345678,
     0xFF335577},
    {"RGB white under white", kRgb + 18, Uniform(0xFFFFFFFF), 1, .5, .5, 0, kWhite, 0x12345678, 0xFFFEFEFE},
    {"RGB global alpha 129",
     kRgb + 18,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {129, 255, 255, 255},
     0xFF000000,
     0xFF7F7F7F},
    {"RGB shaded fill at alpha 240", kRgb + 4, {}, 1, 0, 0, 0xF0FFFFFF, kWhite, 0x12345678, 0xFFF2F4F6},
    {"RGB shaded fill at alpha 8 keeps the whole word",
     kRgb + 4,
     {},
     1,
     0,
     0,
     0x08FFFFFF,
     kWhite,
     0x12345678,
     0x12345678},

    // Blended RGB routines.
    {"RGB texel alpha 8 is skipped", kRgb + 24, Uniform(0x08FFFFFF), 1, .5, .5, 0, kWhite, 0x12345678, 0x12345678},
    {"RGB texel alpha 9", kRgb + 24, Uniform(0x09FFFFFF), 1, .5, .5, 0, kWhite, 0x00000000, 0xFF080808},
    {"RGB texel alpha 239", kRgb + 24, Uniform(0xEFFFFFFF), 1, .5, .5, 0, kWhite, 0xFFFFFFFF, 0xFFFDFDFD},
    {"RGB texel alpha 240", kRgb + 24, Uniform(0xF0FFFFFF), 1, .5, .5, 0, kWhite, 0x00FFFFFF, 0xFFFFFFFF},
    {"RGB top byte 0 is no transparency", kRgb + 24, Uniform(0x80FFFFFF), 1, .5, .5, 0, kWhite, 0x00000000, 0xFF7F7F7F},
    {"RGB half black over white", kRgb + 24, Uniform(0x80000000), 1, .5, .5, 0, kWhite, 0xFFFFFFFF, 0xFF7E7E7E},
    {"RGB zero global alpha", kRgb + 26, Uniform(0xFF808080), 1, .5, .5, 0, {0, 255, 255, 255}, 0x12345678, 0xFF335577},
    {"RGB zero global alpha over black",
     kRgb + 26,
     Uniform(0xFF808080),
     1,
     .5,
     .5,
     0,
     {0, 255, 255, 255},
     0xFF000000,
     0xFF000000},
    {"RGB half global alpha over black",
     kRgb + 26,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {128, 255, 255, 255},
     0xFF000000,
     0xFF7E7E7E},
    {"RGB half global alpha over white",
     kRgb + 26,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {128, 255, 255, 255},
     0xFFFFFFFF,
     0xFFFDFDFD},
    {"RGB global colour folded into vertex colours",
     kRgb + 30,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0xFFFFFFFF,
     {128, 255, 255, 255},
     0xFF000000,
     0xFF7C7C7C},
    {"RGB bilinear at a texel centre", kRgb + 25, kWhite4x4, 4, 1.5, 1.5, 0, kWhite, 0x12345678, 0xFFFDFDFD},
    {"RGB bilinear half-alpha texels over black", kRgb + 25, Uniform(0x80FFFFFF, 16), 4, 1.5, 1.5, 0, kWhite,
     0xFF000000, 0xFF7E7E7E},
    {"RGB bilinear half-alpha texels over white", kRgb + 25, Uniform(0x80FFFFFF, 16), 4, 1.5, 1.5, 0, kWhite,
     0x00FFFFFF, 0xFFFDFDFD},

    // Where the plain arithmetic would divide by zero or wrap a channel to black.
    {"zero weight over a transparent pixel leaves it",
     26,
     Uniform(0xFFFFFFFF),
     1,
     .5,
     .5,
     0,
     {0, 255, 255, 255},
     0x00123456,
     0x00123456},
    {"vertex alpha 1 over a transparent pixel leaves it", 28, Uniform(0xFFFFFFFF), 1, .5, .5, 0x01FFFFFF, kWhite,
     0x00000000, 0x00000000},
    {"a bright weighted sample over a transparent pixel saturates",
     27,
     kWhite4x4,
     4,
     1.5,
     1.5,
     0,
     {64, 255, 255, 255},
     0x00000000,
     0x3EFFFFFF},
};

} // namespace

// Each example runs once through DispatchTriangle and once through the reference model. Both must
// give the one hand-worked word.
TEST(TrianglePixelTest, RoutinesWriteTheWordsTheirArithmeticGives)
{
    for (const Example& example : kExamples) {
        EXPECT_EQ(Draw(example, false), example.expected) << example.name;
        EXPECT_EQ(Draw(example, true), example.expected) << "reference model: " << example.name;
    }
}

TEST(TrianglePixelTest, SamplesFollowTheInterpolatedTexelCoordinate)
{
    // The pixel step of u over (0, 0), (9, 0), (0, 9) with u 0, 3 and 0 is a third of a texel, truncated to
    // 0x5555, so a nearest copy samples columns 0, 0, 0, 0, 1, 1, 1, 2, 2 along row 0.
    std::vector<uint32_t> texels = {0xFF000000, 0xFF111111, 0xFF222222};
    // Width and texel count are both 3, so the texture is a single row.
    TriangleTexture texture{texels.data(), 3, 3};
    FixedVertex vertices[3] = {RasterTest::FixedAt(0, 0), RasterTest::WithTexel(RasterTest::FixedAt(9, 0), 3, 0),
                               RasterTest::FixedAt(0, 9)};
    Canvas canvas(10, 10, 0x12345678);
    // Only the first flag set, onto RGB 888, is the routine at index kRgb + 16, the nearest copy
    // of the examples above.
    DispatchTriangle(true, false, false, false, vertices, canvas.Origin(), canvas.Pitch(), &texture, nullptr,
                     kFormatRgb888, false, canvas.Limits());
    // Row 1 covers only x 0 to 7: at y 1 the hypotenuse lies at x 8, and right edges are
    // exclusive. The -1 marks that pixel, which keeps the canvas's fill word.
    const int columns[2][9] = {{0, 0, 0, 0, 1, 1, 1, 2, 2}, {0, 0, 0, 0, 1, 1, 1, 2, -1}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 9; ++x) {
            uint32_t expected = columns[y][x] < 0 ? 0x12345678 : texels[columns[y][x]];
            EXPECT_EQ(canvas.At(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(TrianglePixelTest, NearestTexelReadsPastRowEndsButNeverOutsideTheTexels)
{
    std::vector<uint32_t> texels(64 * 2);
    for (size_t k = 0; k < texels.size(); ++k) {
        texels[k] = 0xFF000000 | uint32_t(k);
    }
    // The third field, 128, is the texel count. Reads past the end of a row continue into the next
    // row until that count is reached.
    TriangleTexture texture{texels.data(), 64, 128};
    EXPECT_EQ(NearestTexel(texture, 64 << 16, 0), texels[64]) << "one past the row reads the next row";
    EXPECT_EQ(NearestTexel(texture, 64 << 16, 1 << 16), 0u) << "one past the last row reads 0";
    EXPECT_EQ(NearestTexel(texture, -0x8000, 0), 0u) << "half a texel left is column 65535";

    // With more than 65536 columns, index 65535 exists. So u of -1 reading it shows the column
    // wraps to 65535 instead of being refused as negative.
    std::vector<uint32_t> wide(65537, 0xFF000000);
    wide[65535] = 0x00ABCDEF;
    TriangleTexture wideTexture{wide.data(), 65537, 65537};
    EXPECT_EQ(NearestTexel(wideTexture, -1, 0), 0x00ABCDEFu);
}

TEST(TrianglePixelTest, BilinearSampleWeighsFourNeighboursByTheirAlpha)
{
    std::vector<uint32_t> white(16, 0xFFFFFFFF);
    TriangleTexture texture{white.data(), 4, 16};
    // Even at the centre of an opaque white texel the sample falls short of white. This is why the
    // bilinear examples above expect 0xFD channels.
    EXPECT_EQ(BilinearSample(texture, 0, 0), 0xFEFDFDFDu) << "centre of texel 0 of an opaque white texture";
    // A centre in row 3, the last row of the 4 x 4 texture, gives the same word as texel 0's
    // centre.
    EXPECT_EQ(BilinearSample(texture, 2 << 16, 3 << 16), 0xFEFDFDFDu);

    // Halfway between the centres of columns -1 and 0: column -1 of a row is the previous row's last texel,
    // and before row 0 nothing. Each of the four weights is then 0x3FFF or 0x4001, 63 once weighted by alpha.
    std::vector<uint32_t> texels = {0xFF000000, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};
    TriangleTexture twoByTwo{texels.data(), 2, 4};
    EXPECT_EQ(BilinearSample(twoByTwo, -0x8000, 0x8000), 0xBD003E3Eu) << "row 0: texel 1 is the left of texel 2";
    EXPECT_EQ(BilinearSample(twoByTwo, -0x8000, -0x8000), 0x3F000000u) << "row -1: only texel 0 is inside";
}

TEST(TrianglePixelTest, ModulationTruncatesWithoutRounding)
{
    // All four expectations match (a x b) >> 8 kept to its low byte. 255 x 255 = 65025 gives 254.
    // 255 x 0x1FF = 130305 gives 509, whose low byte is 0xFD.
    EXPECT_EQ(Modulate(255, 255), 254u);
    EXPECT_EQ(Modulate(128, 128), 64u);
    EXPECT_EQ(Modulate(255, 0), 0u);
    EXPECT_EQ(Modulate(255, 0x1FF), 0xFDu) << "only the low 8 bits survive a factor above 255";
}

TEST(TrianglePixelTest, StoresAndBlendsOfOnePixel)
{
    uint32_t pixel = 0;
    // Over a transparent pixel, white at weight 128 comes out at alpha 0x7F with 0xFE channels.
    Argb8888Pixels::BlendStraight(&pixel, 0xFFFFFF, 128);
    EXPECT_EQ(pixel, 0x7FFEFEFEu) << "straight white at weight 128 over transparent";
    pixel = 0xFFFFFFFF;
    // Weight 0 still lowers every byte of an opaque white pixel by one, alpha included, like the
    // "zero global alpha still lowers an opaque pixel" example.
    Argb8888Pixels::BlendStraight(&pixel, 0x123456, 0);
    EXPECT_EQ(pixel, 0xFEFEFEFEu) << "weight 0 over opaque white";

    // Alphas are 8.16. 0x00F00000 is exactly 240 and blends, while one unit more stores.
    // 0x00080000 is exactly 8 and leaves the pixel, while one unit more blends. So the thresholds
    // also look at the fraction.
    struct ShadedCase
    {
        uint32_t alpha;
        uint32_t expected;
    } shaded[] = {
        {0x00F00000, 0xFFF2F4F6}, {0x00F00001, 0xFFFFFFFF}, {0x00080000, 0x12345678}, {0x00080001, 0xFF39597A}};
    for (const ShadedCase& c : shaded) {
        pixel = 0x12345678;
        // Each colour channel 0x00FF0000 is 255 in 8.16, so the fill colour is white.
        Rgb888Pixels::ShadedFill(&pixel, c.alpha, 0x00FF0000, 0x00FF0000, 0x00FF0000);
        EXPECT_EQ(pixel, c.expected) << std::hex << "RGB shaded fill of white at alpha " << c.alpha;
    }
}

// The straight-alpha blend divides by a multiplication with a rounded-up reciprocal. The product grows
// with the dividend, so its quotients are right when they are right on either side of every multiple of
// the divisor, up to the largest dividend the blend can form (below 2^17).
TEST(TrianglePixelTest, SmallDivisionsByReciprocalAreExact)
{
    for (uint32_t d = 1; d <= 256; ++d) {
        // The loop runs until the previous multiple reaches 2^17. The last pair checked lies at or
        // past 2^17, and every smaller dividend sits between two checked multiples.
        for (uint32_t multiple = d; multiple - d < (1u << 17); multiple += d) {
            ASSERT_EQ(DivideSmall(multiple - 1, d), (multiple - 1) / d) << multiple - 1 << " / " << d;
            ASSERT_EQ(DivideSmall(multiple, d), multiple / d) << multiple << " / " << d;
        }
    }
}
