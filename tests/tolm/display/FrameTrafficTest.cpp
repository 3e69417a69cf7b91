// What a 3D frame moves between memory and the graphics card, drawn as the game draws and presented as the
// OpenGL presenter presents on a card: our Direct3D on Mesa's off-screen context, the finished frame shown
// from its texture there, or, by a presenter that takes no texture, read back and sent into the
// presenter's texture (OffscreenPresenter.h). The bytes are counted by PixelTraffic; every expected count
// and colour is worked out by hand.
#include "DisplayFixture.h"
#include "graphics/MemoryImage.h"
#include "platform/GlDevice.h"
#include "platform/OffscreenGlContext.h"
#include "platform/OffscreenPresenter.h"
#include "platform/PixelTraffic.h"

#include <algorithm>
#include <vector>

using namespace Platform;
using PixelTraffic::Transfer;
using Tolm::Color;
using Tolm::Rect;

namespace {

// Shows every picture from memory, as the window surface does: the frame is read back for it.
class MemoryPresenter : public ScreenPresenter
{
public:
    explicit MemoryPresenter(std::unique_ptr<OffscreenPresenter> texture) : texture(std::move(texture)) {}
    bool Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect& destination,
                 bool waitForVerticalBlank, std::string& error) override
    {
        return texture->Present(picture, area, destination, waitForVerticalBlank, error);
    }
    bool UsesOpenGL() const override { return true; }

private:
    std::unique_ptr<OffscreenPresenter> texture;
};

class FrameTrafficTest : public OffscreenDisplay3DTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OffscreenDisplay3DTest::SetUp());
        picture = std::make_unique<Tolm::MemoryImage>();
        std::vector<uint32_t> pixels(64 * 64);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        }
        picture->SetBits(pixels.data(), 64, 64, true);
    }
    void TearDown() override
    {
        picture.reset();
        OffscreenDisplay3DTest::TearDown();
        PixelTraffic::Reset();
    }
    std::unique_ptr<ScreenPresenter> MakePresenter() override
    {
        std::unique_ptr<OffscreenPresenter> made = OffscreenPresenter::Create(*context);
        EXPECT_TRUE(made) << "no presenter on the off-screen context";
        presenter = made.get();
        return made;
    }

    // A frame as the game draws one, the whole screen anew: a backdrop, a picture, and a mark where given;
    // then presented.
    void Frame(const Rect* mark = nullptr)
    {
        Tolm::DDImage& screen = *display->GetScreenImage();
        screen.FillRect(Rect(0, 0, 800, 600), Color(40, 60, 80), 0);
        screen.Blit(picture.get(), 100, 100, Rect(0, 0, 64, 64), Color::White, 0);
        if (mark) {
            screen.FillRect(*mark, Color::White, 0);
        }
        ASSERT_TRUE(display->Redraw(nullptr));
    }

    std::unique_ptr<Tolm::MemoryImage> picture;
    OffscreenPresenter* presenter = nullptr;
};

// The same frames shown from memory.
class MemoryFrameTrafficTest : public FrameTrafficTest
{
protected:
    std::unique_ptr<ScreenPresenter> MakePresenter() override
    {
        std::unique_ptr<OffscreenPresenter> made = OffscreenPresenter::Create(*context);
        EXPECT_TRUE(made) << "no presenter on the off-screen context";
        return made ? std::make_unique<MemoryPresenter>(std::move(made)) : nullptr;
    }
};

// The frame as the game draws its screens: a backdrop surface over the whole screen, a window surface
// with a clear corner (drawn with its colour key), and a picture drawn in 3D over them; then presented.
class SurfaceFrameTest : public FrameTrafficTest
{
protected:
    static constexpr uint32_t kBackdrop = 0xFF204060;
    static constexpr uint32_t kWindow = 0xFFC08020;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FrameTrafficTest::SetUp());
        // Every bit of the picture kept, so that the frame shows its own colours.
        picture->textureFlags = Tolm::kTextureAlwaysA8R8G8B8;
        backdrop = std::make_unique<Tolm::DDImage>(display.get());
        std::vector<uint32_t> pixels(800 * 600, kBackdrop);
        backdrop->SetBits(pixels.data(), 800, 600, true);
        panel = std::make_unique<Tolm::DDImage>(display.get());
        pixels.assign(200 * 100, kWindow);
        // The top-left 20 x 10 is clear.
        for (int y = 0; y < 10; ++y) {
            std::fill_n(pixels.begin() + y * 200, 20, 0u);
        }
        panel->SetBits(pixels.data(), 200, 100, true);
    }
    void TearDown() override
    {
        backdrop.reset();
        panel.reset();
        FrameTrafficTest::TearDown();
    }

    // The display started again as given, the window showing through a new presenter on the context.
    void Restart(bool fullScreen)
    {
        Platform::WindowHandle handle = MakeWindow(fullScreen);
        ASSERT_TRUE(window);
        window->UsePresenter(MakePresenter());
        ASSERT_EQ(display->Init(handle, !fullScreen), Tolm::kResultOk) << display->errorText;
    }

    void SurfaceFrame()
    {
        Tolm::DDImage& screen = *display->GetScreenImage();
        screen.Blit(backdrop.get(), 0, 0, Rect(0, 0, 800, 600), Color::White, 0);
        screen.Blit(panel.get(), 300, 200, Rect(0, 0, 200, 100), Color::White, 0);
        screen.Blit(picture.get(), 100, 100, Rect(0, 0, 64, 64), Color::White, 0);
        ASSERT_TRUE(display->Redraw(nullptr));
    }

    std::unique_ptr<Tolm::DDImage> backdrop;
    std::unique_ptr<Tolm::DDImage> panel;
};

} // namespace

// The frame drawn again as it was sends the card nothing, and neither does a white mark of 40 x 10 drawn
// into it: the frame is drawn on the card and shown from there, never read back.
TEST_F(FrameTrafficTest, AFrameStaysOnTheCardAtRestAndChanged)
{
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_NO_FATAL_FAILURE(Frame());
    }
    const Rect mark(300, 200, 40, 10);
    for (const Rect* given : {static_cast<const Rect*>(nullptr), &mark, &mark, static_cast<const Rect*>(nullptr)}) {
        SCOPED_TRACE(given ? "marked" : "unmarked");
        PixelTraffic::Reset();
        int shownBefore = presenter->TexturesShown();
        ASSERT_NO_FATAL_FAILURE(Frame(given));
        EXPECT_EQ(PixelTraffic::Uploaded(), 0);
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::ReadBack), 0);
        EXPECT_EQ(presenter->TexturesShown(), shownBefore + 1) << "shown from the frame's texture";
        std::vector<uint32_t> shown = presenter->Shown();
        ASSERT_EQ(shown.size(), 800u * 600u);
        EXPECT_EQ(shown[std::size_t(205 * 800 + 320)], given ? 0xFFFFFFu : 0x283C50u);
    }
}

// A presenter that takes no texture (the window surface's) is given the frame from memory: it is read back
// whole each time (800 x 600 x 4 bytes), and the presenter sends only what changed: nothing at rest, the
// mark's 40 x 10 x 4 bytes when it comes and again when it goes.
TEST_F(MemoryFrameTrafficTest, AFrameAtRestSendsNothingAndAChangeItsRectangle)
{
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_NO_FATAL_FAILURE(Frame());
    }
    const Rect mark(300, 200, 40, 10);
    struct Step
    {
        const char* name;
        const Rect* mark;
        int64_t picture;
    };
    const Step steps[] = {{"at rest", nullptr, 0},
                          {"marked", &mark, 40 * 10 * 4},
                          {"marked again", &mark, 0},
                          {"unmarked", nullptr, 40 * 10 * 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        PixelTraffic::Reset();
        ASSERT_NO_FATAL_FAILURE(Frame(step.mark));
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::PictureUpload), step.picture);
        EXPECT_EQ(PixelTraffic::Uploaded(), step.picture) << "only the window's picture";
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::ReadBack), 800 * 600 * 4);
    }
}

// Surfaces blitted onto the 3D frame are drawn there from textures of theirs, kept while their pixels stay:
// at rest the backdrop and the window send nothing, no part of the frame goes up or is made again, and
// nothing is read back, windowed (the frame copied onto the desktop's primary) or full screen (onto the back
// buffer, then flipped).
TEST_F(SurfaceFrameTest, ABackdropAndAKeyedWindowAtRestSendNothing)
{
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        if (fullScreen) {
            ASSERT_NO_FATAL_FAILURE(Restart(true));
        }
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_NO_FATAL_FAILURE(SurfaceFrame());
        }
        PixelTraffic::Reset();
        ASSERT_NO_FATAL_FAILURE(SurfaceFrame());
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::TargetUpload), 0) << "no whole frame sent";
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::BlitUpload), 0) << "no surface's texture made again";
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::TextureUpload), 0);
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::PictureUpload), 0);
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::ReadBack), 0) << "the frame stays on the card";
    }
}

// A window blitted over what Direct3D drew (the level's tally over the board) is drawn from its kept texture
// too: at rest nothing is converted or sent for it.
TEST_F(SurfaceFrameTest, AWindowOverA3DDrawSendsNothingAtRest)
{
    Tolm::DDImage& screen = *display->GetScreenImage();
    for (int frame = 0; frame < 3; ++frame) {
        PixelTraffic::Reset();
        screen.FillRect(Rect(0, 0, 800, 600), Color(40, 60, 80), 0);
        screen.Blit(panel.get(), 300, 200, Rect(0, 0, 200, 100), Color::White, 0);
        ASSERT_TRUE(display->Redraw(nullptr));
    }
    EXPECT_EQ(PixelTraffic::Bytes(Transfer::BlitUpload), 0) << "the window's texture made again";
    EXPECT_EQ(PixelTraffic::Uploaded(), 0);
    EXPECT_EQ(PixelTraffic::Bytes(Transfer::ReadBack), 0);
    std::vector<uint32_t> shown = presenter->Shown();
    ASSERT_EQ(shown.size(), 800u * 600u);
    EXPECT_EQ(shown[std::size_t(205 * 800 + 305)], 0x283C50u) << "the fill through the window's clear corner";
    EXPECT_EQ(shown[std::size_t(250 * 800 + 400)], kWindow & 0xFFFFFF);
}

// A window whose pixels changed sends its own texture, 200 x 100 x 4 bytes, and nothing else; the frame then
// shows its new pixels, its clear corner over the backdrop.
TEST_F(SurfaceFrameTest, AChangedWindowSendsOnlyItsOwnTexture)
{
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_NO_FATAL_FAILURE(SurfaceFrame());
    }
    std::fill_n(panel->GetBits() + 50 * 200, 200, 0xFF10E0F0u);
    panel->NoteBitsChanged();
    PixelTraffic::Reset();
    Tolm::DDImage& screen = *display->GetScreenImage();
    screen.Blit(backdrop.get(), 0, 0, Rect(0, 0, 800, 600), Color::White, 0);
    screen.Blit(panel.get(), 300, 200, Rect(0, 0, 200, 100), Color::White, 0);
    display->d3d->Flush();
    EXPECT_EQ(PixelTraffic::Bytes(Transfer::BlitUpload), 200 * 100 * 4);
    EXPECT_EQ(PixelTraffic::Uploaded(), 200 * 100 * 4) << "only the window's texture";
    EXPECT_EQ(PixelTraffic::Bytes(Transfer::ReadBack), 0);
    const uint32_t* shown = screen.GetBits();
    ASSERT_NE(shown, nullptr);
    auto at = [shown](int x, int y) { return shown[y * 800 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(299, 200), kBackdrop & 0xFFFFFF) << "left of the window";
    EXPECT_EQ(at(300, 200), kBackdrop & 0xFFFFFF) << "its clear corner";
    EXPECT_EQ(at(319, 209), kBackdrop & 0xFFFFFF);
    EXPECT_EQ(at(320, 209), kWindow & 0xFFFFFF) << "right of the corner";
    EXPECT_EQ(at(300, 210), kWindow & 0xFFFFFF) << "below the corner";
    EXPECT_EQ(at(499, 299), kWindow & 0xFFFFFF) << "its last pixel";
    EXPECT_EQ(at(400, 250), 0x10E0F0u) << "the changed row";
    EXPECT_EQ(at(500, 250), kBackdrop & 0xFFFFFF) << "right of the window";
}

// Locking the draw surface asks for the frame in memory: it is read back then, whole and right.
TEST_F(SurfaceFrameTest, ALockOfTheDrawSurfaceReadsTheFrameBack)
{
    ASSERT_NO_FATAL_FAILURE(SurfaceFrame());
    PixelTraffic::Reset();
    DDSURFACEDESC2 desc;
    ASSERT_EQ(display->drawSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY), DD_OK);
    auto at = [&desc](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(desc.surface) + y * desc.pitch)[x] &
               0xFFFFFF;
    };
    EXPECT_EQ(at(0, 0), kBackdrop & 0xFFFFFF);
    EXPECT_EQ(at(305, 205), kBackdrop & 0xFFFFFF) << "the window's clear corner";
    EXPECT_EQ(at(499, 299), kWindow & 0xFFFFFF);
    EXPECT_EQ(at(100, 100), picture->GetBits()[0] & 0xFFFFFF);
    EXPECT_EQ(at(163, 163), picture->GetBits()[64 * 64 - 1] & 0xFFFFFF);
    EXPECT_EQ(at(799, 599), kBackdrop & 0xFFFFFF);
    display->drawSurface->Unlock(nullptr);
    EXPECT_EQ(PixelTraffic::Bytes(Transfer::ReadBack), 800 * 600 * 4);
}

// The picture shown is the frame the memory path would have shown, the software cursor included, drawn on
// the card: a 4 x 4 cursor, its top-left pixel clear, centred in its 64 x 64 area on (400, 250), lands at
// (398, 248) over the window. Nothing is read back for it, and the draw surface keeps no cursor. Windowed,
// and full screen over two flips, so that each buffer shows a frame.
TEST_F(SurfaceFrameTest, ThePresentedPictureIsTheFrameWithItsCursor)
{
    constexpr uint32_t kCursor = 0xFF00FF80;
    Tolm::MemoryImage cursor;
    std::vector<uint32_t> cursorPixels(16, kCursor);
    cursorPixels[0] = 0;
    cursor.SetBits(cursorPixels.data(), 4, 4, true);
    std::vector<uint32_t> expected(800 * 600, kBackdrop & 0xFFFFFF);
    auto fill = [&expected](int left, int top, int width, int height, auto colour) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                expected[std::size_t(y * 800 + x)] = colour(x - left, y - top) & 0xFFFFFF;
            }
        }
    };
    fill(300, 200, 200, 100, [](int x, int y) { return x < 20 && y < 10 ? kBackdrop : kWindow; });
    const uint32_t* bits = picture->GetBits();
    fill(100, 100, 64, 64, [bits](int x, int y) { return bits[y * 64 + x]; });
    fill(398, 248, 4, 4, [](int x, int y) { return x == 0 && y == 0 ? kWindow : kCursor; });

    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        if (fullScreen) {
            ASSERT_NO_FATAL_FAILURE(Restart(true));
        }
        display->SetCursorImage(&cursor);
        display->StoreCursorPosition(400, 250);
        ASSERT_NO_FATAL_FAILURE(SurfaceFrame());
        for (int frame = 0; frame < 2; ++frame) {
            PixelTraffic::Reset();
            int shownBefore = presenter->TexturesShown();
            ASSERT_NO_FATAL_FAILURE(SurfaceFrame());
            EXPECT_EQ(PixelTraffic::Bytes(Transfer::ReadBack), 0);
            EXPECT_EQ(PixelTraffic::Uploaded(), 0);
            EXPECT_EQ(presenter->TexturesShown(), shownBefore + 1);
            std::vector<uint32_t> shown = presenter->Shown();
            ASSERT_EQ(shown.size(), expected.size());
            int wrong = 0;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                wrong += shown[i] != expected[i] ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0) << "pixels shown otherwise than the frame and its cursor";
            EXPECT_EQ(shown[std::size_t(249 * 800 + 399)], kCursor & 0xFFFFFF);
        }
        display->SetCursorImage(nullptr);
        const uint32_t* frame = display->GetScreenImage()->GetBits();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame[249 * 800 + 399] & 0xFFFFFF, kWindow & 0xFFFFFF) << "the cursor went from the frame again";
    }
}
