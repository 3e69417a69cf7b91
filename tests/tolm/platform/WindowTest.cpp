/*
 * Tests the platform window on SDL video through the HeadlessVideoTest fixture. Replacing a window
 * keeps one SDL desktop window but gives it a new handle, title and placement. Replacing nothing,
 * or a message-only window, creates a separate window. A window larger than its picture shows the
 * picture scaled between bands and maps mouse positions back to picture coordinates.
 * WholeScaleThatFits is checked on its own as the whole scale for an 800 x 600 picture on several
 * work areas.
 */
#include "platform/Window.h"

#include "support/HeadlessVideo.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

using namespace Platform;

namespace {

using WindowTest = HeadlessVideoTest;

// True only when every bit of SDL_WINDOW_FULLSCREEN_DESKTOP is set. That flag contains the plain
// full-screen bit, so an exclusive full-screen window alone would not count.
bool IsFullScreen(SDL_Window* sdlWindow)
{
    return (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Switching between a window and full screen and back: each step is a window with a handle of its own,
// on the one desktop window, which stays shown and takes the new placement.
TEST_F(WindowTest, ReplacingMovesTheDesktopWindowIntoTheNewPlacement)
{
    std::unique_ptr<Window> window = Window::Create("Before", {30, 40, 320, 200, false});
    ASSERT_TRUE(window);
    window->Show();
    SDL_Window* desktopWindow = window->SdlWindow();
    SDL_Rect desktop{};
    // The full-screen steps expect the size of display 0, so its bounds are read once before the
    // loop.
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);

    // Each step gives the placement to switch to and the size SDL must report afterwards. For full
    // screen that is the display's size, whatever the placement asks for.
    const struct
    {
        WindowPlacement placement;
        int width;
        int height;
    } steps[] = {
        {{0, 0, 320, 200, true}, desktop.w, desktop.h},
        {{50, 60, 400, 300, false}, 400, 300},
        {{0, 0, 400, 300, true}, desktop.w, desktop.h},
    };
    for (const auto& step : steps) {
        // The handle is read before Replace takes ownership of the old window, so the checks below
        // can show that it no longer resolves.
        WindowHandle before = window->Handle();
        window = Window::Replace(std::move(window), "After", step.placement);
        ASSERT_TRUE(window);
        EXPECT_NE(window->Handle(), before);
        EXPECT_EQ(Window::FromHandle(before), nullptr) << "the replaced window is gone";
        // The same SDL window carries on, and its SDL ID now resolves to the new Window object
        // rather than the replaced one.
        EXPECT_EQ(window->SdlWindow(), desktopWindow);
        EXPECT_EQ(Window::FromSdlWindowId(SDL_GetWindowID(desktopWindow)), window.get());
        EXPECT_EQ(window->IsFullScreen(), step.placement.fullScreen);
        EXPECT_EQ(IsFullScreen(desktopWindow), step.placement.fullScreen);
        // The window shown before the loop stays shown through every replacement.
        EXPECT_EQ(window->ShowState(), SW_SHOWNORMAL);
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(desktopWindow, &width, &height);
        EXPECT_EQ(width, step.width);
        EXPECT_EQ(height, step.height);
        EXPECT_STREQ(SDL_GetWindowTitle(desktopWindow), "After");
    }
}

TEST_F(WindowTest, ReplacingNothingOrAMessageWindowCreatesAHiddenWindow)
{
    // With no window to replace, Replace creates one and leaves it hidden until shown.
    std::unique_ptr<Window> fresh = Window::Replace(nullptr, "Fresh", {0, 0, 100, 80, false});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->ShowState(), SW_HIDE);

    // A message-only window gives no desktop window to reuse, so the result is on the desktop in
    // an SDL window of its own, different from the fresh one.
    std::unique_ptr<Window> fromMessageOnly =
        Window::Replace(Window::CreateMessageOnly("Messages"), "Desktop", {0, 0, 100, 80, false});
    ASSERT_TRUE(fromMessageOnly);
    EXPECT_TRUE(fromMessageOnly->IsOnDesktop());
    EXPECT_NE(fromMessageOnly->SdlWindow(), fresh->SdlWindow());
}

TEST(WholeScaleTest, LargestWholeMultipleThatLeavesATenthOfTheWorkArea)
{
    struct Case
    {
        const char* name;
        ScreenRect work;
        int scale;
    };
    // 800 x 600 on each: nine tenths of the work area, divided by 800 and by 600, the smaller whole part.
    const Case cases[] = {
        {"3840 x 2160: 3456 / 800 = 4.3, 1944 / 600 = 3.2", {0, 0, 3840, 2160}, 3},
        {"3840 x 2112 under a panel: 1900 / 600 = 3.2", {0, 48, 3840, 2112}, 3},
        {"2560 x 1440: 2304 / 800 = 2.9, 1296 / 600 = 2.2", {0, 0, 2560, 1440}, 2},
        {"5120 x 2880: 4608 / 800 = 5.8, 2592 / 600 = 4.3", {0, 0, 5120, 2880}, 4},
        {"1920 x 1080: 972 / 600 = 1.6", {0, 0, 1920, 1080}, 1},
        {"1366 x 768: 691 / 600 = 1.2", {0, 0, 1366, 768}, 1},
        {"1600 x 1200: 1080 / 600 = 1.8", {0, 0, 1600, 1200}, 1},
        {"smaller than the picture", {0, 0, 640, 480}, 1},
    };
    for (const Case& c : cases) {
        // Every case passes the same 800 x 600 picture. The last case shows that a work area
        // smaller than the picture still gives 1, not 0.
        EXPECT_EQ(WholeScaleThatFits(c.work, 800, 600), c.scale) << c.name;
    }
}

TEST_F(WindowTest, AWindowLargerThanItsPictureScalesItAndMapsTheMouseBackThroughTheBands)
{
    // 2400 x 1800 is exactly three times the 800 x 600 picture set below, the first case of the
    // table.
    WindowPlacement placement{10, 20, 2400, 1800, false};
    placement.pictureWidth = 800;
    placement.pictureHeight = 600;
    // With resizable set, the SDL window gets the resizable flag, and its minimum size is the
    // picture's, as checked next.
    placement.resizable = true;
    std::unique_ptr<Window> window = Window::Create("Scaled", placement);
    ASSERT_TRUE(window);
    EXPECT_NE(SDL_GetWindowFlags(window->SdlWindow()) & SDL_WINDOW_RESIZABLE, 0u);
    int smallestWidth = 0;
    int smallestHeight = 0;
    SDL_GetWindowMinimumSize(window->SdlWindow(), &smallestWidth, &smallestHeight);
    EXPECT_EQ(smallestWidth, 800);
    EXPECT_EQ(smallestHeight, 600);
    // The client rectangle keeps the picture's size rather than the window's, so code working in
    // client coordinates is unaffected by the scale.
    ScreenRect client = window->ClientRectOnScreen();
    EXPECT_EQ(client.width, 800) << "the game's coordinates stay the picture's";
    EXPECT_EQ(client.height, 600);

    // A window pixel, and the picture pixel WindowToClient must turn it into. In the bands the
    // result falls outside the picture.
    struct Point
    {
        int windowX;
        int windowY;
        int clientX;
        int clientY;
    };
    struct Case
    {
        const char* name;
        int width;
        int height;
        // Where the scaled picture lies inside the window, in window pixels, bands excluded.
        ScreenRect viewport;
        std::vector<Point> points;
    };
    // 2400 x 1800 is three times the picture: window pixel i shows pixel i / 3. At 2000 x 1800 the width
    // limits: 2.5 times, 1500 high, bands of 150 above and below; the step is (600 << 16) / 1500 = 26214
    // both ways, so window x 1000 takes (13107 + 1000 x 26214) >> 16 = 400, and window y 100, 50 above the
    // picture, (13107 - 50 x 26214) >> 16 = -20; y 1649 is picture row 599, y 1700 row 620 below it.
    const Case cases[] = {
        {"three times",
         2400,
         1800,
         {0, 0, 2400, 1800},
         {{0, 0, 0, 0}, {2, 5, 0, 1}, {3, 6, 1, 2}, {2399, 1799, 799, 599}}},
        {"resized wider than tall",
         2000,
         1800,
         {0, 150, 2000, 1500},
         {{1000, 100, 400, -20}, {1999, 1649, 799, 599}, {1000, 1700, 400, 620}, {0, 150, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size changes through SDL directly, with no call on the Window. Viewport and the
        // mapping must still follow the new size.
        SDL_SetWindowSize(window->SdlWindow(), c.width, c.height);
        ScreenRect viewport = window->Viewport();
        EXPECT_EQ(viewport.x, c.viewport.x);
        EXPECT_EQ(viewport.y, c.viewport.y);
        EXPECT_EQ(viewport.width, c.viewport.width);
        EXPECT_EQ(viewport.height, c.viewport.height);
        // The whole client rectangle, mapped back into the window, must cover the viewport's rows.
        // Only the vertical part is compared here.
        ScreenRect whole = window->ClientPartInWindow(window->ClientRectOnScreen());
        EXPECT_EQ(whole.y, c.viewport.y);
        EXPECT_EQ(whole.height, c.viewport.height);
        // Points in a band map to negative rows above the picture and to rows past 599 below it.
        // They are not clamped to the picture.
        for (const Point& point : c.points) {
            int x = point.windowX;
            int y = point.windowY;
            window->WindowToClient(x, y);
            EXPECT_EQ(x, point.clientX) << point.windowX << ", " << point.windowY;
            EXPECT_EQ(y, point.clientY) << point.windowX << ", " << point.windowY;
        }
    }
}

} // namespace
