// The display's set-up: its steps with their result codes and error texts, the desktops it takes, the
// refresh rate, the full-screen mode, the colour tables and traces, the present and the 3D decision.
#include "DisplayFixture.h"
#include "core/DirectXErrors.h"
#include "display/D3DTester.h"

#include <SDL.h>
#include <optional>

using namespace Tolm;
using Platform::SurfaceLayout;
using Platform::DirectDrawSeam::FailCall;

TEST_F(DisplayTest, WindowedInitTracesItsGeometryAndReadsThePixelLayout)
{
    ASSERT_EQ(InitWindowed(), kResultOk) << display->errorText;
    EXPECT_TRUE(display->initialised);
    EXPECT_EQ(output.lines, "Application requests  800 x  600 [ 4: 3]\n"
                            "Hack aspect is                   [ 4: 3]\n"
                            "Window is             800 x  600 [ 4: 3]\n"
                            "Draw buffer is        800 x  600 [ 4: 3]\n"
                            "Display: drawing in 2D in a window, without OpenGL, shown through the window's "
                            "surface; because no hardware test ran and nothing asked for 3D.\n");
    // A 32-bit layout with red at 0x00FF0000 gives a red shift of 16, a green shift of 8 and 8
    // blue bits.
    EXPECT_EQ(display->bitsPerPixel, 32);
    EXPECT_EQ(display->redMask, 0x00FF0000u);
    EXPECT_EQ(display->redShift, 16);
    EXPECT_EQ(display->greenShift, 8);
    EXPECT_EQ(display->blueBits, 8);
    EXPECT_TRUE(gRGBOrder);
    EXPECT_EQ(display->presentationRect, Rect(0, 0, 800, 600));
    EXPECT_EQ(app->presentationRect, Rect(0, 0, 800, 600));
    ASSERT_NE(display->GetScreenImage(), nullptr);
    EXPECT_EQ(display->GetScreenImage()->width, 800);
    // The screen image wraps the draw surface rather than a copy.
    EXPECT_EQ(display->GetScreenImage()->surface, display->drawSurface);
    EXPECT_EQ(display->oldCursorAreaImage->width, 64);
}

TEST_F(DisplayTest, FullScreenInitTracesTheDesktopAndSetsTheDrawSizeAsTheMode)
{
    Platform::DirectDrawSeam::SetDesktop({1920, 1080, SurfaceLayout::Xrgb8888, 60});
    ASSERT_EQ(InitFullScreen(), kResultOk) << display->errorText;
    EXPECT_EQ(output.lines, "Application requests  800 x  600 [ 4: 3]\n"
                            "Desktop is           1920 x 1080 [16: 9]\n"
                            "Display is            800 x  600 [ 4: 3]\n"
                            "Draw buffer is        800 x  600 [ 4: 3]\n"
                            "Display: drawing in 2D full screen, without OpenGL, shown through the window's "
                            "surface; because no hardware test ran and nothing asked for 3D.\n");
    // The primary takes the 800 x 600 mode, not the 1920 x 1080 desktop.
    EXPECT_EQ(display->primarySurface->Width(), 800);
    // Full screen brings a back buffer, which the windowed set-up does not show.
    ASSERT_NE(display->backBuffer, nullptr);
    EXPECT_EQ(window->ClientRectOnScreen().width, 800);
}

TEST_F(DisplayTest, EveryFailingStepGivesItsCodeAndTextAndLeavesNothingBehind)
{
    struct Case
    {
        const char* call;
        int passing;
        bool fullScreen;
        int code;
        const char* step;
    };
    // The CreateSurface rows give init's order of surfaces: in a window the primary, draw surface,
    // old and new cursor areas; full screen the primary, then the attached surface, then the draw
    // surface.
    const Case cases[] = {
        {"DirectDrawCreateEx", 0, false, kResultDDCreateFail, "DirectDrawCreateEx"},
        {"QueryInterface", 0, false, kResultDDCreateFail, "QueryrInterface IID_IDirectDraw"},
        {"CreateSurface", 0, false, kResultSurfaceFail, "CreateSurface Windowed Primary"},
        {"CreateSurface", 1, false, kResultSurfaceFail, "CreateSurface Windowed DrawSurface"},
        {"CreateClipper", 0, false, kResultFail, "CreateClipper Windowed"},
        {"CreateSurface", 2, false, kResultSurfaceFail, "CreateSurface OldCursorArea"},
        {"CreateSurface", 3, false, kResultSurfaceFail, "CreateSurface NewCursorArea"},
        {"SetCooperativeLevel", 0, true, kResultExclusiveFail, "SetCooperativeLevel FullScreen"},
        {"SetDisplayMode", 0, true, kResultDispChangeFail, "SetDisplayMode FullScreen"},
        {"CreateSurface", 0, true, kResultSurfaceFail, "CreateSurface FullScreen Primary"},
        {"GetAttachedSurface", 0, true, kResultSurfaceFail, "GetAttachedSurface"},
        {"CreateSurface", 1, true, kResultSurfaceFail, "CreateSurface FullScreen DrawSurface"},
        {"CreateClipper", 0, true, kResultFail, "CreateClipper FullScreen"},
    };
    const Platform::HRESULT failure = Platform::DDERR_OUTOFVIDEOMEMORY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The count lets that many calls of the name succeed first, so CreateSurface with 2 fails
        // on the third surface the init makes.
        FailCall(c.call, failure, c.passing);
        EXPECT_EQ(c.fullScreen ? InitFullScreen() : InitWindowed(), c.code);
        EXPECT_EQ(display->errorText, std::string(c.step) + ": DDERR_OUTOFVIDEOMEMORY");
        EXPECT_FALSE(display->initialised);
        // A display whose init failed refuses to present.
        EXPECT_FALSE(display->Redraw(nullptr));
        display->ReleaseAll();
        // Whatever surfaces the failed init had made are released, leaving the fixture's baseline
        // count.
        EXPECT_EQ(Platform::DirectDrawSeam::LiveSurfaceCount(), baselineSurfaces);
        Platform::DirectDrawSeam::Reset();
        // The seam is cleared and the 1024 x 768 32-bit desktop set again before the next case.
        Platform::DirectDrawSeam::SetDesktop({1024, 768, SurfaceLayout::Xrgb8888, 60});
    }
}

TEST_F(DisplayTest, WithoutDirectDrawCreateExTheOlderObjectIsUsedAndItsFailureCheckedAfterTheGeometry)
{
    // Only the first export is installed, so the library has no DirectDrawCreateEx and init falls
    // back to the older object.
    Platform::InstallLibrary(Platform::kDirectDrawLibraryName, {Platform::DirectDrawExports()[0]});
    MakeApp();
    ASSERT_EQ(InitWindowed(), kResultOk) << display->errorText;
    EXPECT_EQ(display->directDraw7, nullptr);
    EXPECT_NE(display->directDraw, nullptr);

    output.lines.clear();
    FailCall("DirectDrawCreate", Platform::DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(InitWindowed(), kResultDDCreateFail);
    EXPECT_EQ(display->errorText, "DirectDrawCreate: DDERR_NODIRECTDRAWHW");
    // Only the request line is traced before the failed create ends the init.
    EXPECT_EQ(output.lines, "Application requests  800 x  600 [ 4: 3]\n");
}

TEST_F(DisplayTest, InitTwiceLeavesOneSetOfSurfaces)
{
    ASSERT_EQ(InitWindowed(), kResultOk);
    int afterFirst = Platform::DirectDrawSeam::LiveSurfaceCount();
    ASSERT_EQ(display->Init(window->Handle(), true), kResultOk);
    // A second init releases the first set of surfaces before making its own, so the count does
    // not grow.
    EXPECT_EQ(Platform::DirectDrawSeam::LiveSurfaceCount(), afterFirst);
    ASSERT_EQ(InitFullScreen(), kResultOk);
    ASSERT_EQ(InitWindowed(), kResultOk);
    // Going to full screen and back to a window also ends with the same count.
    EXPECT_EQ(Platform::DirectDrawSeam::LiveSurfaceCount(), afterFirst);
}

TEST_F(DisplayTest, DesktopDepthDecidesWhetherAWindowIsPossible)
{
    struct Case
    {
        std::optional<SurfaceLayout> desktop;
        int code;
        int bits;
        int greenBits;
        bool rgbOrder;
    };
    const Case cases[] = {
        {SurfaceLayout::Xrgb8888, kResultOk, 32, 8, true},
        {SurfaceLayout::Rgb565, kResultOk, 16, 6, true},
        {SurfaceLayout::Rgb555, kResultOk, 16, 5, true},
        {SurfaceLayout::Bgr565, kResultOk, 16, 6, false},
        {SurfaceLayout::Xbgr8888, kResultOk, 32, 8, false},
        {SurfaceLayout::Rgb888, kResultInvalidColorDepth, 0, 0, false},
        {SurfaceLayout::Palette8, kResultInvalidColorDepth, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Platform::DirectDrawSeam::SetDesktop({1024, 768, c.desktop, 60});
        MakeApp();
        EXPECT_EQ(InitWindowed(), c.code);
        // The 24-bit and 8-bit desktops are refused, and the primary surface made to read them is
        // released before init returns.
        if (c.code != kResultOk) {
            EXPECT_EQ(display->primarySurface, nullptr) << "the rejected primary goes at once";
            EXPECT_EQ(Platform::DirectDrawSeam::LiveSurfaceCount(), baselineSurfaces);
            continue;
        }
        EXPECT_EQ(display->bitsPerPixel, c.bits);
        EXPECT_EQ(display->greenBits, c.greenBits);
        EXPECT_EQ(bool(gRGBOrder), c.rgbOrder);
    }
}

TEST_F(DisplayTest, RefreshRatesOutsideSixtyToAHundredAreUnusable)
{
    struct Case
    {
        int reported;
        uint32_t rate;
        uint32_t period;
        bool unusable;
    };
    // Rates under 60 read as 60 and above 100 as 100, with vsync marked broken; the period is 1000
    // / rate rounded down: 1000 / 85 = 11.76 gives 11.
    const Case cases[] = {
        {0, 60, 16, true}, {50, 60, 16, true}, {120, 100, 10, true}, {60, 60, 16, false}, {85, 85, 11, false},
    };
    for (const Case& c : cases) {
        Platform::DirectDrawSeam::SetDesktop({1024, 768, SurfaceLayout::Xrgb8888, c.reported});
        MakeApp();
        ASSERT_EQ(InitWindowed(), kResultOk);
        EXPECT_EQ(display->refreshRate, c.rate) << c.reported;
        EXPECT_EQ(display->refreshPeriod, c.period) << c.reported;
        EXPECT_EQ(app->vsyncBroken, c.unusable) << c.reported;
    }
}

// The full-screen window scales whatever mode it is given to the desktop in its own shape: a 3D mode of
// the desktop's size, with the picture stretched into a band of it, put the widgets off the picture.
TEST_F(DisplayTest, EveryFullScreenDisplayAsksForTheDrawSizeWhateverTheDesktopsShape)
{
    struct Case
    {
        const char* name;
        int desktopWidth;
        int desktopHeight;
        bool is3D;
    };
    const Case cases[] = {
        {"16:9 in 3D", 1920, 1080, true},
        {"683:384 in 3D", 1366, 768, true},
        {"5:4 in 3D", 1280, 1024, true},
        {"16:9 in 2D", 1920, 1080, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::DirectDrawSeam::SetDesktop({c.desktopWidth, c.desktopHeight, SurfaceLayout::Xrgb8888, 60});
        MakeApp();
        // The 3D flag is set before init, so the full-screen set-up takes its 3D branch.
        display->is3D = c.is3D;
        int result = InitFullScreen();
        // The geometry is checked whatever the init's result, since the 3D failure comes after it
        // has been set.
        EXPECT_EQ(display->presentationRect, Rect(0, 0, 800, 600));
        EXPECT_EQ(app->presentationRect, Rect(0, 0, 800, 600));
        EXPECT_EQ(display->displayWidth, 800);
        EXPECT_EQ(display->displayHeight, 600);
        EXPECT_EQ(display->primarySurface->Width(), 800);
        EXPECT_EQ(display->primarySurface->Height(), 600);
        EXPECT_EQ(window->ClientRectOnScreen().width, 800);
        EXPECT_EQ(window->ClientRectOnScreen().height, 600);
        if (c.is3D) {
            // Until the 3D path exists its set-up fails after the geometry: the application goes on in 2D.
            EXPECT_EQ(result, kResult3DFailed);
            EXPECT_EQ(display->errorText,
                      "3D init error: QueryInterface IID_IDirect3D7: " + DirectXErrorName(Platform::E_NOINTERFACE));
        }
    }
}

TEST_F(DisplayTest, ColourTablesFollowTheChannels)
{
    Platform::DirectDrawSeam::SetDesktop({1024, 768, SurfaceLayout::Rgb565, 60});
    MakeApp();
    ASSERT_EQ(InitWindowed(), kResultOk);
    // mask & ((mask * v) / 255), worked out by hand for v = 255 and 128.
    EXPECT_EQ(display->redComponents[255], 0xF800);
    EXPECT_EQ(display->redComponents[128], 0x7800);
    EXPECT_EQ(display->greenComponents[128], 0x03E0);
    EXPECT_EQ(display->blueComponents[128], 0x000F);
    EXPECT_EQ(display->blueComponents[0], 0);
    // The red table covers indexes 0 to 62, that is up to 31 + 31, and entries above 31 stay at
    // 31; green likewise covers 0 to 126 and stops at 63.
    EXPECT_EQ(display->redSaturation->Size(), 63);
    EXPECT_EQ((*display->redSaturation)[20], 20);
    EXPECT_EQ((*display->redSaturation)[62], 31);
    EXPECT_EQ(display->greenSaturation->Size(), 127);
    EXPECT_EQ((*display->greenSaturation)[100], 63);
}

TEST(DDInterfaceResultNameTest, NamesTheCodesUpToSixAndTheRestUnknown)
{
    const char* const names[] = {"RESULT_OK",
                                 "RESULT_FAIL",
                                 "RESULT_DD_CREATE_FAIL",
                                 "RESULT_SURFACE_FAIL",
                                 "RESULT_EXCLUSIVE_FAIL",
                                 "RESULT_DISPCHANGE_FAIL",
                                 "RESULT_INVALID_COLORDEPTH"};
    for (int code = 0; code <= 6; ++code) {
        // Codes 0 to 6 index the names in order.
        EXPECT_EQ(DDInterface::ResultName(code), names[code]);
    }
    for (int code : {-1, 7, 100}) {
        EXPECT_EQ(DDInterface::ResultName(code), "RESULT_UNKNOWN") << code;
    }
}

TEST_F(DisplayTest, RedrawShowsTheScreenImageInTheWindow)
{
    EXPECT_FALSE(display->Redraw(nullptr)) << "not set up yet";
    ASSERT_EQ(InitWindowed(), kResultOk);
    DDImage* screen = display->GetScreenImage();
    screen->FillRect(Rect(0, 0, 800, 600), Color(0, 0, 255), 0);
    screen->FillRect(Rect(10, 20, 5, 5), Color(255, 128, 0), 0);
    ASSERT_TRUE(display->Redraw(nullptr)) << display->errorText;
    SDL_Surface* shown = SDL_GetWindowSurface(window->SdlWindow());
    auto colourAt = [shown](int x, int y) {
        // Each window pixel is read as four bytes at row pitch, and SDL_GetRGB takes the channels
        // out by the window surface's own format.
        uint32_t value = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shown->pixels) + y * shown->pitch + x * 4);
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        SDL_GetRGB(value, shown->format, &red, &green, &blue);
        return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    };
    // A 32-bit fill stores each channel c as c x 255 / 256.
    EXPECT_EQ(colourAt(12, 22), 0xFE7F00u);
    EXPECT_EQ(colourAt(799, 599), 0x0000FEu);
    EXPECT_TRUE(display->HasPresented());
}

TEST_F(DisplayTest, LostSurfacesFailThePresentAndTheNextInitRecovers)
{
    ASSERT_EQ(InitFullScreen(), kResultOk);
    ASSERT_TRUE(display->Redraw(nullptr)) << display->errorText;
    window->NoteFocusLost();
    // Losing focus loses the full-screen surfaces, and the next flip fails with that error.
    EXPECT_FALSE(display->Redraw(nullptr));
    EXPECT_EQ(display->errorText, "Redraw FullScreen Flip: DDERR_SURFACELOST");
    // A fresh init makes new surfaces, after which presenting works again.
    ASSERT_EQ(display->Init(window->Handle(), false), kResultOk);
    EXPECT_TRUE(display->Redraw(nullptr));
}

TEST_F(DisplayTest, PresentLeavesALockItDidNotTakeAlone)
{
    ASSERT_EQ(InitWindowed(), kResultOk);
    DDImage* screen = display->GetScreenImage();
    ASSERT_TRUE(screen->LockSurface());
    EXPECT_FALSE(display->Redraw(nullptr)) << "a locked surface cannot be blitted";
    // The blit from the locked draw surface fails and the error text names the windowed present.
    EXPECT_EQ(display->errorText, "Redraw Windowed: DDERR_SURFACEBUSY");
    Platform::DDSURFACEDESC2 desc;
    // The present leaves the caller's lock in place instead of unlocking the surface.
    EXPECT_EQ(display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT), Platform::DDERR_SURFACEBUSY)
        << "the frame's lock is still held";
    EXPECT_TRUE(screen->UnlockSurface());
    EXPECT_EQ(display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT), Platform::DD_OK);
    display->drawSurface->Unlock(nullptr);
}

TEST_F(DisplayTest, SurfacesAskedForWithoutADisplayFailWithAGenericError)
{
    Platform::DDSURFACEDESC2 desc;
    desc.flags = Platform::DDSD_CAPS | Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT;
    desc.width = 4;
    desc.height = 4;
    Platform::IDirectDrawSurface* surface = nullptr;
    // Before any init there is no DirectDraw object to make the surface with.
    EXPECT_EQ(display->CreateSurface(&desc, &surface), Platform::DDERR_GENERIC);
    FailCall("DirectDrawCreateEx", Platform::DDERR_OUTOFMEMORY);
    EXPECT_EQ(InitWindowed(), kResultDDCreateFail);
    EXPECT_EQ(display->CreateSurface(&desc, &surface), Platform::DDERR_GENERIC);
    // On failure the output pointer is left null.
    EXPECT_EQ(surface, nullptr);
}

TEST_F(DisplayTest, CapabilityTestRunsOnceWhenAskedAndItsFailureKeeps3DOff)
{
    // With neither automatic 3D nor a stored choice, the test does not run and returns false.
    EXPECT_FALSE(display->RunCapabilityTest(0)) << "neither automatic 3D nor a stored choice";
    app->autoEnable3D = true;
    EXPECT_TRUE(display->RunCapabilityTest(0));
    ASSERT_NE(display->tester, nullptr);
    EXPECT_FALSE(display->tester->failureReason.empty());
    EXPECT_FALSE(display->is3D);
    // The tester is kept on the display, and a second call does not run it again.
    EXPECT_FALSE(display->RunCapabilityTest(0)) << "once per display";
}

TEST_F(DisplayTest, ReleasingAFullScreenDisplayGivesTheWindowBack)
{
    ASSERT_EQ(InitFullScreen(), kResultOk);
    display->ReleaseAll();
    // Releasing restores the desktop's 1024-pixel mode to the window.
    EXPECT_EQ(window->ClientRectOnScreen().width, 1024) << "the desktop's mode again";
    Platform::IDirectDraw7* other = nullptr;
    ASSERT_EQ(Platform::IDirectDraw7::Create(&other), Platform::DD_OK);
    // A separate DirectDraw object can take the exclusive full-screen level, so the released
    // display no longer holds it.
    EXPECT_EQ(other->SetCooperativeLevel(window->Handle(), Platform::DDSCL_FULLSCREEN | Platform::DDSCL_EXCLUSIVE),
              Platform::DD_OK);
    other->Release();
}

TEST_F(DisplayTest, VideoMemoryDrawingWrapsTheBackBufferWithoutReadBack)
{
    ASSERT_EQ(InitWindowed(), kResultOk);
    // Choosing video-memory drawing points the screen image at the back buffer.
    display->SelectDrawSurface(true);
    DDImage* screen = display->GetScreenImage();
    EXPECT_TRUE(display->videoMemoryDrawing);
    EXPECT_EQ(screen->surface, display->backBuffer);
    EXPECT_TRUE(screen->noReadBack);
    // With no read-back the screen image gives no memory pixels.
    EXPECT_EQ(screen->GetBits(), nullptr);
    EXPECT_TRUE(screen->PrepareSurface());
    EXPECT_TRUE(display->Redraw(nullptr)) << display->errorText;
    display->SelectDrawSurface(false);
    // Turning it off puts the screen image back on the draw surface.
    EXPECT_EQ(display->GetScreenImage()->surface, display->drawSurface);
}
