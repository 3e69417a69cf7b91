// The desktop's windows as X11 knows them, apart from SDL: a window's number, taking a window off the
// screen from a connection to the desktop of its own, and X11 errors caught while OpenGL is set up.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace Platform {

// The X11 number of the SDL window; 0 when SDL does not run on X11.
uint64_t DesktopIdOf(SDL_Window* window);
// Takes the desktop window with that X11 number off the screen, full screen or not, through a
// connection of its own, so that it waits for no lock another thread of the program may hold in its
// calls to the desktop; an error, such as a window that is gone, is ignored. False when there is no
// X11 desktop to connect to.
bool WithdrawDesktopWindow(uint64_t desktopId);

// X11 errors caught while it lives, instead of ending the program: a broken OpenGL driver answers the
// making of a context with an error, which Xlib's own handler reports by ending the process. Main
// thread only (the handler is the process's).
class DesktopErrorTrap
{
public:
    DesktopErrorTrap();
    ~DesktopErrorTrap();
    DesktopErrorTrap(const DesktopErrorTrap&) = delete;
    DesktopErrorTrap& operator=(const DesktopErrorTrap&) = delete;

    // Waits for every answer to the window's connection so that its errors arrive here; true when none
    // came since the trap was set. True where the window is not on X11.
    bool NoErrorOn(SDL_Window* window);
};

} // namespace Platform
