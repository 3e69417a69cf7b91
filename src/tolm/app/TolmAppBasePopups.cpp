// The framework's dialog registry by id, system message boxes that work in full screen, fatal
// popups, the browser launch, the product version and the hardware-acceleration question at exit.
#include "app/TolmAppBase.h"
#include "core/PathUtils.h"
#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "display/DDInterface.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "resources/ResourceManager.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace Tolm {

using namespace Platform;

// Only builds the dialog: it is not registered, added to the widget manager or made modal until it
// goes through AddDialogById, as OpenDialog does.
Dialog* TolmAppBase::NewDialog(int id, bool modal, const std::string& header, const std::string& lines,
                               const std::string& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, modal, header, lines, footer, buttonMode);
}

Dialog* TolmAppBase::OpenDialog(int id, bool modal, const std::string& header, const std::string& lines,
                                const std::string& footer, int buttonMode)
{
    // The dialog already under this id is closed before the new one is built; AddDialogById
    // repeats the call, which then finds nothing to close.
    KillDialogId(id);
    Dialog* dialog = NewDialog(id, modal, header, lines, footer, buttonMode);
    AddDialogById(id, dialog);
    return dialog;
}

Dialog* TolmAppBase::GetDialog(int id)
{
    // An id with no registered dialog gives null.
    auto found = dialogMap.find(id);
    return found == dialogMap.end() ? nullptr : found->second;
}

void TolmAppBase::AddDialog(Dialog* dialog)
{
    AddDialogById(dialog->id, dialog);
}

void TolmAppBase::AddDialogById(int id, Dialog* dialog)
{
    // Each id maps to at most one dialog: an earlier one under the same id is removed from the
    // screen and queued for deferred deletion.
    KillDialogId(id);
    // A width of 0 means the dialog was never sized: it gets half the application's width,
    // centred, with its top a fifth of the way down. For 800 by 600 that is 400 wide at x 200, y
    // 120, with the height the dialog asks for at that width.
    if (dialog->width == 0) {
        int dialogWidth = width / 2;
        int dialogHeight = dialog->GetPreferredHeight(dialogWidth);
        dialog->Resize((width - dialogWidth) / 2, height / 5, dialogWidth, dialogHeight);
    }
    dialogMap[id] = dialog;
    dialogList.push_back(dialog);
    widgetManager->AddWidget(dialog);
    // A modal dialog is pushed on the widget manager's modal stack and reported through
    // ModalOpened; KillDialog undoes both in the reverse order.
    if (dialog->IsModal()) {
        widgetManager->PushModalDefault(dialog);
        ModalOpened();
    }
}

bool TolmAppBase::KillDialogObject(Dialog* dialog)
{
    return KillDialogId(dialog->id);
}

bool TolmAppBase::KillDialogId(int id)
{
    return KillDialog(id, true, true);
}

// Returns false for an id with no dialog. With deleteIt the dialog is also taken off the screen,
// and its deletion waits for DeleteDeferredWidgets in the main loop, so the object stays valid for
// the rest of the current step.
bool TolmAppBase::KillDialog(int id, bool removeWidget, bool deleteIt)
{
    auto found = dialogMap.find(id);
    if (found == dialogMap.end()) {
        return false;
    }
    Dialog* dialog = found->second;
    // A dialog still at -1 when it is killed gets 0 as its result.
    if (dialog->result == -1) {
        dialog->result = 0;
    }
    dialogList.remove(dialog);
    dialogMap.erase(found);
    if (removeWidget || deleteIt) {
        widgetManager->RemoveWidget(dialog);
    }
    if (dialog->IsModal()) {
        ModalClosed();
        widgetManager->PopModal(dialog);
    }
    if (deleteIt) {
        DeferWidgetDeletion(dialog);
    }
    return true;
}

int TolmAppBase::GetDialogCount()
{
    // Counts the dialogs registered by id.
    return int(dialogMap.size());
}

void TolmAppBase::PrepareForPopup()
{
    // A system window over a full-screen picture: while it shows, no input is queued.
    if (!isWindowedNow && display && display->initialised) {
        // Set only over an initialised full-screen display; RecoverFromPopup clears it again only
        // when not windowed.
        flippedToGdi = true;
    }
}

void TolmAppBase::RecoverFromPopup()
{
    if (!isWindowedNow) {
        flippedToGdi = false;
    }
    // The time the box was up would otherwise be charged to the logic as time debt and caught up
    // in a burst of updates.
    ResetFrameTiming();
    ResetKeyStates();
    // A button held when the box opened never sees its release, so the pressed widget is released
    // and the mouse capture dropped.
    if (widgetManager->pressedButtons != 0) {
        widgetManager->ReleasePressedWidget();
        if (mainWindow) {
            mainWindow->CaptureMouse(false);
        }
    }
}

int TolmAppBase::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    // In screen saver mode nothing is shown: the text goes to the error log and the call answers
    // as if OK had been pressed.
    if (screenSaverMode) {
        WriteErrorLog(text);
        return IDOK;
    }
    PrepareForPopup();
    int answer = Platform::ShowMessageBox(MainWindowHandle(), text, caption, flags);
    RecoverFromPopup();
    return answer;
}

int TolmAppBase::ShowMessageBoxWide(const WideString& text, const WideString& caption, uint32_t flags)
{
    if (screenSaverMode) {
        WriteErrorLog(WideToString(text));
        return IDOK;
    }
    PrepareForPopup();
    int answer = Platform::ShowMessageBoxWide(MainWindowHandle(), text, caption, flags);
    RecoverFromPopup();
    return answer;
}

void TolmAppBase::ShowErrorPopup(const std::string& text)
{
    if (screenSaverMode) {
        WriteErrorLog(text);
        return;
    }
    // Message boxes belong to the main thread; one raised elsewhere waits for it.
    if (!IsMainThread()) {
        std::lock_guard<std::mutex> guard(pendingPopupLock);
        pendingErrorPopups.push_back(text);
        return;
    }
    PrepareForPopup();
    // After shutdown no box appears, but the popup bracketing still runs.
    if (!shutDown) {
        Platform::ShowMessageBox(MainWindowHandle(), text, GetStringProperty("FATAL_ERROR", "FATAL ERROR"),
                                 MB_OK | MB_ICONERROR);
    }
    RecoverFromPopup();
}

void TolmAppBase::ShowResourceError(bool exit)
{
    ShowErrorPopup(resourceManager->GetErrorText());
    if (exit) {
        // Exits only after the popup has been dismissed.
        DoExit(0);
    }
}

void TolmAppBase::ShowErrorPopupWide(const WideString& text)
{
    ShowErrorPopup(WideToString(text));
}

void TolmAppBase::ShowPendingErrorPopups()
{
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> guard(pendingPopupLock);
        // The queue is swapped out under the lock and shown without holding it, so a thread that
        // queues meanwhile is not blocked by an open box; its text waits for the next pass.
        texts.swap(pendingErrorPopups);
    }
    for (const std::string& text : texts) {
        ShowErrorPopup(text);
    }
}

void TolmAppBase::WriteErrorLog(const std::string& text)
{
    // Truncated once per run, appended to afterwards.
    std::FILE* file = std::fopen((GetReportFolder() + "ScrError.txt").c_str(), errorLogStarted ? "a+" : "w");
    if (!file) {
        return;
    }
    errorLogStarted = true;
    // Each line holds the text, the local time of day and the program clock's milliseconds.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::fprintf(file, "%s %02d:%02d:%02d %u\n", text.c_str(), local.tm_hour, local.tm_min, local.tm_sec,
                 GetClock().Milliseconds());
    std::fclose(file);
}

bool TolmAppBase::OpenURL(const std::string& url, bool shutdownAfter)
{
    // A repeat request for the same address while the earlier launch is still pending reports
    // success without opening it again.
    if (browserLaunched && url == browserLaunchURL) {
        return true;
    }
    shutdownAfterBrowser = shutdownAfter;
    browserLaunched = true;
    browserLaunchURL = url;
    browserLaunchTime = GetClock().Milliseconds();
    if (OpenUrl(url)) {
        return true;
    }
    OnBrowserLaunchFailed();
    return false;
}

void TolmAppBase::OnBrowserLaunchFailed()
{
    // Clearing the flag lets the same address be tried again.
    browserLaunched = false;
}

void TolmAppBase::OnBrowserLaunched()
{
    browserLaunched = false;
    // Whether the program closes once the browser is up was decided by the caller of OpenURL.
    if (shutdownAfterBrowser) {
        Shutdown();
    }
}

std::string TolmAppBase::GetProductVersion(const std::string& path)
{
    // Only the program itself carries version information: the version it was built as.
    return !path.empty() && path == ProgramFile() ? std::string(QUENDARA_VERSION) : std::string();
}

void TolmAppBase::ConfirmHardwareAcceleration()
{
    // Nothing is asked unless the acceleration setting changed during this run and a display
    // exists.
    if (!acceleration3DChanged || !display) {
        return;
    }
    std::string caption =
        captionPrefix + " " + GetStringProperty("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
    int stored = 0;
    // A missing choice is the player's to make, unless the hardware test passed and vouches for it.
    bool vouched = display->tester && display->tester->Recommends3D();
    // With a stored choice, or a passing hardware test, the current state is stored without
    // asking; this path still goes on to the failure question below.
    if (ReadRegistryInt("Is3D", stored) || vouched) {
        WriteRegistryInt("Is3D", display->is3D ? 1 : 0);
    } else if (display->is3D) {
        std::string question = GetStringProperty(
            "HARDWARE_ACCEL_SWITCHED_ON",
            "Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower performance, "
            "it should be switched off.\r\nWould you like to keep Hardware Acceleration switched on?");
        // Yes keeps acceleration on and stores it; No only turns it off for now and stores
        // nothing, so the question comes back next time it is switched on.
        bool keep = Platform::ShowMessageBox(0, question, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
        display->is3D = keep;
        if (keep) {
            WriteRegistryInt("Is3D", 1);
        }
        return;
    }
    if (D3DState().failedDuringRun && !screenSaverMode) {
        std::string question = GetStringProperty(
            "HARDWARE_ACCEL_NOT_WORKING",
            "Hardware Acceleration may not have been working correctly during this session.\r\nIf you noticed "
            "graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you like to keep Hardware "
            "Acceleration switched on?");
        // Only No stores a choice; Yes leaves the stored value as it was.
        if (Platform::ShowMessageBox(0, question, caption, MB_YESNO | MB_ICONQUESTION) == IDNO) {
            WriteRegistryInt("Is3D", 0);
        }
    }
}

} // namespace Tolm
