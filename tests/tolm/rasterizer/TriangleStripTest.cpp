// The strip entry: the strip walk, the feature bits it picks, clipping with fan dispatch, and input that
// must draw nothing or stay inside the clip rectangle.
#include "rasterizer/TriangleStrip.h"

#include "RasterCanvas.h"
#include "rasterizer/TriangleRoutineTable.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace Tolm;
using RasterTest::Canvas;

namespace {

// Defaults to an opaque white vertex colour and texture coordinates 0, 0.
TexVertex At(float x, float y, uint32_t color = 0xFFFFFFFF, float u = 0, float v = 0)
{
    TexVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    vertex.color = color;
    return vertex;
}

// Owns the texels the view points at; the view keeps texels.data(), so the vector must not be
// resized once built.
struct Texture
{
    std::vector<uint32_t> texels;
    TriangleTextureView view;

    // Every texel starts as fill, and the two flags go to the view as given, so they can disagree
    // with the texels.
    Texture(int width, int height, uint32_t fill, bool hasTransparency = false, bool hasSemiAlpha = false)
        : texels(size_t(width) * height, fill)
    {
        view = {texels.data(), width, height, hasTransparency, hasSemiAlpha};
    }
};

// Draws in additive mode over the canvas's whole clip, in ARGB8888 unless told otherwise; the
// overload below takes an explicit clip and draws in normal mode.
void Draw(Canvas& canvas, const std::vector<TexVertex>& strip, const TriangleTextureView* texture,
          const Color& color = Color::White, bool bilinear = false, bool vertexColors = false,
          int format = kFormatArgb8888)
{
    RasterizeTriangleStrip(strip.data(), int(strip.size()), texture, color, DrawModeAdditive, canvas.Clip(),
                           canvas.Origin(), canvas.Pitch(), format, bilinear, vertexColors);
}

void Draw(Canvas& canvas, const Rect& clip, const std::vector<TexVertex>& strip, const TriangleTextureView* texture,
          const Color& color, bool vertexColors)
{
    RasterizeTriangleStrip(strip.data(), int(strip.size()), texture, color, DrawModeNormal, clip, canvas.Origin(),
                           canvas.Pitch(), kFormatArgb8888, false, vertexColors);
}

// Pixels that changed outside the clip rectangle, the guard band included.
int WrittenOutside(const Canvas& canvas, const Canvas& before, const Rect& clip)
{
    int written = 0;
    for (int y = -Canvas::kGuard; y < canvas.Height() + Canvas::kGuard; ++y) {
        for (int x = -Canvas::kGuard; x < canvas.Width() + Canvas::kGuard; ++x) {
            bool inside = x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
            written += !inside && canvas.At(x, y) != before.At(x, y);
        }
    }
    return written;
}

int Changed(const Canvas& canvas, const Canvas& before)
{
    return WrittenOutside(canvas, before, Rect());
}

// The opaque white strip of the untextured, vertex-coloured fill.
const std::vector<TexVertex> kQuad = {At(1, 1), At(9, 1.5f), At(1.5f, 8), At(8.5f, 9)};

} // namespace

TEST(TriangleStripTest, FewerThanThreeVerticesDrawNothing)
{
    // Negative, zero, one and two vertices make no triangle.
    for (int count : {-1, 0, 1, 2}) {
        Canvas canvas(10, 10, 0);
        RasterizeTriangleStrip(kQuad.data(), count, nullptr, Color::White, DrawModeNormal, canvas.Clip(),
                               canvas.Origin(), canvas.Pitch(), kFormatArgb8888, false, true);
        EXPECT_EQ(canvas, Canvas(10, 10, 0)) << count;
    }
    Canvas canvas(10, 10, 0);
    // A null vertex array with a count of four must also draw nothing.
    RasterizeTriangleStrip(nullptr, 4, nullptr, Color::White, DrawModeNormal, canvas.Clip(), canvas.Origin(),
                           canvas.Pitch(), kFormatArgb8888, false, true);
    EXPECT_EQ(canvas, Canvas(10, 10, 0));
}

TEST(TriangleStripTest, StripOfFourDrawsTrianglesZeroOneTwoAndOneThreeTwo)
{
    Canvas strip(10, 10, 0);
    Draw(strip, kQuad, nullptr, Color::White, false, true);

    Canvas separate(10, 10, 0);
    // The strip's second triangle is taken as 1, 3, 2. Both (1, 1), (9, 1.5), (1.5, 8) and (9,
    // 1.5), (8.5, 9), (1.5, 8) have a positive cross product, so this order keeps the first
    // triangle's winding.
    for (const auto& order : {std::vector<int>{0, 1, 2}, std::vector<int>{1, 3, 2}}) {
        FixedVertex triangle[3];
        for (int k = 0; k < 3; ++k) {
            const TexVertex& vertex = kQuad[size_t(order[size_t(k)])];
            triangle[k] = RasterTest::WithColor(RasterTest::FixedAt(vertex.x, vertex.y), vertex.color);
        }
        DispatchTriangle(false, false, true, false, triangle, separate.Origin(), separate.Pitch(), nullptr, nullptr,
                         kFormatArgb8888, false, separate.Limits());
    }
    EXPECT_EQ(strip, separate);
    // Keeps the equality from passing on two blank canvases: the quad covers more than 40 pixels.
    EXPECT_GT(Changed(strip, Canvas(10, 10, 0)), 40);
}

TEST(TriangleStripTest, OnlyOpaqueWhiteLeavesTheColourOut)
{
    Texture white(2, 2, 0xFFFFFFFF);
    // Every vertex samples the same point of an all-white texture, so the pixel shows only the
    // global colour's effect; the vertex colour 0 is ignored because vertexColors stays off.
    const std::vector<TexVertex> strip = {At(0, 0, 0, .5f, .5f), At(8, 0, 0, .5f, .5f), At(0, 8, 0, .5f, .5f)};
    struct Case
    {
        Color color;
        uint32_t expected;
    } cases[] = {{Color(255, 255, 255, 255), 0xFFFFFFFF}, {Color(255, 255, 255, 254), 0xFFFEFEFE}};
    for (const Case& c : cases) {
        Canvas canvas(8, 8, 0xFF000000);
        Draw(canvas, strip, &white.view, c.color);
        EXPECT_EQ(canvas.At(2, 2), c.expected) << c.color.alpha;
    }
}

TEST(TriangleStripTest, AlphaFlagsAndBilinearFilteringSelectTheBlendedRoutines)
{
    // The flags are taken as the image reports them: an opaque routine writes even a transparent texel.
    const std::vector<TexVertex> strip = {At(0, 0, 0, .375f, .375f), At(8, 0, 0, .375f, .375f),
                                          At(0, 8, 0, .375f, .375f)};
    struct Case
    {
        const char* name;
        uint32_t texel;
        bool hasTransparency;
        bool hasSemiAlpha;
        bool bilinear;
        uint32_t expected;
    } cases[] = {
        {"no flags: opaque copy", 0x00445566, false, false, false, 0xFF445566},
        {"transparency: blended, the texel skipped", 0x00445566, true, false, false, 0x00000000},
        {"semi-alpha: blended, the texel skipped", 0x00445566, false, true, false, 0x00000000},
        {"bilinear: blended even without flags", 0x80FFFFFF, false, false, true, 0x7EFDFDFD},
    };
    for (const Case& c : cases) {
        // The texture repeats one texel, so the sampled point and filter weights cannot change the
        // colour; only the routine chosen does.
        Texture texture(4, 4, c.texel, c.hasTransparency, c.hasSemiAlpha);
        Canvas canvas(8, 8, 0);
        Draw(canvas, strip, &texture.view, Color::White, c.bilinear);
        EXPECT_EQ(canvas.At(2, 2), c.expected) << c.name;
    }
}

TEST(TriangleStripTest, TextureCoordinateOneIsOnePastTheLastTexel)
{
    Texture texture(64, 2, 0xFF000000);
    texture.texels[64] = 0xFF123456;
    // u = 1 on a 64-wide texture addresses column 64, one past the last. Row-major storage puts
    // that at texels[64], and the test expects that texel rather than column 63 or texels[0], both
    // black.
    const std::vector<TexVertex> strip = {At(0, 0, 0, 1, 0), At(8, 0, 0, 1, 0), At(0, 8, 0, 1, 0)};
    Canvas canvas(8, 8, 0);
    Draw(canvas, strip, &texture.view);
    EXPECT_EQ(canvas.At(2, 2), 0xFF123456u) << "column 64 of row 0 is the first texel of row 1";
}

TEST(TriangleStripTest, ClipRectangleWithoutWidthOrHeightDrawsNothing)
{
    // Zero width, zero height and a negative width each leave no pixel to draw.
    for (const Rect& clip : {Rect(2, 2, 0, 6), Rect(2, 2, 6, 0), Rect(2, 2, -3, 6)}) {
        Canvas canvas(10, 10, 0);
        Draw(canvas, clip, kQuad, nullptr, Color::White, true);
        EXPECT_EQ(canvas, Canvas(10, 10, 0));
    }
}

TEST(TriangleStripTest, ClippedPolygonDrawsEveryFanTriangleFromItsOwnVertexColours)
{
    // Crossing all four edges makes seven vertices and five fan triangles. Every one must fold the global
    // colour into fresh copies: opaque white under half alpha is 0xFF7E7E7E over black everywhere.
    const std::vector<TexVertex> strip = {At(4, -3), At(14, 9), At(-4, 12)};
    Canvas canvas(12, 12, 0xFF000000);
    Canvas before = canvas;
    // The clip stops one short of the 12-pixel canvas, so row and column 11 must stay untouched; a
    // seven-vertex fan has 7 - 2 = 5 triangles.
    Rect clip(0, 0, 11, 11);
    Draw(canvas, clip, strip, nullptr, Color(255, 255, 255, 128), true);
    int drawn = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            if (canvas.At(x, y) != before.At(x, y)) {
                EXPECT_EQ(canvas.At(x, y), 0xFF7E7E7Eu) << x << ", " << y;
                ++drawn;
            }
        }
    }
    // Over 60 changed pixels means the colour check ran over a large part of the polygon.
    EXPECT_GT(drawn, 60);
    EXPECT_EQ(WrittenOutside(canvas, before, clip), 0);
}

// A triangle that runs past the clip draws every pixel of the clip it covers, up to the clip's last column
// and row, and nothing outside. The covered pixels, worked out by hand, are those whose corner lies inside
// the triangle, its right and bottom edges excluded.
TEST(TriangleStripTest, ClippedTrianglesDrawUpToTheClipsLastColumnAndRow)
{
    struct Case
    {
        const char* name;
        std::vector<TexVertex> strip;
        Rect clip;
        // covered(x, y) says whether pixel (x, y) lies in the triangle; the check also requires
        // the pixel to be inside the clip.
        std::function<bool(int x, int y)> covered;
    };
    // Its two triangles reach 4 pixels past each side of a 16 by 16 clip, so every clip pixel is
    // covered.
    const std::vector<TexVertex> bigQuad = {At(-4, -4), At(20, -4), At(-4, 20), At(20, 20)};
    const Case cases[] = {
        {"a quad over the whole clip", bigQuad, Rect(0, 0, 16, 16), [](int, int) { return true; }},
        {"the quad over a clip inside the canvas", bigQuad, Rect(3, 4, 12, 10), [](int, int) { return true; }},
        // The long edge x + y = 22 leaves the clip at (16, 6) and (6, 16).
        {"cut across the long edge",
         {At(2, 2), At(20, 2), At(2, 20)},
         Rect(0, 0, 16, 16),
         [](int x, int y) { return x >= 2 && y >= 2 && x + y < 22; }},
        // Right edges from (4, 2) to (30, 8) and back to (4, 14): x < 4 + 13 (y - 2) / 3 above row 8,
        // x < 30 - 13 (y - 8) / 3 from it on.
        {"cut on the right only",
         {At(4, 2), At(30, 8), At(4, 14)},
         Rect(0, 0, 16, 16),
         [](int x, int y) {
             // right3 is three times the right edge's x, which keeps the test in integers. At y =
             // 5 it is 12 + 13 * 3 = 51, so x < 17, and the clip then ends the row at column 15.
             int right3 = y < 8 ? 12 + 13 * (y - 2) : 90 - 13 * (y - 8);
             return x >= 4 && y >= 2 && y < 14 && 3 * x < right3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(20, 20, 0xFF000000);
        Draw(canvas, c.clip, c.strip, nullptr, Color::White, true);
        // The scan includes the guard band, so any pixel outside the clip that is not black fails.
        for (int y = -Canvas::kGuard; y < 20 + Canvas::kGuard; ++y) {
            for (int x = -Canvas::kGuard; x < 20 + Canvas::kGuard; ++x) {
                bool inClip =
                    x >= c.clip.x && x < c.clip.x + c.clip.width && y >= c.clip.y && y < c.clip.y + c.clip.height;
                uint32_t expected = inClip && c.covered(x, y) ? 0xFFFFFFFF : 0xFF000000;
                ASSERT_EQ(canvas.At(x, y), expected) << x << ", " << y;
            }
        }
    }
}

TEST(TriangleStripTest, TrianglesWithANonFiniteVertexAreNotDrawn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    Texture texture(2, 2, 0xFFFFFFFF);

    // firstOnly draws the first triangle alone and is checked only for being non-blank, at the
    // end.
    Canvas firstOnly(10, 10, 0);
    Draw(firstOnly, {kQuad[0], kQuad[1], kQuad[2]}, nullptr, Color::White, false, true);

    struct Case
    {
        const char* name;
        TexVertex last;
        bool textured;
    } cases[] = {
        {"x not a number", At(nan, 9), false},
        {"y infinite", At(9.5f, -infinity), false},
        {"u not a number", At(9.5f, 9, 0xFFFFFFFF, nan, 0), true},
        {"v infinite", At(9.5f, 9, 0xFFFFFFFF, 0, infinity), true},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 10, 0);
        Canvas expected(10, 10, 0);
        // Only the second triangle, vertices 1, 2 and 3, holds the bad vertex, so the result must
        // equal drawing the first three vertices alone.
        std::vector<TexVertex> strip = {kQuad[0], kQuad[1], kQuad[2], c.last};
        // The bad u and v cases draw with a texture, so their texture coordinates are actually
        // used.
        const TriangleTextureView* view = c.textured ? &texture.view : nullptr;
        Draw(canvas, strip, view, Color::White, false, true);
        Draw(expected, {kQuad[0], kQuad[1], kQuad[2]}, view, Color::White, false, true);
        EXPECT_EQ(canvas, expected) << c.name;
    }
    // Guards against the comparisons passing because nothing was drawn at all.
    EXPECT_GT(Changed(firstOnly, Canvas(10, 10, 0)), 20);
}

TEST(TriangleStripTest, HugeCoordinatesDrawOnlyInsideTheClip)
{
    Texture texture(4, 4, 0x80FF8040, false, true);
    // Vertices at ±1e9 and ±1e30, one with u = 1e30, must still leave every write inside the clip.
    const std::vector<TexVertex> strip = {At(-1e9f, 5, 0xFFFFFFFF, .5f, .5f), At(1e9f, 5.5f, 0x80FFFFFF, .5f, .5f),
                                          At(5, 1e9f, 0xFF00FF00, .5f, .5f), At(1e30f, -1e30f, 0x40FFFFFF, 1e30f, -1)};
    // The clip covers columns 2 to 10 and rows 3 to 9 of the 14 by 14 canvas.
    Rect clip(2, 3, 9, 7);
    for (const TriangleTextureView* view :
         {static_cast<const TriangleTextureView*>(nullptr), static_cast<const TriangleTextureView*>(&texture.view)}) {
        Canvas canvas(14, 14, 0x12345678);
        Canvas before = canvas;
        Draw(canvas, clip, strip, view, Color(200, 100, 50, 240), true);
        EXPECT_EQ(WrittenOutside(canvas, before, clip), 0);
        EXPECT_GE(Changed(canvas, before), 24) << "rows 6 to 8 of the clip";
    }
}

TEST(TriangleStripTest, ClipRectanglesNearTheIntRangeNeitherWrapNorDraw)
{
    // Each rectangle either has a corner plus side past INT_MAX, such as INT_MAX - 4 + 100 or
    // INT_MAX + INT_MAX, or lies far off the canvas, and nothing may wrap back onto it.
    for (const Rect& clip :
         {Rect(INT_MAX - 4, 0, 100, 10), Rect(0, INT_MAX, 10, INT_MAX), Rect(INT_MIN, INT_MIN, 5, 5)}) {
        Canvas canvas(10, 10, 0);
        Draw(canvas, clip, kQuad, nullptr, Color::White, true);
        EXPECT_EQ(canvas, Canvas(10, 10, 0));
    }
}

TEST(TriangleStripTest, RandomStripsNeverWriteOutsideTheClip)
{
    std::mt19937 random(3);
    auto below = [&](uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random); };
    // Half the draws land within -6 to 26, around the 20-pixel canvas. The rest are a raw bit
    // pattern that may be NaN, infinite or huge, a value up to ±1e7, or a half-integer from -10 to
    // 30.
    auto coordinate = [&]() -> float {
        switch (below(6)) {
        case 0: {
            uint32_t bits = uint32_t(random());
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case 1:
            return std::uniform_real_distribution<float>(-1e7f, 1e7f)(random);
        case 2:
            return float(int(below(40)) - 10) + float(below(3)) * 0.5f;
        default:
            return std::uniform_real_distribution<float>(-6, 26)(random);
        }
    };
    Texture texture(5, 3, 0);
    for (uint32_t& texel : texture.texels) {
        texel = uint32_t(random());
    }
    for (int trial = 0; trial < 3000; ++trial) {
        // Strips of 3 to 8 vertices.
        std::vector<TexVertex> strip(3 + below(6));
        for (TexVertex& vertex : strip) {
            vertex = At(coordinate(), coordinate(), uint32_t(random()), coordinate(), coordinate());
        }
        if (trial % 4 == 0) {
            // A sliver: the third vertex almost on the line through the first two.
            strip[2].x = strip[0].x + (strip[1].x - strip[0].x) * 0.37f;
            strip[2].y = strip[0].y + (strip[1].y - strip[0].y) * 0.37f + 1e-4f;
        }
        // Clip corners of 0 to 11 with sides of 0 to 13 give both empty clips and clips running
        // past the canvas edge, since 11 + 13 = 24 > 20.
        Rect clip(int(below(12)), int(below(12)), int(below(14)), int(below(14)));
        const int formats[] = {kFormatArgb8888, kFormatRgb888, 0x77};
        Canvas canvas(20, 20, 0x5A5A5A5A);
        Canvas before = canvas;
        // The texture, colour, format, bilinear filtering and vertex colours are all picked at
        // random for each trial.
        RasterizeTriangleStrip(strip.data(), int(strip.size()), below(2) ? &texture.view : nullptr,
                               Color(int(below(256)), int(below(256)), int(below(256)), int(below(256))),
                               DrawModeNormal, clip, canvas.Origin(), canvas.Pitch(), formats[below(3)], below(2),
                               below(2));
        // Seed 3 replays the same trials, and the message names the first failing one.
        ASSERT_EQ(WrittenOutside(canvas, before, clip), 0) << "trial " << trial;
    }
}
