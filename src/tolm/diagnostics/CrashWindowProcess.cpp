// The crash windows in a process of their own. The crashed process may have a broken heap, a stopped
// main thread in the middle of SDL, or no stack to speak of; the windows need a desktop connection,
// fonts and the network. So the crashed process starts its own program again with the windows'
// option, hands it everything the windows and the upload need through a pipe, and waits for it to
// end. The new process stands in for the crashed application with what it was handed. The crashed
// side uses system calls alone: the child is made by the system call, not by the C library's fork,
// which takes the heap's locks, and everything handed over is written straight from where it lies.
#include "diagnostics/CrashCatcher.h"
#include "diagnostics/CrashHandOver.h"
#include "diagnostics/CrashHost.h"
#include "diagnostics/CrashWindowLoop.h"
#include "platform/ControlWindow.h"
#include "platform/ExceptionFilter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kWindowOption[] = "--crash-window";

bool servesCrashWindows = false;
// The application's extra report fields as the hand-over carries them, asked for before the crash;
// made with the catcher's state, before the catcher first prepares.
std::string preparedExtraFields __attribute__((init_priority(101)));
// The windows' process while the crash path hands it over, and the pipe's end it writes.
pid_t windowProcess = 0;
int handOverPipe = -1;

CrashHandOverHead Head()
{
    CrashHandOverHead head;
    Tolm::CrashHost* app = CrashCatcher::application;
    head.hasApplication = app != nullptr;
    head.allowSubmit = CrashCatcher::allowSubmit;
    head.submitHost = CrashCatcher::submitHost;
    head.crashTitle = CrashCatcher::crashTitle;
    head.crashText = CrashCatcher::crashText;
    head.clipboardText = CrashCatcher::clipboardText;
    if (app) {
        head.productName = app->ProductName();
        head.productVersion = app->ProductVersion();
        head.extraFields = preparedExtraFields;
    }
    return head;
}

// Writes until everything is written or the pipe fails, after which nothing more is written.
class PipeSink : public HandOverSink
{
public:
    explicit PipeSink(int file) : file(file) {}

    void Write(const char* data, size_t length) override
    {
        size_t done = 0;
        while (!failed && done < length) {
            ssize_t count = write(file, data + done, length - done);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            failed = count <= 0;
            done += failed ? 0 : size_t(count);
        }
    }

private:
    int file;
    bool failed = false;
};

std::string ReadAll(int file)
{
    std::string bytes;
    char block[4096];
    for (;;) {
        ssize_t count = read(file, block, sizeof block);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return bytes;
        }
        bytes.append(block, size_t(count));
    }
}

// Starts the program again on the windows' option with the pipe's end as its input; 0 when it cannot.
// The child runs nothing but system calls until the program starts again, with no signal held back.
pid_t StartWindowProcess(int input)
{
    static char program[] = "/proc/self/exe";
    static char* const arguments[] = {program, const_cast<char*>(kWindowOption), nullptr};
    pid_t child = _Fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (dup2(input, STDIN_FILENO) == STDIN_FILENO) {
            execve(program, arguments, environ);
        }
        _exit(127);
    }
    return child > 0 ? child : 0;
}

// A crash window on the desktop.
class DesktopView : public CrashWindowView
{
public:
    explicit DesktopView(std::unique_ptr<Platform::ControlWindow> window) : window(std::move(window)) {}

    Platform::ControlEvent WaitEvent(int milliseconds) override { return window->WaitEvent(milliseconds); }
    void SetText(int control, const std::string& text) override { window->SetText(control, text); }
    std::string Text(int control) const override { return window->Text(control); }

private:
    std::unique_ptr<Platform::ControlWindow> window;
};

std::unique_ptr<CrashWindowView> OpenOnDesktop(const CrashWindowLayout& layout)
{
    std::unique_ptr<Platform::ControlWindow> window = Platform::ControlWindow::Create(
        layout.title, layout.x, layout.y, layout.width, layout.height, layout.controls, layout.focus);
    if (!window) {
        return nullptr;
    }
    return std::make_unique<DesktopView>(std::move(window));
}

bool StartUploadThread()
{
    try {
        std::thread([] { CrashCatcher::SubmitReportThread(); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

void CrashCatcher::ShowCrashWindow(std::string_view title, std::string_view report)
{
    AssignWithoutHeap(crashTitle, title);
    AssignWithoutHeap(crashText, report);
    if (!servesCrashWindows) {
        return;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    // A window process that ends before it has read everything must not end this one too.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    windowProcess = StartWindowProcess(ends[0]);
    close(ends[0]);
    if (windowProcess == 0) {
        close(ends[1]);
        return;
    }
    handOverPipe = ends[1];
    PipeSink sink(handOverPipe);
    WriteCrashHandOverHead(Head(), sink);
}

void CrashCatcher::FinishCrashWindow()
{
    if (windowProcess == 0) {
        return;
    }
    PipeSink sink(handOverPipe);
    WriteCrashHandOverAttachment(attachFile, attachmentPath, sink);
    close(handOverPipe);
    // From here on the crash waits for the user, for as long as the user takes.
    Platform::SetFaultWatchdog(0);
    int status = 0;
    while (waitpid(windowProcess, &status, 0) < 0 && errno == EINTR) {
    }
    windowProcess = 0;
}

void CrashCatcher::PrepareCrashWindow()
{
    std::map<std::string, std::string> fields;
    if (Tolm::CrashHost* app = application) {
        app->AddCrashReportFields(fields);
    }
    preparedExtraFields = WriteCrashExtraFields(fields);
}

bool CrashCatcher::RunCrashWindowProcess(int argc, char** argv)
{
    servesCrashWindows = true;
    if (argc < 2 || std::strcmp(argv[1], kWindowOption) != 0) {
        return false;
    }
    // A fault here is not the crash being reported, and must not overwrite its report.
    RestoreExceptionFilter();
    showCrashWindow = false;
    CrashWindowLoop(OpenOnDesktop, StartUploadThread).Run(ReadCrashHandOver(ReadAll(STDIN_FILENO)));
    return true;
}
