// Pictures shown in windows: the window-surface presenter (the one SDL's dummy driver has) at the
// picture's size and scaled, and the window's mapping between a display mode's screen and its pixels.
#include "platform/ScreenPresenter.h"

#include "platform/Window.h"
#include "support/HeadlessVideo.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace Platform;

namespace {

using ScreenPresenterTest = HeadlessVideoTest;

// The window pixel as 0xRRGGBB.
uint32_t ShownColour(Window& window, int x, int y)
{
    // Reads the raw 32-bit word at (x, y) of the window's surface, so it assumes four bytes per
    // pixel; SDL_GetRGB then takes the channels out through the surface's own format, so the
    // result does not depend on that format's channel order.
    SDL_Surface* shown = SDL_GetWindowSurface(window.SdlWindow());
    uint32_t value = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shown->pixels) + y * shown->pitch + x * 4);
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    SDL_GetRGB(value, shown->format, &red, &green, &blue);
    return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// The window pixel brought back to 5-6-5: SDL widens the channels into the window's format as it likes, but
// their top bits are the picture's.
uint32_t Shown565(Window& window, int x, int y)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue: 0x848284 gives red 0x84 >> 3 = 16,
    // green 0x82 >> 2 = 32 and blue 16, so 16 << 11 | 32 << 5 | 16 = 0x8410.
    uint32_t colour = ShownColour(window, x, y);
    return (colour >> 19 & 0x1F) << 11 | (colour >> 10 & 0x3F) << 5 | (colour >> 3 & 0x1F);
}

} // namespace

TEST_F(ScreenPresenterTest, WindowSurfaceShowsTheAreaAtItsPlaceOrScaledWithBlackAround)
{
    auto window = Window::Create("Picture", {0, 0, 8, 4, false});
    ASSERT_TRUE(window);
    ScreenPresenter* presenter = window->Presenter();
    ASSERT_NE(presenter, nullptr);
    // Under the dummy driver the presenter writes into the window's surface, which ShownColour
    // reads back directly.
    EXPECT_FALSE(presenter->UsesOpenGL()) << "SDL's dummy driver has no OpenGL";
    // A 5-6-5 picture of 4 x 2 with a padded pitch: red, green, blue, white on top, black below.
    std::vector<uint16_t> pixels(2 * 16, 0);
    pixels[0] = 0xF800;
    pixels[1] = 0x07E0;
    pixels[2] = 0x001F;
    pixels[3] = 0xFFFF;
    // The pitch is 32 bytes, 16 two-byte pixels, so row 1 starts at pixels[16] and stays black;
    // only the first 4 pixels of each row belong to the picture.
    PresentedPicture picture{reinterpret_cast<const uint8_t*>(pixels.data()), 32, 4, 2, SurfaceLayout::Rgb565, nullptr};
    std::string error;
    // Copies area x 1 to 3 of row 0 (green, blue, white) to the window at (5, 3) at its own size,
    // so window column 5 shows green and column 7 white.
    ASSERT_TRUE(presenter->Present(picture, {1, 0, 3, 1}, {5, 3, 3, 1}, false, error)) << error;
    EXPECT_EQ(Shown565(*window, 5, 3), 0x07E0u);
    EXPECT_EQ(Shown565(*window, 7, 3), 0xFFFFu);

    // The whole 4 x 2 picture stretched to 4 x 4 at x = 2: each picture row fills two window rows,
    // so (2, 1) is picture pixel (0, 0), red, (5, 0) is (3, 0), white, and (5, 3) comes from the
    // black row 1.
    ASSERT_TRUE(presenter->Present(picture, {0, 0, 4, 2}, {2, 0, 4, 4}, false, error)) << error;
    EXPECT_EQ(Shown565(*window, 2, 1), 0xF800u);
    EXPECT_EQ(Shown565(*window, 5, 0), 0xFFFFu);
    EXPECT_EQ(ShownColour(*window, 5, 3), 0u);
    EXPECT_EQ(ShownColour(*window, 0, 0), 0u) << "the band beside the picture is black";
    // Column 7 lies right of the new place, which ends at column 5, and held white from the first
    // present, so the band around a changed place is painted black rather than left as it was.
    EXPECT_EQ(ShownColour(*window, 7, 3), 0u);
}

TEST_F(ScreenPresenterTest, MessageOnlyWindowHasNoPresenter)
{
    // A message-only window shows nothing, so Presenter returns null instead of a presenter to
    // draw with.
    auto window = Window::CreateMessageOnly("Invisible");
    EXPECT_EQ(window->Presenter(), nullptr);
}

// Each case scales 800 x 600 to the largest size with the same shape that fits the window and
// centres it: in 1280 x 720 the height limits it to 960 x 720, leaving (1280 - 960) / 2 = 160
// columns each side, and window (100, 10) maps to ((100 - 160) x 800 / 960, 10 x 600 / 720) =
// (-50, 8.3), read as (-50, 8).
TEST_F(ScreenPresenterTest, DisplayModeIsScaledIntoTheWindowKeepingItsShape)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        ScreenRect viewport;
        int windowX;
        int windowY;
        int clientX;
        int clientY;
    };
    // A 800 x 600 mode in windows of several shapes, and where a window pixel lands in the mode.
    const Case cases[] = {
        {"same shape", 1024, 768, {0, 0, 1024, 768}, 1023, 767, 799, 599},
        {"wide", 1280, 720, {160, 0, 960, 720}, 160, 0, 0, 0},
        {"wide, left band", 1280, 720, {160, 0, 960, 720}, 100, 10, -50, 8},
        {"tall", 800, 1000, {0, 200, 800, 600}, 400, 500, 400, 300},
    };
    for (const Case& c : cases) {
        auto window = Window::Create(c.name, {0, 0, c.width, c.height, false});
        ASSERT_TRUE(window);
        window->SetLogicalSize(800, 600);
        ScreenRect viewport = window->Viewport();
        EXPECT_EQ(viewport.x, c.viewport.x) << c.name;
        EXPECT_EQ(viewport.y, c.viewport.y) << c.name;
        EXPECT_EQ(viewport.width, c.viewport.width) << c.name;
        EXPECT_EQ(viewport.height, c.viewport.height) << c.name;
        int x = c.windowX;
        int y = c.windowY;
        // WindowToClient converts the coordinates in place; a point in a band maps outside 0 to
        // 799, as x = -50 in the left band case shows.
        window->WindowToClient(x, y);
        EXPECT_EQ(x, c.clientX) << c.name;
        EXPECT_EQ(y, c.clientY) << c.name;
        // Whatever the window's size, the client rectangle is as wide as the logical mode.
        ScreenRect client = window->ClientRectOnScreen();
        EXPECT_EQ(client.width, 800) << c.name;
        window->ClearLogicalSize();
        // Only x is reset: y already holds the converted value, and only x is checked once the
        // logical size is cleared.
        x = c.windowX;
        window->WindowToClient(x, y);
        EXPECT_EQ(x, c.windowX) << "without a mode the window's pixels are the client's";
    }
}

TEST_F(ScreenPresenterTest, WindowSurfaceScalesAsSdlBlitScaledAndFillsTheFrontBufferInTheSamePass)
{
    // An x8-8-8 picture of 800 x 600 noise, padded rows, into a 1280 x 720 window: 960 x 720 between bands.
    auto window = Window::Create("Scaled", {0, 0, 1280, 720, false});
    ASSERT_TRUE(window);
    // Rows are 808 pixels apart though the picture is 800 wide, so a present that stepped by the
    // width instead of the pitch would shear the picture, and the eight padding pixels show
    // whether the front-buffer copy writes past a row.
    const int pitchPixels = 808;
    std::vector<uint32_t> pixels(std::size_t(pitchPixels) * 600);
    std::mt19937 random(7);
    for (uint32_t& pixel : pixels) {
        pixel = random();
    }
    std::vector<uint32_t> front(std::size_t(pitchPixels) * 600, 0);
    PresentedPicture picture{
        reinterpret_cast<const uint8_t*>(pixels.data()), pitchPixels * 4, 800, 600, SurfaceLayout::Xrgb8888, nullptr};
    // With copyInto set, the same Present also copies the picture, in its own layout and with
    // copyPitch bytes between rows, into front.
    picture.copyInto = reinterpret_cast<uint8_t*>(front.data());
    picture.copyPitch = pitchPixels * 4;
    std::string error;
    ScreenRect place{160, 0, 960, 720};
    ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 800, 600}, place, false, error)) << error;

    // SDL's own scaling of the same picture, into a surface of the window's size and format.
    SDL_Surface* shown = SDL_GetWindowSurface(window->SdlWindow());
    // The window surface must have the format of the SDL surfaces built below, or comparing raw
    // 32-bit words against SDL_BlitScaled's output would not test the scaling.
    ASSERT_EQ(shown->format->format, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 800, 600, 32, pitchPixels * 4, SDL_PIXELFORMAT_RGB888);
    std::vector<uint32_t> bySdl(std::size_t(960) * 720);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), 960, 720, 32, 960 * 4, SDL_PIXELFORMAT_RGB888);
    SDL_Rect into{0, 0, 960, 720};
    ASSERT_EQ(SDL_BlitScaled(source, nullptr, target, &into), 0);
    SDL_FreeSurface(target);
    SDL_FreeSurface(source);
    int wrong = 0;
    for (int y = 0; y < 720; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(shown->pixels) + y * shown->pitch);
        for (int x = 0; x < 960; ++x) {
            // The place starts at window column 160, so window pixel 160 + x of each row must
            // equal SDL's pixel x.
            wrong += row[160 + x] != bySdl[std::size_t(y) * 960 + std::size_t(x)] ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ShownColour(*window, 159, 300), 0u) << "the band is black";
    EXPECT_EQ(ShownColour(*window, 1120, 300), 0u);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            std::size_t at = std::size_t(y) * pitchPixels + std::size_t(x);
            ASSERT_EQ(front[at], pixels[at]) << x << ", " << y;
        }
        // Column 800 is the first padding pixel of the row, which front kept at 0: the copy covers
        // the picture's width, not its pitch.
        ASSERT_EQ(front[std::size_t(y) * pitchPixels + 800], 0u) << "nothing past the row";
    }

    // The same place again: the picture changes, the bands stay black without being painted again.
    std::fill(pixels.begin(), pixels.end(), 0x00FFFFFFu);
    // No copy this time; the picture is now all white, so any pixel of the place that was not
    // rewritten would still show the noise.
    picture.copyInto = nullptr;
    ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 800, 600}, place, false, error)) << error;
    EXPECT_EQ(ShownColour(*window, 160, 0), 0xFFFFFFu);
    EXPECT_EQ(ShownColour(*window, 1119, 719), 0xFFFFFFu);
    EXPECT_EQ(ShownColour(*window, 100, 300), 0u);
}

namespace {

// A channel of `bits` bits widened to 8 by repeating its top bits into the low ones.
uint32_t Widened(uint32_t value, int bits)
{
    // The value moves to the top of the byte and copies shifted down by bits and by 2 x bits fill
    // the low bits: 5-bit 16 gives 128 | 4 | 0 = 0x84, 6-bit 32 gives 128 | 2 = 0x82, 4-bit 1
    // gives 16 | 1 = 0x11.
    uint32_t top = value << (8 - bits);
    return (top | top >> bits | top >> (2 * bits)) & 0xFF;
}

// One 16-bit layout and the channel positions its expected colours are computed from; bits of a
// value outside the three channels play no part in them.
struct SixteenBitLayout
{
    SurfaceLayout layout;
    const char* name;
    // The channels' lowest bits and their sizes, red, green, blue.
    int shift[3];
    int bits[3];
};

// Adds red, then green, then blue in the low byte, each shift by 8 moving the earlier ones up, so
// red ends in bits 16 to 23: 0x8410 in 5-6-5 is red 16, green 32, blue 16, giving 0x848284.
uint32_t ExpectedColour(const SixteenBitLayout& l, uint32_t value)
{
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        colour = colour << 8 | Widened((value >> l.shift[c]) & ((1u << l.bits[c]) - 1), l.bits[c]);
    }
    return colour;
}

} // namespace

TEST_F(ScreenPresenterTest, SixteenBitPicturesShowEveryColourWithItsTopBitsRepeatedAtEverySize)
{
    const SixteenBitLayout layouts[] = {
        {SurfaceLayout::Rgb565, "5-6-5", {11, 5, 0}, {5, 6, 5}},
        {SurfaceLayout::Rgb555, "5-5-5", {10, 5, 0}, {5, 5, 5}},
        {SurfaceLayout::Bgr565, "blue-first 5-6-5", {0, 5, 11}, {5, 6, 5}},
        {SurfaceLayout::Xrgb4444, "4-4-4", {8, 4, 0}, {4, 4, 4}},
    };
    EXPECT_EQ(ExpectedColour(layouts[0], 0xFFFF), 0xFFFFFFu) << "white stays white";
    EXPECT_EQ(ExpectedColour(layouts[0], 0x8410), 0x848284u);
    // A 560 x 560 window holds both the 256 x 256 place at (10, 20) and the doubled 512 x 512
    // place at (20, 30), which ends at 532 x 542.
    auto window = Window::Create("Every colour", {0, 0, 560, 560, false});
    ASSERT_TRUE(window);
    // Every 16-bit value once, 256 to a row, each row padded by four pixels.
    const int pitchPixels = 260;
    // Value v sits at column v % 256 of row v / 256; a row of 256 values and four padding pixels
    // is 260 pixels, 520 bytes, the pitch passed below.
    std::vector<uint16_t> pixels(std::size_t(pitchPixels) * 256, 0);
    for (uint32_t value = 0; value < 65536; ++value) {
        pixels[std::size_t(value / 256) * pitchPixels + value % 256] = uint16_t(value);
    }
    for (const SixteenBitLayout& l : layouts) {
        PresentedPicture picture{
            reinterpret_cast<const uint8_t*>(pixels.data()), pitchPixels * 2, 256, 256, l.layout, nullptr};
        std::string error;
        ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 256, 256}, {10, 20, 256, 256}, false, error)) << error;
        int wrong = 0;
        for (uint32_t value = 0; value < 65536; ++value) {
            wrong += ShownColour(*window, 10 + int(value % 256), 20 + int(value / 256)) != ExpectedColour(l, value);
        }
        EXPECT_EQ(wrong, 0) << l.name << " at its own size";

        // At twice the size each value covers a 2 x 2 block whose top-left corner is at (20 + 2 x
        // column, 30 + 2 x row); the loop checks all four corners.
        ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 256, 256}, {20, 30, 512, 512}, false, error)) << error;
        wrong = 0;
        for (uint32_t value = 0; value < 65536; ++value) {
            int x = 20 + 2 * int(value % 256);
            int y = 30 + 2 * int(value / 256);
            for (int corner = 0; corner < 4; ++corner) {
                wrong += ShownColour(*window, x + corner % 2, y + corner / 2) != ExpectedColour(l, value);
            }
        }
        EXPECT_EQ(wrong, 0) << l.name << " twice as large";
        EXPECT_EQ(ShownColour(*window, 19, 300), 0u) << "the band is black";
    }
}

TEST_F(ScreenPresenterTest, ASixteenBitFrameIsWrittenWhereItChangedUntilTheWindowLosesWhatItShowed)
{
    auto window = Window::Create("Changes", {0, 0, 200, 100, false});
    ASSERT_TRUE(window);
    // 0x001F is full blue and nothing else in 5-6-5, which the window shows as 0x0000FF.
    std::vector<uint16_t> pixels(std::size_t(200) * 100, 0x001F);
    // The front buffer as the display hands it on: filled by each present, then what the window shows.
    std::vector<uint16_t> front(pixels.size(), 0);
    PresentedPicture picture{
        reinterpret_cast<const uint8_t*>(pixels.data()), 400, 200, 100, SurfaceLayout::Rgb565, nullptr};
    picture.copyInto = reinterpret_cast<uint8_t*>(front.data());
    picture.copyPitch = 400;
    std::string error;
    ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 200, 100}, {0, 0, 200, 100}, false, error)) << error;
    ASSERT_EQ(ShownColour(*window, 150, 50), 0x0000FFu);
    // front has the same 200 x 100 layout and 400-byte pitch, so it equals pixels word for word.
    EXPECT_EQ(front, pixels) << "the front buffer keeps the frame in its own layout";

    // Something else draws into the window where the next frame does not change.
    SDL_Surface* shown = SDL_GetWindowSurface(window->SdlWindow());
    auto at = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shown->pixels) + y * shown->pitch) + x;
    };
    *at(150, 50) = 0x123456;
    // Only pixel (10, 10) of the frame changes, to white; (150, 50) holds the same blue as in the
    // last frame.
    pixels[10 * 200 + 10] = 0xFFFF;
    // shown points at front, which holds the previous frame, and copyInto is that same buffer, so
    // the presenter compares against the previous frame while the copy records this one; the
    // results below need each old value read before it is overwritten.
    picture.shown = picture.copyInto;
    picture.shownPitch = 400;
    ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 200, 100}, {0, 0, 200, 100}, false, error)) << error;
    EXPECT_EQ(ShownColour(*window, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(ShownColour(*window, 150, 50), 0x123456u) << "only what changed since the last frame is written";
    EXPECT_EQ(front[10 * 200 + 10], 0xFFFF);

    // Exposed marks the window's contents as lost, so the next present writes every pixel again
    // whatever the comparison with shown finds.
    window->Presenter()->Exposed();
    ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 200, 100}, {0, 0, 200, 100}, false, error)) << error;
    EXPECT_EQ(ShownColour(*window, 150, 50), 0x0000FFu) << "after the desktop lost the window, all of it";
    EXPECT_EQ(ShownColour(*window, 10, 10), 0xFFFFFFu);
}

TEST_F(ScreenPresenterTest, AChangedRunIsWrittenInWholeCacheLinesOfTheWindowAndNothingElse)
{
    // A 160 x 40 picture at x = 4 of a window, at its own size and twice it: run 1 of the picture's row 5
    // (pixels 64 to 127) covers the window's columns `from` to `to` of rows `top` to `bottom`.
    struct Case
    {
        int scale;
        int from, to, top, bottom;
    };
    // Case 1: run 1 at x = 4 covers window columns 4 + 64 = 68 to 4 + 128 = 132 of row 5 only;
    // case 2 doubles it to columns 132 to 260 and rows 10 and 11.
    for (const Case& c : {Case{1, 68, 132, 5, 6}, Case{2, 132, 260, 10, 12}}) {
        SCOPED_TRACE(c.scale);
        // Four band columns lie left of the picture, and the expected colours below never allow
        // them to be written.
        const int width = 4 + 160 * c.scale;
        const int height = 40 * c.scale;
        auto window = Window::Create("Lines", {0, 0, width, height, false});
        ASSERT_TRUE(window);
        std::vector<uint32_t> pixels(std::size_t(160) * 40);
        std::mt19937 random(11);
        for (uint32_t& pixel : pixels) {
            // Masked to 24 bits so a pixel reads back from the window exactly, with nothing in the
            // top byte.
            pixel = random() & 0xFFFFFF;
        }
        std::vector<uint32_t> front(pixels.size(), 0);
        PresentedPicture picture{
            reinterpret_cast<const uint8_t*>(pixels.data()), 160 * 4, 160, 40, SurfaceLayout::Xrgb8888, nullptr};
        picture.copyInto = reinterpret_cast<uint8_t*>(front.data());
        picture.copyPitch = 160 * 4;
        const ScreenRect place{4, 0, width - 4, height};
        std::string error;
        ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 160, 40}, place, false, error)) << error;

        SDL_Surface* shown = SDL_GetWindowSurface(window->SdlWindow());
        auto row = [&](int y) {
            return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shown->pixels) + y * shown->pitch);
        };
        // Fills every window pixel, band included, with 0x123456 after the first present, so any
        // pixel the second present writes, wanted or not, shows up as different.
        for (int y = 0; y < height; ++y) {
            std::fill(row(y), row(y) + width, SDL_MapRGB(shown->format, 0x12, 0x34, 0x56));
        }
        // Inverts pixel 70 of row 5, which lies in run 1, pixels 64 to 127, so only that run has
        // changed.
        pixels[5 * 160 + 70] ^= 0xFFFFFF;
        picture.shown = picture.copyInto;
        picture.shownPitch = 160 * 4;
        ASSERT_TRUE(window->Presenter()->Present(picture, {0, 0, 160, 40}, place, false, error)) << error;

        for (int y = 0; y < height; ++y) {
            int from = 0;
            int to = 0;
            if (y >= c.top && y < c.bottom) {
                // A line is 64 bytes: 16 window pixels from an address that is a multiple of 64.
                auto intoLine = [&](int x) { return int(reinterpret_cast<uintptr_t>(row(y) + x) % 64 / 4); };
                // intoLine gives a pixel's place within its 64-byte line; from goes back to the
                // start of the line holding c.from but not left of column 4, and to rounds the
                // exclusive end up to a line boundary, clamped to the width: with a
                // 64-byte-aligned row, intoLine(68) = 4 gives from = 64, and intoLine(132) = 4
                // gives to = 132 + 12 = 144.
                from = std::max(4, c.from - intoLine(c.from));
                to = std::min(width, c.to + (16 - intoLine(c.to)) % 16);
            }
            for (int x = 0; x < width; ++x) {
                // Inside the span the window shows the new frame's pixel, found by taking 4 from
                // the window column and dividing column and row by the scale; everywhere else the
                // earlier fill remains.
                uint32_t expected =
                    x >= from && x < to
                        ? pixels[std::size_t(y / c.scale) * 160 + std::size_t(x - 4) / std::size_t(c.scale)]
                        : 0x123456;
                ASSERT_EQ(ShownColour(*window, x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}
