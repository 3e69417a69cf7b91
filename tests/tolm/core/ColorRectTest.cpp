/*
 * Checks Color's packed 32-bit form, its comparison helpers and named colors, and the intersection
 * of integer Rect and double RectD rectangles given as x, y, width and height. Table cases pair
 * inputs with the expected result and name themselves in the failure message.
 */
#include "core/Color.h"
#include "core/Rect.h"

#include <gtest/gtest.h>

using namespace Tolm;

TEST(ColorTest, PackedFormKeepsOrDropsAZeroAlpha)
{
    struct Case
    {
        uint32_t packed;
        bool keepZeroAlpha;
        Color expected;
    } cases[] = {
        {0x00FF8000, false, Color(255, 128, 0, 255)},
        {0x00FF8000, true, Color(255, 128, 0, 0)},
        {0x80FF8000, false, Color(255, 128, 0, 128)},
        {0x80FF8000, true, Color(255, 128, 0, 128)},
    };
    // The packed word holds alpha in the top byte, then red, green and blue; an alpha byte of 0
    // reads as opaque 255 unless keepZeroAlpha is set, and any other alpha is kept as is.
    for (const Case& c : cases) {
        EXPECT_TRUE(ColorEquals(Color::FromPacked(c.packed, c.keepZeroAlpha), c.expected)) << std::hex << c.packed;
    }
}

TEST(ColorTest, PackingDoesNotMaskOutOfRangeComponents)
{
    EXPECT_EQ(Color(255, 255, 255, 255).ToPacked(), 0xFFFFFFFFu);
    // A Color built from three components is opaque, so black packs with a full alpha byte.
    EXPECT_EQ(Color(0, 0, 0).ToPacked(), 0xFF000000u);
    // A red of 256 shifted 16 bits is 0x01000000 and lands in the alpha byte, because components
    // are not masked to 8 bits.
    EXPECT_EQ(Color(256, 0, 0, 0).ToPacked(), 0x01000000u);
}

TEST(ColorTest, WhiteNeedsEveryComponent)
{
    EXPECT_TRUE(ColorEquals(Color(), Color::ColorBlack));
    EXPECT_TRUE(ColorEquals(Color::CopyOpaque(Color(1, 2, 3, 4)), Color(1, 2, 3, 255)));
    // Alpha takes part in the comparison, so an alpha of 254 is not White.
    EXPECT_TRUE(ColorDiffers(Color(255, 255, 255, 254), Color::White));
    EXPECT_FALSE(ColorDiffers(Color(255, 255, 255), Color::White));
}

TEST(RectTest, IntersectionKeepsTouchingEdgesAndDropsDisjointRectangles)
{
    struct Case
    {
        const char* name;
        Rect a, b, expected;
    } cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 6, 10, 10}, {5, 6, 5, 4}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"touching on the right", {0, 0, 10, 10}, {10, 2, 5, 5}, {10, 2, 0, 5}},
        {"touching below", {0, 0, 10, 10}, {3, 10, 2, 2}, {3, 10, 2, 0}},
        {"apart", {0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {"negative size", {0, 0, -4, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}},
        {"far out without overflow", {2147483640, 0, 100, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}},
    };
    // Touching edges give a zero width or height at the shared edge, while disjoint, negative-size
    // or range-passing inputs (2147483640 + 100 exceeds int) give all zeros; in the overlap case x
    // runs 5 to 10 and y 6 to 10, so width 5 and height 4.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected) << c.name;
    }
    // x spans 1 to 1.5 and y 0.5 to 1, giving 0.5 by 0.5; the disjoint pair gives a default RectD.
    EXPECT_EQ(RectD(0, 0, 1.5, 1).Intersect(RectD(1, 0.5, 2, 2)), RectD(1, 0.5, 0.5, 0.5));
    EXPECT_EQ(RectD(0, 0, 1, 1).Intersect(RectD(2, 0, 1, 1)), RectD());
}
