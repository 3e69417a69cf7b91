// The main window and the display behind it, the window procedure and the deferred input queue, the
// cursors, focus and activity, the screen-mode switch, the debug keys and the mouse-poll thread.
//
// Input is not handled inside the window procedure: it is queued and handled one record per loop
// step, so the order of events is fixed and a demo can record exactly what the widgets saw.
#include "app/DebugOverlay.h"
#include "app/TolmAppBase.h"
#include "core/DemoEvents.h"
#include "diagnostics/Profiler.h"
#include "display/D3DTester.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/DebugOutput.h"
#include "platform/MessagePump.h"
#include "platform/SingleInstance.h"
#include "platform/VideoSystem.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "widgets/WidgetManager.h"

#include <chrono>
#include <cmath>

namespace Tolm {

using namespace Platform;

namespace {

// Id of the frame timer that FinishWindow sets on the main window at frameTime intervals. Every
// new window gets it again under the same id. Its WM_TIMER messages are queued and drive
// HandleTimerMessage.
constexpr uint32_t kFrameTimerId = 100;
// Milliseconds the mouse-poll thread sleeps between passes.
constexpr uint32_t kMousePollMs = 10;

// The program's clock in milliseconds. Callers take differences as unsigned 32-bit values, so a
// later minus an earlier reading stays correct across a wrap of the count.
uint32_t Now()
{
    return GetClock().Milliseconds();
}

// Covers WM_MOUSEMOVE and the button messages up to the middle double-click. This relies on those
// message numbers being contiguous. The wheel lies outside the range and is listed on its own in
// IsQueuedMessage.
bool IsMouseButtonMessage(uint32_t message)
{
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

// Decides which messages HandleMessage passes to QueueMessage instead of answering them at once.
// WM_ACTIVATEAPP is also queued, but through its own case in HandleMessage.
bool IsQueuedMessage(uint32_t message)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return IsMouseButtonMessage(message);
    }
}

// Picks the MK_ bit by range, relying on the button messages running left, right, then middle. For
// example, WM_RBUTTONUP lies above WM_LBUTTONDBLCLK and at or below WM_RBUTTONDBLCLK, so it gives
// MK_RBUTTON.
WParam ButtonBitOf(uint32_t message)
{
    return message <= WM_LBUTTONDBLCLK ? MK_LBUTTON : message <= WM_RBUTTONDBLCLK ? MK_RBUTTON : MK_MBUTTON;
}

// Looked up at the moment of use: a window is never held across a call into the widgets, which may
// replace it.
void CaptureMouse(WindowHandle handle, bool capture)
{
    // A handle whose window no longer exists is ignored.
    if (Window* window = Window::FromHandle(handle)) {
        window->CaptureMouse(capture);
    }
}

} // namespace

// Builds or rebuilds the main window for the current windowed flag and makes the display on the
// first call. It then initialises the display and reacts to the result. Only a successful init
// reaches FinishWindow; each failure path either falls back to the other screen mode or 2D, or
// exits.
void TolmAppBase::MakeWindow()
{
    if (mainWindow) {
        // Once the user data is cleared, WindowProc hands the old window's messages to
        // DefaultWindowProc during the replacement instead of to this app.
        mainWindow->SetUserData(nullptr);
        // The display presents on the window, so it lets go of it first.
        if (display) {
            display->ReleaseAll();
        }
        // The widgets drop the screen image, because it belongs to the display that was just
        // released.
        widgetManager->screenImage = nullptr;
    }
    std::unique_ptr<Window> previous = std::move(mainWindow);
    WindowPlacement placement{0, 0, width, height, false};
    // A demo replay always runs in a window, whatever the windowed setting says.
    if (windowed || playingDemo) {
        // The desktop draws the frame outside the client area: the outer size is the client size. On a
        // large desktop the window shows the picture at a whole multiple, as the desktop's own scaling
        // would; the game's coordinates stay the picture's.
        ScreenRect work = DesktopWorkArea();
        // The client area is the picture times the scale. With a scale of 2, an 800x600 picture
        // gets a 1600x1200 window, while pictureWidth and pictureHeight stay 800x600.
        int scale = WholeScaleThatFits(work, width, height);
        placement.width = width * scale;
        placement.height = height * scale;
        placement.pictureWidth = width;
        placement.pictureHeight = height;
        placement.resizable = true;
        // -1 means no remembered position. The window is then centred across and placed with 0.382
        // of the spare height above it. On a 1920x1040 work area at 0,0 with an 800x600 window,
        // that gives x = 560 and y = int(440 * 0.382) = 168.
        if (preferredX == -1) {
            placement.x = work.x + (work.width - placement.width) / 2;
            placement.y = work.y + int((work.height - placement.height) * 0.382);
        } else {
            // A remembered position is kept 4 pixels inside the work area: left and top first,
            // then right and bottom, and the second rule wins. On a 1920-wide area, an 800-wide
            // window remembered at x 1500 ends 2300 >= 1916, so x becomes 1920 - 800 - 4 = 1116.
            placement.x = std::max(preferredX, work.x + 4);
            placement.y = std::max(preferredY, work.y + 4);
            if (placement.x + placement.width >= work.x + work.width - 4) {
                placement.x = work.x + work.width - placement.width - 4;
            }
            if (placement.y + placement.height >= work.y + work.height - 4) {
                placement.y = work.y + work.height - placement.height - 4;
            }
        }
        isWindowedNow = true;
    } else {
        placement.fullScreen = true;
        isWindowedNow = false;
    }
    // The previous window goes, and the desktop's window it showed on is moved into the new placement:
    // the desktop never sees the window vanish, so it keeps the keyboard focus a full-screen display needs.
    mainWindow = Window::Replace(std::move(previous), title, placement);
    // If Replace gives no window, no user data is set, and WindowProc gives its messages the
    // default handling.
    if (mainWindow) {
        mainWindow->SetUserData(this);
    }
    // The display is made only once. Later calls reuse it across window replacements, so the
    // stored 3D choice is read only on the first call.
    if (!display) {
        display = std::make_unique<DDInterface>(this);
        bool stored3D = false;
        // A stored choice turns a pending automatic enable into a 3D test run, and a stored true
        // also asks for the test. The stored value becomes the display's 3D state, with
        // StoredChoice as the reason.
        if (ReadRegistryBool("Is3D", stored3D)) {
            if (autoEnable3D) {
                autoEnable3D = false;
                run3DTest = true;
            }
            run3DTest = run3DTest || stored3D;
            display->is3D = stored3D;
            display->reason = {DisplayReason::Kind::StoredChoice, ""};
        }
    }
    int result = InitDisplay();
    // When the tester says the stored choice is to be discarded, the registry value is erased so
    // the next start does not read it.
    if (display->tester && display->tester->DiscardsStored3DChoice()) {
        EraseRegistryValue("Is3D");
    }
    // A bad colour depth in a window marks windowed mode unavailable and switches to full screen.
    // If full screen is already marked unavailable, the program exits instead. Result codes 4 and
    // 5 in full screen do the reverse. Each switch re-enters MakeWindow through SwitchScreenMode.
    if (result == kResultInvalidColorDepth && windowed) {
        if (fullScreenUnavailable) {
            ShowErrorPopup(
                GetStringProperty("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            DoExit(1);
        }
        windowedUnavailable = true;
        SwitchScreenModeTo(false);
    } else if ((result == 4 || result == 5) && !windowed) {
        fullScreenUnavailable = true;
        SwitchScreenModeTo(true);
    } else if (result == kResult3DFailed) {
        SetAcceleration3D(false, true, {DisplayReason::Kind::StartFailed, display->errorText});
    } else if (result != kResultOk) {
        if (!display->is3D) {
            ReportFatalDisplayError(result);
        }
        SetAcceleration3D(
            false, true,
            {DisplayReason::Kind::StartFailed, DDInterface::ResultName(result) + " " + display->errorText});
    } else {
        FinishWindow();
    }
}

// Runs only after a successful display init. It brings the focus and minimized flags in line with
// the new window, rebuilds images, hands the new screen image to the widgets, and restarts the
// timer and notification listening on the new handle.
void TolmAppBase::FinishWindow()
{
    bool hadFocus = hasFocus;
    // A replay follows the recorded activations: its own window's focus is not the recorded run's, and
    // a replay paused by it would wait for an activation that the demo never holds.
    if (!playingDemo) {
        hasFocus = mainWindow->HasKeyboardFocus();
    }
    // A freshly made window is not minimized, so a leftover minimized flag is cleared. Sound muted
    // for that reason is restored, and activity is recomputed.
    if (minimized) {
        if (muteOnFocusLoss) {
            Unmute(true);
        }
        minimized = false;
        SetActiveState();
    }
    minimizedBySize = false;
    // SetActiveState returns early when nothing changed, so this second call only acts if the
    // window's focus differs from before.
    if (hasFocus != hadFocus) {
        SetActiveState();
    }
    ReInitImages();
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->InvalidateAll();
    MessagePump& pump = MessagePump::Main();
    // Timers belong to a window handle, so each new window needs its own. frameTime is cut to
    // whole milliseconds.
    pump.SetTimer(mainWindow->Handle(), kFrameTimerId, uint32_t(frameTime));
    if (notifyChannel) {
        pump.ListenForNotifications(notifyChannel.get(), mainWindow->Handle(), notifyMessage);
    }
}

void TolmAppBase::ReportFatalDisplayError(int result)
{
    ShowErrorPopup(GetStringProperty("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
                   DDInterface::ResultName(result) + " " + display->errorText);
    DoExit(1);
}

// Image caches are freed before the display is initialised on the current window. AfterDisplayInit
// runs even when init fails, so a recording logs every attempt. On success, the shown area is
// centred in the game's size: a 640x480 display in an 800x600 game maps to the rectangle
// 80,60,640,480.
int TolmAppBase::InitDisplay()
{
    PreDisplayInitHook();
    FreeImageCaches();
    int result = display->Init(MainWindowHandle(), isWindowedNow);
    AfterDisplayInit();
    if (result != kResultOk) {
        return result;
    }
    Rect shown((width - display->displayWidth) / 2, (height - display->displayHeight) / 2, display->displayWidth,
               display->displayHeight);
    widgetManager->SetMouseMapping(shown, display->presentationRect);
    PostDisplayInitHook();
    return kResultOk;
}

// Keeps the refresh rate and, while recording, writes the windowed flag and the rate as one byte
// into the demo.
void TolmAppBase::AfterDisplayInit()
{
    refreshRate = int(display->refreshRate);
    if (recordingDemo) {
        RecordDemoLongEvent(DemoEvent::kDisplayMode);
        demoBuffer.WriteBool(windowed);
        demoBuffer.WriteByte(uint8_t(refreshRate));
    }
}

// With no display yet, the mode counts as 2D.
bool TolmAppBase::Is3DMode() const
{
    return display && display->is3D;
}

void TolmAppBase::SetAcceleration3D(bool on, bool reinit)
{
    // A switch by request, with Switched as the recorded reason.
    SetAcceleration3D(on, reinit, {DisplayReason::Kind::Switched, ""});
}

// Does nothing when the state already matches, so an earlier reason is kept. With reinit false,
// only the flags change, and the caller must initialise the display later, as MakeWindow does for
// SwitchScreenMode. A failed 3D start recurses once with 3D off; a failed 2D start exits.
void TolmAppBase::SetAcceleration3D(bool on, bool reinit, const DisplayReason& why)
{
    if (display->is3D == on) {
        return;
    }
    acceleration3DChanged = true;
    display->is3D = on;
    display->reason = why;
    if (!reinit) {
        return;
    }
    int result = InitDisplay();
    if (result != kResultOk) {
        if (on) {
            SetAcceleration3D(false, true, {DisplayReason::Kind::StartFailed, display->errorText});
        } else {
            ReportFatalDisplayError(result);
        }
        return;
    }
    ReInitImages();
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->InvalidateAll();
}

// When windowed mode is unavailable, every request becomes full screen. Without force, a request
// for the current mode only applies the 3D choice on the existing window. Otherwise the 3D flag is
// set without init, because MakeWindow's InitDisplay picks it up.
void TolmAppBase::SwitchScreenMode(bool toWindowed, bool is3D, bool force)
{
    if (windowedUnavailable) {
        toWindowed = false;
    }
    if (toWindowed == windowed && !force) {
        SetAcceleration3D(is3D, true);
        return;
    }
    SetAcceleration3D(is3D, false);
    windowed = toWindowed;
    MakeWindow();
    if (!mainWindow) {
        return;
    }
    mainWindow->Show();
    // The window does not take the foreground while a browser has been launched, so the browser
    // keeps it.
    if (!browserLaunched) {
        mainWindow->BringToForeground();
    }
}

void TolmAppBase::SwitchScreenModeTo(bool toWindowed)
{
    SwitchScreenMode(toWindowed, display && display->is3D, false);
}

// force rebuilds the window even though the mode is unchanged.
void TolmAppBase::ReapplyScreenMode()
{
    SwitchScreenMode(windowed, display && display->is3D, true);
}

// A new draw surface means a new screen image, so the widgets get the new image and redraw
// everything.
void TolmAppBase::SetDisplayOption(bool option)
{
    if (option == displayOption) {
        return;
    }
    displayOption = option;
    display->SelectDrawSurface(option);
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->InvalidateAll();
}

// The static entry for every window. It finds the app through the window's user data; a window
// without it, such as one being replaced, gets the default handling.
int32_t TolmAppBase::WindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    Message record{window, message, wParam, lParam};
    Window* target = Window::FromHandle(window);
    auto* app = target ? static_cast<TolmAppBase*>(target->UserData()) : nullptr;
    if (!app) {
        return DefaultWindowProc(record);
    }
    return app->HandleMessage(record);
}

// Answers a few messages at once and sends the rest through QueueMessage. While the screen saver
// runs, its filter sees every message first and may swallow it.
int32_t TolmAppBase::HandleMessage(const Message& message)
{
    if (int32_t result = 0; screenSaverMode && ScreenSaverFilter(message, result)) {
        return result;
    }
    bool forMainWindow = message.window == MainWindowHandle();
    switch (message.message) {
    case WM_DESTROY:
        DebugOutput(FormatString("DESTROYED HWND: %d\r\n", int(message.window)));
        return DefaultWindowProc(message);
    case WM_ENABLE:
        // A wParam of zero means the window was disabled. AllowRestore then refuses WM_QUERYOPEN
        // until it is enabled again.
        windowDisabled = message.wParam == 0;
        return DefaultWindowProc(message);
    case WM_PAINT:
        if (!initialised || hidden) {
            return DefaultWindowProc(message);
        }
        if (inMainLoop) {
            PresentScreen(nullptr);
        }
        return 0;
    case WM_QUERYOPEN:
        return AllowRestore() ? DefaultWindowProc(message) : 0;
    case WM_ERASEBKGND:
        // A nonzero return tells the system the background is already erased, so nothing is
        // cleared under the presented picture.
        return 1;
    case WM_ENDSESSION:
        Shutdown();
        return DefaultWindowProc(message);
    // Returning 1 stops further handling, so the system does not set its own cursor over the one
    // ApplyCursor chose.
    case WM_SETCURSOR:
        if (!hidden) {
            ApplyCursor();
        }
        return 1;
    case WM_NCLBUTTONDOWN: {
        // Default handling of a frame click can hold this thread for the whole drag, so frame
        // timing is reset once it returns.
        int32_t result = DefaultWindowProc(message);
        ResetFrameTiming();
        return result;
    }
    case WM_SYSCHAR:
        // Alt with a confirm key is swallowed here instead of going to the default menu handling.
        return IsConfirmKey(int(message.wParam)) ? 0 : DefaultWindowProc(message);
    case WM_SYSCOMMAND:
        if (message.wParam == SC_MONITORPOWER) {
            // The time is kept for EndScreenSaver's one-second grace. Monitor power-off is refused
            // until loading completes, and the screen saver is also refused while full screen.
            lastMonitorPowerTime = Now();
            return loadingCompleted ? DefaultWindowProc(message) : 0;
        }
        if (message.wParam == SC_SCREENSAVE) {
            return loadingCompleted && isWindowedNow ? DefaultWindowProc(message) : 0;
        }
        return DefaultWindowProc(message);
    case WM_ACTIVATEAPP:
        if (!playingDemo && forMainWindow) {
            // For a live run the focus flag changes on arrival, so the queued copy's
            // SetActiveState sees it. A replay leaves focus to the recorded stream.
            hasFocus = message.wParam != 0;
        }
        return QueueMessage(message);
    default:
        break;
    }
    if (IsQueuedMessage(message.message)) {
        return QueueMessage(message);
    }
    // The message FinishWindow registered for notifications on the main window.
    if (message.message == notifyMessage && forMainWindow) {
        BringToFront(message.wParam, message.lParam);
        return 0;
    }
    return DefaultWindowProc(message);
}

// Returns true when HandleMessage should return result, 0, with no further handling. Once the
// saver is ending, nothing is filtered. The listed system commands are swallowed while the saver
// runs.
bool TolmAppBase::ScreenSaverFilter(const Message& message, int32_t& result)
{
    if (screenSaverEnding) {
        return false;
    }
    result = 0;
    bool deactivating = message.wParam == 0;
    switch (message.message) {
    case WM_SYSCOMMAND:
        return message.wParam == SC_SCREENSAVE || message.wParam == SC_CLOSE || message.wParam == SC_KEYMENU ||
               message.wParam == SC_HOTKEY;
    case WM_MOUSEMOVE: {
        int x = LowWordSigned(uint32_t(message.lParam));
        int y = HighWordSigned(uint32_t(message.lParam));
        // The first position seen is only remembered. A move counts only when the position differs
        // from the last one, so repeated reports of one spot never end the saver.
        if (!screenSaverPositionKnown) {
            screenSaverPositionKnown = true;
            screenSaverX = x;
            screenSaverY = y;
        }
        if (x != screenSaverX || y != screenSaverY) {
            screenSaverX = x;
            screenSaverY = y;
            ++screenSaverMoves;
        }
        // A nudge of the table is no reason to stop: only a fourth move ends the saver.
        if (screenSaverMoves <= 3) {
            return true;
        }
        EndScreenSaver(message);
        return false;
    }
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // Deactivation ends the saver; activation passes through.
        if (deactivating) {
            EndScreenSaver(message);
        }
        return false;
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        EndScreenSaver(message);
        return false;
    default:
        return false;
    }
}

// Only the main window can end the saver. The posted WM_CLOSE comes back through HandleMessage, is
// let through because screenSaverEnding is set, and is queued; ProcessDeferredMessages then shuts
// the program down.
void TolmAppBase::EndScreenSaver(const Message& message)
{
    if (message.window != MainWindowHandle()) {
        return;
    }
    // Turning the monitor back on moves the mouse and sends a close: neither counts for a second.
    bool closeOrMove = message.message == WM_CLOSE || message.message == WM_MOUSEMOVE;
    // If the monitor was powered at 10000, a move or close at 10600 is ignored, while one at 11000
    // ends the saver.
    if (closeOrMove && Now() - lastMonitorPowerTime < 1000) {
        return;
    }
    screenSaverEnding = true;
    MessagePump::Main().PostMessage({message.window, WM_CLOSE, 0, 0});
}

int32_t TolmAppBase::QueueMessage(Message message)
{
    // While flipped to GDI nothing is tracked or queued, and every message gets the default
    // handling.
    if (flippedToGdi) {
        return DefaultWindowProc(message);
    }
    uint32_t kind = message.message;
    bool keyDownMessage = kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN;
    // Ctrl and Alt are tracked on arrival, so InterceptKeyDown sees the current modifiers. An
    // intercepted key-down is consumed and never queued.
    if (keyDownMessage || kind == WM_KEYUP || kind == WM_SYSKEYUP) {
        if (message.wParam == VK_CONTROL) {
            ctrlDown = keyDownMessage;
        } else if (message.wParam == VK_MENU) {
            altDown = keyDownMessage;
        }
        if (keyDownMessage && InterceptKeyDown(int(message.wParam), ctrlDown, altDown)) {
            return 0;
        }
    }
    // In a replay, live keys reach the debug keys and live characters control the demo here. Their
    // queued copies are not dispatched later.
    if (playingDemo && kind == WM_KEYDOWN) {
        DebugKeyDown(int(message.wParam));
    }
    if (playingDemo && kind == WM_CHAR) {
        HandleDemoControl(char(message.wParam));
    }
    // After a queued WM_CLOSE nothing more is queued. A timer right behind a timer is dropped, so
    // a backlog of ticks collapses into one. Only one colour or display change waits at a time.
    uint32_t lastQueued = deferredMessages.empty() ? 0 : deferredMessages.back().message;
    bool queue = lastQueued != WM_CLOSE;
    if (queue && kind == WM_TIMER && lastQueued == WM_TIMER) {
        return DefaultWindowProc(message);
    }
    if (queue && (kind == WM_SYSCOLORCHANGE || kind == WM_DISPLAYCHANGE)) {
        for (const Message& queued : deferredMessages) {
            queue = queue && queued.message != WM_SYSCOLORCHANGE && queued.message != WM_DISPLAYCHANGE;
        }
    }
    // With sensitivity other than 1, a move is rewritten by ScaleMouseMove, and a move too small
    // for a whole step is dropped entirely.
    if (queue && kind == WM_MOUSEMOVE && mouseSensitivity != 1.0f && !ScaleMouseMove(message)) {
        return 0;
    }
    if (queue) {
        deferredMessages.push_back(message);
    }
    // This handling runs whether or not the message was queued.
    switch (kind) {
    case WM_SIZE:
        // The flag is set on arrival; the queued copy changes minimized later.
        minimizedBySize = message.wParam == SIZE_MINIMIZED;
        return DefaultWindowProc(message);
    case WM_SYSKEYDOWN:
        // Alt+F4 still reaches the system; other Alt combinations open no system menu.
        return message.wParam == VK_F4 ? DefaultWindowProc(message) : 0;
    case WM_CLOSE:
        // The window is not destroyed here: the queue's handling shuts the program down.
        CloseRequested();
        return 0;
    default:
        return DefaultWindowProc(message);
    }
}

// Keeps its own cursor position, moves it by the real move times the sensitivity, carries
// fractions, warps the real cursor there and rewrites lParam. Start 99,99 at sensitivity 0.5, move
// to 102: 1.5 gives step 1, remainder 0.5, cursor at 100. A next move to 101 gives 1.0, step 1.
// Truncation carries negative fractions alike.
bool TolmAppBase::ScaleMouseMove(Message& message)
{
    int x = LowWordSigned(uint32_t(message.lParam));
    int y = HighWordSigned(uint32_t(message.lParam));
    if (!scaledMouseStarted) {
        scaledMouseStarted = true;
        // Starting one pixel up and left gives the first move a nonzero delta.
        scaledMouseX = x - 1;
        scaledMouseY = y - 1;
    }
    // Outside the window, moves pass through unscaled.
    if (!mouseInWindow) {
        return true;
    }
    float fx = float(x - scaledMouseX) * mouseSensitivity + scaledMouseRemainderX;
    float fy = float(y - scaledMouseY) * mouseSensitivity + scaledMouseRemainderY;
    int stepX = int(std::trunc(fx));
    int stepY = int(std::trunc(fy));
    scaledMouseRemainderX = fx - float(stepX);
    scaledMouseRemainderY = fy - float(stepY);
    if (stepX == 0 && stepY == 0) {
        return false;
    }
    scaledMouseX += stepX;
    scaledMouseY += stepY;
    if (Window* window = Window::FromHandle(message.window)) {
        window->WarpCursor(scaledMouseX, scaledMouseY);
    }
    message.lParam = MakeLParam(scaledMouseX, scaledMouseY);
    return true;
}

// Handles records oldest first. Each record is written to the demo before it is handled, so a
// recording keeps the handling order. In a replay, live records are not dispatched, but a close
// still shuts down. With justOne, a single record is handled. Returns whether records remain.
bool TolmAppBase::ProcessDeferredMessages(bool justOne)
{
    while (!deferredMessages.empty()) {
        Message message = deferredMessages.front();
        deferredMessages.pop_front();
        if (recordingDemo && !shutDown) {
            RecordDemoMessage(message);
        }
        if (!playingDemo) {
            DispatchDeferred(message);
        }
        bool fromOurWindow =
            message.window == MainWindowHandle() || (invisibleWindow && message.window == invisibleWindow->Handle());
        if (message.message == WM_CLOSE && fromOurWindow) {
            windowClosed = true;
            Shutdown();
        }
        if (justOne) {
            break;
        }
    }
    return !deferredMessages.empty();
}

void TolmAppBase::DispatchDeferred(const Message& message)
{
    bool forMainWindow = message.window == MainWindowHandle();
    switch (message.message) {
    case WM_MOVE:
        // Only a normally shown window's position is remembered, and MakeWindow reuses it for the
        // next window.
        if (forMainWindow && windowed && mainWindow->ShowState() == SW_SHOWNORMAL) {
            mainWindow->GetPosition(preferredX, preferredY);
        }
        break;
    case WM_SIZE:
        // minimized changes only on a real transition: minimizing mutes, and restoring unmutes and
        // redraws everything. Every size message recomputes activity, and maximizing switches to
        // full screen.
        if (forMainWindow && !shutDown && (message.wParam == SIZE_MINIMIZED) != minimized) {
            minimized = message.wParam == SIZE_MINIMIZED;
            if (minimized && muteOnFocusLoss) {
                Mute(true);
            } else if (!minimized) {
                if (muteOnFocusLoss) {
                    Unmute(true);
                }
                widgetManager->InvalidateAll();
            }
        }
        SetActiveState();
        if (message.wParam == SIZE_MAXIMIZED) {
            SwitchScreenModeTo(false);
        }
        break;
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        widgetManager->SystemColorsChangedAll();
        widgetManager->InvalidateAll();
        break;
    case WM_ACTIVATEAPP:
        // Gaining focus in full screen redraws everything. Losing focus after a browser launch
        // counts as the browser having opened.
        if (forMainWindow && !hidden && !shutDown) {
            SetActiveState();
            if (hasFocus && !isWindowedNow) {
                widgetManager->InvalidateAll();
            }
            if (browserLaunched && !hasFocus) {
                OnBrowserLaunched();
            }
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        HandleKeyDown(message);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Input times are the last timer tick, not a fresh clock reading.
        lastInputTime = lastTimerTick;
        widgetManager->KeyUp(int(message.wParam));
        break;
    case WM_CHAR:
        lastInputTime = lastTimerTick;
        widgetManager->KeyChar(char(message.wParam));
        break;
    case WM_TIMER:
        if (inMainLoop && !hidden) {
            HandleTimerMessage();
        }
        break;
    case WM_MOUSEWHEEL:
        // The high word of wParam divided by WHEEL_DELTA gives whole notches, so one notch forward
        // is +1.
        widgetManager->MouseWheel(int8_t(HighWordSigned(message.wParam) / WHEEL_DELTA));
        break;
    default:
        if (IsMouseButtonMessage(message.message) && !hidden) {
            DispatchMouse(message);
        }
        break;
    }
}

void TolmAppBase::HandleKeyDown(const Message& message)
{
    lastInputTime = lastTimerTick;
    int key = int(message.wParam);
    // Alt+Enter switches mode only when both modes are available. Key states are cleared
    // afterwards so no key stays marked as held.
    if (key == VK_RETURN && message.message == WM_SYSKEYDOWN && !windowedUnavailable && !fullScreenUnavailable) {
        SwitchScreenModeTo(!windowed);
        ResetKeyStates();
        return;
    }
    // Ctrl+Alt+D toggles the debug keys, and the D still goes on to the checks below.
    if (key == 'D' && widgetManager->keyDown[VK_CONTROL] && widgetManager->keyDown[VK_MENU]) {
        debugKeysEnabled = !debugKeysEnabled;
    }
    // A debug key that returns true is consumed; every other key reaches the widgets.
    if (!debugKeysEnabled || !DebugKeyDown(key)) {
        widgetManager->KeyDown(key);
    }
}

void TolmAppBase::HandleTimerMessage()
{
    uint32_t now = Now();
    // A gap of more than 500 ms between ticks restarts timerGapStart, so the browser checks need 5
    // s of steady ticks.
    if (now - lastTimerTick > 500) {
        timerGapStart = now;
    }
    lastTimerTick = now;
    // With steady ticks and a launch at time 0, losing focus is taken as success after 8000 ms.
    // Still holding focus after 12000 ms counts as failure.
    if (browserLaunched && now - timerGapStart > 5000) {
        if (!hasFocus && now - browserLaunchTime > 8000) {
            OnBrowserLaunched();
        } else if (hasFocus && now - browserLaunchTime > 12000) {
            OnBrowserLaunchFailed();
        }
    }
    int shownWidth = display ? display->displayWidth : width;
    int shownHeight = display ? display->displayHeight : height;
    // Entering and leaving are found by testing the cursor against the shown size on each tick. On
    // leaving, the last cursor position is mapped and sent as a MouseExit.
    bool inside = mainWindow && mainWindow->IsCursorInClient(shownWidth, shownHeight);
    if (inside == mouseInWindow) {
        return;
    }
    if (recordingDemo) {
        RecordDemoLongEvent(inside ? DemoEvent::kMouseEnter : DemoEvent::kMouseLeave);
    }
    if (!inside) {
        int x = 0;
        int y = 0;
        GetLastCursorPosition(x, y);
        widgetManager->MapMouse(x, y);
        widgetManager->MouseExit(x, y);
    }
    mouseInWindow = inside;
    ApplyCursor();
}

// Every mouse message is first given to the widgets as a mapped move, and the first one after
// leaving records an enter. A button press captures the mouse so its release arrives even outside
// the window.
void TolmAppBase::DispatchMouse(const Message& message)
{
    int x = LowWordSigned(uint32_t(message.lParam));
    int y = HighWordSigned(uint32_t(message.lParam));
    widgetManager->MapMouse(x, y);
    lastInputTime = lastTimerTick;
    widgetManager->MouseMove(x, y);
    if (!mouseInWindow) {
        if (recordingDemo) {
            RecordDemoLongEvent(DemoEvent::kMouseEnter);
        }
        mouseInWindow = true;
        ApplyCursor();
    }
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        CaptureMouse(message.window, true);
        widgetManager->MouseDown(x, y, MouseClickCode(message.message));
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // Released only when nothing but this button's bit could be held, and before the widgets hear of
        // the release: what they do with it may replace the window (the options' Back leaving full
        // screen), and the capture belongs to the window the button went down in.
        if ((message.wParam & ~ButtonBitOf(message.message)) == 0) {
            CaptureMouse(message.window, false);
        }
        widgetManager->MouseUp(x, y, MouseClickCode(message.message));
        break;
    default:
        break;
    }
}

// Left gives 1, right gives -1, and their double-clicks double the value. Every middle-button
// message gives 3.
int TolmAppBase::MouseClickCode(uint32_t message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 1;
    case WM_LBUTTONDBLCLK:
        return 2;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return -1;
    case WM_RBUTTONDBLCLK:
        return -2;
    default:
        return 3;
    }
}

// Active means focused and not minimized. Losing activity mutes, releases the mouse capture and
// the pressed widget, so no button stays held down.
void TolmAppBase::SetActiveState()
{
    bool nowActive = hasFocus && !minimized;
    if (nowActive == active) {
        return;
    }
    active = nowActive;
    if (active) {
        if (muteOnFocusLoss) {
            Unmute(true);
        }
        widgetManager->GotAppFocus();
        GotFocus();
        return;
    }
    if (muteOnFocusLoss) {
        Mute(true);
    }
    widgetManager->LostAppFocus();
    LostFocus();
    if (mainWindow) {
        mainWindow->CaptureMouse(false);
    }
    widgetManager->ReleasePressedWidget();
}

bool TolmAppBase::AllowRestore()
{
    return !windowDisabled;
}

void TolmAppBase::SetCursor(int number)
{
    cursorNumber = number;
    ApplyCursor();
}

// Shows the arrow while hidden or outside the window. Numbers 1 and 2 use the app's own cursors,
// falling back to the arrow when unset; 11 and 12 hide the cursor. The display's cursor image is
// cleared each time, and cursorChanged is set when the display reports a change.
void TolmAppBase::ApplyCursor()
{
    if (!display) {
        return;
    }
    if (hidden || !mouseInWindow) {
        ShowSystemCursor(SystemCursor::Arrow);
    } else {
        switch (cursorNumber) {
        case 1:
        case 2: {
            const Cursor* cursor = cursorNumber == 1 ? pointingHandCursor.get() : openHandCursor.get();
            if (cursor) {
                ShowCursor(*cursor);
            } else {
                ShowSystemCursor(SystemCursor::Arrow);
            }
            break;
        }
        case 3:
            ShowSystemCursor(SystemCursor::IBeam);
            break;
        case 4:
            ShowSystemCursor(SystemCursor::No);
            break;
        case 5:
            ShowSystemCursor(SystemCursor::SizeAll);
            break;
        case 6:
            ShowSystemCursor(SystemCursor::SizeNESW);
            break;
        case 7:
            ShowSystemCursor(SystemCursor::SizeNS);
            break;
        case 8:
            ShowSystemCursor(SystemCursor::SizeNWSE);
            break;
        case 9:
            ShowSystemCursor(SystemCursor::SizeWE);
            break;
        case 10:
            ShowSystemCursor(SystemCursor::Wait);
            break;
        case 11:
        case 12:
            HideCursor();
            break;
        default:
            ShowSystemCursor(SystemCursor::Arrow);
            break;
        }
    }
    if (display->SetCursorImage(nullptr)) {
        cursorChanged = true;
    }
}

// hidden stops painting, timer handling and mouse dispatch, and makes ApplyCursor show the arrow.
void TolmAppBase::Hide()
{
    SetMusicVolume(0);
    if (mainWindow) {
        mainWindow->Hide();
    }
    hidden = true;
    ApplyCursor();
}

// Compares against three fixed key codes; WM_SYSCHAR uses this.
bool TolmAppBase::IsConfirmKey(int key)
{
    return key == 13 || key == 82 || key == 114;
}

void TolmAppBase::ResetKeyStates()
{
    widgetManager->keyDown.fill(false);
    ctrlDown = false;
    altDown = false;
}

// Returns true when the key is consumed and the widgets must not see it.
bool TolmAppBase::DebugKeyDown(int key)
{
    bool shift = widgetManager->keyDown[VK_SHIFT];
    switch (key) {
    case 114: // F3: the frame-rate or mouse-position overlay
        if (shift) {
            // Shift+F3 cycles the mode 0, 1, 0 and always turns the overlay on.
            fpsOverlayMode = fpsOverlayMode + 1 <= 1 ? fpsOverlayMode + 1 : 0;
            SetFpsOverlay(true);
        } else {
            SetFpsOverlay(!showFps);
        }
        return false;
    case 119: // F8: 3D on or off, or the video statistics
        if (shift) {
            SetAcceleration3D(!display->is3D, true);
            ShowMessageBox(FormatString("3D-Mode: %s", display->is3D ? "ON" : "OFF"), "Mode Switch", MB_OK);
        } else {
            ShowVideoStats();
        }
        return true;
    case 113: // F2: the profiler
        if (ProfilerIsActive()) {
            ProfilerStop();
            ShowMessageBox(ProfilerGetReport(), "Perf Results", MB_OK);
        } else {
            ProfilerStart(false);
        }
        // Frame timing is reset because the message box above can stall the loop.
        ResetFrameTiming();
        return false;
    case 121: // F10
        return true;
    default:
        return false;
    }
}

void TolmAppBase::SetFpsOverlay(bool on)
{
    showFps = on;
    widgetManager->InvalidateAll();
    if (on) {
        debugOverlay->RestartFrameRate();
    }
}

// Every count and size is a fixed zero.
void TolmAppBase::ShowVideoStats()
{
    // The display has no 3D path, no video memory of its own and no textures.
    std::string text =
        FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", display->is3D ? "On" : "Off", "Unsupported");
    text += FormatString("Num Images: %d\r\n", 0);
    text += FormatString("Num Sounds: %d\r\n", 0);
    text += FormatString("Video Memory: %s/%s KB\r\n", FormatThousands(0).c_str(), FormatThousands(0).c_str());
    text += FormatString("Texture Memory: %s KB\r\n", FormatThousands(0).c_str());
    for (const char* format : {"A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8"}) {
        text += FormatString("%s: %d - %s KB\r\n", format, 0, FormatThousands(0).c_str());
    }
    ShowMessageBox(text, "Video Stats", MB_OK);
    ResetFrameTiming();
}

// Runs on its own thread until shutDown. A replay takes the cursor from demoMouseX and demoMouseY.
// After the first present, a changed position is set at once when more than refreshPeriod + 5 ms
// have passed since nextRedrawTime; otherwise it is stored. With a period of 16 and nextRedrawTime
// 1000, a pass at 1030 sets the position and one at 1010 stores it.
void TolmAppBase::MousePollThreadEntry()
{
    // The poll interval is wall-clock time, never the program's clock: a test clock that drives the
    // logic must not be moved by this thread.
    while (!shutDown) {
        int x = demoMouseX;
        int y = demoMouseY;
        if (!playingDemo) {
            GetLastCursorPosition(x, y);
        }
        int shownX = 0;
        int shownY = 0;
        if (display) {
            display->GetCursorPosition(shownX, shownY);
        }
        if (display && display->HasPresented() && (x != shownX || y != shownY)) {
            uint32_t sinceRedraw = Now() - nextRedrawTime.load();
            // The signed view makes a nextRedrawTime still in the future count as negative, so the
            // position is stored.
            if (int32_t(sinceRedraw) > int32_t(display->refreshPeriod + 5)) {
                display->SetCursorPosition(x, y);
            } else {
                // Left with the display for the next present.
                display->StoreCursorPosition(x, y);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kMousePollMs));
    }
    // Cleared on exit, so other code can see the thread has stopped.
    mousePollThreadRunning = false;
}

} // namespace Tolm
