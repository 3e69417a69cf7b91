// An event sent to a window that has gone, as SDL sends one when it wakes its wait for events.
#pragma once

// Makes a window on SDL's display connection and ends it there, then sends it an event on a connection of
// its own and waits for the server's answer, whose error the program's handler is given before this
// returns. False where SDL does not run on X11.
bool SendToAGoneWindow();
