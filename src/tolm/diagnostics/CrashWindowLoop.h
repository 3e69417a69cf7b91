// The crash windows' process once the crashed program has handed everything over: it stands in for the
// crashed application with what it was handed, shows the three windows one after another, runs the
// progress window's two timers on the program's clock from the moment that window appears (every 20 ms
// and every second), starts the upload and, when the upload fails, asks the user in a box whether to try
// again. The windows are drawn by views the caller opens: on the desktop, or nowhere in a test.
#pragma once

#include "diagnostics/CrashHandOver.h"
#include "diagnostics/CrashWindows.h"
#include "platform/ControlWindow.h"

#include <functional>
#include <memory>
#include <string>

// One window as the loop uses it.
class CrashWindowView
{
public:
    virtual ~CrashWindowView() = default;
    // Waits up to the time for the user and says what the loop must act on.
    virtual Platform::ControlEvent WaitEvent(int milliseconds) = 0;
    virtual void SetText(int control, const std::string& text) = 0;
    virtual std::string Text(int control) const = 0;
};

class CrashWindowLoop
{
public:
    // The window of the layout, shown; null when nobody could see it.
    using OpenView = std::function<std::unique_ptr<CrashWindowView>(const CrashWindowLayout&)>;
    // Starts CrashCatcher::SubmitReportThread on a thread of its own; false when none can be started.
    using StartUpload = std::function<bool()>;

    CrashWindowLoop(OpenView openView, StartUpload startUpload);

    // Returns once the user is done, or at once when a window cannot be seen.
    void Run(const CrashHandOver& handOver);

private:
    OpenView openView;
    StartUpload startUpload;
};
