// Draws every fill, line and blit mode onto one 256 x 256 image and writes it to
// "graphics_test_card.png" in the working folder, to be looked at. Row by row: fills (opaque, translucent,
// coverage ramp, cleared hole); lines (normal, additive, smooth fans, an outline); blits of a round sprite
// (run-length path, general path, grey tint, colour tint, additive, additive tinted, palette source,
// clipped at the card's edge); stretched blits (smooth up and down, nearest pixel, tinted nearest pixel
// that draws nothing).
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/PngFile.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Tolm;

namespace {

// A round sprite: opaque inside, a soft edge, clear corners, and a colour that changes across it.
void MakeSprite(MemoryImage& sprite, int size)
{
    // Pixels are stored row-major, one packed value per pixel, so pixel (x, y) sits at y * size +
    // x.
    std::vector<uint32_t> pixels(std::size_t(size * size));
    double radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double distance = std::hypot(x + 0.5 - radius, y + 0.5 - radius);
            // Alpha rises from 0 to 255 over the outer 4 pixels of the circle. With size 32
            // (radius 16), a pixel 14 from the centre gets (16 - 14) / 4 = 0.5, truncated to 127;
            // the corner pixel (0, 0) is about 21.9 away and clamps to 0; pixels nearer than 12
            // are fully opaque.
            uint32_t alpha = uint32_t(std::clamp((radius - distance) / 4.0, 0.0, 1.0) * 255);
            // Alpha goes in the top byte, red falls from 255 as x grows, green rises with y, and
            // blue stays 0xC0. For x = 16 and size 32, red is 255 - 4080 / 32 = 255 - 127 = 128.
            pixels[std::size_t(y * size + x)] =
                (alpha << 24) | (uint32_t(255 - x * 255 / size) << 16) | (uint32_t(y * 255 / size) << 8) | 0xC0;
        }
    }
    sprite.SetBits(pixels.data(), size, size, true);
}

void DrawBackground(MemoryImage& card)
{
    Graphics g(&card);
    // The checkerboard uses 8 x 8 squares. Because x and y are multiples of 8, (x + y) / 8 is x /
    // 8 + y / 8, so odd sums get the darker grey and even sums the lighter (100, 100, 110) that
    // the test checks at the end.
    for (int y = 0; y < 256; y += 8) {
        for (int x = 0; x < 256; x += 8) {
            g.SetColor(((x + y) / 8) % 2 ? Color(70, 70, 80) : Color(100, 100, 110));
            g.FillRect(x, y, 8, 8);
        }
    }
}

void DrawFills(MemoryImage& card)
{
    Graphics g(&card);
    // The half-transparent green box (x 24..59, y 16..43) overlaps the opaque red one (x 4..39, y
    // 4..39), so their shared corner shows normal blending.
    g.SetColor(Color(220, 40, 40));
    g.FillRect(4, 4, 36, 36);
    g.SetColor(Color(40, 200, 60, 128));
    g.FillRect(24, 16, 36, 28);
    g.SetColor(Color(60, 80, 240, 90));
    // Additive mode stays set on this context until it is reset below. The blue box at x 44..73
    // adds onto the right edge of the green box.
    g.SetDrawMode(DrawModeAdditive);
    g.FillRect(44, 4, 30, 30);
    // The coverage ramp is 20 rows of 100 values, running from 0 at i = 0 to 255 at i = 99; i = 50
    // gives 12750 / 99 = 128. The first span field steps from 8 to 27, matching the ramp's rows.
    std::vector<unsigned char> ramp(100 * 20);
    std::vector<FillSpan> spans;
    for (int row = 0; row < 20; ++row) {
        for (int i = 0; i < 100; ++i) {
            ramp[std::size_t(row * 100 + i)] = (unsigned char)(i * 255 / 99);
        }
        spans.push_back(FillSpan{8 + row, 80, 100});
    }
    // Called on the image directly with DrawModeNormal, so the context's additive mode does not
    // apply here.
    card.FillSpansWithCoverage(spans.data(), int(spans.size()), Color(255, 230, 80), DrawModeNormal, ramp.data(), 80, 8,
                               100, 0);
    // The hole covers x 200..223 and y 8..31. The white box below overlaps only its lower-left
    // part (x 200..209, y 20..31), so the point the test checks, (210, 12), stays cleared.
    card.ClearRect(Rect(200, 8, 24, 24));
    g.SetColor(Color(255, 255, 255, 160));
    // Resetting to normal before the last box keeps it from adding onto the hole.
    g.SetDrawMode(DrawModeNormal);
    g.FillRect(190, 20, 20, 20);
}

void DrawFan(MemoryImage& card, int cx, int cy, const Color& color, int drawMode, bool smooth)
{
    for (int i = 0; i < 12; ++i) {
        // The 12 rays step by 15 degrees from 0 to 165. Odd rays are flipped below the centre, so
        // the fan spreads on both sides: i = 1 ends about (cx + 19.3, cy + 5.2), and i = 2 ends
        // about (cx + 17.3, cy - 10).
        double angle = i * 3.14159265 / 12;
        double x = cx + 20 * std::cos(angle), y = cy + 20 * std::sin(angle) * (i % 2 ? 1 : -1);
        if (smooth) {
            card.DrawLineSmooth(cx, cy, x, y, color, drawMode);
        } else {
            card.DrawLine(cx, cy, x, y, color, drawMode);
        }
    }
}

void DrawLines(MemoryImage& card)
{
    // The four fans are 50 pixels apart along y = 72: opaque, translucent orange, additive blue,
    // and smooth white.
    DrawFan(card, 28, 72, Color(255, 255, 255), DrawModeNormal, false);
    DrawFan(card, 78, 72, Color(255, 160, 40, 160), DrawModeNormal, false);
    DrawFan(card, 128, 72, Color(80, 120, 255), DrawModeAdditive, false);
    DrawFan(card, 178, 72, Color(255, 255, 255), DrawModeNormal, true);
    Graphics g(&card);
    g.SetColor(Color(255, 255, 0));
    // The yellow outline spans x 206..250 and y 52..92, and the line runs from corner to corner
    // inside it.
    g.DrawRect(206, 52, 44, 40);
    g.DrawLine(206, 52, 250, 92);
}

void DrawBlits(MemoryImage& card, MemoryImage& sprite)
{
    Rect whole(0, 0, sprite.width, sprite.height);
    // Sprites sit in a row at y = 100, 32 pixels apart. The first blit runs before the alpha flags
    // are forced, which separates it from the blits after it in the header's order.
    card.Blit(&sprite, 2, 100, whole, Color::White, DrawModeNormal);
    card.ForceAlphaFlags(true, true);
    card.Blit(&sprite, 34, 100, whole, Color::White, DrawModeNormal);
    card.Blit(&sprite, 66, 100, whole, Color(255, 255, 255, 128), DrawModeNormal);
    card.Blit(&sprite, 98, 100, whole, Color(255, 120, 0, 255), DrawModeNormal);
    card.Blit(&sprite, 130, 100, whole, Color::White, DrawModeAdditive);
    card.Blit(&sprite, 162, 100, whole, Color(0, 255, 120, 200), DrawModeAdditive);
    MemoryImage palette;
    std::vector<uint32_t> stripes(32 * 32);
    for (std::size_t i = 0; i < stripes.size(); ++i) {
        // The stripes come in groups of 4 pixels. Odd groups are opaque (0xFFFFD040). Even groups
        // are half-alpha red on even rows (i % 64 < 32 picks the first 32-pixel row of each pair)
        // and clear on odd rows. For example, i = 0 is red, i = 4 is opaque, and i = 32 (row 1) is
        // clear.
        stripes[i] = (i / 4) % 2 ? 0xFFFFD040 : (i % 64 < 32 ? 0x80FF0000 : 0x00000000);
    }
    palette.SetBits(stripes.data(), 32, 32, true);
    palette.ConvertToPalette();
    card.Blit(&palette, 194, 100, Rect(0, 0, 32, 32), Color::White, DrawModeNormal);
    // A 32-wide sprite at x = 240 reaches x = 271, so its right 16 columns fall outside the
    // 256-wide card and must be clipped.
    card.Blit(&sprite, 240, 100, whole, Color::White, DrawModeNormal);
    // The flags are switched back off so the stretches below do not inherit them.
    card.ForceAlphaFlags(false, false);
}

void DrawStretches(MemoryImage& card, MemoryImage& sprite)
{
    Rect whole(0, 0, sprite.width, sprite.height);
    Rect clip(0, 0, 256, 256);
    // The centre 16 x 16 of the sprite (8..23) is drawn at 64 x 64, four times larger with
    // smoothing.
    card.StretchBlit(&sprite, Rect(4, 140, 64, 64), Rect(8, 8, 16, 16), clip, Color::White, DrawModeNormal, false);
    // These two shrink the whole 32 x 32 sprite: first to 20 x 20, then to 10 x 40, which squashes
    // the width while stretching the height.
    card.StretchBlit(&sprite, Rect(72, 140, 20, 20), whole, clip, Color::White, DrawModeNormal, false);
    card.StretchBlit(&sprite, Rect(72, 164, 10, 40), whole, clip, Color::White, DrawModeNormal, false);
    // The last argument true selects nearest-pixel sampling, by the header's order.
    card.StretchBlit(&sprite, Rect(100, 140, 64, 64), whole, clip, Color::White, DrawModeNormal, true);
    // Per the header, this red-tinted nearest-pixel stretch draws nothing, so x 168..231, y
    // 140..203 keeps the background that the test checks.
    card.StretchBlit(&sprite, Rect(168, 140, 64, 64), whole, clip, Color(255, 0, 0, 255), DrawModeNormal, true);
    // The target reaches x 258 and y 260, but this clip stops at 240 x 250, so the right and
    // bottom edges are cut.
    card.StretchBlit(&sprite, Rect(168, 210, 90, 50), whole, Rect(0, 0, 240, 250), Color::White, DrawModeNormal, false);
    // The source band is sprite rows 12..19. It is stretched about 4.7 times across and 5 times
    // down.
    card.StretchBlit(&sprite, Rect(4, 210, 150, 40), Rect(0, 12, 32, 8), clip, Color::White, DrawModeNormal, false);
}

TEST(TestCardTest, EveryModeIsDrawnOnOneCardAndWrittenAsPng)
{
    MemoryImage card;
    card.Create(256, 256);
    DrawBackground(card);
    // Alpha flags are recomputed once the background is down and again after the fills, then
    // forcing is turned off before the lines and blits.
    card.UpdateAlphaFlags();
    MemoryImage sprite;
    MakeSprite(sprite, 32);
    DrawFills(card);
    card.UpdateAlphaFlags();
    card.ForceAlphaFlags(false, false);
    DrawLines(card);
    DrawBlits(card, sprite);
    DrawStretches(card, sprite);

    const std::string path = "graphics_test_card.png";
    // Writing and then reading back must reproduce all 65536 pixels exactly, so the PNG round trip
    // may not change any value.
    ASSERT_TRUE(PngFile::Write(path, card.width, card.height, card.GetBits()));
    int width = 0, height = 0;
    std::vector<uint32_t> read;
    ASSERT_TRUE(PngFile::Read(path, width, height, read));
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    EXPECT_EQ(read, std::vector<uint32_t>(card.GetBits(), card.GetBits() + 256 * 256));
    // The cleared hole stays clear; the tinted nearest-pixel stretch left its area untouched.
    EXPECT_EQ(card.GetBits()[12 * 256 + 210], 0u);
    // 0xFF64646E is opaque (100, 100, 110), the lighter square. Pixel (200, 170) lies in square
    // column 25 and row 21, and 25 + 21 = 46 is even.
    EXPECT_EQ(card.GetBits()[170 * 256 + 200], 0xFF64646Eu);
}

} // namespace
