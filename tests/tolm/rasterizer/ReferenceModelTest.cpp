// Every entry of the routine table, and the strip entry, against the independent reference model: random
// strips over random destinations, textures and colours, with the alphas where the arithmetic changes
// course, inside the destination and cut by clip rectangles, compared word for word including a guard band
// around the destination.
#include "RasterCanvas.h"
#include "ReferenceRasterizer.h"
#include "rasterizer/TriangleRoutineTable.h"
#include "rasterizer/TriangleStrip.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace Tolm;
using RasterTest::BasicCanvas;

namespace {

// A 20 by 16 destination, so with the 4-pixel guard band each canvas holds (20 + 8) * (16 + 8)
// pixels.
constexpr int kWidth = 20;
constexpr int kHeight = 16;
// Indexed by table index / 32, so indices 0-31 draw to the first format, 32-63 to the second, and
// so on; the test below uses 32-bit canvases for the first two blocks and 16-bit ones for the last
// two.
constexpr int kFormats[4] = {kFormatArgb8888, kFormatRgb888, kFormatRgb565, kFormatRgb555};

// The alphas at which thresholds, skips and divisions change.
constexpr uint32_t kAlphas[] = {0, 1, 7, 8, 9, 64, 127, 128, 129, 200, 239, 240, 241, 254, 255};

// Every random choice of a case comes from one Mersenne Twister seeded by the caller, so a failing
// seed replays the same textures, canvases and strips; the order of the calls fixes which values
// each draw gets.
class Scenario
{
public:
    explicit Scenario(uint32_t seed) : random(seed) {}

    uint32_t Alpha() { return kAlphas[Below(std::size(kAlphas))]; }

    // Half the channels are 0 or 255, a quarter each, so fully dark and saturated values turn up
    // far more often than uniform draws would give.
    uint32_t Channel()
    {
        switch (Below(4)) {
        case 0:
            return 0;
        case 1:
            return 255;
        default:
            return Below(256);
        }
    }

    uint32_t Word() { return Alpha() << 24 | Channel() << 16 | Channel() << 8 | Channel(); }

    Reference::Texture MakeTexture()
    {
        Reference::Texture texture;
        texture.width = 1 + int(Below(6));
        texture.height = 1 + int(Below(6));
        // One texture in four has every texel equal, so neighbouring samples never differ.
        bool uniform = Below(4) == 0;
        uint32_t shared = Word();
        for (int k = 0; k < texture.width * texture.height; ++k) {
            texture.texels.push_back(uniform ? shared : Word());
        }
        return texture;
    }

    // 32-bit pixels of one alpha kind, or 16-bit pixels of any value (bit 15 included).
    template <typename Pixel>
    BasicCanvas<Pixel> MakeCanvas()
    {
        // Mode 0 makes every 32-bit pixel opaque, 1 fully transparent, 2 picks alphas from kAlphas
        // and 3 any alpha; 16-bit pixels ignore the mode, but the colour and alpha draws still
        // consume random numbers.
        uint32_t mode = Below(4);
        // The extra pitch is 0 to sizeof(Pixel) - 1 bytes, and the reference rounds the pitch down
        // to whole pixels, so the rows it addresses still match the canvas layout.
        BasicCanvas<Pixel> canvas(kWidth, kHeight, 0, int(Below(sizeof(Pixel))));
        for (int y = -canvas.kGuard; y < kHeight + canvas.kGuard; ++y) {
            for (int x = -canvas.kGuard; x < kWidth + canvas.kGuard; ++x) {
                uint32_t color = Channel() << 16 | Channel() << 8 | Channel();
                uint32_t alpha = mode == 0 ? 255 : mode == 1 ? 0 : mode == 2 ? Alpha() : Below(256);
                canvas.At(x, y) = sizeof(Pixel) == 4 ? Pixel(alpha << 24 | color) : Pixel(Below(0x10000));
            }
        }
        return canvas;
    }

    // A coordinate inside -overhang .. limit - 1 + overhang, on whole or half pixels now and then.
    float Coordinate(int limit, float overhang)
    {
        float value = std::uniform_real_distribution<float>(-overhang, float(limit - 1) + overhang)(random);
        // Whole and half pixels each come up one time in five; the rest keep the raw value.
        switch (Below(5)) {
        case 0:
            return std::floor(value);
        case 1:
            return std::floor(value) + 0.5f;
        default:
            return value;
        }
    }

    // Fractions run past 0 and 1, so the scaled texture coordinates fall outside the texture and
    // the reference reads 0 for any index past the texel array.
    float TexelFraction() { return std::uniform_real_distribution<float>(-0.3f, 1.3f)(random); }

    // Vertices up to `overhang` pixels outside the destination.
    std::vector<TexVertex> MakeStrip(bool uniformColor, float overhang = 0)
    {
        // 3 to 6 vertices, giving 1 to 4 triangles.
        std::vector<TexVertex> strip(3 + Below(4));
        uint32_t shared = Word();
        float sharedU = TexelFraction(), sharedV = TexelFraction();
        bool uniformTexel = Below(4) == 0;
        for (TexVertex& vertex : strip) {
            vertex.x = Coordinate(kWidth, overhang);
            vertex.y = Coordinate(kHeight, overhang);
            vertex.u = uniformTexel ? sharedU : TexelFraction();
            vertex.v = uniformTexel ? sharedV : TexelFraction();
            vertex.color = uniformColor ? shared : Word();
        }
        return strip;
    }

    Color MakeColor()
    {
        if (Below(3) == 0) {
            return Color::White;
        }
        return Color(int(Channel()), int(Channel()), int(Channel()), int(Alpha()));
    }

    // A clip rectangle inside the destination, from a single pixel to the whole of it.
    Rect MakeClip()
    {
        // x below 10 and y below 8, then a width and height that keep the rectangle inside: with x
        // = 9 the width is 1 to 11.
        int x = int(Below(kWidth / 2));
        int y = int(Below(kHeight / 2));
        int width = 1 + int(Below(uint32_t(kWidth - x)));
        int height = 1 + int(Below(uint32_t(kHeight - y)));
        return Rect(x, y, width, height);
    }

    // Uniform over 0 .. bound - 1; every call here passes a bound of at least 2.
    uint32_t Below(uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random); }

private:
    std::mt19937 random;
};

// Converts a vertex the way the reference's DrawStrip does (u 0.5 on a 4-wide texture gives 2.0,
// 0x20000), but always fills the colour and texture fields, whatever the table entry uses.
FixedVertex ToFixed(const TexVertex& vertex, const Reference::Texture& texture)
{
    FixedVertex fixed = RasterTest::WithColor({}, vertex.color);
    fixed.x = int32_t(vertex.x * 65536.0f);
    fixed.y = int32_t(vertex.y * 65536.0f);
    fixed.u = int32_t(float(texture.width) * vertex.u * 65536.0f);
    fixed.v = int32_t(float(texture.height) * vertex.v * 65536.0f);
    return fixed;
}

Reference::Vertex ToReference(const FixedVertex& fixed)
{
    return {fixed.x, fixed.y, fixed.a, fixed.r, fixed.g, fixed.b, fixed.u, fixed.v};
}

// The strips of one table entry, with the routine and with the model, over the same random canvas.
template <typename Pixel>
void CompareEntry(int index, uint32_t seed)
{
    // The low five bits pick the features, with the bit meanings the reference's DrawTriangle
    // decodes: 16 textured, 8 blend, 4 vertex colours, 2 global colour, 1 bilinear.
    int entry = index % 32;
    // Seeds below 1000 keep each index's scenarios apart: index 3 with seed 7 gives 3007.
    Scenario scenario(uint32_t(index) * 1000 + seed);
    Reference::Texture texture = scenario.MakeTexture();
    BasicCanvas<Pixel> canvas = scenario.MakeCanvas<Pixel>();
    // The copy starts equal to the canvas, guard band included, so a pixel that only one side
    // writes shows up in the comparison.
    BasicCanvas<Pixel> expected = canvas;
    // Every third seed gives all vertices the same colour.
    std::vector<TexVertex> strip = scenario.MakeStrip(seed % 3 == 0);
    Color color = scenario.MakeColor();
    TriangleColor triangleColor{color.alpha, color.red, color.green, color.blue};
    TriangleTexture triangleTexture{texture.texels.data(), texture.width, texture.width * texture.height};

    // Consecutive triangles (i, i+1, i+2) go straight to the entry and the model with no clipping;
    // the strip's coordinates lie inside the destination.
    for (size_t i = 0; i + 2 < strip.size(); ++i) {
        FixedVertex fixed[3] = {ToFixed(strip[i], texture), ToFixed(strip[i + 1], texture),
                                ToFixed(strip[i + 2], texture)};
        Reference::Vertex model[3] = {ToReference(fixed[0]), ToReference(fixed[1]), ToReference(fixed[2])};
        DispatchTriangle(entry & 16, entry & 8, entry & 4, entry & 2, fixed, canvas.Origin(), canvas.Pitch(),
                         &triangleTexture, &triangleColor, kFormats[index / 32], entry & 1, canvas.Limits());
        Reference::DrawTriangle(index, model, expected.OriginBytes(), expected.Pitch(), &texture,
                                {color.alpha, color.red, color.green, color.blue});
    }
    ASSERT_EQ(canvas.Words(), expected.Words()) << "table index " << index << ", seed " << seed;
}

// Without clipping the strip lies inside the destination; with it the strip runs up to 8 pixels past the
// destination's sides and is drawn through a clip rectangle inside it.
template <typename Pixel>
void CompareStrip(Scenario& scenario, int format, uint32_t seed, bool clipped)
{
    Reference::Texture texture = scenario.MakeTexture();
    // Three strips in four are textured; the rest pass no texture to either side.
    bool textured = scenario.Below(4) != 0;
    bool hasTransparency = scenario.Below(2) == 0;
    bool hasSemiAlpha = scenario.Below(2) == 0;
    bool bilinear = scenario.Below(2) == 0;
    bool vertexColors = scenario.Below(2) == 0;
    Color color = scenario.MakeColor();
    BasicCanvas<Pixel> canvas = scenario.MakeCanvas<Pixel>();
    BasicCanvas<Pixel> expected = canvas;
    std::vector<TexVertex> strip = scenario.MakeStrip(false, clipped ? 8.0f : 0.0f);
    // Unclipped strips use the whole destination as their clip.
    Rect clip = clipped ? scenario.MakeClip() : canvas.Clip();

    TriangleTextureView view{texture.texels.data(), texture.width, texture.height, hasTransparency, hasSemiAlpha};
    RasterizeTriangleStrip(strip.data(), int(strip.size()), textured ? &view : nullptr, color, DrawModeNormal, clip,
                           canvas.Origin(), canvas.Pitch(), format, bilinear, vertexColors);
    Reference::DrawStrip(strip, textured ? &texture : nullptr, hasTransparency, hasSemiAlpha, color, clip,
                         expected.OriginBytes(), expected.Pitch(), format, bilinear, vertexColors);
    ASSERT_EQ(canvas.Words(), expected.Words()) << "seed " << seed;
}

void CompareStrips(uint32_t firstSeed, bool clipped)
{
    // Five choices, including 0x1234; every format except the two 16-bit ones is drawn on 32-bit
    // pixels.
    const int formats[] = {kFormatArgb8888, kFormatRgb888, 0x1234, kFormatRgb565, kFormatRgb555};
    // 3000 seeds from the first one; the clipped test starts at 100000, so its scenarios are never
    // the unclipped test's.
    for (uint32_t seed = firstSeed; seed < firstSeed + 3000; ++seed) {
        Scenario scenario(seed);
        int format = formats[scenario.Below(5)];
        if (format == kFormatRgb565 || format == kFormatRgb555) {
            CompareStrip<uint16_t>(scenario, format, seed, clipped);
        } else {
            CompareStrip<uint32_t>(scenario, format, seed, clipped);
        }
    }
}

} // namespace

TEST(TriangleReferenceModelTest, EveryTableEntryDrawsAsTheReferenceModel)
{
    // Indices 0-63 form the two 32-bit blocks and the rest are 16-bit, with 60 seeds each.
    for (int index = 0; index < kTriangleRoutineCount; ++index) {
        for (uint32_t seed = 0; seed < 60; ++seed) {
            if (index < 64) {
                CompareEntry<uint32_t>(index, seed);
            } else {
                CompareEntry<uint16_t>(index, seed);
            }
        }
    }
}

TEST(TriangleReferenceModelTest, StripEntryDrawsAsTheReferenceModel)
{
    CompareStrips(0, false);
}

TEST(TriangleReferenceModelTest, StripsCutByTheClipDrawAsTheReferenceModel)
{
    CompareStrips(100000, true);
}
