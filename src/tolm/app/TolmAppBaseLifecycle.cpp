// The application object's life: construction, the initialisation chain, the single-instance rule,
// Start with its threads, Shutdown, DoExit and destruction, in the orders the framework fixes.
#include "app/BuiltInCursors.h"
#include "app/DebugOverlay.h"
#include "app/TolmAppBase.h"
#include "core/PakInterface.h"
#include "core/PathUtils.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/SystemVersion.h"
#include "diagnostics/CrashCatcher.h"
#include "display/DDInterface.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImageRegistry.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/DebugOutput.h"
#include "platform/DirectDraw.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Library.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/Process.h"
#include "platform/SingleInstance.h"
#include "platform/ThreadPriority.h"
#include "platform/VideoSystem.h"
#include "platform/Window.h"
#include "resources/ResourceManager.h"
#include "sound/DSoundManager.h"
#include "sound/MusicInterface.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <cstdlib>
#include <system_error>

namespace Tolm {

// Set by the constructor and cleared again by the destructor.
TolmAppBase* gTolmApp = nullptr;

namespace {

uint32_t Now()
{
    return Platform::GetClock().Milliseconds();
}

// Where the lock and the notification socket of the single instance live.
std::string InstanceFolder(const TolmAppBase& app)
{
    // Falls back to the program folder when no user data folder is set, so the lock and the socket
    // always have a location.
    std::string folder = GetUserDataFolder();
    return folder.empty() ? app.programFolder : folder;
}

// The main window class's icon: the program's icon in the data set, at the size title bars and task
// switchers show.
void RegisterMainWindowIcon()
{
    // A missing or unreadable icon leaves the class icon unset; the pixel count is computed in 64
    // bits before the copy.
    std::unique_ptr<ImageLib::Image> icon = ImageLib::LoadImage("icons\\64.png", false);
    if (icon) {
        const uint32_t* pixels = icon->bits.get();
        Platform::Window::SetClassIcon(std::vector<uint32_t>(pixels, pixels + int64_t(icon->width) * icon->height),
                                       icon->width, icon->height);
    }
}

} // namespace

TolmAppBase::TolmAppBase()
{
    LoadJ2KCodec();
    // A null handle is kept here and reported only later, by Init, with a message box.
    ddrawLibrary = Platform::LoadLibrary(Platform::kDirectDrawLibraryName);
    aspectOverride.Set(4, 3);
    programFolder = Platform::ProgramFolder();
    productVersion = GetProductVersion(Platform::ProgramFile());
    // Default English texts for the built-in dialogs, stored before anything can look them up.
    SetStringProperty("DIALOG_BUTTON_OK", StringToWide("OK"));
    SetStringProperty("DIALOG_BUTTON_CANCEL", StringToWide("CANCEL"));
    SetStringProperty("UPDATE_CHECK_TITLE", StringToWide("Update Check"));
    SetStringProperty("UPDATE_CHECK_BODY",
                      StringToWide("Checking if there are any updates available for this product ..."));
    SetStringProperty("UP_TO_DATE_TITLE", StringToWide("Up to Date"));
    SetStringProperty("UP_TO_DATE_BODY", StringToWide("There are no updates available for this product at this time."));
    SetStringProperty("NEW_VERSION_TITLE", StringToWide("New Version"));
    SetStringProperty("NEW_VERSION_BODY", StringToWide("There is an update available for this product.  Would you "
                                                       "like to visit the web site to download it?"));
    widgetManager = std::make_unique<WidgetManager>(this);
    resourceManager = std::make_unique<ResourceManager>(this);
    debugOverlay = std::make_unique<DebugOverlay>(this);
    // Every timing field starts at the same instant, so the first intervals are measured from
    // construction.
    uint32_t now = Now();
    creationTime = now;
    lastPresentTime = now;
    nextRedrawTime = now;
    loadingStartTick = now;
    // Registers this object in each global through which other modules reach it; the destructor
    // clears all of them again.
    gTolmApp = this;
    gFontHost = this;
    gWidgetHost = this;
    gResourceHost = this;
    gMusicHost = this;
    gDisplayHost = this;
    gDemoStream = this;
    CrashCatcher::reportedApplication = this;
    CrashCatcher::application = this;
}

TolmAppBase::~TolmAppBase()
{
    // A crash from here on must not call into an application that is being taken apart.
    CrashCatcher::application = nullptr;
    CrashCatcher::reportedApplication = nullptr;
    // Does nothing if the main thread has already shut down, and off the main thread it only sets
    // shutdownRequested.
    Shutdown();
    ConfirmHardwareAcceleration();
    // Each dialog is removed from the widget manager before it is deleted, and all of this happens
    // before the widget manager itself is reset.
    for (auto& [id, dialog] : dialogMap) {
        widgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    dialogMap.clear();
    dialogList.clear();
    // Widgets still queued when no loop ran to its end; nothing may outlive the application.
    updateAppDepth = 0;
    DeleteDeferredWidgets();
    if (invisibleWindow) {
        invisibleWindow->SetUserData(nullptr);
        invisibleWindow.reset();
    }
    widgetManager.reset();
    resourceManager.reset();
    debugOverlay.reset();
    {
        // The shared images are released while holding the memory image registry's display lock,
        // and before the display object is reset.
        CriticalSectionGuard guard(MemoryImageRegistry::Instance().GetDisplayLock());
        sharedImageMap.clear();
    }
    display.reset();
    musicInterface.reset();
    // The DirectDraw library is freed only after the display object is gone.
    Platform::FreeLibrary(ddrawLibrary);
    ddrawLibrary = nullptr;
    soundManager.reset();
    if (mainWindow) {
        mainWindow->SetUserData(nullptr);
        mainWindow.reset();
    }
    // Polls until the loading thread reports done, then joins it; if its creation failed, the done
    // flag is already set and the thread is not joinable.
    WaitForLoadingThread();
    if (loadingThread.joinable()) {
        loadingThread.join();
    }
    pointingHandCursor.reset();
    openHandCursor.reset();
    // The globals are cleared only after every member that was built with this object is gone.
    gTolmApp = nullptr;
    gFontHost = nullptr;
    gWidgetHost = nullptr;
    gResourceHost = nullptr;
    gMusicHost = nullptr;
    gDisplayHost = nullptr;
    gDemoStream = nullptr;
    WriteDemoFile();
    // The instance lock is released last, so a second instance started during teardown still finds
    // it held.
    notifyChannel.reset();
    instanceMutex.reset();
}

void TolmAppBase::DialogButtonPressed(int dialogId, int buttonId)
{
    // Buttons 1000 and 1001 are forwarded under ids offset from the dialog id: dialog 7 with
    // button 1000 gives 2007, and with 1001 gives 3007. Other buttons are not forwarded.
    if (buttonId == 1000) {
        ButtonPressed(dialogId + 2000);
    } else if (buttonId == 1001) {
        ButtonPressed(dialogId + 3000);
    }
}

void TolmAppBase::DialogButtonClicked(int dialogId, int buttonId)
{
    if (buttonId == 1000) {
        ButtonClicked(dialogId + 2000);
    } else if (buttonId == 1001) {
        ButtonClicked(dialogId + 3000);
    }
    // A modal dialog of the registry holds all input: when nobody waits for its answer and the click
    // did not close it (nor open another under its id), it would stay for good.
    Dialog* dialog = GetDialog(dialogId);
    if (dialog && dialog->result == buttonId && dialog->IsModal() && !dialog->IsWaitingForResult()) {
        KillDialogId(dialogId);
    }
}

void TolmAppBase::Init()
{
    // Recorded before anything else, even when Init returns early because shutdown has already
    // run.
    mainThreadId = std::this_thread::get_id();
    mainThreadSystemId = Platform::CurrentThreadId();
    if (shutDown) {
        return;
    }
    // Without a desktop no box could say so, and the game would run where nobody sees it: the reason
    // goes to the terminal and the start fails.
    if (!Platform::InitVideo()) {
        Platform::ReportOnTerminal(Platform::VideoFailure());
        DoExit(1);
    }
    if (!ddrawLibrary) {
        // The message box is shown and the process then exits with code 0, so Init does not
        // continue past this point.
        Platform::ShowMessageBox(
            0,
            GetStringProperty("APP_REQUIRES_DIRECTX", "This application requires DirectX to run.  You can get DirectX "
                                                      "at") +
                " https://www.libsdl.org/",
            GetStringProperty("YOU_NEED_DIRECTX", "You need DirectX"), Platform::MB_OK | Platform::MB_ICONERROR);
        DoExit(0);
    }
    PreReadRegistryHook();
    // The command line is read after the registry, so where both set a value the command line's is
    // applied last.
    ReadFromRegistry();
    if (IsWindowsVistaOrLater()) {
        SetUserDataFolder(Platform::UserDataFolder(companyName, productName));
        // The demo path is made absolute only after the per-user folder is set.
        demoFileName = MakeDemoPathAbsolute(demoFileName);
    }
    if (!commandLineRead) {
        ReadCommandLine();
    }
    if (screenSaverMode) {
        singleInstance = false;
    }
    if (!KeepCurrentDirectory(programFolder)) {
        // The current folder must be settled first, because main.pak is added by a relative name.
        Platform::SetCurrentFolder(programFolder);
    }
    GetSharedPakInterface()->AddPakFile("main.pak");
    notifyMessage = Platform::RegisterWindowMessage("Notify" + productName);
    instanceMutex = Platform::NamedLock::Create(InstanceFolder(*this), productName + "Mutex");
    // A lock already held means another instance is running: CheckOtherInstance notifies it and
    // exits when singleInstance is set. Only the instance that owns the lock listens for
    // notifications.
    if (instanceMutex && instanceMutex->AlreadyHeld()) {
        CheckOtherInstance();
    } else {
        notifyChannel = Platform::NotificationChannel::Listen(InstanceFolder(*this), "Notify" + productName);
    }
    randomSeed = Now();
    SeedRandomMT(randomSeed);
    if (playingDemo) {
        std::string errorText;
        if (!ReadDemoFile(errorText)) {
            // Playback is switched off before the error popup is shown and the process exits.
            playingDemo = false;
            ShowErrorPopup(errorText);
            DoExit(0);
        }
    }
    std::srand(Now());
    RegisterMainWindowIcon();
    invisibleWindow = Platform::Window::CreateMessageOnly(title);
    invisibleWindow->SetUserData(this);
    CreateBuiltInCursors();
    PreWindowHook();
    // The window area maps one to one onto the logical area.
    widgetManager->SetMouseMapping(Rect(0, 0, width, height), Rect(0, 0, width, height));
    // Both dimensions must be strictly smaller than the work area: 1024x768 against a 1024x738
    // work area does not fit, and the run goes fullscreen.
    if (windowed && !WindowFits()) {
        windowed = false;
        windowedUnavailable = true;
    }
    MakeWindow();
    if (playingDemo) {
        // The first event is the display mode the recorded run had.
        TakeDemoEvent();
        // This overrides the windowed value chosen above with the mode of the recorded run.
        windowed = demoBuffer.ReadBool();
        refreshRate = demoBuffer.ReadByte();
    }
    if (!soundManager) {
        // A sound manager already made earlier is kept; with noSound set, the window handle passed
        // is 0.
        soundManager = std::make_unique<DSoundManager>(noSound ? 0 : MainWindowHandle(), useFmod);
    }
    SetSfxVolume(sfxVolume);
    musicInterface = CreateMusicInterface(invisibleWindow->Handle());
    SetMusicVolume(musicVolume);
    if (screenSaverMode) {
        cursorNumber = 11;
        ApplyCursor();
    }
    InitHook();
    // InitHook runs before initialised is set.
    initialised = true;
    // The folder is settled and the display's and the sound's libraries are loaded: what a crash
    // reads of them is read now.
    CrashCatcher::PrepareForCrash();
}

// Returns false only when singleInstance is off; otherwise it sends wParam 0 and lParam 0, the
// only wParam on which BringToFront acts, and exits with code 0.
bool TolmAppBase::CheckOtherInstance()
{
    if (!singleInstance) {
        return false;
    }
    Platform::NotificationChannel::Send(InstanceFolder(*this), "Notify" + productName, 0, 0);
    DoExit(0);
}

void TolmAppBase::BringToFront(Platform::WParam wParam, Platform::LParam)
{
    if (wParam != 0 || !mainWindow) {
        return;
    }
    if (mainWindow->IsMinimized()) {
        mainWindow->Restore();
    }
    mainWindow->BringToForeground();
}

void TolmAppBase::CreateBuiltInCursors()
{
    CursorMasks hand = PointingHandMasks();
    pointingHandCursor =
        Platform::Cursor::FromMasks(hand.andMask.data(), hand.xorMask.data(), 32, 32, hand.hotX, hand.hotY);
    CursorMasks open = OpenHandMasks();
    openHandCursor =
        Platform::Cursor::FromMasks(open.andMask.data(), open.xorMask.data(), 32, 32, open.hotX, open.hotY);
}

void TolmAppBase::Start()
{
    if (shutDown) {
        return;
    }
    if (!mousePollThreadRunning) {
        StartMousePollThread();
    }
    if (autoStartLoadingThread) {
        StartLoadingThread();
    }
    if (mainWindow) {
        mainWindow->Show();
        mainWindow->BringToForeground();
    }
    uint32_t loopStart = Now();
    lastInputTime = loopStart;
    lastTimerTick = loopStart;
    inMainLoop = true;
    MainLoop();
    DeleteDeferredWidgets();
    inMainLoop = false;
    WaitForLoadingThread();
    WriteStatistics(Now() - loopStart);
    MainLoopDoneHook();
    WriteToRegistry();
}

void TolmAppBase::StartMousePollThread()
{
    // The flag is set before the thread exists: set afterwards, it could overwrite the thread's
    // own clearing, and Shutdown would then wait for ever.
    mousePollThreadRunning = true;
    try {
        mousePollThread = std::thread([this] { MousePollThreadEntry(); });
    } catch (const std::system_error&) {
        // Nobody would ever clear the flag, and Shutdown would wait for it for ever.
        mousePollThreadRunning = false;
    }
}

void TolmAppBase::StartLoadingThread()
{
    if (loadingThreadStarted) {
        return;
    }
    // Started stays true even when creation fails, so the thread is never retried; done is set so
    // that WaitForLoadingThread returns.
    loadingThreadRunning = true;
    loadingThreadStarted = true;
    try {
        loadingThread = std::thread([this] { LoadingThreadEntry(); });
    } catch (const std::system_error&) {
        loadingThreadDone = true;
    }
}

void TolmAppBase::LoadingThreadEntry()
{
    // The main thread keeps the priority it has: an ordinary user may lower a thread, never raise it.
    Platform::LowerCallingThreadPriority();
    RunLoadingThread();
    Platform::DebugOutput(FormatString("Resource Loading Time: %d\r\n", int(Now() - loadingStartTick)));
    // Set last, after the timing output, so waiters see all of the thread's work finished.
    loadingThreadDone = true;
}

void TolmAppBase::WaitForLoadingThread()
{
    // Returns at once if the thread was never started; otherwise it polls every 20 ms.
    while (loadingThreadStarted && !loadingThreadDone) {
        Platform::GetClock().Sleep(20);
    }
}

double TolmAppBase::GetLoadingProgress()
{
    if (loadingCompleted) {
        return 1.0;
    }
    // Zero before the start or with no tasks, which also avoids dividing by zero; 3 of 4 tasks
    // gives 0.75, capped at 1.
    if (!loadingThreadStarted || loadingTaskTotal == 0) {
        return 0.0;
    }
    return std::min(1.0, double(loadingTaskDone) / double(loadingTaskTotal));
}

void TolmAppBase::WriteStatistics(uint32_t loopMs)
{
    std::string text = FormatString("Seconds       = %g\r\n", loopMs * 0.001);
    text += FormatString("Sleep Count   = %d\r\n", sleepCount);
    text += FormatString("Update Count  = %d\r\n", updateCount);
    text += FormatString("Draw Count    = %d\r\n", drawCount);
    text += FormatString("Draw Time     = %d\r\n", drawTime);
    text += FormatString("Screen Blt    = %d\r\n", presentTime);
    if (drawTime + presentTime > 0) {
        // For example, 600 draws over 10,000 ms of drawing and presenting give 60.
        text += FormatString("Avg FPS       = %d\r\n", drawCount * 1000 / (drawTime + presentTime));
    }
    Platform::DebugOutput(text);
}

void TolmAppBase::Shutdown()
{
    // The teardown below runs only on the main thread, and only once; any other thread just sets
    // the request flag.
    if (!IsMainThread()) {
        shutdownRequested = true;
        return;
    }
    if (shutDown) {
        return;
    }
    // Both flags are set before the hook, so the hook and any nested loops already see the
    // shutdown.
    exitNestedLoops = true;
    shutDown = true;
    ShutdownHook();
    // After a demo playback, the saved volumes are restored.
    if (playingDemo) {
        SetMusicVolume(savedMusicVolume);
        SetSfxVolume(savedSfxVolume);
    }
    if (musicInterface) {
        musicInterface->StopAllMusic();
    }
    // Polls every 10 ms until the poll thread clears its flag, then joins it.
    while (mousePollThreadRunning) {
        Platform::GetClock().Sleep(10);
    }
    if (mousePollThread.joinable()) {
        mousePollThread.join();
    }
    if (mainWindow) {
        mainWindow->Hide();
    }
    // Settings are written only if they were read, so a run that never read them does not write
    // its defaults over them.
    if (registryRead) {
        WriteToRegistry();
    }
    UnloadJ2KCodec();
}

void TolmAppBase::DoExit(int code)
{
    // std::exit does not unwind the stack, so destructors of local objects on the way do not run.
    std::exit(code);
}

bool TolmAppBase::WindowFits() const
{
    Platform::ScreenRect work = Platform::DesktopWorkArea();
    return width < work.width && height < work.height;
}

Platform::WindowHandle TolmAppBase::MainWindowHandle() const
{
    // Returns 0 when there is no main window.
    return mainWindow ? mainWindow->Handle() : 0;
}

} // namespace Tolm
