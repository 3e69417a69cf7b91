// The 3D display as a player with a graphics card sees it: the screen image drawn in 3D on our Direct3D
// over Mesa's software OpenGL (an off-screen context), and the frame's pixels read back. Every expected
// colour is worked out by hand from the texture formats, the half-pixel placement of the quads and the
// blend and filter rules; filtered values carry the few steps of Mesa's fixed-point weights.
#include "DisplayFixture.h"
#include "core/TexVertex.h"
#include "display/D3DInterface.h"
#include "display/TexturePieceGrid.h"
#include "graphics/MemoryImage.h"
#include "platform/GlDevice.h"
#include "platform/OffscreenGlContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

using namespace Platform;
using Tolm::Color;
using Tolm::MemoryImage;
using Tolm::Rect;

namespace {

constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kOrange = 0xFFFF8040;

struct Rgb
{
    int red;
    int green;
    int blue;
};

Rgb Channels(uint32_t pixel)
{
    return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
}

// A picture of the given pixels, rows of `width`.
std::unique_ptr<MemoryImage> Picture(const std::vector<uint32_t>& pixels, int width)
{
    auto picture = std::make_unique<MemoryImage>();
    picture->SetBits(pixels.data(), width, int(pixels.size()) / width, true);
    return picture;
}

// Column k, row y of a wide strip: a colour of its own in every pixel.
uint32_t StripColour(int k, int y)
{
    return 0xFF000000u | uint32_t(k % 256) << 16 | uint32_t(k / 256 * 90) << 8 | (0x4Du ^ uint32_t(y));
}

std::vector<uint32_t> StripPixels(int rows, int columns = 600)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < rows; ++y) {
        for (int k = 0; k < columns; ++k) {
            pixels.push_back(StripColour(k, y));
        }
    }
    return pixels;
}

// A strip 600 pixels wide, cut into texture pieces of 64 and a last one of 32 that holds 24; 632 wide,
// into pieces of 64 and a last one of 64 that holds 56.
std::unique_ptr<MemoryImage> Strip(int rows, int columns = 600)
{
    auto strip = Picture(StripPixels(rows, columns), columns);
    // Every bit kept.
    strip->textureFlags = Tolm::kTextureAlwaysA8R8G8B8;
    return strip;
}

class OpenGlDisplayTest : public OffscreenDisplay3DTest
{
protected:
    Tolm::DDImage& Screen() { return *display->GetScreenImage(); }

    // The frame's pixels as drawn so far, without their alpha bytes, row by row.
    std::vector<uint32_t> Frame()
    {
        const uint32_t* bits = Screen().GetBits();
        std::vector<uint32_t> frame(800 * 600, 0xDEADBEEF);
        if (bits) {
            std::transform(bits, bits + frame.size(), frame.begin(), [](uint32_t p) { return p & 0xFFFFFF; });
        }
        return frame;
    }

    uint32_t Shown(int x, int y) { return Frame()[std::size_t(y * 800 + x)]; }

    // The end of a frame: the scene closes, as at every present.
    void EndFrame() { display->d3d->Flush(); }

    void Background(const Rect& area, uint32_t colour) { Screen().FillRect(area, Color::FromPacked(colour, false), 0); }

    testing::AssertionResult ShownNear(int x, int y, uint32_t expected, int tolerance)
    {
        Rgb shown = Channels(Shown(x, y));
        Rgb wanted = Channels(expected);
        if (std::abs(shown.red - wanted.red) <= tolerance && std::abs(shown.green - wanted.green) <= tolerance &&
            std::abs(shown.blue - wanted.blue) <= tolerance) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") shows " << shown.red << "," << shown.green << "," << shown.blue
               << ", not " << wanted.red << "," << wanted.green << "," << wanted.blue << " within " << tolerance;
    }
};

} // namespace

// Each texture format a picture can get, drawn over blue: a clear pixel lets the blue show, and the
// opaque orange (255, 128, 64) comes back as its format widens its bits (5-6-5: 31, 32, 8 of 31, 63, 31;
// 4-4-4-4: 15, 8, 4 of 15).
TEST_F(OpenGlDisplayTest, EveryTextureFormatKeepsTheColoursAndTheClearPixels)
{
    struct Case
    {
        const char* name;
        bool clearPixel;
        uint32_t flags;
        bool palette;
        uint32_t orange;
        int tolerance;
    };
    const Case cases[] = {
        {"8-8-8-8 for a picture with a clear pixel", true, 0, false, 0xFF8040, 0},
        {"5-6-5 for an opaque picture", false, 0, false, 0xFF8242, 1},
        {"8-8-8-8 asked for by an opaque picture", false, Tolm::kTextureAlwaysA8R8G8B8, false, 0xFF8040, 0},
        {"4-4-4-4 asked for", true, Tolm::kTexturePreferA4R4G4B4, false, 0xFF8844, 1},
        {"8-bit palette", true, 0, true, 0xFF8040, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int y = 10 + row * 4;
        ++row;
        auto picture = Picture({c.clearPixel ? 0x00000000u : kOrange, kOrange, kOrange, kOrange}, 2);
        picture->textureFlags = c.flags;
        if (c.palette) {
            ASSERT_TRUE(picture->ConvertToPalette());
        }
        Background(Rect(0, y, 20, 2), kBlue);
        Screen().Blit(picture.get(), 10, y, Rect(0, 0, 2, 2), Color::White, 0);
        EXPECT_TRUE(ShownNear(10, y, c.clearPixel ? kBlue : c.orange, c.tolerance));
        EXPECT_TRUE(ShownNear(11, y, c.orange, c.tolerance));
        EXPECT_TRUE(ShownNear(10, y + 1, c.orange, c.tolerance));
        EXPECT_EQ(Shown(12, y), kBlue) << "nothing right of the picture";
    }
}

// A part of a picture shows exactly its own texels, also where it crosses from one texture piece to the
// next: 600 columns are cut into pieces of 64 and a last one of 32, holding 24.
TEST_F(OpenGlDisplayTest, APartOfAPictureShowsExactlyItsTexelsAcrossThePieces)
{
    auto strip = Strip(4);
    Screen().Blit(strip.get(), 10, 20, Rect(60, 1, 10, 2), Color::White, 0);
    Screen().Blit(strip.get(), 100, 20, Rect(570, 0, 30, 4), Color::White, 0);
    ASSERT_NE(strip->textureData, nullptr);
    EXPECT_EQ(strip->textureData->columns, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Shown(10 + i, 20), StripColour(60 + i, 1) & 0xFFFFFF) << "column " << 60 + i;
        EXPECT_EQ(Shown(10 + i, 21), StripColour(60 + i, 2) & 0xFFFFFF) << "column " << 60 + i;
    }
    EXPECT_EQ(Shown(9, 20), 0u);
    EXPECT_EQ(Shown(20, 20), 0u);
    EXPECT_EQ(Shown(10, 22), 0u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(Shown(100 + i, 23), StripColour(570 + i, 3) & 0xFFFFFF) << "column " << 570 + i;
    }
    EXPECT_EQ(Shown(130, 23), 0u) << "the last column ends the picture";
}

// A mesh of 120 triangles (more than one batch of 100) over the whole of a white picture, every vertex
// red at alpha 128 (0.502) over blue: 255 x 0.502 = 128 of red, 255 x 0.498 = 127 of blue, as the
// town's sea lets the sky through.
TEST_F(OpenGlDisplayTest, AMeshTakesItsVertexColoursAndTheirAlpha)
{
    auto white = Picture(std::vector<uint32_t>(16, 0xFFFFFFFF), 4);
    Background(Rect(90, 90, 140, 70), kBlue);
    std::vector<Tolm::TexVertex> triangles;
    const uint32_t seaRed = 0x80FF0000;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 12; ++column) {
            float x0 = float(column * 10);
            float y0 = float(row * 10);
            float u0 = float(column) / 12.0f;
            float u1 = float(column + 1) / 12.0f;
            float v0 = float(row) / 5.0f;
            float v1 = float(row + 1) / 5.0f;
            Tolm::TexVertex a{x0, y0, u0, v0, seaRed};
            Tolm::TexVertex b{x0 + 10, y0, u1, v0, seaRed};
            Tolm::TexVertex c{x0, y0 + 10, u0, v1, seaRed};
            Tolm::TexVertex d{x0 + 10, y0 + 10, u1, v1, seaRed};
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    }
    Screen().BlitTexturedTriangles(white.get(), triangles.data(), 120, Rect(0, 0, 800, 600), Color::White, 0, 100.0f,
                                   100.0f, true);
    for (int y = 101; y < 150; y += 7) {
        for (int x = 101; x < 220; x += 9) {
            ASSERT_TRUE(ShownNear(x, y, 0x80007F, 2));
        }
    }
    EXPECT_TRUE(ShownNear(219, 149, 0x80007F, 2)) << "the last triangle";
    EXPECT_EQ(Shown(99, 120), kBlue);
    EXPECT_EQ(Shown(221, 120), kBlue);
}

// A mesh over a picture of several pieces draws each piece's part with its own texture, the last, smaller
// piece's coordinates stretched to its size: a strip 600 wide, and one 600 high whose pieces run down.
// Moved by half a pixel up and left, pixel k samples the centre of texel k.
TEST_F(OpenGlDisplayTest, AMeshAcrossTexturePiecesShowsEveryTexelOnce)
{
    auto wide = Strip(4);
    std::vector<uint32_t> tallPixels;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 4; ++x) {
            tallPixels.push_back(StripColour(y, x));
        }
    }
    auto tall = Picture(tallPixels, 4);
    tall->textureFlags = Tolm::kTextureAlwaysA8R8G8B8;
    auto quad = [](float width, float height) {
        const Tolm::TexVertex a{0, 0, 0, 0, 0};
        const Tolm::TexVertex b{width, 0, 1, 0, 0};
        const Tolm::TexVertex c{0, height, 0, 1, 0};
        const Tolm::TexVertex d{width, height, 1, 1, 0};
        return std::vector<Tolm::TexVertex>{a, b, c, b, d, c};
    };
    const Rect all(0, 0, 800, 600);
    Screen().BlitTexturedTriangles(wide.get(), quad(600, 4).data(), 2, all, Color::White, 0, -0.5f, 39.5f, false);
    Screen().BlitTexturedTriangles(tall.get(), quad(4, 600).data(), 2, all, Color::White, 0, 699.5f, -0.5f, false);
    std::vector<uint32_t> frame = Frame();
    for (int k = 0; k < 600; ++k) {
        ASSERT_EQ(frame[std::size_t(42 * 800 + k)], StripColour(k, 2) & 0xFFFFFF) << "column " << k;
        ASSERT_EQ(frame[std::size_t(k * 800 + 701)], StripColour(k, 1) & 0xFFFFFF) << "row " << k;
    }
    EXPECT_EQ(frame[std::size_t(42 * 800 + 600)], 0u);
    EXPECT_EQ(frame[std::size_t(300 * 800 + 704)], 0u);
}

// A last piece that holds more than half its texels takes the mesh's coordinates as they are: 632 columns
// end in a piece of 64 holding 56, where a coordinate stretched by a 64th of the piece would reach the
// next texel from column 608 on. The same strip standing (4 x 632) is laid across the screen by its
// texture coordinates, so that its rows run along a screen row: pixel k of row 51 samples its row k,
// column 1.
TEST_F(OpenGlDisplayTest, AMeshReachesEveryTexelOfAFullLastPiece)
{
    auto wide = Strip(4, 632);
    std::vector<uint32_t> standingPixels;
    for (int y = 0; y < 632; ++y) {
        for (int x = 0; x < 4; ++x) {
            standingPixels.push_back(StripColour(y, x));
        }
    }
    auto standing = Picture(standingPixels, 4);
    standing->textureFlags = Tolm::kTextureAlwaysA8R8G8B8;
    const Tolm::TexVertex along[] = {{0, 0, 0, 0, 0},   {632, 0, 1, 0, 0}, {0, 4, 0, 1, 0},
                                     {632, 0, 1, 0, 0}, {632, 4, 1, 1, 0}, {0, 4, 0, 1, 0}};
    const Tolm::TexVertex across[] = {{0, 0, 0, 0, 0},   {632, 0, 0, 1, 0}, {0, 4, 1, 0, 0},
                                      {632, 0, 0, 1, 0}, {632, 4, 1, 1, 0}, {0, 4, 1, 0, 0}};
    const Rect all(0, 0, 800, 600);
    Screen().BlitTexturedTriangles(wide.get(), along, 2, all, Color::White, 0, -0.5f, 39.5f, false);
    Screen().BlitTexturedTriangles(standing.get(), across, 2, all, Color::White, 0, -0.5f, 49.5f, false);
    ASSERT_NE(wide->textureData, nullptr);
    ASSERT_EQ(wide->textureData->pieces.size(), 10u);
    EXPECT_EQ(wide->textureData->pieces.back().width, 64);
    std::vector<uint32_t> frame = Frame();
    for (int k = 0; k < 632; ++k) {
        ASSERT_EQ(frame[std::size_t(42 * 800 + k)], StripColour(k, 2) & 0xFFFFFF) << "column " << k;
        ASSERT_EQ(frame[std::size_t(51 * 800 + k)], StripColour(k, 1) & 0xFFFFFF) << "row " << k;
    }
    EXPECT_EQ(frame[std::size_t(42 * 800 + 632)], 0u);
    EXPECT_EQ(frame[std::size_t(51 * 800 + 632)], 0u);
}

// Bilinear filtering in every frame, also in one that starts with a filtered draw after a frame that ended
// with one. A black and a white texel drawn from x = 10.25 give pixel 11 a quarter of the black and three
// quarters of the white (191), where the nearest texel would be the white; stretched four times each
// way, pixels 3 and 4 take 3/8 and 5/8 of the white (96, 159), where the nearest would be black and white; black,
// white and black squeezed into two pixels give each a quarter of the white (64), where the nearest would
// be black.
TEST_F(OpenGlDisplayTest, BilinearFilteringHoldsInEveryFrame)
{
    auto blackWhite = Picture({0xFF000000, 0xFFFFFFFF}, 2);
    auto blackWhiteBlack = Picture({0xFF000000, 0xFFFFFFFF, 0xFF000000}, 3);
    for (MemoryImage* picture : {blackWhite.get(), blackWhiteBlack.get()}) {
        picture->textureFlags = Tolm::kTextureAlwaysA8R8G8B8;
    }
    const Rect all(0, 0, 800, 600);
    Screen().Blit(blackWhite.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(Shown(1, 0), 0xFFFFFFu) << "a plain blit samples the nearest texel";
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Screen().StretchBlit(blackWhite.get(), Rect(20, 10, 8, 4), Rect(0, 0, 2, 1), all, Color::White, 0, false);
        Screen().StretchBlit(blackWhiteBlack.get(), Rect(40, 10, 2, 1), Rect(0, 0, 3, 1), all, Color::White, 0, false);
        Screen().BlitF(blackWhite.get(), 10.25f, 10.0f, Rect(0, 0, 2, 1), all, Color::White, 0);
        EXPECT_TRUE(ShownNear(10, 10, 0x000000, 1));
        EXPECT_TRUE(ShownNear(11, 10, 0xBFBFBF, 3));
        EXPECT_TRUE(ShownNear(23, 11, 0x606060, 3));
        EXPECT_TRUE(ShownNear(24, 11, 0x9F9F9F, 3));
        EXPECT_TRUE(ShownNear(40, 10, 0x404040, 3));
        EXPECT_TRUE(ShownNear(41, 10, 0x404040, 3));
        EndFrame();
    }
}

// The texture of a 5 x 5 picture is 8 x 8: its sixth column and row repeat the fifth, so that a filtered
// edge finds the picture's own colour. Drawn from x = 10.75, pixel 15 takes three quarters of the last
// column and a quarter of the texel past it; drawn from y = 20.75, pixel row 25 likewise.
TEST_F(OpenGlDisplayTest, TheTexelsPastAPicturesEdgeRepeatIt)
{
    auto red = Picture(std::vector<uint32_t>(25, 0xFFFF0000), 5);
    Screen().BlitF(red.get(), 10.75f, 10.0f, Rect(0, 0, 5, 5), Rect(0, 0, 800, 600), Color::White, 0);
    Screen().BlitF(red.get(), 40.0f, 20.75f, Rect(0, 0, 5, 5), Rect(0, 0, 800, 600), Color::White, 0);
    Screen().BlitF(red.get(), 60.75f, 30.75f, Rect(0, 0, 5, 5), Rect(0, 0, 800, 600), Color::White, 0);
    for (int y = 10; y < 15; ++y) {
        EXPECT_TRUE(ShownNear(15, y, 0xFF0000, 2));
    }
    for (int x = 40; x < 45; ++x) {
        EXPECT_TRUE(ShownNear(x, 25, 0xFF0000, 2));
    }
    EXPECT_TRUE(ShownNear(65, 35, 0xFF0000, 2)) << "the corner";
}

// A picture whose pixels were released after it went into textures reads them back from there: 5-6-5
// with its bits at the top of each byte and opaque, 8-8-8-8 as it was, a palette's through its entries,
// a strip's from each of its pieces.
TEST_F(OpenGlDisplayTest, AReleasedPictureReadsItsColoursBackFromItsTextures)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> pixels;
        bool palette;
        uint32_t flags;
        std::vector<uint32_t> readBack;
    };
    const std::vector<uint32_t> strip = StripPixels(1);
    const Case cases[] = {
        {"5-6-5", {kOrange, 0xFF123456}, false, 0, {0xFFF88040, 0xFF103450}},
        {"8-8-8-8", {0x00000000, kOrange}, false, 0, {0x00000000, kOrange}},
        {"palette", {0x00000000, kOrange}, true, 0, {0x00000000, kOrange}},
        {"pieces of 64 and a last of 32", strip, false, Tolm::kTextureAlwaysA8R8G8B8, strip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = int(c.pixels.size());
        auto picture = Picture(c.pixels, width);
        picture->textureFlags = c.flags;
        if (c.palette) {
            ASSERT_TRUE(picture->ConvertToPalette());
        }
        Screen().Blit(picture.get(), 0, 0, Rect(0, 0, width, 1), Color::White, 0);
        picture->ReleaseBits();
        ASSERT_EQ(picture->bits, nullptr);
        const uint32_t* bits = picture->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(bits, bits + width), c.readBack);
    }
}

// Pixels changed after a frame reach the textures: the next frame shows them, a clear one as clear.
TEST_F(OpenGlDisplayTest, ChangedPixelsShowInTheNextFrame)
{
    auto picture = Picture({0xFFFF0000, 0xFFFF0000}, 2);
    Screen().Blit(picture.get(), 10, 10, Rect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(Shown(10, 10), 0xFF0000u);
    EndFrame();
    picture->GetBits()[1] = 0xFF00FF00;
    picture->NoteBitsChanged();
    Screen().Blit(picture.get(), 10, 10, Rect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(Shown(10, 10), 0xFF0000u);
    EXPECT_EQ(Shown(11, 10), 0x00FF00u);
    EndFrame();
    // Opaque so far; a pixel made clear lets the background show.
    picture->GetBits()[0] = 0x00000000;
    picture->NoteBitsChanged();
    Background(Rect(0, 0, 20, 20), kBlue);
    Screen().Blit(picture.get(), 10, 10, Rect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(Shown(10, 10), kBlue);
    EXPECT_EQ(Shown(11, 10), 0x00FF00u);
}

// A display set up again (a switch of screen mode, a lost device) starts without any texture of the old
// one: every picture makes its textures anew at its next draw, also one whose pixels were let go once
// they were in its textures, which takes them back before they go.
TEST_F(OpenGlDisplayTest, TexturesAreMadeAnewAfterTheDisplayStartsAgain)
{
    auto picture = Picture({0xFFFF0000, 0xFF00FF00}, 2);
    const int surfacesBefore = DirectDrawSeam::LiveSurfaceCount();
    Screen().Blit(picture.get(), 10, 10, Rect(0, 0, 2, 1), Color::White, 0);
    ASSERT_NE(picture->textureData, nullptr);
    EXPECT_EQ(DirectDrawSeam::LiveSurfaceCount(), surfacesBefore + 1) << "one texture";
    EndFrame();

    ASSERT_EQ(InitWindowed(), Tolm::kResultOk) << display->errorText;
    EXPECT_EQ(picture->textureData, nullptr);
    EXPECT_TRUE(display->d3d->TexturedImages().empty());
    EXPECT_EQ(DirectDrawSeam::LiveSurfaceCount(), surfacesBefore) << "the old texture is gone";

    Screen().Blit(picture.get(), 20, 10, Rect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(Shown(20, 10), 0xFF0000u);
    EXPECT_EQ(Shown(21, 10), 0x00FF00u);
    EXPECT_EQ(display->d3d->TexturedImages().count(picture.get()), 1u);

    picture->ReleaseBits();
    ASSERT_EQ(picture->bits, nullptr);
    EndFrame();
    ASSERT_EQ(InitWindowed(), Tolm::kResultOk) << display->errorText;
    Screen().Blit(picture.get(), 30, 10, Rect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(Shown(30, 10), 0xFF0000u) << "the first frame after the switch";
    EXPECT_EQ(Shown(31, 10), 0x00FF00u);
    EXPECT_EQ(picture->bits, nullptr) << "let go again once in the new textures";
}

// A picture red at alpha 128 (0.502) over (0, 0, 200): blended, 128 of red and 200 x 0.498 = 100 of
// blue; added, 128 of red on the whole blue.
TEST_F(OpenGlDisplayTest, NormalAndAdditiveDrawsBlendAsTheirModeSays)
{
    auto halfRed = Picture({0x80FF0000}, 1);
    Background(Rect(0, 0, 40, 10), 0x0000C8);
    Screen().Blit(halfRed.get(), 10, 5, Rect(0, 0, 1, 1), Color::White, 0);
    Screen().Blit(halfRed.get(), 20, 5, Rect(0, 0, 1, 1), Color::White, 1);
    EXPECT_TRUE(ShownNear(10, 5, 0x800064, 1));
    EXPECT_TRUE(ShownNear(20, 5, 0x8000C8, 1));
    // A tint multiplies the texels: white under (0, 255, 0).
    auto white = Picture({0xFFFFFFFF}, 1);
    Screen().Blit(white.get(), 30, 5, Rect(0, 0, 1, 1), Color(0, 255, 0), 0);
    EXPECT_EQ(Shown(30, 5), 0x00FF00u);
}

// Stretched, mirrored and turned pictures land where their matrices put them: red and blue stretched to
// 4 x 2, the same mirrored, mirrored unscaled, and turned half round about its own centre.
TEST_F(OpenGlDisplayTest, StretchedMirroredAndTurnedPicturesLandWhereTheyShould)
{
    auto redBlue = Picture({0xFFFF0000, 0xFF0000FF}, 2);
    redBlue->textureFlags = Tolm::kTextureAlwaysA8R8G8B8;
    const Rect all(0, 0, 800, 600);
    Screen().StretchBlit(redBlue.get(), Rect(10, 10, 4, 2), Rect(0, 0, 2, 1), all, Color::White, 0, true);
    Screen().StretchBlitMirror(redBlue.get(), Rect(20, 10, 4, 2), Rect(0, 0, 2, 1), all, Color::White, 0, true);
    Screen().BlitMirror(redBlue.get(), 30, 10, Rect(0, 0, 2, 1), Color::White, 0);
    Screen().BlitRotated(redBlue.get(), 40, 10, Rect(0, 0, 2, 1), all, Color::White, 0, std::numbers::pi, 1.0f, 0.5f);
    const uint32_t red = 0xFF0000;
    struct Expected
    {
        int x;
        int y;
        uint32_t colour;
    };
    const Expected expected[] = {{10, 10, red},   {11, 11, red},   {12, 10, kBlue}, {13, 11, kBlue}, {14, 10, 0},
                                 {20, 10, kBlue}, {21, 11, kBlue}, {22, 10, red},   {23, 11, red},   {24, 10, 0},
                                 {30, 10, kBlue}, {31, 10, red},   {32, 10, 0},     {30, 11, 0},     {40, 10, kBlue},
                                 {41, 10, red},   {39, 10, 0},     {42, 10, 0},     {40, 11, 0}};
    for (const Expected& e : expected) {
        EXPECT_TRUE(ShownNear(e.x, e.y, e.colour, 2)) << "at " << e.x << ", " << e.y;
    }
}

// A draw that reaches past its clip rectangle is cut there: the picture's last two columns and the
// polygon's right part stay out, and the rest is whole. A polygon of 120 corners (more than a vertex list holds inside)
// fills its disc of radius 30 and nothing else; the pixels it touches at its rim are left open.
TEST_F(OpenGlDisplayTest, ClippedDrawsStopAtTheClipAndLargePolygonsFillWhole)
{
    auto green = Picture(std::vector<uint32_t>(16, 0xFF00FF00), 4);
    Screen().BlitF(green.get(), 10.0f, 10.0f, Rect(0, 0, 4, 4), Rect(0, 0, 12, 600), Color::White, 0);
    for (int y = 10; y < 14; ++y) {
        for (int x = 10; x < 14; ++x) {
            EXPECT_EQ(Shown(x, y), x < 12 ? 0x00FF00u : 0u) << x << ", " << y;
        }
    }

    std::vector<int> disc;
    for (int i = 0; i < 120; ++i) {
        double angle = 2 * std::numbers::pi * i / 120;
        disc.push_back(int(std::lround(200 + 30 * std::cos(angle))));
        disc.push_back(int(std::lround(200 + 30 * std::sin(angle))));
    }
    EXPECT_TRUE(Screen().FillPolygonAccelerated(disc.data(), 120, Rect(0, 0, 215, 600), Color(255, 255, 0), 0, 0, 0));
    // Inside a radius of 29 and left of the clip yellow; beyond 31, or right of the clip, untouched.
    std::vector<uint32_t> frame = Frame();
    for (int y = 100; y < 300; ++y) {
        for (int x = 100; x < 300; ++x) {
            int squared = (x - 200) * (x - 200) + (y - 200) * (y - 200);
            uint32_t shown = frame[std::size_t(y * 800 + x)];
            if (squared < 29 * 29 && x < 215) {
                ASSERT_EQ(shown, 0xFFFF00u) << x << ", " << y;
            } else if (squared > 31 * 31 || x >= 215) {
                ASSERT_EQ(shown, 0u) << x << ", " << y;
            }
        }
    }
}

// A fill covers exactly its rectangle, as the 2D display fills it: (2, 3, 4, 5) columns 2 to 5 and rows 3
// to 7, a one-pixel rectangle its pixel, and a fill at the screen's corner its own pixels.
TEST_F(OpenGlDisplayTest, AFillCoversExactlyItsRectangle)
{
    struct Case
    {
        Rect rect;
        int left;
        int top;
        int right;
        int bottom;
    };
    const Case cases[] = {
        {Rect(2, 3, 4, 5), 2, 3, 5, 7},
        {Rect(20, 10, 1, 1), 20, 10, 20, 10},
        {Rect(0, 0, 3, 2), 0, 0, 2, 1},
        {Rect(30, 4, 7, 1), 30, 4, 36, 4},
    };
    const uint32_t colour = 0xC86432;
    for (const Case& c : cases) {
        Screen().FillRect(c.rect, Color::FromPacked(0xFF000000 | colour, false), 0);
    }
    std::vector<uint32_t> frame = Frame();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 40; ++x) {
            bool inside = std::any_of(std::begin(cases), std::end(cases), [x, y](const Case& c) {
                return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
            });
            ASSERT_EQ(frame[std::size_t(y * 800 + x)], inside ? colour : 0u) << "at " << x << ", " << y;
        }
    }
}

// A line covers both its end points and one pixel per step of its longer axis between them, as the 2D
// display draws it, in whichever direction it runs: across 6 columns, down 5 rows, on the diagonal down
// right, up left and down left (a checkbox's cross), right to left, sloped one row in three columns and
// two columns in seven rows (the rows of each column worked out by the 2D line's error steps), and one row
// in six columns, which passes column 3 halfway between rows 26 and 27 and takes the row of its left end.
TEST_F(OpenGlDisplayTest, ALineCoversBothEndsAndOnePixelPerStep)
{
    struct Case
    {
        double x1;
        double y1;
        double x2;
        double y2;
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {2, 10, 7, 10, {{2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}}},
        {20, 2, 20, 6, {{20, 2}, {20, 3}, {20, 4}, {20, 5}, {20, 6}}},
        {30, 2, 34, 6, {{30, 2}, {31, 3}, {32, 4}, {33, 5}, {34, 6}}},
        {47, 12, 42, 12, {{42, 12}, {43, 12}, {44, 12}, {45, 12}, {46, 12}, {47, 12}}},
        {54, 6, 50, 2, {{50, 2}, {51, 3}, {52, 4}, {53, 5}, {54, 6}}},
        {0, 20, 9, 23, {{0, 20}, {1, 20}, {2, 21}, {3, 21}, {4, 21}, {5, 22}, {6, 22}, {7, 22}, {8, 23}, {9, 23}}},
        {40, 2, 42, 9, {{40, 2}, {40, 3}, {41, 4}, {41, 5}, {41, 6}, {41, 7}, {42, 8}, {42, 9}}},
        {64, 2, 60, 6, {{64, 2}, {63, 3}, {62, 4}, {61, 5}, {60, 6}}},
        {0, 26, 6, 27, {{0, 26}, {1, 26}, {2, 26}, {3, 26}, {4, 27}, {5, 27}, {6, 27}}},
    };
    const uint32_t colour = 0x32C864;
    for (const Case& c : cases) {
        Screen().DrawLine(c.x1, c.y1, c.x2, c.y2, Color::FromPacked(0xFF000000 | colour, false), 0);
    }
    std::vector<uint32_t> frame = Frame();
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 70; ++x) {
            bool onALine = std::any_of(std::begin(cases), std::end(cases), [x, y](const Case& c) {
                return std::find(c.pixels.begin(), c.pixels.end(), std::make_pair(x, y)) != c.pixels.end();
            });
            ASSERT_EQ(frame[std::size_t(y * 800 + x)], onALine ? colour : 0u) << "at " << x << ", " << y;
        }
    }
}

// A line with fractional ends lights the pixels the 2D display's line lights, worked out by hand from its
// error steps (2 x the minor run, 2 x (minor - major) runs, the start 2 x minor - major plus the first
// point's fraction of the minor times the first step, all truncated toward zero). On halves: one row in
// two stepping down over five columns, the same drawn right to left. On quarters: steep, where the 2D
// line stops a row short of its end once the next step would pass it; and up to the right, where the
// fraction counts from the row below. Cut at the left edge, it starts from where it is cut (-3.5, 20.5
// becomes 0, 22.25). A single point and a line shorter than a pixel light one pixel; horizontal and
// vertical ones light their truncated ends and the pixels between. An additive line starts its error
// term without the fraction and so takes row 30 at column 3 where a normal line takes row 31.
TEST_F(OpenGlDisplayTest, ALineWithFractionalEndsLightsTheTwoDDisplaysPixels)
{
    struct Case
    {
        double x1;
        double y1;
        double x2;
        double y2;
        int drawMode;
        std::vector<std::pair<int, int>> pixels;
    };
    const Case cases[] = {
        {2.5, 10.5, 7.5, 12.5, 0, {{2, 10}, {3, 11}, {4, 11}, {5, 11}, {6, 12}, {7, 12}}},
        {17.5, 12.5, 12.5, 10.5, 0, {{12, 10}, {13, 11}, {14, 11}, {15, 11}, {16, 12}, {17, 12}}},
        {30.25, 2.75, 31.75, 8.25, 0, {{30, 2}, {30, 3}, {31, 4}, {31, 5}, {31, 6}, {31, 7}}},
        {40.75, 8.25, 45.25, 6.75, 0, {{40, 8}, {41, 8}, {42, 7}, {43, 7}, {44, 7}}},
        {-3.5, 20.5, 4.5, 24.5, 0, {{0, 22}, {1, 23}, {2, 23}, {3, 24}, {4, 24}}},
        {50.25, 20.75, 50.25, 20.75, 0, {{50, 20}}},
        {52.25, 20.125, 52.875, 20.75, 0, {{52, 20}}},
        {60.75, 20.5, 56.25, 20.5, 0, {{56, 20}, {57, 20}, {58, 20}, {59, 20}, {60, 20}}},
        {66.5, 25.75, 66.5, 22.25, 0, {{66, 22}, {66, 23}, {66, 24}, {66, 25}}},
        {75.5, 30.5, 73.5, 25.5, 0, {{73, 25}, {74, 26}, {74, 27}, {74, 28}, {75, 29}, {75, 30}}},
        {2.5, 30.5, 7.5, 32.5, 1, {{2, 30}, {3, 30}, {4, 31}, {5, 31}, {6, 32}, {7, 32}}},
    };
    const uint32_t colour = 0x32C864;
    for (const Case& c : cases) {
        Screen().DrawLine(c.x1, c.y1, c.x2, c.y2, Color::FromPacked(0xFF000000 | colour, false), c.drawMode);
    }
    std::vector<uint32_t> frame = Frame();
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 80; ++x) {
            bool onALine = std::any_of(std::begin(cases), std::end(cases), [x, y](const Case& c) {
                return std::find(c.pixels.begin(), c.pixels.end(), std::make_pair(x, y)) != c.pixels.end();
            });
            ASSERT_EQ(frame[std::size_t(y * 800 + x)], onALine ? colour : 0u) << "at " << x << ", " << y;
        }
    }
}

// On a 16-bit screen the 2D display's additive line starts its error term from the first point's fraction,
// as its normal line does (on 32 bits it leaves the fraction out), and the 3D display's follows it: row 11
// at column 3, not row 10.
TEST_F(OpenGlDisplayTest, OnSixteenBitsAnAdditiveLineStartsFromTheFraction)
{
    Platform::DirectDrawSeam::SetDesktop({1024, 768, SurfaceLayout::Rgb565, 60});
    MakeApp();
    ASSERT_NO_FATAL_FAILURE(Start3D(*backEnd));
    ASSERT_EQ(display->bitsPerPixel, 16);
    Screen().DrawLine(2.5, 10.5, 7.5, 12.5, Color::FromPacked(0xFFFFFFFF, false), 1);
    const std::pair<int, int> pixels[] = {{2, 10}, {3, 11}, {4, 11}, {5, 11}, {6, 12}, {7, 12}};
    std::vector<uint32_t> frame = Frame();
    for (int y = 8; y < 15; ++y) {
        for (int x = 0; x < 10; ++x) {
            bool onTheLine = std::find(std::begin(pixels), std::end(pixels), std::make_pair(x, y)) != std::end(pixels);
            EXPECT_EQ(frame[std::size_t(y * 800 + x)] != 0, onTheLine) << "at " << x << ", " << y;
        }
    }
}

// Lines between random ends, normal and additive, light on the 3D display exactly the pixels the 2D
// display's software line lights on an image of the screen's size: ends on hundredths, some of them left of
// or above the screen, so that the cut at its edges is compared too; and whole ends moved by a translation
// of hundredths as floats, whose distances stay whole, as a translated context's lines do.
TEST_F(OpenGlDisplayTest, RandomFractionalLinesLightTheTwoDDisplaysPixels)
{
    MemoryImage reference;
    reference.Create(800, 600);
    std::mt19937 random(74);
    auto hundredths = [&random](int lowest, int highest) {
        return (lowest * 100 + int(random() % uint32_t((highest - lowest) * 100))) / 100.0;
    };
    auto whole = [&random](int highest) { return double(random() % uint32_t(highest)); };
    const Rect box(0, 0, 40, 30);
    const Color black = Color::FromPacked(0xFF000000, false);
    const Color white = Color::FromPacked(0xFFFFFFFF, false);
    int differing = 0;
    for (int line = 0; line < 300; ++line) {
        double x1 = hundredths(-3, 40);
        double y1 = hundredths(-3, 30);
        double x2 = hundredths(0, 40);
        double y2 = hundredths(0, 30);
        if (line % 2 == 1) {
            double dx = double(float(hundredths(0, 1)));
            double dy = double(float(hundredths(0, 1)));
            x1 = whole(39) + dx;
            y1 = whole(29) + dy;
            x2 = whole(39) + dx;
            y2 = whole(29) + dy;
        }
        int drawMode = line % 3 == 2 ? 1 : 0;
        Background(box, 0xFF000000);
        Screen().DrawLine(x1, y1, x2, y2, white, drawMode);
        reference.FillRect(box, black, 0);
        reference.DrawLine(x1, y1, x2, y2, white, drawMode);
        std::vector<uint32_t> frame = Frame();
        const uint32_t* expected = reference.GetBits();
        for (int y = 0; y < box.height; ++y) {
            for (int x = 0; x < box.width; ++x) {
                bool shown = frame[std::size_t(y * 800 + x)] != 0;
                bool lit = (expected[y * 800 + x] & 0xFFFFFF) != 0;
                if (shown != lit) {
                    ADD_FAILURE() << "line " << line << " from " << x1 << ", " << y1 << " to " << x2 << ", " << y2
                                  << " in mode " << drawMode << " at " << x << ", " << y << ": 3D "
                                  << (shown ? "lit" : "unlit") << ", 2D " << (lit ? "lit" : "unlit");
                    ++differing;
                    y = box.height;
                    break;
                }
            }
        }
        if (differing > 5) {
            break;
        }
    }
}

// A half-clear line blends each of its pixels once, its ends included, whole or not: red at alpha 128
// (0.502) over blue gives 128 of red and 127 of blue, where a pixel blended twice would keep only 63 of the
// blue. The line to (9.5, 47.25) steps a row every two columns (the 2D line's error from -1 by 4 and -6)
// and ends in column 9, its end's truncated column: column 10 stays blue.
TEST_F(OpenGlDisplayTest, AHalfClearLineBlendsEachPixelOnce)
{
    Background(Rect(0, 30, 30, 20), kBlue);
    Screen().DrawLine(4, 35, 10, 36, Color::FromPacked(0x80FF0000, false), 0);
    Screen().DrawLine(20, 44, 20, 40, Color::FromPacked(0x80FF0000, false), 0);
    Screen().DrawLine(4, 45, 9.5, 47.25, Color::FromPacked(0x80FF0000, false), 0);
    const std::pair<int, int> pixels[] = {{4, 35},  {5, 35},  {6, 35},  {7, 35},  {8, 36},  {9, 36},
                                          {10, 36}, {20, 40}, {20, 41}, {20, 42}, {20, 43}, {20, 44},
                                          {4, 45},  {5, 45},  {6, 46},  {7, 46},  {8, 47},  {9, 47}};
    for (const auto& [x, y] : pixels) {
        EXPECT_TRUE(ShownNear(x, y, 0x80007F, 2));
    }
    EXPECT_EQ(Shown(11, 36), kBlue);
    EXPECT_EQ(Shown(20, 45), kBlue);
    EXPECT_EQ(Shown(10, 47), kBlue);
}
