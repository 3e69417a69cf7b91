// Blits and stretched blits flipped left to right: the source's last column lands first, destination
// clipping on the left removes source columns on the right, and each pixel is combined as the plain blit
// would combine it.
#include "ImageFixtures.h"
#include "PixelReference.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Tolm;
using namespace ImageFixtures;

namespace {

// The four texels cover each alpha class the blit tells apart: A and D opaque, B half transparent
// at 0x80, C clear with alpha 0.
const uint32_t A = 0xFF112233, B = 0x80FF0000, C = 0x00ABCDEF, D = 0xFF00FF00;
// Back is opaque, which is the destination BlendOntoOpaque assumes.
const uint32_t Back = 0xFF404040;

TEST(MirrorBlitTest, RowComesOutReversedOntoAnOpaqueDestination)
{
    MemoryImage source, dest;
    Fill(source, 4, 1, {A, B, C, D});
    FillWith(dest, 6, 1, Back);
    // The 4-wide source placed at x = 1 fills columns 1 to 4 with D, C, B, A; column 2 keeps Back
    // because C is clear, and columns 0 and 5 lie outside the blit.
    dest.BlitMirror(&source, 1, 0, Rect(0, 0, 4, 1), Color::White, DrawModeNormal);
    // Opaque texels are copied, clear ones skipped, the half-transparent one blended by its alpha.
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{Back, D, Back, PixelReference::BlendOntoOpaque(B, Back), A, Back}));
}

TEST(MirrorBlitTest, DestinationCutOnTheLeftDropsSourceColumnsOnTheRight)
{
    MemoryImage source, dest;
    Fill(source, 4, 1, {A, B, C, D});
    FillWith(dest, 3, 1, Back);
    // Column -1 would show D; columns 0 to 2 show C, B, A.
    dest.BlitMirror(&source, -1, 0, Rect(0, 0, 4, 1), Color::White, DrawModeNormal);
    // Column 0 receives the clear C and keeps Back, column 1 blends B and column 2 takes A.
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{Back, PixelReference::BlendOntoOpaque(B, Back), A}));
    // Cut on the right instead: columns 1 and 2 show D and C, so only D lands.
    FillWith(dest, 3, 1, Back);
    // At x = 1 the reversed row would cover columns 1 to 4, but the destination is only 3 wide, so
    // column 1 takes D and column 2 keeps Back under the clear C.
    dest.BlitMirror(&source, 1, 0, Rect(0, 0, 4, 1), Color::White, DrawModeNormal);
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{Back, D, Back}));
}

TEST(MirrorBlitTest, EveryModeCombinesEachPixelAsThePlainBlitDoes)
{
    const std::vector<uint32_t> row = {A, B, C, D, 0x40102030, 0xC0FFFFFF};
    // The plain blit of the reversed row is what the mirrored blit of the original row must match
    // exactly.
    std::vector<uint32_t> reversed(row.rbegin(), row.rend());
    // Destination alphas run from 0 to 255, so each result also depends on the destination's alpha
    // and not only on the source texel.
    const std::vector<uint32_t> destRow = {0x00000000, 0x80808080, 0xFF000000, 0x20FF00FF, 0xFFFFFFFF, 0x10101010};
    struct Case
    {
        const char* name;
        Color color;
        int drawMode;
    };
    // Three normal-mode tints (white, a translucent grey and a coloured tint) and two additive
    // ones.
    const Case cases[] = {{"white", Color::White, DrawModeNormal},
                          {"grey", Color(128, 128, 128, 200), DrawModeNormal},
                          {"tinted", Color(255, 100, 0, 255), DrawModeNormal},
                          {"additive", Color::White, DrawModeAdditive},
                          {"additiveTinted", Color(20, 200, 90, 128), DrawModeAdditive}};
    for (const Case& c : cases) {
        for (bool palette : {false, true}) {
            MemoryImage source, plainSource, mirrored, plain;
            Fill(source, 6, 1, row);
            Fill(plainSource, 6, 1, reversed);
            // Only the mirrored source is converted, so the palette path of the mirror must give
            // the same pixels as a direct blit; the test stops if the conversion fails.
            if (palette) {
                ASSERT_TRUE(source.ConvertToPalette());
            }
            Fill(mirrored, 6, 1, destRow);
            Fill(plain, 6, 1, destRow);
            mirrored.BlitMirror(&source, 0, 0, Rect(0, 0, 6, 1), c.color, c.drawMode);
            plain.Blit(&plainSource, 0, 0, Rect(0, 0, 6, 1), c.color, c.drawMode);
            EXPECT_EQ(ReadPixels(mirrored), ReadPixels(plain)) << c.name << (palette ? " palette" : "");
        }
    }
    // The untinted mirror is also checked against BlendWhite; for example column 0 puts 0xC0FFFFFF
    // over 0x00000000, giving outA = 192 and h = 255, so the result is 0xC0FEFEFE.
    MemoryImage source, dest;
    Fill(source, 6, 1, row);
    Fill(dest, 6, 1, destRow);
    std::vector<uint32_t> expected(6);
    for (std::size_t i = 0; i < 6; ++i) {
        expected[i] = PixelReference::BlendWhite(reversed[i], destRow[i]);
    }
    dest.BlitMirror(&source, 0, 0, Rect(0, 0, 6, 1), Color::White, DrawModeNormal);
    EXPECT_EQ(Pixels(dest), expected);
}

TEST(MirrorBlitTest, DrawModeTwoAndSourcesOutsideTheImageDrawNothing)
{
    MemoryImage source, dest;
    Fill(source, 4, 1, {A, B, C, D});
    FillWith(dest, 6, 2, Back);
    // The count is read before the five calls and must not change, so none of them may mark the
    // image as changed.
    int count = dest.bitsChangedCount;
    dest.BlitMirror(&source, 0, 0, Rect(0, 0, 4, 1), Color::White, 2);
    // The source rectangles start one column left of the 4-wide source or end one past it; they
    // are refused whole rather than clipped, as the unchanged pixels show.
    dest.BlitMirror(&source, 0, 0, Rect(-1, 0, 4, 1), Color::White, DrawModeNormal);
    dest.BlitMirror(&source, 0, 0, Rect(1, 0, 4, 1), Color::White, DrawModeNormal);
    // The stretch versions take a rectangle past the source's right edge and one above its top,
    // one for each value of the final flag.
    dest.StretchBlitMirror(&source, Rect(0, 0, 6, 2), Rect(1, 0, 4, 1), Rect(0, 0, 6, 2), Color::White, DrawModeNormal,
                           true);
    dest.StretchBlitMirror(&source, Rect(0, 0, 6, 2), Rect(0, -1, 4, 1), Rect(0, 0, 6, 2), Color::White, DrawModeNormal,
                           false);
    EXPECT_EQ(dest.bitsChangedCount, count);
    EXPECT_EQ(Pixels(dest), std::vector<uint32_t>(12, Back));
}

TEST(MirrorBlitTest, NearestPixelStretchRepeatsTheReversedColumns)
{
    MemoryImage source, dest;
    Fill(source, 3, 1, {A, D, 0xFF0000FF});
    FillWith(dest, 8, 2, 0xFF000000);
    // The 3 texels are stretched over 6 columns from x = 1, two columns each, reversed: blue,
    // blue, D, D, A, A; columns 0 and 7 stay black.
    dest.StretchBlitMirror(&source, Rect(1, 0, 6, 2), Rect(0, 0, 3, 1), Rect(0, 0, 8, 2), Color::White, DrawModeNormal,
                           true);
    // The fast engine blends opaque pixels with h = 255: a channel of 255 over 0 arrives as 254.
    auto over = [](uint32_t s) { return PixelReference::BlendWhite(s, 0xFF000000); };
    std::vector<uint32_t> row = {0xFF000000, over(0xFF0000FF), over(0xFF0000FF), over(D),
                                 over(D),    over(A),          over(A),          0xFF000000};
    // The single source row covers both destination rows, so the second row expects the same
    // pixels as the first.
    std::vector<uint32_t> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(Pixels(dest), expected);
}

TEST(MirrorBlitTest, SmoothStretchOfTheMirrorIsTheStretchOfTheFlippedImage)
{
    MemoryImage source, flipped, mirrored, plain;
    std::vector<uint32_t> pixels(7 * 5), flippedPixels(7 * 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Red grows with x, green with y, and blue with x * y (kept to one byte), so a
            // misplaced column or row changes the value.
            uint32_t p = uint32_t(0xFF000000 | (x * 36) << 16 | (y * 60) << 8 | ((x * y * 9) & 0xFF));
            pixels[std::size_t(y * 7 + x)] = p;
            // Each row is flipped: source column x is stored at 6 - x.
            flippedPixels[std::size_t(y * 7 + 6 - x)] = p;
        }
    }
    Fill(source, 7, 5, pixels);
    Fill(flipped, 7, 5, flippedPixels);
    // The destination rectangle starts at x = -3 and the clip ends at x = 12, so the stretch is
    // clipped on both sides while it is mirrored.
    FillWith(mirrored, 20, 16, 0xFF000000);
    FillWith(plain, 20, 16, 0xFF000000);
    // Source columns 1..4 of rows 1..3; flipped, the same texels are columns 2..5.
    mirrored.StretchBlitMirror(&source, Rect(-3, 2, 17, 11), Rect(1, 1, 4, 3), Rect(0, 0, 12, 16), Color::White,
                               DrawModeNormal, false);
    plain.StretchBlit(&flipped, Rect(-3, 2, 17, 11), Rect(2, 1, 4, 3), Rect(0, 0, 12, 16), Color::White, DrawModeNormal,
                      false);
    EXPECT_EQ(ReadPixels(mirrored), ReadPixels(plain));
}

} // namespace
