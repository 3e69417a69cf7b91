// SDL2's video subsystem. SDL turns SIGINT and SIGTERM into its quit event, which the message pump
// delivers as the main window's close; SDL's own "quit when the last window closes" is switched off
// so that closing the window asks only once.
#include "platform/VideoSystem.h"

#include "platform/Cursor.h"
#include "platform/DesktopWindow.h"

#include <SDL.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace Platform {

namespace {

enum class VideoState
{
    NotStarted,
    Started,
    Failed,
};

VideoState state = VideoState::NotStarted;
std::atomic<std::thread::id> videoThread{};
std::string failure;

// SDL's drivers that draw nowhere a person could see; "evdev" is the dummy one reading the console's
// input devices.
bool DrawsNowhere(const char* driver)
{
    return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Wayland's library finds a display by name only in the runtime folder, and without that folder it
// fails with a line of its own on stderr: the player gets ours instead.
bool WaylandCannotConnect()
{
    const char* display = Variable("WAYLAND_DISPLAY");
    return !Variable("XDG_RUNTIME_DIR") && !(display && display[0] == '/');
}

// The drivers SDL may choose from by itself, in its own order. Left to itself it falls back on its
// offscreen driver when no desktop answers, and the game would run where nobody sees it, for ever.
std::string DesktopDrivers()
{
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || DrawsNowhere(driver) || (std::strcmp(driver, "wayland") == 0 && WaylandCannotConnect())) {
            continue;
        }
        list += list.empty() ? "" : ",";
        list += driver;
    }
    return list;
}

std::string Quoted(const char* text)
{
    return std::string("\"") + text + "\"";
}

// SDL says only "... not available" when no driver found its desktop: which one the player meant is in
// the environment.
std::string DescribeFailure(const char* requested, const std::string& sdlError)
{
    if (requested) {
        return "the video driver " + Quoted(requested) + " named by SDL_VIDEODRIVER cannot start (" + sdlError + ")";
    }
    if (sdlError.find("not available") == std::string::npos) {
        return "the desktop's video cannot start (" + sdlError + ")";
    }
    const char* x11 = Variable("DISPLAY");
    const char* wayland = Variable("WAYLAND_DISPLAY");
    std::string reason = "no display to open a window on: ";
    reason += x11 ? "cannot connect to the X display " + Quoted(x11) : std::string("DISPLAY is not set");
    if (wayland) {
        reason += ", and the Wayland display " + Quoted(wayland) + " cannot be used";
    }
    return reason;
}

ScreenRect ToScreenRect(const SDL_Rect& rect)
{
    return {rect.x, rect.y, rect.w, rect.h};
}

} // namespace

bool InitVideo()
{
    if (state == VideoState::NotStarted) {
        videoThread = std::this_thread::get_id();
        PassOverEventsToGoneWindows();
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // A window surface is the window's own pixels, never a texture of SDL's renderer: that would take
        // the window's OpenGL context, and on a software OpenGL cost many times the copy.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        const char* requested = Variable("SDL_VIDEODRIVER");
        if (!requested) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, DesktopDrivers().c_str());
        }
        state = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 ? VideoState::Started : VideoState::Failed;
        failure = state == VideoState::Failed ? DescribeFailure(requested, SDL_GetError()) : std::string();
    }
    return state == VideoState::Started;
}

std::string VideoFailure()
{
    return failure;
}

bool IsVideoStarted()
{
    return state == VideoState::Started;
}

bool IsVideoThread()
{
    return videoThread.load() == std::this_thread::get_id();
}

void QuitVideo()
{
    if (state == VideoState::Started) {
        FreeSystemCursors();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    state = VideoState::NotStarted;
}

bool IsHeadless()
{
    if (state == VideoState::Failed) {
        return true;
    }
    if (state == VideoState::NotStarted) {
        const char* requested = Variable("SDL_VIDEODRIVER");
        return requested && DrawsNowhere(requested);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || DrawsNowhere(driver);
}

ScreenRect DesktopWorkArea()
{
    SDL_Rect rect{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &rect) != 0) {
        return DesktopBounds();
    }
    return ToScreenRect(rect);
}

ScreenRect DesktopBounds()
{
    SDL_Rect rect{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &rect);
    return ToScreenRect(rect);
}

int DesktopRefreshRate()
{
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

} // namespace Platform
