// Ways of crashing that leave a lock of the process held, shared by the programs the crash tests
// crash: the victim and the game's harness.
#pragma once

struct SDL_Window;

// Faults inside the C library's free with the heap's lock held.
void FaultWithTheHeapLocked();
// Faults inside an Xlib call on the window's display connection, with the connection's lock held;
// returns when the window is not on X11.
void FaultWithTheDisplayLocked(SDL_Window* window);
