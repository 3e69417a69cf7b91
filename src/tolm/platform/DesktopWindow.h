// The desktop's windows as X11 knows them, apart from SDL: a window's number, taking a window off the
// screen from a connection to the desktop of its own, X11 errors caught while OpenGL is set up, and the
// errors that must not end the program.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace Platform {

// The X11 number of the SDL window; 0 when SDL does not run on X11.
uint64_t DesktopIdOf(SDL_Window* window);
// Opens, once, the connection WithdrawDesktopWindow uses. Opening one needs the heap and reads files,
// which a crash must not; so it is opened while all is well. False when there is no X11 desktop.
bool PrepareDesktopConnection();
// Takes the desktop window with that X11 number off the screen, full screen or not, through the
// prepared connection: the requests are written out and no answer is waited for, so that it needs
// neither the heap nor any lock another connection of the program may hold, the crashed thread's own
// included. An error, such as a window that is gone, comes back to nobody. False when no connection
// was prepared.
bool WithdrawDesktopWindow(uint64_t desktopId);

// From here on, an X11 error that an event sent to a window that has gone brings passes, instead of
// ending the program as Xlib's own handler does; every other error goes on to that handler. Such an event
// reaches nobody, and says nothing of the program: SDL wakes its wait for events by sending its window an
// event on a connection of its own, where the window's end on SDL's main connection can overtake it, and
// it answers a paste with an event to the asking window, which may have gone. Called before SDL's video
// starts, so that SDL's handler, which puts back the desktop's mode and hands each error on, hands it
// here; once is enough.
void PassOverEventsToGoneWindows();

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
