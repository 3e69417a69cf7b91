// The desktop's windows as X11 knows them, apart from SDL: a window's number, and taking a window off
// the screen from a connection to the desktop of its own.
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

} // namespace Platform
