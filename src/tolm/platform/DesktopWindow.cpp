// Xlib, on a display connection apart from SDL's.
#include "platform/DesktopWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <atomic>

namespace Platform {

namespace {

// Never closed: a crash may come at any time, up to the end of the process, which closes it.
std::atomic<Display*> preparedConnection{nullptr};

// There is a single slot, so one trap may be alive at a time. The destructor puts this handler
// back.
XErrorHandler handlerBeforeTrap = nullptr;
// Cleared by each new trap and set by CatchDesktopError.
bool trapCaught = false;
// The handler that was in place when PassOverEventsToGoneWindows installed its own. It stays null
// until then.
XErrorHandler handlerBeforePassing = nullptr;

bool SentToAGoneWindow(const XErrorEvent& error)
{
    return error.request_code == X_SendEvent && error.error_code == BadWindow;
}

int PassOverGoneWindows(Display* display, XErrorEvent* error)
{
    // Errors from events sent to gone windows end here. So does any error when there was no
    // earlier handler to pass it on to.
    if (SentToAGoneWindow(*error) || !handlerBeforePassing) {
        return 0;
    }
    return handlerBeforePassing(display, error);
}

int CatchDesktopError(Display*, XErrorEvent* error)
{
    // Once set, the flag stays set. Errors from events sent to gone windows never set it, so they
    // do not fail a trap either.
    trapCaught = trapCaught || !SentToAGoneWindow(*error);
    return 0;
}

Display* DesktopConnectionOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Gives SDL's own connection, so NoErrorOn can flush the requests the OpenGL setup made there.
    // It gives null off X11 or for a null window.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

} // namespace

uint64_t DesktopIdOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return uint64_t(info.info.x11.window);
}

void PassOverEventsToGoneWindows()
{
    // Only the first call installs the handler. Doing it again would record our own handler as the
    // one to hand errors on to.
    if (!handlerBeforePassing) {
        handlerBeforePassing = XSetErrorHandler(PassOverGoneWindows);
    }
}

DesktopErrorTrap::DesktopErrorTrap()
{
    trapCaught = false;
    handlerBeforeTrap = XSetErrorHandler(CatchDesktopError);
}

DesktopErrorTrap::~DesktopErrorTrap()
{
    XSetErrorHandler(handlerBeforeTrap);
}

bool DesktopErrorTrap::NoErrorOn(SDL_Window* window)
{
    if (Display* display = DesktopConnectionOf(window)) {
        // XSync waits until the server has answered every request, so any error is handled before
        // the flag is read.
        XSync(display, False);
    }
    return !trapCaught;
}

bool PrepareDesktopConnection()
{
    if (preparedConnection) {
        return true;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    Display* none = nullptr;
    // If two callers race, the one that loses closes its own connection, and both report true.
    if (!preparedConnection.compare_exchange_strong(none, display)) {
        XCloseDisplay(display);
    }
    return true;
}

bool WithdrawDesktopWindow(uint64_t desktopId)
{
    Display* display = preparedConnection;
    if (!display) {
        return false;
    }
    // No answer is waited for. XFlush only writes out the requests that are queued.
    XWithdrawWindow(display, ::Window(desktopId), DefaultScreen(display));
    XFlush(display);
    return true;
}

} // namespace Platform
