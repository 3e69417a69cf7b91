// SIGTERM and SIGINT while a system message box is up. SDL shows its box in a process of its own,
// forked from the caller, and waits for it, taking the wait up again after every signal; its handlers
// only queue a quit event that nobody reads meanwhile, so the game would outlast every request to
// end. While a box is up these signals end the box's process; once the box has returned the signal is
// raised again for the handlers that were there before, so that the game ends as it does on that
// signal at any other time.
#pragma once

namespace Platform {

class SignalsDuringBox
{
public:
    // Main thread only, around the call that shows the box.
    SignalsDuringBox();
    ~SignalsDuringBox();
    SignalsDuringBox(const SignalsDuringBox&) = delete;
    SignalsDuringBox& operator=(const SignalsDuringBox&) = delete;

    // A signal ended a box: no further box is shown, since the game is on its way out.
    static bool EndRequested();
};

} // namespace Platform
