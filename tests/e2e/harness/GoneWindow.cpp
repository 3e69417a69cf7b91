/*
 * Makes a hidden 16 x 16 SDL window, keeps its X11 id and destroys it, then sends a zeroed client
 * message to that id over a second display connection. The second XSync makes the call wait for
 * the server's error before it returns.
 */
#include "GoneWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

bool SendToAGoneWindow()
{
    SDL_Window* window = SDL_CreateWindow("Gone", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_DestroyWindow(window);
        return false;
    }
    ::Window gone = info.info.x11.window;
    SDL_DestroyWindow(window);
    // The window's end is answered before the event is sent: the event always comes too late.
    XSync(info.info.x11.display, False);
    Display* apart = XOpenDisplay(nullptr);
    if (!apart) {
        return false;
    }
    XEvent wakeUp{};
    wakeUp.xclient.type = ClientMessage;
    wakeUp.xclient.window = gone;
    wakeUp.xclient.format = 8;
    XSendEvent(apart, gone, False, NoEventMask, &wakeUp);
    XSync(apart, False);
    XCloseDisplay(apart);
    return true;
}
