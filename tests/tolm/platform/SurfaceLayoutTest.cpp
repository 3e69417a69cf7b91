// Pixels of each layout read as 0x00RRGGBB, one at a time and a row at a time: each channel's top bits are
// repeated into its low ones, so a full channel reads 255. Expected values are worked out by hand.
#include "platform/SurfaceLayout.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Platform;

namespace {

struct Case
{
    const char* name;
    SurfaceLayout layout;
    uint32_t value;
    uint32_t rgb;
};

// 5-6-5 (1, 2, 1): 00001 reads 00001000 = 8 and 000010 reads 00001000 = 8. 5-5-5 (16, 31, 1): 10000 reads
// 10000100 = 132. 4-4-4 (1, 2, 3): 0x11, 0x22, 0x33.
const Case kCases[] = {
    {"5-6-5 red", SurfaceLayout::Rgb565, 0xF800, 0xFF0000},
    {"5-6-5 green", SurfaceLayout::Rgb565, 0x07E0, 0x00FF00},
    {"5-6-5 low bits", SurfaceLayout::Rgb565, 0x0841, 0x080808},
    {"5-5-5", SurfaceLayout::Rgb555, 0x43E1, 0x84FF08},
    {"5-5-5 spare bit ignored", SurfaceLayout::Rgb555, 0x8000, 0x000000},
    {"blue-first 5-6-5", SurfaceLayout::Bgr565, 0x001F, 0xFF0000},
    {"x4-4-4", SurfaceLayout::Xrgb4444, 0x0123, 0x112233},
    {"x8-8-8", SurfaceLayout::Xrgb8888, 0xAB123456, 0x123456},
    {"x8-8-8 blue first", SurfaceLayout::Xbgr8888, 0x00563412, 0x123456},
    {"1-5-5-5", SurfaceLayout::Argb1555, 0xFC00, 0xFF0000},
    {"4-4-4-4", SurfaceLayout::Argb4444, 0xF0F0, 0x00FF00},
    {"8-8-8", SurfaceLayout::Rgb888, 0x123456, 0x123456},
};

} // namespace

TEST(SurfaceLayoutTest, APixelReadsAsItsChannelsWidened)
{
    for (const Case& c : kCases) {
        uint8_t pixel[4] = {};
        std::memcpy(pixel, &c.value, sizeof(pixel));
        EXPECT_EQ(PixelToRgb(c.layout, pixel, nullptr), c.rgb) << c.name;
    }
}

// A row of three: the case's pixel between two of 0, which read 0 in every layout.
TEST(SurfaceLayoutTest, ARowReadsEachPixelAsAloneAndNothingPastIt)
{
    for (const Case& c : kCases) {
        int bytes = BytesPerPixel(c.layout);
        std::vector<uint8_t> row(std::size_t(bytes) * 3, 0);
        std::memcpy(row.data() + bytes, &c.value, std::size_t(bytes));
        uint32_t out[4] = {1, 1, 1, 0xDEAD};
        RgbRowReader(c.layout, nullptr).Read(row.data(), 3, out);
        EXPECT_EQ(out[0], 0u) << c.name;
        EXPECT_EQ(out[1], c.rgb) << c.name;
        EXPECT_EQ(out[2], 0u) << c.name;
        EXPECT_EQ(out[3], 0xDEADu) << c.name;
    }
}

TEST(SurfaceLayoutTest, APaletteRowReadsItsEntries)
{
    PALETTEENTRY palette[256] = {};
    palette[7] = PALETTEENTRY{0x12, 0x34, 0x56, 0};
    const uint8_t row[] = {7, 0};
    uint32_t out[2] = {};
    RgbRowReader(SurfaceLayout::Palette8, palette).Read(row, 2, out);
    EXPECT_EQ(out[0], 0x123456u);
    EXPECT_EQ(out[1], 0u);
}
