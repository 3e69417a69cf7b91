// Unscaled blits onto memory images: the worked examples, path choice, clipping at every edge, bad
// rectangles, and whole blits compared with the formulas applied pixel by pixel.
#include "ImageFixtures.h"
#include "PixelReference.h"
#include "graphics/MemoryImage.h"

#include <climits>
#include <gtest/gtest.h>
#include <random>

using namespace Tolm;
using namespace ImageFixtures;
namespace ref = PixelReference;

namespace {

// One single-pixel case: a source pixel drawn onto a destination pixel, with the exact ARGB value
// the blit must produce.
struct Example
{
    const char* name;
    uint32_t source;
    uint32_t dest;
    // Whether the destination's flags say it has transparent pixels (the general path) or not.
    bool destFlaggedTransparent;
    Color color;
    // 0 is normal, 1 additive; any other value draws nothing.
    int drawMode;
    uint32_t expected;
};

// Builds 1 x 1 source and destination images and blits the whole source at (0, 0), returning the
// resulting destination pixel.
uint32_t BlitOnePixel(const Example& e)
{
    MemoryImage source;
    Fill(source, 1, 1, {e.source});
    MemoryImage dest;
    Fill(dest, 1, 1, {e.dest});
    // Flags are forced after Fill so that the test picks the path, whatever Fill computed from the
    // pixel.
    dest.ForceAlphaFlags(e.destFlaggedTransparent, false);
    dest.Blit(&source, 0, 0, Rect(0, 0, 1, 1), e.color, e.drawMode);
    return dest.bits[0];
}

TEST(SoftwareBlitTest, WorkedExamplesGiveTheirExactPixels)
{
    const Color white = Color::White;
    // The general path weighs even an opaque source by 255 and shifts by 8, so white over black
    // comes out 0xFE per channel (255 * 255 >> 8 = 254), while the fast path copies 0xFF.
    Example examples[] = {
        {"opaque over opaque, fast path copies", 0xFFFFFFFF, 0xFF000000, false, white, 0, 0xFFFFFFFF},
        {"opaque over opaque, general path weighs 255", 0xFFFFFFFF, 0xFF000000, true, white, 0, 0xFFFEFEFE},
        {"half red over black, fast path", 0x80FF0000, 0xFF000000, false, white, 0, 0xFF7F0000},
        {"half red over black, general path", 0x80FF0000, 0xFF000000, true, white, 0, 0xFF7F0000},
        {"half red over clear", 0x80FF0000, 0x00000000, true, white, 0, 0x80FE0000},
        {"clear source pixel skipped", 0x00FF0000, 0x12345678, true, white, 0, 0x12345678},
        // Grey k = 255, l = 128, h = 128: red (254 * 128) >> 8, green ((0xFF00 * 128 * 255) >> 16) >> 8.
        {"translucent white takes the grey formula", 0xFFFFFFFF, 0xFF000000, false, Color(255, 255, 255, 128), 0,
         0xFF7F7F7F},
        // Red: ((0xFF0000 * 255 >> 8) * 255 >> 8) = 0xFD0200 -> 0xFD; green and blue 0.
        {"red tint", 0xFFFFFFFF, 0xFF000000, false, Color(255, 0, 0, 255), 0, 0xFFFD0000},
        // Grey k = 128, h = 255: red ((0xC8 * 128) >> 8) = 100 -> (100 * 255 + 0) >> 8 = 99.
        {"grey tint", 0xFFC8C8C8, 0xFF000000, false, Color(128, 128, 128, 255), 0, 0xFF636363},
        {"fully transparent tint draws nothing", 0xFFFFFFFF, 0xFF000000, false, Color(255, 0, 0, 0), 0, 0xFF000000},
        {"additive adds and keeps the destination alpha", 0xFF204060, 0x80F0F0F0, false, white, 1, 0x80FFFFFF},
        {"additive onto clear stays clear", 0xFF204060, 0x00000000, false, white, 1, 0x00204060},
        // c' = (255 * 128) / 255 = 128: 0x80 * 0xFF >> 8 = 0x7F.
        {"additive tint", 0xFF8080FF, 0xFF000000, false, Color(0, 0, 255, 128), 1, 0xFF00007F},
        // Clamped to (255, 0, 255, 255), which is tinted: (255 * 255) >> 8 = 254.
        {"out-of-range colour is clamped", 0xFFFFFFFF, 0xFF000000, false, Color(300, -5, 255, 999), 1, 0xFFFE00FE},
        {"draw mode 2 draws nothing", 0xFFFFFFFF, 0xFF000000, false, white, 2, 0xFF000000},
    };
    // The streamed message is evaluated only when the check fails, and each call blits onto fresh
    // images, so the second BlitOnePixel repeats the same result for the printout.
    for (const Example& e : examples) {
        EXPECT_EQ(BlitOnePixel(e), e.expected) << e.name << std::hex << " got " << BlitOnePixel(e);
    }
}

// Additive mode weighs the source by its alpha only when the source image has partial alpha;
// otherwise it adds the colour channels as they are.
TEST(SoftwareBlitTest, AdditiveWeighsByAlphaOnlyWhenTheSourceHasPartialAlpha)
{
    MemoryImage solid;
    // Only alphas 0xFF and 0x00, so the image has no partial alpha: 0x40 + 0x80 = 0xC0, and the
    // clear pixel still adds 0x102030 to give 0x90A0B0.
    Fill(solid, 2, 1, {0xFF404040, 0x00102030});
    MemoryImage dest;
    FillWith(dest, 2, 1, 0xFF808080);
    dest.Blit(&solid, 0, 0, Rect(0, 0, 2, 1), Color::White, DrawModeAdditive);
    // The clear pixel is not black, so it brightens the destination too.
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{0xFFC0C0C0, 0xFF90A0B0}));

    MemoryImage soft;
    // An alpha of 0x80 marks the image as partial: 0x40 weighed by half adds 0x20, giving 0xA0,
    // and the clear pixel's weight 0 leaves 0x808080.
    Fill(soft, 2, 1, {0x80404040, 0x00102030});
    FillWith(dest, 2, 1, 0xFF808080);
    dest.Blit(&soft, 0, 0, Rect(0, 0, 2, 1), Color::White, DrawModeAdditive);
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{0xFFA0A0A0, 0xFF808080}));
}

// Pixels written after Fill without NoteBitsChanged are not seen by the alpha flags.
TEST(SoftwareBlitTest, AdditiveUsesTheSourceFlagAsLastComputed)
{
    MemoryImage source;
    Fill(source, 1, 1, {0xFF404040});
    // The flags still say opaque, so the additive blit adds 0x40 unweighted instead of halving it.
    source.bits[0] = 0x80404040;
    MemoryImage dest;
    FillWith(dest, 1, 1, 0xFF000000);
    dest.Blit(&source, 0, 0, Rect(0, 0, 1, 1), Color::White, DrawModeAdditive);
    EXPECT_EQ(dest.bits[0], 0xFF404040u);
}

// After NoteBitsChanged the destination's stale opaque flags are still used as they stand.
TEST(SoftwareBlitTest, OpaqueDestinationFlagsAreTakenAsLastComputed)
{
    MemoryImage source;
    Fill(source, 1, 1, {0x80FF0000});
    MemoryImage dest;
    FillWith(dest, 1, 1, 0xFF000000);
    // The destination pixel is now clear, yet the fast path blends as if it were opaque and gives
    // 0xFF7F0000, not the 0x80FE0000 the general path gives over a clear pixel.
    dest.bits[0] = 0x00000000;
    dest.NoteBitsChanged();
    dest.Blit(&source, 0, 0, Rect(0, 0, 1, 1), Color::White, DrawModeNormal);
    EXPECT_EQ(dest.bits[0], 0xFF7F0000u);
}

// A fast-path blit recomputes the source flags that NoteBitsChanged marked stale.
TEST(SoftwareBlitTest, FastPathBringsTheSourceFlagsUpToDate)
{
    MemoryImage source;
    Fill(source, 2, 1, {0xFF000000, 0xFF000000});
    // The 0x40 alpha is the only partial pixel, so the recomputed flags must report partial alpha.
    source.bits[1] = 0x40000000;
    source.NoteBitsChanged();
    MemoryImage dest;
    FillWith(dest, 2, 1, 0xFFFFFFFF);
    dest.Blit(&source, 0, 0, Rect(0, 0, 2, 1), Color::White, DrawModeNormal);
    EXPECT_TRUE(source.hasPartialAlpha);
    EXPECT_FALSE(source.bitsChanged);
}

// bitsChangedCount rises by one for every blit that is accepted, even an empty or negative one
// that draws nothing; refused draws leave it alone.
TEST(SoftwareBlitTest, CountsAChangeUnlessTheDrawIsRefused)
{
    MemoryImage source;
    FillWith(source, 2, 2, 0xFFFFFFFF);
    // A plain Image rather than a MemoryImage, which the blit refuses as a source.
    Image notMemory;
    struct Case
    {
        const char* name;
        Image* source;
        Rect sourceRect;
        int drawMode;
        int counted;
    } cases[] = {
        {"normal", &source, {0, 0, 2, 2}, 0, 1},
        {"additive", &source, {0, 0, 2, 2}, 1, 1},
        {"empty rectangle", &source, {0, 0, 0, 2}, 0, 1},
        {"negative rectangle", &source, {0, 0, -3, 2}, 0, 1},
        {"draw mode 2", &source, {0, 0, 2, 2}, 2, 0},
        {"not a memory image", &notMemory, {0, 0, 2, 2}, 0, 0},
        {"no source", nullptr, {0, 0, 2, 2}, 0, 0},
        {"source rectangle left of the source", &source, {-1, 0, 2, 2}, 0, 0},
        {"source rectangle above the source", &source, {0, -1, 2, 2}, 0, 0},
        {"source rectangle past the right", &source, {1, 0, 2, 2}, 0, 0},
        {"source rectangle past the bottom", &source, {0, 1, 2, 2}, 0, 0},
    };
    // Each case blits at (1, 1) onto a fresh opaque black 4 x 4 destination.
    for (const Case& c : cases) {
        MemoryImage dest;
        FillWith(dest, 4, 4, 0xFF000000);
        int before = dest.bitsChangedCount;
        dest.Blit(c.source, 1, 1, c.sourceRect, Color::White, c.drawMode);
        EXPECT_EQ(dest.bitsChangedCount - before, c.counted) << c.name;
        // The pixels are checked only where nothing can have been drawn: refused draws and
        // rectangles of width zero or less.
        if (c.counted == 0 || c.sourceRect.width <= 0) {
            EXPECT_EQ(Pixels(dest), std::vector<uint32_t>(16, 0xFF000000)) << c.name;
        }
    }
}

// The blit as the formulas state it, pixel by pixel over whole images, the fast path walking its runs.
std::vector<uint32_t> ExpectedBlit(const std::vector<uint32_t>& source, int sourceWidth, std::vector<uint32_t> dest,
                                   int destWidth, int destHeight, int x, int y, const Rect& sourceRect,
                                   const Color& color, int drawMode, bool fastPath, bool sourcePartial)
{
    // White needs all four channels at 255; grey is any other colour with equal red, green and
    // blue whatever its alpha, so (255, 255, 255, 128) takes the grey formula.
    bool white = color.red == 255 && color.green == 255 && color.blue == 255 && color.alpha == 255;
    bool grey = !white && color.red == color.green && color.green == color.blue;
    // Clear is 0, opaque 1 and partial 2: the classes that split the fast path into runs.
    auto alphaClass = [](uint32_t p) { return p >> 24 == 0 ? 0 : p >> 24 == 255 ? 1 : 2; };
    for (int row = 0; row < sourceRect.height; ++row) {
        int destY = y + row;
        // The column moves on by the run length at the bottom of the loop, not by one.
        for (int column = 0; column < sourceRect.width;) {
            int sx = sourceRect.x + column, sy = sourceRect.y + row;
            int destX = x + column;
            uint32_t s = source[std::size_t(sy * sourceWidth + sx)];
            int length = 1;
            // A run grows while the next pixel in the source row has the first pixel's class, up
            // to 255 pixels and the end of the source row rather than of the rectangle, and is
            // then cut to the columns left; for example 300 opaque pixels from the rectangle's
            // left edge with width 61 give a run of min(255, 61) = 61.
            if (drawMode == 0 && fastPath) {
                while (sx + length < sourceWidth && length < 255 &&
                       alphaClass(source[std::size_t(sy * sourceWidth + sx + length)]) == alphaClass(s)) {
                    ++length;
                }
                length = std::min(length, sourceRect.width - column);
            }
            for (int i = 0; i < length; ++i) {
                int dx = destX + i;
                uint32_t p = source[std::size_t(sy * sourceWidth + sx + i)];
                // Destination pixels outside the image are skipped one by one, while the source
                // index still advances through the run.
                if (dx < 0 || destY < 0 || dx >= destWidth || destY >= destHeight) {
                    continue;
                }
                uint32_t& d = dest[std::size_t(destY * destWidth + dx)];
                uint32_t r = uint32_t(color.red), g = uint32_t(color.green), b = uint32_t(color.blue),
                         a = uint32_t(color.alpha);
                if (drawMode == 1) {
                    d = white ? ref::AddWhite(p, d, sourcePartial) : ref::AddTinted(p, d, r, g, b, a, sourcePartial);
                } else if (fastPath) {
                    // Every pixel of a run is handled by the class of its first pixel s: opaque
                    // copied, clear skipped, partial blended onto an opaque destination.
                    uint32_t firstAlpha = s >> 24;
                    d = firstAlpha == 255 ? p : firstAlpha == 0 ? d : ref::BlendOntoOpaque(p, d);
                } else {
                    d = white  ? ref::BlendWhite(p, d)
                        : grey ? ref::BlendGrey(p, d, r, a)
                               : ref::BlendOther(p, d, r, g, b, a);
                }
            }
            column += length;
        }
    }
    return dest;
}

// Random images shared by the whole-blit tests below.
class RandomBlitTest : public testing::Test
{
protected:
    // A fixed seed keeps every run's images, and so any failure, the same.
    std::mt19937 engine{99};

    uint32_t RandomPixel()
    {
        // A third of pixels are clear, a third opaque, and a third take a random alpha that can
        // itself be 0 or 255.
        uint32_t pick = uint32_t(engine()) % 3;
        uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : uint32_t(engine()) & 0xFF;
        return (alpha << 24) | (uint32_t(engine()) & 0x00FFFFFF);
    }

    // Pixels in runs of random length, so that the run table has long and short runs of each class.
    std::vector<uint32_t> RandomImage(int width, int height)
    {
        std::vector<uint32_t> pixels;
        while (pixels.size() < std::size_t(width * height)) {
            uint32_t p = RandomPixel();
            // Each run keeps p's alpha for 1 to 40 pixels with fresh random colour bits per pixel,
            // so run boundaries fall between alpha classes.
            int length = 1 + int(engine() % 40);
            for (int i = 0; i < length; ++i) {
                pixels.push_back((p & 0xFF000000) | (uint32_t(engine()) & 0x00FFFFFF));
            }
        }
        // The last run may overshoot the image, so the vector is trimmed to exactly width *
        // height.
        pixels.resize(std::size_t(width * height));
        return pixels;
    }
};

TEST_F(RandomBlitTest, WholeBlitsMatchTheFormulasInEveryModeAndPath)
{
    // The 61 x 19 part drawn at (13, 9) lands on columns 13 to 73 and rows 9 to 27, inside the 90
    // x 40 destination, so these cases exercise the formulas without clipping.
    const int sw = 70, sh = 23, dw = 90, dh = 40;
    struct Case
    {
        const char* name;
        Color color;
        int drawMode;
        bool destOpaque;
    } cases[] = {
        {"fast path", Color::White, 0, true},
        {"general white", Color::White, 0, false},
        {"grey", Color(77, 77, 77, 200), 0, true},
        {"tinted", Color(250, 100, 3, 180), 0, false},
        {"additive", Color::White, 1, true},
        {"additive tinted", Color(20, 255, 140, 90), 1, false},
        {"half-alpha white is grey", Color(255, 255, 255, 128), 0, true},
    };
    for (const Case& c : cases) {
        for (bool partialSource : {false, true}) {
            std::vector<uint32_t> sourcePixels = RandomImage(sw, sh);
            if (!partialSource) {
                for (uint32_t& p : sourcePixels) {
                    // Alphas of 128 or more become 255 and the rest 0, so the source has no
                    // partial alpha and additive mode adds unweighted.
                    p = (p >> 24) >= 128 ? (p | 0xFF000000) : (p & 0x00FFFFFF);
                }
            }
            std::vector<uint32_t> destPixels = RandomImage(dw, dh);
            MemoryImage source;
            Fill(source, sw, sh, sourcePixels);
            MemoryImage dest;
            Fill(dest, dw, dh, destPixels);
            // The first argument chooses the general path when the case says the destination is
            // not opaque.
            dest.ForceAlphaFlags(!c.destOpaque, false);
            Rect part(5, 2, 61, 19);
            dest.Blit(&source, 13, 9, part, c.color, c.drawMode);
            // The fast path is expected only for an opaque destination, normal mode and plain
            // white, the same choice the worked examples show.
            bool fast = c.destOpaque && c.drawMode == 0 && c.color.alpha == 255 && c.color.red == 255 &&
                        c.color.green == 255 && c.color.blue == 255;
            EXPECT_EQ(Pixels(dest), ExpectedBlit(sourcePixels, sw, destPixels, dw, dh, 13, 9, part, c.color, c.drawMode,
                                                 fast, partialSource))
                << c.name << (partialSource ? " with partial alpha" : "");
        }
    }
}

// An opaque source onto an opaque destination is its rows copied; flags forced opaque over pixels that are
// not leave the run table to skip and blend them as before.
TEST_F(RandomBlitTest, OpaqueSourcesAreCopiedAndForcedFlagsLeaveItToTheRuns)
{
    // The 140 x 7 part at (20, 5) covers destination columns 20 to 159 of 170, so runs up to 140
    // long are copied without clipping.
    const int sw = 150, sh = 9, dw = 170, dh = 14;
    std::vector<uint32_t> opaquePixels = RandomImage(sw, sh);
    for (uint32_t& p : opaquePixels) {
        p |= 0xFF000000;
    }
    struct Case
    {
        const char* name;
        std::vector<uint32_t> pixels;
        bool forced;
    } cases[] = {
        {"opaque source", opaquePixels, false},
        {"forced opaque flags", RandomImage(sw, sh), true},
    };
    std::vector<uint32_t> destPixels = RandomImage(dw, dh);
    Rect part(3, 1, 140, 7);
    for (const Case& c : cases) {
        MemoryImage source;
        Fill(source, sw, sh, c.pixels);
        // Forced flags claim an opaque source over clear and partial runs; the expectation still
        // uses the run formulas, so clear pixels are skipped and partial ones blended rather than
        // copied.
        if (c.forced) {
            source.ForceAlphaFlags(false, false);
        }
        MemoryImage dest;
        Fill(dest, dw, dh, destPixels);
        dest.ForceAlphaFlags(false, false);
        dest.Blit(&source, 20, 5, part, Color::White, DrawModeNormal);
        EXPECT_EQ(Pixels(dest),
                  ExpectedBlit(c.pixels, sw, destPixels, dw, dh, 20, 5, part, Color::White, 0, true, false))
            << c.name;
    }
    // Mirrored, the copied rows come out reversed.
    MemoryImage source;
    Fill(source, sw, sh, opaquePixels);
    MemoryImage dest;
    Fill(dest, dw, dh, destPixels);
    dest.ForceAlphaFlags(false, false);
    // Mirrored, destination column c takes source x = part.x + part.width - 1 - c: column 0 takes
    // x 142 and column 139 takes x 3.
    dest.BlitMirror(&source, 20, 5, part, Color::White, DrawModeNormal);
    for (int row = 0; row < part.height; ++row) {
        for (int column = 0; column < part.width; ++column) {
            uint32_t expected = opaquePixels[std::size_t((part.y + row) * sw + part.x + part.width - 1 - column)];
            ASSERT_EQ(dest.bits[std::size_t((5 + row) * dw + 20 + column)], expected) << row << ", " << column;
        }
    }
}

// Small sprites, and pictures wide enough for long runs, cut at every edge: on the run-length path over an
// opaque destination and on the general one.
TEST_F(RandomBlitTest, BlitsAreClippedAtEveryEdgeOfTheDestination)
{
    // The two paths under test: plain white over an opaque destination, and a tint over one
    // flagged as transparent.
    struct Path
    {
        const char* name;
        Color color;
        bool destOpaque;
    } paths[] = {
        {"run-length path", Color::White, true},
        {"general path", Color(200, 100, 50, 255), false},
    };
    // 8 gives small sprites; 150 gives rows long enough for runs that cross the destination's
    // edges.
    for (int size : {8, 150}) {
        std::vector<uint32_t> sourcePixels = RandomImage(size, size);
        // Runs of 70 clear and 70 opaque pixels in the wide picture, skipped and copied whole.
        for (int y = 0; size > 100 && y < size; ++y) {
            for (int x = 0; x < 70; ++x) {
                // In the wide picture row y gets 70 clear pixels starting at column y and 70
                // opaque ones starting at y + 75, wrapping round the row, so the long runs begin
                // at a different column in each row.
                sourcePixels[std::size_t(y * size + (y + x) % size)] &= 0x00FFFFFF;
                sourcePixels[std::size_t(y * size + (y + 75 + x) % size)] |= 0xFF000000;
            }
        }
        std::vector<uint32_t> destPixels = RandomImage(size, size);
        // d is 1 for size 8 and 18 for size 150, so each case shifts by the same fraction of the
        // picture.
        int d = size / 8;
        struct Case
        {
            const char* name;
            int x, y;
        } cases[] = {
            {"left", -3 * d, d},        {"right", 5 * d, d},     {"top", 2 * d, -6 * d},     {"bottom", d, 7 * d},
            {"corner", -7 * d, -7 * d}, {"far away", 50 * d, 0}, {"far left", -size - 1, 0},
        };
        // Left, right, top, bottom and corner cut one or two edges; far away and far left (x =
        // -size - 1) put the whole source outside.
        for (const Case& c : cases) {
            for (int drawMode : {0, 1}) {
                for (const Path& path : paths) {
                    MemoryImage source;
                    Fill(source, size, size, sourcePixels);
                    MemoryImage dest;
                    Fill(dest, size, size, destPixels);
                    // Both flags follow the path so the general path sees a destination flagged as
                    // transparent.
                    dest.ForceAlphaFlags(!path.destOpaque, !path.destOpaque);
                    dest.Blit(&source, c.x, c.y, Rect(0, 0, size, size), path.color, drawMode);
                    // The expectation takes source.hasPartialAlpha as the blit left it, since the
                    // flags were computed from the random pixels.
                    EXPECT_EQ(Pixels(dest), ExpectedBlit(sourcePixels, size, destPixels, size, size, c.x, c.y,
                                                         Rect(0, 0, size, size), path.color, drawMode,
                                                         path.destOpaque && drawMode == 0, source.hasPartialAlpha))
                        << c.name << " mode " << drawMode << " " << path.name << " size " << size;
                }
            }
        }
    }
}

// Drawing from a palette image must give the same pixels as drawing from the same colours stored
// directly.
TEST_F(RandomBlitTest, PaletteSourceDrawsLikeItsPixels)
{
    // Four colours: opaque, half white, clear and three-quarter alpha, so the palette source has
    // every alpha class.
    std::vector<uint32_t> colours{0xFF102030, 0x80FFFFFF, 0x00000000, 0xC0336699};
    std::vector<uint32_t> sourcePixels;
    for (int i = 0; i < 20 * 6; ++i) {
        sourcePixels.push_back(colours[engine() % colours.size()]);
    }
    std::vector<uint32_t> destPixels = RandomImage(20, 6);
    for (bool opaque : {true, false}) {
        MemoryImage palette;
        Fill(palette, 20, 6, sourcePixels);
        // Four colours fit a palette, so the conversion must succeed.
        ASSERT_TRUE(palette.ConvertToPalette());
        MemoryImage plain;
        Fill(plain, 20, 6, sourcePixels);
        MemoryImage first, second;
        Fill(first, 20, 6, destPixels);
        Fill(second, 20, 6, destPixels);
        first.ForceAlphaFlags(!opaque, false);
        second.ForceAlphaFlags(!opaque, false);
        // Both blits use the same 18 x 4 part from (1, 1) onto identical destinations, on the fast
        // path when opaque and the general one otherwise.
        first.Blit(&palette, 0, 0, Rect(1, 1, 18, 4), Color::White, DrawModeNormal);
        second.Blit(&plain, 0, 0, Rect(1, 1, 18, 4), Color::White, DrawModeNormal);
        EXPECT_EQ(Pixels(first), Pixels(second));
        EXPECT_TRUE(palette.colorTable) << "drawing from a palette image keeps its palette form";
    }
}

// Blitting an image onto itself at an offset must read every source pixel as it was before any
// were written.
TEST_F(RandomBlitTest, BlitOntoItselfSeesThePixelsAsTheyWereBefore)
{
    std::vector<uint32_t> pixels = RandomImage(16, 8);
    MemoryImage image;
    Fill(image, 16, 8, pixels);
    // Forcing both flags puts the blit on the general path with partial alpha, matching fast false
    // and sourcePartial true below.
    image.ForceAlphaFlags(true, true);
    // The 12 x 5 part lands at (3, 2), so the rows and columns written overlap those still to be
    // read.
    image.Blit(&image, 3, 2, Rect(0, 0, 12, 5), Color::White, DrawModeNormal);
    EXPECT_EQ(Pixels(image),
              ExpectedBlit(pixels, 16, pixels, 16, 8, 3, 2, Rect(0, 0, 12, 5), Color::White, 0, false, true));
}

// Positions at the ends of the int range would overflow if the rectangle's width were added to
// them; -50 and 9 lie just outside the 4 x 4 image.
TEST(SoftwareBlitTest, PositionsFarOutsideDrawNothingAndNeverOverflow)
{
    MemoryImage source;
    FillWith(source, 4, 4, 0xFFFFFFFF);
    MemoryImage dest;
    FillWith(dest, 4, 4, 0xFF000000);
    for (int x : {INT_MIN, INT_MIN + 2, -50, 9, INT_MAX - 2, INT_MAX}) {
        dest.Blit(&source, x, 0, Rect(0, 0, 4, 4), Color::White, DrawModeNormal);
        dest.Blit(&source, 0, x, Rect(0, 0, 4, 4), Color::White, DrawModeAdditive);
        // Stretch blits are checked the same way, with the destination rectangle placed at x on
        // both axes.
        dest.StretchBlit(&source, Rect(x, x, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, DrawModeNormal,
                         false);
        // A destination width of INT_MAX makes the right edge overflow if it were added to x = 0.
        dest.StretchBlit(&source, Rect(0, x, INT_MAX, 3), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White,
                         DrawModeNormal, true);
    }
    // No draw may touch the destination, whichever axis or mode.
    EXPECT_EQ(Pixels(dest), std::vector<uint32_t>(16, 0xFF000000));
}

} // namespace
