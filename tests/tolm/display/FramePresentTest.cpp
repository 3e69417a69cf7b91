// What the window shows after a run of frames that each redraw only part of the draw surface, full
// screen (the frame flipped and scaled into the window) and windowed (blitted to the desktop's primary),
// with and without the software cursor over it; and that no present copies the frame from surface to
// surface on its way: the window takes it from the draw surface in one pass.
#include "DisplayFixture.h"

#include <SDL.h>
#include <vector>

using Platform::DDSURFACEDESC2;

namespace {

// SDL's nearest index, written out apart from the code under test.
int NearestByHand(int i, int from, int to)
{
    long long step = ((long long)from * 65536) / to;
    return int((step / 2 + (long long)i * step) / 65536);
}

struct Paint
{
    Tolm::Rect rect;
    uint32_t colour;
};

class FramePresentTest : public DisplayTest
{
protected:
    static constexpr uint32_t kCursor = 0x00FF00FF;

    // The frame as the game would leave it: what the draw surface holds, pixel by pixel.
    std::vector<uint32_t> frame = std::vector<uint32_t>(800 * 600, 0);

    void Draw(const Paint& paint)
    {
        DDSURFACEDESC2 desc;
        ASSERT_EQ(display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT), Platform::DD_OK);
        for (int y = paint.rect.y; y < paint.rect.y + paint.rect.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.surface) + y * desc.pitch);
            for (int x = paint.rect.x; x < paint.rect.x + paint.rect.width; ++x) {
                row[x] = paint.colour;
                frame[std::size_t(y) * 800 + std::size_t(x)] = paint.colour;
            }
        }
        display->drawSurface->Unlock(nullptr);
    }

    uint32_t ShownAt(int x, int y)
    {
        SDL_Surface* shown = SDL_GetWindowSurface(window->SdlWindow());
        return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shown->pixels) + y * shown->pitch + x * 4) & 0xFFFFFF;
    }

    // The expected picture at frame pixel (x, y), with the cursor's 8 x 8 square centred on (cx, cy).
    uint32_t Expected(int x, int y, bool cursor, int cx, int cy) const
    {
        if (cursor && x >= cx - 4 && x < cx + 4 && y >= cy - 4 && y < cy + 4) {
            return kCursor;
        }
        return frame[std::size_t(y) * 800 + std::size_t(x)];
    }

    // Every window pixel inside the picture's place against the frame scaled by hand; counts mismatches.
    int WrongWindowPixels(const Platform::ScreenRect& place, bool cursor, int cx, int cy)
    {
        int wrong = 0;
        for (int y = 0; y < place.height; ++y) {
            int fromY = NearestByHand(y, 600, place.height);
            for (int x = 0; x < place.width; ++x) {
                int fromX = NearestByHand(x, 800, place.width);
                wrong += ShownAt(place.x + x, place.y + y) != Expected(fromX, fromY, cursor, cx, cy) ? 1 : 0;
            }
        }
        return wrong;
    }

    // The primary's memory holds the shown frame too, for the cursor's moves and for whoever locks it.
    int WrongPrimaryPixels(int left, int top, bool cursor, int cx, int cy)
    {
        DDSURFACEDESC2 desc;
        EXPECT_EQ(display->primarySurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT | Platform::DDLOCK_READONLY),
                  Platform::DD_OK);
        int wrong = 0;
        for (int y = 0; y < 600; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(desc.surface) + (top + y) * desc.pitch);
            for (int x = 0; x < 800; ++x) {
                wrong += (row[left + x] & 0xFFFFFF) != Expected(x, y, cursor, cx, cy) ? 1 : 0;
            }
        }
        display->primarySurface->Unlock(nullptr);
        return wrong;
    }

    void RunFrames(const Platform::ScreenRect& place, int primaryLeft, int primaryTop, bool cursor)
    {
        Tolm::MemoryImage image;
        image.Create(8, 8);
        std::fill(image.GetBits(), image.GetBits() + 64, 0xFF000000u | kCursor);
        image.NoteBitsChanged();
        if (cursor) {
            display->SetCursorImage(&image);
        }
        const std::vector<std::vector<Paint>> frames = {
            {{Tolm::Rect(0, 0, 800, 600), 0x203040}},
            {{Tolm::Rect(10, 20, 5, 5), 0xFF8000}},
            {{Tolm::Rect(700, 500, 100, 100), 0x0000FF}, {Tolm::Rect(0, 599, 800, 1), 0xFFFFFF}},
            {},
            {{Tolm::Rect(398, 298, 4, 4), 0x123456}},
        };
        int frameNumber = 0;
        for (const std::vector<Paint>& paints : frames) {
            SCOPED_TRACE("frame " + std::to_string(frameNumber));
            int cx = 100 + 60 * frameNumber;
            int cy = 300;
            ++frameNumber;
            for (const Paint& paint : paints) {
                Draw(paint);
            }
            display->StoreCursorPosition(cx, cy);
            Platform::DirectDrawSeam::Reset();
            ASSERT_TRUE(display->Redraw(nullptr)) << display->errorText;
            int64_t copied = Platform::DirectDrawSeam::PixelsCopied();
            EXPECT_EQ(WrongWindowPixels(place, cursor, cx, cy), 0);
            EXPECT_EQ(WrongPrimaryPixels(primaryLeft, primaryTop, cursor, cx, cy), 0);
            // The cursor's areas move a few 64 x 64 squares; no frame goes from surface to surface.
            if (cursor) {
                EXPECT_LE(copied, 4 * 64 * 64);
            } else {
                EXPECT_EQ(copied, 0);
            }
        }
        display->SetCursorImage(nullptr);
    }
};

} // namespace

TEST_F(FramePresentTest, FullScreenShowsEachPartlyRedrawnFrameScaledWithoutCopyingIt)
{
    for (bool cursor : {false, true}) {
        SCOPED_TRACE(cursor ? "with the cursor" : "without a cursor");
        frame.assign(frame.size(), 0);
        ASSERT_EQ(InitFullScreen(), Tolm::kResultOk) << display->errorText;
        Platform::ScreenRect place = window->Viewport();
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window->SdlWindow(), &width, &height);
        ASSERT_TRUE(place.width != 800 || place.height != 600) << "the mode is scaled into the window";
        RunFrames(place, 0, 0, cursor);
        EXPECT_EQ(ShownAt(0, 0) == 0 || place.x == 0, true);
    }
}

TEST_F(FramePresentTest, WindowedShowsEachPartlyRedrawnFrameWithoutCopyingIt)
{
    for (bool cursor : {false, true}) {
        SCOPED_TRACE(cursor ? "with the cursor" : "without a cursor");
        frame.assign(frame.size(), 0);
        ASSERT_EQ(InitWindowed(), Tolm::kResultOk) << display->errorText;
        RunFrames({0, 0, 800, 600}, 100, 50, cursor);
    }
}

// Where a frame equals the one the window shows, the window is not written again: a mark left in the
// window's pixels away from the change stays, until the desktop exposes the window and it is painted
// whole.
TEST_F(FramePresentTest, OnlyWhatChangedIsWrittenToTheWindowUntilItIsExposed)
{
    for (bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        frame.assign(frame.size(), 0);
        ASSERT_EQ(fullScreen ? InitFullScreen() : InitWindowed(), Tolm::kResultOk) << display->errorText;
        Platform::ScreenRect place = fullScreen ? window->Viewport() : Platform::ScreenRect{0, 0, 800, 600};
        SDL_Surface* shown = SDL_GetWindowSurface(window->SdlWindow());
        auto mark = [&](int x, int y) {
            *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shown->pixels) + (place.y + y) * shown->pitch +
                                         (place.x + x) * 4) = 0x00ABCDEF;
        };
        Draw({Tolm::Rect(0, 0, 800, 600), 0x203040});
        ASSERT_TRUE(display->Redraw(nullptr));
        ASSERT_TRUE(display->Redraw(nullptr)) << "a second present of the same frame";
        mark(5, 5);
        Draw({Tolm::Rect(700, 500, 50, 50), 0xFF8000});
        ASSERT_TRUE(display->Redraw(nullptr));
        EXPECT_EQ(ShownAt(place.x + 5, place.y + 5), 0xABCDEFu) << "the unchanged part was written again";
        int right = place.x + place.width * 720 / 800;
        EXPECT_EQ(ShownAt(right, place.y + place.height * 520 / 600), 0xFF8000u);
        window->NoteExposed();
        ASSERT_TRUE(display->Redraw(nullptr));
        EXPECT_EQ(ShownAt(place.x + 5, place.y + 5), 0x203040u) << "an exposed window is painted whole";
        EXPECT_EQ(WrongWindowPixels(place, false, 0, 0), 0);
    }
}

// A flip leaves in the back buffer what the front buffer showed before it, though the present copied no
// frame to get it there: the back buffer takes the front buffer's runs as they change.
TEST_F(FramePresentTest, AfterAFlipTheBackBufferHoldsTheFrameShownBefore)
{
    ASSERT_EQ(InitFullScreen(), Tolm::kResultOk) << display->errorText;
    Draw({Tolm::Rect(0, 0, 800, 600), 0x203040});
    ASSERT_TRUE(display->Redraw(nullptr));
    std::vector<uint32_t> shownBefore = frame;
    Draw({Tolm::Rect(100, 100, 200, 50), 0xFF8000});
    Draw({Tolm::Rect(750, 590, 50, 10), 0x00FF00});
    Platform::DirectDrawSeam::Reset();
    ASSERT_TRUE(display->Redraw(nullptr));
    EXPECT_EQ(Platform::DirectDrawSeam::PixelsCopied(), 0);
    EXPECT_EQ(WrongWindowPixels(window->Viewport(), false, 0, 0), 0);
    EXPECT_EQ(WrongPrimaryPixels(0, 0, false, 0, 0), 0);
    DDSURFACEDESC2 desc;
    ASSERT_EQ(display->backBuffer->Lock(nullptr, &desc, Platform::DDLOCK_WAIT | Platform::DDLOCK_READONLY),
              Platform::DD_OK);
    // Read, it takes from the front buffer all but the runs of 64 pixels the present saved before changing
    // them: columns 64 to 319 of rows 100 to 149, and 704 to 799 of rows 590 to 599.
    EXPECT_EQ(Platform::DirectDrawSeam::PixelsCopied(), 800 * 600 - (256 * 50 + 96 * 10));
    int wrong = 0;
    for (int y = 0; y < 600; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(desc.surface) + y * desc.pitch);
        for (int x = 0; x < 800; ++x) {
            wrong += (row[x] & 0xFFFFFF) != shownBefore[std::size_t(y) * 800 + std::size_t(x)] ? 1 : 0;
        }
    }
    display->backBuffer->Unlock(nullptr);
    EXPECT_EQ(wrong, 0);
}
