/*
 * Tests LoadImage and CreateImage by writing small TGA and PNG files into the fixture's folder
 * with Write and loading them back by path. TgaRow and SquarePng build these files from colour
 * lists or from a position function such as Paint or Mask, so each expected pixel can be computed
 * from its position. The cases cover the format order tried for a bare name, extension matching,
 * companion files whose blue channel becomes alpha, the per-thread alphaOnlyColor, lookup inside a
 * pak archive added to the shared pak interface, and the size limits of CreateImage.
 */
#include "ImageFileFixtures.h"
#include "ImageFileTest.h"
#include "core/PakInterface.h"
#include "tolm/core/ReferencePak.h"

#include <png.h>
#include <thread>

using namespace Tolm;
using ImageFileFixtures::Argb;
using ImageFileFixtures::Tga;

namespace {

// A one-row 24-bit TGA of the given opaque colours.
std::string TgaRow(const std::vector<uint32_t>& colours)
{
    // Each colour goes in as blue, green, red, the byte order of a 24-bit TGA pixel: 0x112233 is
    // written as 0x33, 0x22, 0x11.
    std::string body;
    for (uint32_t colour : colours) {
        body += char(colour & 0xFF);
        body += char((colour >> 8) & 0xFF);
        body += char((colour >> 16) & 0xFF);
    }
    return Tga(2, int(colours.size()), 1, 24, 0, body);
}

// A square PNG of one colour per pixel from a function of the position.
template <typename Colour>
std::string SquarePng(int size, Colour colour)
{
    // The rows are filled below at three bytes per pixel, which suits an 8-bit RGB PNG with no
    // alpha channel.
    ImageFileFixtures::PngSpec spec{size, size, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}};
    for (int y = 0; y < size; ++y) {
        std::string row;
        for (int x = 0; x < size; ++x) {
            // The char casts keep only the low byte of each shift, giving red, green and blue in
            // PNG order.
            uint32_t c = colour(x, y);
            row += char(c >> 16);
            row += char(c >> 8);
            row += char(c);
        }
        spec.rows.push_back(row);
    }
    return ImageFileFixtures::Png(spec);
}

// Red is x * 8 and green is y * 8, both within a byte up to position 31, with blue fixed at 0x40.
// For example, Paint(1, 1) is 0x080840.
uint32_t Paint(int x, int y)
{
    return uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40;
}

// The blue channel, (x + 7y) & 0xFF, differs between neighbouring pixels, so alpha taken from blue
// can be checked at each position. For example, Mask(5, 0) has blue 5.
uint32_t Mask(int x, int y)
{
    return 0x102000 | uint32_t((x + y * 7) & 0xFF);
}

class LoadImageTest : public ImageFileTest
{
protected:
    std::unique_ptr<ImageLib::Image> Load(const std::string& name, bool lookForAlpha = true)
    {
        return ImageLib::LoadImage(PathOf(name), lookForAlpha);
    }
};

TEST_F(LoadImageTest, NameWithoutExtensionTriesTheFormatsInOrder)
{
    Write("pic.png", SquarePng(2, Paint));
    Write("pic.gif", "not a gif at all");
    auto fromPng = Load("pic");
    ASSERT_TRUE(fromPng);
    // bits[3] is pixel (1, 1) of the 2 x 2 PNG. The file has no alpha, so the top byte is 0xFF.
    EXPECT_EQ(fromPng->bits[3], 0xFF000000u | Paint(1, 1));

    // Once a TGA sits beside the PNG, the TGA is the one loaded, so TGA is tried before PNG.
    Write("pic.tga", TgaRow({0x112233}));
    auto fromTga = Load("pic");
    ASSERT_TRUE(fromTga);
    EXPECT_EQ(PixelsOf(*fromTga), (std::vector<uint32_t>{0xFF112233}));

    // A broken file of an earlier format passes the name on to the next.
    Write("pic.tga", "broken");
    auto pastBroken = Load("pic");
    ASSERT_TRUE(pastBroken);
    EXPECT_EQ(pastBroken->width, 2);
}

TEST_F(LoadImageTest, ExtensionPicksItsLoaderWhateverItsCase)
{
    Write("pic.tga", TgaRow({0x445566}));
    auto exact = Load("pic.tga");
    ASSERT_TRUE(exact);
    auto upper = Load("pic.TGA");
    ASSERT_TRUE(upper);
    EXPECT_EQ(PixelsOf(*upper), (std::vector<uint32_t>{0xFF445566}));
    // An explicit extension with no such file fails, even though pic.tga exists.
    EXPECT_FALSE(Load("pic.png"));
}

TEST_F(LoadImageTest, NamesNoLoaderTakesLoadNothing)
{
    Write("pic.bmp", TgaRow({0x445566}));
    Write("pic.BMP", TgaRow({0x445566}));
    Write("pic..tga", TgaRow({0x445566}));
    // None of these loads: BMP is not one of the loaders, "pic." has an empty extension, and
    // "tga_" is not "tga". The file pic..tga is not found through "pic." either.
    EXPECT_FALSE(Load("pic.BMP"));
    EXPECT_FALSE(Load("pic."));
    EXPECT_FALSE(Load("pic.tga_"));
}

TEST_F(LoadImageTest, DotInAFolderNameIsNoExtension)
{
    Write("maps.old/pic.tga", TgaRow({0x778899}));
    auto image = Load("maps.old/pic");
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{0xFF778899}));
    // A backslash separator is also accepted, and the dot in the folder before it is again not
    // taken as an extension.
    auto backslashed = ImageLib::LoadImage(temp.Path() + "maps.old\\pic", true);
    ASSERT_TRUE(backslashed);
}

TEST_F(LoadImageTest, CompanionBeforeTheNameGivesAlphaFromItsBlueChannel)
{
    Write("images/coin.png", SquarePng(32, Paint));
    Write("images/_coin.png", SquarePng(32, Mask));
    for (const char* name : {"images/coin", "images/coin.png"}) {
        auto image = Load(name);
        ASSERT_TRUE(image) << name;
        ASSERT_EQ(image->width, 32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Alpha is the mask's blue byte shifted to the top. For example, at (1, 0) blue is
                // 1 and Paint is 0x080040, giving 0x01080040.
                ASSERT_EQ(image->bits[size_t(y * 32 + x)], (Mask(x, y) & 0xFF) << 24 | Paint(x, y))
                    << name << " at " << x << "," << y;
            }
        }
    }
    // With lookForAlpha false, the companion is not read and the pixels stay opaque.
    auto withoutAlpha = Load("images/coin", false);
    ASSERT_TRUE(withoutAlpha);
    EXPECT_EQ(withoutAlpha->bits[0], 0xFF000000u | Paint(0, 0));
}

TEST_F(LoadImageTest, CompanionAloneIsTheAlphaOnlyColourWithItsBlueAsAlpha)
{
    Write("coin_.png", SquarePng(32, Mask));
    auto image = Load("coin");
    ASSERT_TRUE(image);
    for (int i = 0; i < 32 * 32; ++i) {
        // With no main file, each pixel is alphaOnlyColor (white by default) under the companion's
        // blue as alpha.
        ASSERT_EQ(image->bits[size_t(i)], (Mask(i % 32, i / 32) & 0xFF) << 24 | 0xFFFFFF) << i;
    }

    ImageLib::alphaOnlyColor = 0x00336699;
    auto tinted = Load("coin");
    // The colour belongs to the thread that set it: a load elsewhere meanwhile keeps white.
    uint32_t elsewhere = 0;
    std::thread([&] { elsewhere = ImageLib::LoadImage(PathOf("coin"), true)->bits[0]; }).join();
    // The colour is reset before the ASSERT below, so a failing assert cannot leave the tint set
    // for later tests.
    ImageLib::alphaOnlyColor = 0x00FFFFFF;
    ASSERT_TRUE(tinted);
    // Mask(5, 0) has blue 5, so the expected pixel is 0x05336699.
    EXPECT_EQ(tinted->bits[5], (Mask(5, 0) & 0xFF) << 24 | 0x336699);
    EXPECT_EQ(elsewhere, (Mask(0, 0) & 0xFF) << 24 | 0xFFFFFF);
}

TEST_F(LoadImageTest, CompanionsThatDoNotFitAreIgnored)
{
    Write("a.png", SquarePng(32, Paint));
    Write("_a.png", SquarePng(16, Mask));
    Write("b.png", SquarePng(4, Paint));
    Write("b.png_", SquarePng(4, Mask));
    Write("c.png", SquarePng(4, Paint));
    Write("_c.png", "a broken companion");
    // The 16-pixel companion does not match the 32-pixel image, "b.png_" is not taken as a
    // companion of "b.png", and the broken companion of c is passed over. All three therefore load
    // opaque.
    for (const char* name : {"a.png", "b.png", "c"}) {
        auto image = Load(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->bits[1], 0xFF000000u | Paint(1, 0)) << name;
    }
}

TEST_F(LoadImageTest, FilesInsidePakArchivesLoad)
{
    const std::string archive = ReferencePak::Archive({{"imagelibtest\\pak\\only.tga", TgaRow({0xABCDEF})}});
    Write("images.pak", archive);
    ASSERT_TRUE(GetSharedPakInterface()->AddPakFile(PathOf("images.pak")));
    // The entry was stored in lower case with backslashes. The lookup uses mixed case and forward
    // slashes and still finds it.
    auto image = ImageLib::LoadImage("ImageLibTest/pak/only", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{0xFFABCDEF}));
}

TEST(CreateImageTest, RefusesSizesOutsideTheLimits)
{
    struct Case
    {
        int64_t width;
        int64_t height;
        bool made;
    };
    // The case 8192 x 8193 is refused even though each side is within 16384, so the total size is
    // bounded as well as each side. The fields are int64_t so that 1 << 20 squared does not
    // overflow in the test's own arithmetic.
    const Case cases[] = {
        {3, 2, true},      {0, 5, false},       {5, 0, false},
        {-1, 5, false},    {16384, 1, true},    {16385, 1, false},
        {1, 16385, false}, {8192, 8193, false}, {1 << 20, 1 << 20, false},
    };
    for (const Case& c : cases) {
        auto image = ImageLib::CreateImage(c.width, c.height);
        EXPECT_EQ(bool(image), c.made) << c.width << " x " << c.height;
        if (image) {
            EXPECT_EQ(image->width, c.width);
            EXPECT_EQ(image->height, c.height);
            // A new image starts with every pixel zero.
            EXPECT_EQ(PixelsOf(*image), std::vector<uint32_t>(size_t(c.width * c.height), 0));
        }
    }
}

} // namespace
