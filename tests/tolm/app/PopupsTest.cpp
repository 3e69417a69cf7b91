// The dialog registry, message boxes and fatal popups, the browser launch and the question about
// hardware acceleration at exit.
#include "AppFixture.h"
#include "diagnostics/Profiler.h"
#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "display/DDInterface.h"
#include "platform/Browser.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <fstream>
#include <gmock/gmock.h>
#include <sstream>
#include <thread>

using namespace Platform;
using Tolm::Dialog;

namespace {

// Records the boxes and what the application looked like while each was shown.
struct BoxSink : MessageBoxSink
{
    // Each box is recorded together with whether the app had flipped to GDI at that moment; the
    // preset answer is returned.
    int Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t flags) override
    {
        boxes.push_back({owner, text, caption, flags});
        // gTolmApp is tested first because boxes can arrive while no app exists.
        inputBlocked.push_back(Tolm::gTolmApp && Tolm::gTolmApp->flippedToGdi);
        return answer;
    }
    struct Box
    {
        WindowHandle owner;
        std::string text;
        std::string caption;
        uint32_t flags;
    };
    std::vector<Box> boxes;
    std::vector<bool> inputBlocked;
    int answer = IDOK;
};

class PopupsTest : public AppFixture<RecordingApp>
{
protected:
    void SetUp() override
    {
        // The sink goes in before StartApp, and TearDown resets the app before removing the sink,
        // so boxes raised at start-up and at exit are both caught.
        SetMessageBoxSink(&sink);
        StartApp();
    }
    void TearDown() override
    {
        app.reset();
        SetMessageBoxSink(nullptr);
    }

    BoxSink sink;
};

} // namespace

TEST_F(PopupsTest, DialogWithoutWidthIsPlacedByTheScreen)
{
    // Width 0 makes the dialog take width 400 and a place chosen from the screen; its height is
    // its preferred height at that width.
    Dialog* dialog = app->OpenDialog(5, false, "Header", "Lines", "", 2);
    EXPECT_EQ(app->GetDialog(5), dialog);
    EXPECT_EQ(dialog->width, 400);
    EXPECT_EQ(dialog->x, 200);
    EXPECT_EQ(dialog->y, 120);
    EXPECT_EQ(dialog->height, dialog->GetPreferredHeight(400));
    EXPECT_TRUE(app->widgetManager->HasWidget(dialog));
    EXPECT_EQ(app->GetDialogCount(), 1);
}

TEST_F(PopupsTest, DialogAddedUnderAnIdInUseReplacesTheOldOneAfterTheStep)
{
    struct Watched : Dialog
    {
        // Reports its own destruction through the flag, so the test can tell when each dialog is
        // actually deleted.
        Watched(int id, bool& gone) : Dialog(nullptr, nullptr, id, true, "", "", "", 0), gone(gone) {}
        ~Watched() override { gone = true; }
        bool& gone;
    };
    bool firstGone = false;
    bool secondGone = false;
    auto* first = new Watched(3, firstGone);
    app->AddDialog(first);
    app->AddDialogById(3, new Watched(3, secondGone));
    // The dialog being replaced leaves the widget manager at once, but its deletion waits for
    // DeleteDeferredWidgets.
    EXPECT_FALSE(app->widgetManager->HasWidget(first));
    EXPECT_FALSE(firstGone) << "deleted only at the end of the loop step";
    app->DeleteDeferredWidgets();
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(app->GetDialogCount(), 1);
    app.reset();
    EXPECT_TRUE(secondGone) << "the application deletes the dialogs it still holds";
}

TEST_F(PopupsTest, KillingADialogMapsNoResultToZeroAndUnknownIdsToFalse)
{
    // NewDialog builds a dialog without adding it; the width set here stops AddDialog from moving
    // it.
    Dialog* dialog = app->NewDialog(8, true, "", "", "", 1);
    dialog->width = 100;
    app->AddDialog(dialog);
    EXPECT_EQ(dialog->width, 100) << "a dialog with a width keeps its place";
    // -1 stands for no result, and KillDialog stores 0 instead. The test deletes the dialog itself
    // afterwards.
    dialog->result = -1;
    EXPECT_TRUE(app->KillDialog(8, true, false));
    EXPECT_EQ(dialog->result, 0);
    EXPECT_FALSE(app->widgetManager->HasWidget(dialog));
    EXPECT_FALSE(app->KillDialogId(8));
    EXPECT_EQ(app->GetDialog(8), nullptr);
    delete dialog;
}

TEST_F(PopupsTest, FatalPopupUsesTheFatalCaptionAndShowsNothingAfterShutdown)
{
    app->ShowErrorPopup("Resource missing");
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "FATAL ERROR");
    EXPECT_EQ(sink.boxes[0].text, "Resource missing");
    EXPECT_EQ(sink.boxes[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(sink.boxes[0].owner, Main());
    app->Shutdown();
    // After Shutdown, a fatal popup shows nothing.
    app->ShowErrorPopup("Too late");
    EXPECT_EQ(sink.boxes.size(), 1u);
}

TEST_F(PopupsTest, FatalPopupFromAnotherThreadIsShownByTheMainThread)
{
    // From another thread the popup is only queued; it is shown when the main thread runs Process
    // with processState 1.
    std::thread([&] { app->ShowErrorPopup("Loading failed"); }).join();
    EXPECT_TRUE(sink.boxes.empty());
    app->processState = 1;
    app->Process(true);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Loading failed");
}

TEST_F(PopupsTest, MessageBoxInFullScreenQueuesNoInputAndResetsKeysAfterwards)
{
    // Switches to full screen, where a box makes the app flip to GDI while the box is shown.
    app->SwitchScreenModeTo(false);
    ASSERT_FALSE(app->isWindowedNow);
    app->widgetManager->keyDown[17] = true;
    app->ctrlDown = true;
    app->timeDebt = 150;
    sink.answer = IDNO;
    // Afterwards the app has flipped back, held keys and the ctrl flag are cleared, and the time
    // debt is reset to 0.
    EXPECT_EQ(app->ShowMessageBox("Sure?", "Question", MB_YESNO), IDNO);
    EXPECT_EQ(sink.inputBlocked, std::vector<bool>{true});
    EXPECT_FALSE(app->flippedToGdi);
    EXPECT_FALSE(app->widgetManager->keyDown[17]);
    EXPECT_FALSE(app->ctrlDown);
    EXPECT_EQ(app->timeDebt, 0.0);
}

TEST_F(PopupsTest, InScreenSaverModeAFatalErrorGoesToTheErrorLogOnly)
{
    std::string previous = CurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(temp.Path()));
    // In screen-saver mode no box is shown. Each message is appended to ScrError.txt in the
    // current folder, starting with its text and a space, and ShowMessageBox returns IDOK.
    app->screenSaverMode = true;
    app->ShowErrorPopup("first");
    EXPECT_EQ(app->ShowMessageBox("second", "caption", MB_YESNO), IDOK);
    SetCurrentFolder(previous);
    EXPECT_TRUE(sink.boxes.empty());
    std::istringstream log(temp.Read("ScrError.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line.substr(0, 6), "first ");
    EXPECT_EQ(line[8], ':');
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line.substr(0, 7), "second ");
}

TEST_F(PopupsTest, SameAddressOpenedTwiceWhilePendingLaunchesTheBrowserOnce)
{
    std::vector<std::string> opened;
    // The opener stands in for launching the browser. Opening the same address again while the
    // first launch is pending returns true without calling it a second time.
    SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(app->OpenURL("https://example.org/", true));
    EXPECT_TRUE(app->OpenURL("https://example.org/", true));
    EXPECT_EQ(opened.size(), 1u);
    // Losing the focus during the launch counts as launched, and the program was asked to end then.
    app->hasFocus = false;
    app->OnBrowserLaunched();
    EXPECT_TRUE(app->shutDown);
    SetUrlOpener([](const std::string&) { return false; });
    // When the opener fails, OpenURL returns false and browserLaunched stays false.
    EXPECT_FALSE(app->OpenURL("https://example.org/", false));
    EXPECT_FALSE(app->browserLaunched);
    SetUrlOpener(nullptr);
}

TEST_F(PopupsTest, ProgramReportsItsOwnVersionOnly)
{
    EXPECT_EQ(app->GetProductVersion(ProgramFile()), "1.3");
    EXPECT_EQ(app->GetProductVersion("/bin/sh"), "");
}

TEST_F(PopupsTest, DebugKeyF2StartsTheProfilerAndShowsItsReportWhenPressedAgain)
{
    // The first stop measures the time-stamp counter's rate against the performance counter, which
    // must move for that: the clock goes on by a millisecond at each reading meanwhile.
    struct MovingClock : ManualClock
    {
        uint64_t Nanoseconds() override
        {
            Advance(1);
            return ManualClock::Nanoseconds();
        }
    } moving;
    // Pressing F2 once starts the profiler and shows no box; the second press stops it and shows
    // the report.
    app->DebugKeyDown(113);
    EXPECT_TRUE(ProfilerIsActive());
    EXPECT_TRUE(sink.boxes.empty());
    SetClock(&moving);
    app->DebugKeyDown(113);
    // The fixture's own clock is put back right after the stop that needed the moving one.
    SetClock(&clock);
    EXPECT_FALSE(ProfilerIsActive());
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Perf Results");
    // Nothing in the program times sections, so the report is its total alone.
    EXPECT_THAT(sink.boxes[0].text, testing::MatchesRegex("Total Time: [0-9]+\\.[0-9][0-9]\n"));
}

TEST_F(PopupsTest, HardwareAccelerationSwitchedOnAsksWhetherToKeepIt)
{
    app->acceleration3DChanged = true;
    app->display->is3D = true;
    app->captionPrefix = "Test";
    sink.answer = IDYES;
    // Resetting the app asks the question at exit. With IDYES, Is3D is stored as the 32-bit
    // little-endian value 1, and the box has no owner window.
    app.reset();
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Test Hardware Acceleration Confirmation");
    EXPECT_EQ(sink.boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(sink.boxes[0].owner, 0u);
    // The settings file sits under the temporary folder, where the fixture's app keeps its
    // settings.
    SettingsStore store(temp.Path() + "config/Test Company/TestProduct.registry");
    SettingsValue value;
    ASSERT_TRUE(store.QueryValue("", "Is3D", value));
    EXPECT_EQ(value.data, (std::vector<uint8_t>{1, 0, 0, 0}));
}

// A hardware test that passed vouches for 3D switched on: the choice is stored without a question.
// A warning leaves the choice to the player.
TEST_F(PopupsTest, APassedHardwareTestStoresTheChoiceWithoutAsking)
{
    // A 3D failure earlier in the process would ask its own question.
    Tolm::D3DRuntimeState before = Tolm::D3DState();
    // The global 3D state is saved and cleared, then restored at the end so later tests see it
    // unchanged.
    Tolm::D3DState() = Tolm::D3DRuntimeState();
    // Two passes. With a warning the question is asked, and the answer IDNO stores nothing. With
    // an empty warning the choice is stored and no box is shown.
    for (const char* warning : {"Unsupported video card: Soft Card", ""}) {
        app.reset();
        sink.boxes.clear();
        StartApp();
        sink.answer = IDNO;
        app->display->tester = std::make_unique<Tolm::D3DTester>();
        app->display->tester->warning = warning;
        app->acceleration3DChanged = true;
        app->display->is3D = true;
        app.reset();
        SettingsStore store(temp.Path() + "config/Test Company/TestProduct.registry");
        SettingsValue value;
        bool stored = store.QueryValue("", "Is3D", value);
        // *warning is nonzero only for a non-empty warning text.
        EXPECT_EQ(sink.boxes.size(), *warning ? 1u : 0u) << warning;
        EXPECT_EQ(stored, !*warning) << warning;
        if (stored) {
            EXPECT_EQ(value.data, (std::vector<uint8_t>{1, 0, 0, 0}));
        }
    }
    Tolm::D3DState() = before;
}
