#include "diagnostics/CrashWindowLoop.h"

#include "diagnostics/CrashCatcher.h"
#include "diagnostics/CrashHost.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace {

constexpr uint32_t kFastTickMilliseconds = 20;
constexpr uint32_t kSlowTickMilliseconds = 1000;
// How often the first two windows look for the user when nothing else is due.
constexpr int kIdleWaitMilliseconds = 100;

// The crashed application as the upload sees it: its product, its version and its extra fields. It is
// the reported application for as long as it exists.
class HandedOverApplication : public Tolm::CrashReportHost
{
public:
    HandedOverApplication() { CrashCatcher::reportedApplication = this; }
    ~HandedOverApplication() override { CrashCatcher::reportedApplication = nullptr; }
    HandedOverApplication(const HandedOverApplication&) = delete;
    HandedOverApplication& operator=(const HandedOverApplication&) = delete;

    const std::string& ProductName() const override { return productName; }
    const std::string& ProductVersion() const override { return productVersion; }
    void AddCrashReportFields(std::map<std::string, std::string>& fields) override { fields = extraFields; }

    std::string productName;
    std::string productVersion;
    std::map<std::string, std::string> extraFields;
};

std::unique_ptr<HandedOverApplication> TakeOver(const CrashHandOver& in)
{
    CrashCatcher::allowSubmit = in.allowSubmit;
    CrashCatcher::submitHost = in.submitHost;
    CrashCatcher::crashTitle = in.crashTitle;
    CrashCatcher::crashText = in.crashText;
    CrashCatcher::attachFile = in.attachFile;
    CrashCatcher::attachmentPath = in.attachmentPath;
    CrashCatcher::clipboardText = in.clipboardText;
    if (!in.hasApplication) {
        return nullptr;
    }
    auto app = std::make_unique<HandedOverApplication>();
    app->productName = in.productName;
    app->productVersion = in.productVersion;
    app->extraFields = in.extraFields;
    return app;
}

bool AskRetry()
{
    return Platform::ShowMessageBoxWide(0, u"Failed to connect to server.", u"Connection Failed",
                                        Platform::MB_RETRYCANCEL) == Platform::IDRETRY;
}

uint32_t Now()
{
    return Platform::GetClock().Milliseconds();
}

// The clock's milliseconds wrap; a time is reached once it lies no longer ahead.
bool Reached(uint32_t time)
{
    return int32_t(Now() - time) >= 0;
}

int Until(uint32_t time)
{
    return std::max(0, int(int32_t(time - Now())));
}

void Act(CrashWindows& windows, const CrashWindowView& view, const Platform::ControlEvent& event)
{
    const CrashWindowLayout& layout = windows.Layout();
    if (event.kind == Platform::ControlEvent::Kind::kClose) {
        windows.Close();
    } else if (event.kind == Platform::ControlEvent::Kind::kPress && event.control == layout.firstButton) {
        windows.PressFirstButton(layout.focus >= 0 ? view.Text(layout.focus) : std::string());
    } else if (event.kind == Platform::ControlEvent::Kind::kPress && event.control == layout.secondButton) {
        windows.PressSecondButton();
    }
}

// The report on the clipboard, from this process: the desktop asks the clipboard's owner for its text
// whenever it is pasted, and the crashed process, stopped in its crash, could not answer. The windows'
// events answer for as long as they are up. Once is enough; a later window changes nothing.
void TakeClipboard()
{
    if (CrashCatcher::clipboardText.empty()) {
        return;
    }
    Platform::SetClipboardText(Platform::Cp1252ToUtf8(CrashCatcher::clipboardText));
    CrashCatcher::clipboardText.clear();
}

// The progress window's two timers, started when it appears; a retry keeps them running.
class ProgressTimers
{
public:
    void Start()
    {
        nextFast = Now() + kFastTickMilliseconds;
        nextSlow = Now() + kSlowTickMilliseconds;
    }

    int UntilNext() const { return Until(nextFast); }

    void Run(CrashWindows& windows, CrashWindowView& view)
    {
        if (Reached(nextFast)) {
            windows.Tick20Milliseconds();
            nextFast = Now() + kFastTickMilliseconds;
        }
        // The window may have ended in the poll.
        if (Reached(nextSlow) && !windows.ExitRequested()) {
            windows.TickSecond();
            view.SetText(0, windows.StatusText());
            nextSlow += kSlowTickMilliseconds;
        }
    }

private:
    uint32_t nextFast = 0;
    uint32_t nextSlow = 0;
};

} // namespace

CrashWindowLoop::CrashWindowLoop(OpenView openView, StartUpload startUpload)
    : openView(std::move(openView)), startUpload(std::move(startUpload))
{}

// One loop for all three windows: the one up is shown, the one before it goes.
void CrashWindowLoop::Run(const CrashHandOver& handOver)
{
    std::unique_ptr<HandedOverApplication> app = TakeOver(handOver);
    CrashWindows windows(CrashCatcher::crashText, app != nullptr, CrashCatcher::allowSubmit, CrashCatcher::submitHost,
                         {startUpload, AskRetry});
    std::unique_ptr<CrashWindowView> view;
    CrashWindows::Window shown = windows.Current();
    ProgressTimers timers;
    while (!windows.ExitRequested()) {
        if (!view || shown != windows.Current()) {
            view.reset();
            shown = windows.Current();
            view = openView(windows.Layout());
            if (!view) {
                // Nobody can see the windows: nothing more can happen.
                return;
            }
            TakeClipboard();
            timers.Start();
        }
        bool timed = shown == CrashWindows::Window::kProgress;
        Act(windows, *view, view->WaitEvent(timed ? timers.UntilNext() : kIdleWaitMilliseconds));
        if (timed && windows.Current() == shown) {
            timers.Run(windows, *view);
        }
    }
}
