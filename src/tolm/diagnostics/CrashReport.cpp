// The crash path, from the fault to the end of the process. What runs first is what is most likely to
// survive a broken process: a short report written from the signal handler with nothing but system
// calls. Then the whole report, from the unwinder and the map and symbols read at start-up, in buffers
// of static storage so that a heap locked by the fault does not stop it, written again
// before anything of the application is asked. Only then the application: its window taken off the
// screen and its sound silenced, its program information, the crash windows started, and last its
// demo. None of it takes the heap or a lock of the display connection SDL draws through, which the
// crashed thread may hold: the window goes through a connection of the crash's own, opened before. A
// crash on another thread waits two seconds for the main loop to stop; when it does not, the demo is
// written only when no record of it is half written. A watchdog ends the process should any of it
// hang; the crash windows, which wait for the user, are waited for without it.
#include "core/PathUtils.h"
#include "diagnostics/CrashCatcher.h"
#include "diagnostics/CrashHost.h"
#include "diagnostics/CrashReportLines.h"
#include "platform/DesktopWindow.h"
#include "platform/DirectSound.h"
#include "platform/Process.h"
#include "platform/SanitizerRuntime.h"
#include "platform/SystemInfo.h"
#include "platform/ThreadStack.h"
#include "platform/Window.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

Platform::TopLevelExceptionFilter CrashCatcher::previousFilter = nullptr;
std::atomic<bool> CrashCatcher::mainLoopParked{false};

namespace {

// "crash.txt" in the report folder, worked out before any crash: the crash path does without the heap.
char crashFilePath[PATH_MAX] = "crash.txt";
// Longer than building and writing the report ever takes, and short enough that a hung crash still
// ends soon.
constexpr unsigned kWatchdogSeconds = 6;
// How long a crash on another thread waits for the main loop to stop before it leaves the application
// alone.
constexpr auto kMainLoopWait = std::chrono::seconds(2);
// Where a deployment names its report server ("host" or "host:port").
constexpr const char* kSubmitHostVariable = "QUENDARA_CRASH_REPORT_HOST";

// The sanitizers catch faults themselves and say more about them than the report would.
#ifdef TOLM_SANITIZER_RUNTIME
constexpr bool kStandAside = true;
#else
constexpr bool kStandAside = false;
#endif

// Made after the catcher's state and destroyed before it; before and after every other static object.
struct Catcher
{
    Catcher()
    {
        // Worked out now, so that a crash need not read files or open libraries, and made now, so that
        // what they are kept in outlives every other static object a crash may come from.
        CrashCatcher::PrepareForCrash();
        CrashCatcher::InstallExceptionFilter();
    }
    ~Catcher() { CrashCatcher::RestoreExceptionFilter(); }
} catcher __attribute__((init_priority(102)));

// In static storage: the thread's stack may be the one that overflowed, and the heap may be locked by
// the fault.
FixedText<16384> firstWord;
FixedText<kCrashReportLength> report;
FixedText<kCrashReportLength> namedReport;
FixedText<kCrashTitleLength> title;
FixedText<16384> programInfo;

// The exception, the registers and the raw stack, written with nothing that could hang or fault.
void WriteFirstWord(const Platform::ExceptionPointers& pointers)
{
    AppendExceptionLine(firstWord, *pointers.record, Platform::CurrentThreadId());
    firstWord.Append("\r\n");
    // The registers before the stack, which may be long enough to fill the buffer.
    AppendRegisters(firstWord, *pointers.context);
    AppendRawStack(firstWord, *pointers.context);
    WriteWholeFile(crashFilePath, firstWord.Data(), firstWord.Length());
    WriteToStandardError(firstWord.Data(), firstWord.Length());
}

std::string_view View(const SignalSafeText& text)
{
    return std::string_view(text.Data(), text.Length());
}

void AppendLogicalAddress(SignalSafeText& text, const LogicalAddress& where)
{
    text.AppendHex(where.section, 4);
    text.Append(":");
    text.AppendHex(where.offset, 8);
}

// The report's machine half: the exception and where it happened, the stack, the registers and the
// system. Sets the crash title. Nothing of it needs the heap.
void BuildMachineReport(const Platform::ExceptionPointers& pointers, bool imageHelpLoaded)
{
    AppendExceptionLine(report, *pointers.record, Platform::CurrentThreadId());
    LogicalAddress where(pointers.record->address);
    report.Append("Module: ");
    report.Append(where.module);
    report.Append("\r\nLogical Address: ");
    AppendLogicalAddress(report, where);
    report.Append("\r\n\r\n");
    title.Append("Exception at ");
    AppendLogicalAddress(title, where);
    size_t stackStart = report.Length();
    if (imageHelpLoaded) {
        CrashCatcher::StackWalkDump(*pointers.context, 0, report);
    }
    if (report.Length() == stackStart) {
        CrashCatcher::FrameChainDump(*pointers.context, report);
    }
    report.Append("\r\n");
    AppendRegisters(report, *pointers.context);
    CrashCatcher::GetSystemInfoText(report);
}

// "crash.txt" ends with one more line break than the report; stderr has it when the file cannot be
// written.
void WriteReport(SignalSafeText& text)
{
    text.Append("\r\n");
    if (!WriteWholeFile(crashFilePath, text.Data(), text.Length())) {
        WriteToStandardError(text.Data(), text.Length());
    }
}

void Copy(const SignalSafeText& from, SignalSafeText& to)
{
    to.Clear();
    to.Append(from.Data(), from.Length());
}

// The application as the crash path finds it: none; closed (a crash on its own thread, or on another
// thread while its main loop stops); or beside a main loop that did not stop in time, which may be
// anywhere in its step, holding any of its locks.
struct CrashedApplication
{
    Tolm::CrashHost* app = nullptr;
    bool loopRunning = false;
};

// The application's hiding, with nothing the crashed thread or the main loop may hold. SDL's window and
// its calls belong to the main thread, which may be inside them holding their locks, and need the heap:
// the window is taken off the screen, full screen or not, through the desktop connection prepared for
// the crash, and the sound goes quiet through a flag its device's own thread reads. The window object
// is the one the application made; its number never changes.
void LeaveTheScreen(Tolm::CrashHost& app)
{
    Platform::SetSoundOutputSilenced(true);
    Platform::Window* window = app.GetMainWindow();
    if (window && window->DesktopId() != 0) {
        Platform::WithdrawDesktopWindow(window->DesktopId());
    }
}

CrashedApplication ApplicationToClose()
{
    Tolm::CrashHost* app = CrashCatcher::application;
    if (!app) {
        return {};
    }
    LeaveTheScreen(*app);
    if (app->IsMainThread()) {
        return {app, false};
    }
    auto deadline = std::chrono::steady_clock::now() + kMainLoopWait;
    while (!CrashCatcher::mainLoopParked) {
        if (std::chrono::steady_clock::now() > deadline) {
            return {app, true};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {app, false};
}

void AddProgramInfo(Tolm::CrashHost& app)
{
    app.AppendProgramInfo(programInfo);
    if (programInfo.Length() > 0) {
        report.Append("\r\n");
        report.Append(programInfo.Data(), programInfo.Length());
    }
    // The desktop's clipboard is served by the main thread's events, which stop with the crash, and
    // setting it needs the heap and the display: the crash windows' process puts the text there and
    // serves it while the windows are up. Nothing goes on the clipboard while a demo is played back.
    if (!app.IsPlayingDemo()) {
        AssignWithoutHeap(CrashCatcher::clipboardText, View(report));
    }
}

// The crash's filler event, so that the demo plays to the moment of the crash, and the demo file.
void WriteDemoToCrash(Tolm::CrashHost& app)
{
    app.WriteDemoForCrash();
    AssignWithoutHeap(CrashCatcher::attachmentPath, app.GetDemoFileName());
}

// Ends the demo being recorded and writes it; then nothing records or plays any more.
void CloseDemo(Tolm::CrashHost& app)
{
    bool recording = app.IsRecordingDemo();
    if (recording) {
        WriteDemoToCrash(app);
    }
    CrashCatcher::attachFile = recording;
    std::string extra = app.GetExtraCrashInfo();
    if (!extra.empty()) {
        AssignWithoutHeap(CrashCatcher::attachmentPath, extra);
        CrashCatcher::attachFile = true;
    }
    app.EndDemo();
}

// Beside a main loop that did not stop: the demo is written only when the loop is not in the middle
// of a record, and from then on a thread that starts one stops instead. The demo flags stay as they
// are, since the loop reads them, and the application's extra file is not asked for, since that is
// the application's own code and may need its main thread.
void CloseDemoBeside(Tolm::CrashHost& app)
{
    if (app.IsRecordingDemo() && app.TakeDemoForCrash()) {
        WriteDemoToCrash(app);
        CrashCatcher::attachFile = true;
    }
}

} // namespace

void CrashCatcher::InstallExceptionFilter()
{
    if (kStandAside) {
        return;
    }
    if (const char* host = std::getenv(kSubmitHostVariable)) {
        submitHost = host;
    }
    previousFilter = Platform::SetUnhandledExceptionFilter(&CrashCatcher::ExceptionFilter);
}

void CrashCatcher::RestoreExceptionFilter()
{
    if (!kStandAside) {
        Platform::SetUnhandledExceptionFilter(previousFilter);
    }
}

long CrashCatcher::ExceptionFilter(Platform::ExceptionPointers* pointers)
{
    WriteFirstWord(*pointers);
    Platform::SetFaultWatchdog(kWatchdogSeconds);
    HandleCrash(pointers);
    return Platform::EXCEPTION_CONTINUE_SEARCH;
}

void CrashCatcher::HandleCrash(Platform::ExceptionPointers* pointers)
{
    report.Clear();
    title.Clear();
    programInfo.Clear();
    bool imageHelpLoaded = LoadImageHelp();
    BuildMachineReport(*pointers, imageHelpLoaded);
    // A whole report on disk before the application, which may be what broke, is asked anything.
    Copy(report, namedReport);
    if (imageHelpLoaded) {
        MergeMapFileSymbols(namedReport);
    }
    WriteReport(namedReport);

    CrashedApplication crashed = ApplicationToClose();
    if (crashed.app) {
        AddProgramInfo(*crashed.app);
    }
    if (imageHelpLoaded) {
        MergeMapFileSymbols(report);
    }
    // The window's copy is taken before the file's line break is added.
    size_t length = report.Length();
    WriteReport(report);
    // The windows are started before the demo is written, which needs the heap: should that hang, the
    // watchdog ends this process and the windows show the report without the demo.
    if (showCrashWindow) {
        ShowCrashWindow(View(title), std::string_view(report.Data(), length));
    }
    if (crashed.app && crashed.loopRunning) {
        CloseDemoBeside(*crashed.app);
    } else if (crashed.app) {
        CloseDemo(*crashed.app);
    }
    if (showCrashWindow) {
        FinishCrashWindow();
    }
    Platform::SetFaultWatchdog(0);
    FreeImageHelp();
}

std::string CrashCatcher::GetSystemInfoText()
{
    FixedText<4096> text;
    GetSystemInfoText(text);
    return std::string(View(text));
}

void CrashCatcher::GetSystemInfoText(SignalSafeText& text)
{
    char kernel[1024];
    Platform::KernelVersionText(kernel, sizeof kernel);
    text.Append("Kernel Ver: ");
    text.Append(kernel);
    text.Append("\r\n");
    if (!application) {
        return;
    }
    char version[32];
    Platform::SdlVersionText(version, sizeof version);
    const char* drivers[][2] = {{"SDL Video Ver: ", Platform::VideoDriverName()},
                                {"SDL Audio Ver: ", Platform::AudioDriverName()}};
    for (const auto& [label, driver] : drivers) {
        if (*driver) {
            text.Append(label);
            text.Append(version);
            text.Append(" ");
            text.Append(driver);
            text.Append("\r\n");
        }
    }
}

void CrashCatcher::PrepareCrashFilePath()
{
    std::string path = Tolm::GetReportFolder() + "crash.txt";
    if (path.size() < sizeof crashFilePath) {
        std::memcpy(crashFilePath, path.c_str(), path.size() + 1);
    }
}

bool CrashCatcher::WriteCrashFile(const std::string& text)
{
    // Each line break is stored as it stands, and the file ends with one more.
    std::string file = text + "\r\n";
    return WriteWholeFile(crashFilePath, file.data(), file.size());
}
