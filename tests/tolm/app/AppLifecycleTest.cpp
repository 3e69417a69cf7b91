// The application's construction, initialisation chain, single instance, Start, Shutdown and exit,
// headless on SDL's dummy driver.
#include "AppFixture.h"
#include "core/PathUtils.h"
#include "display/D3DTester.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <algorithm>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;
using Tolm::TolmAppBase;

namespace {

// Appends every write, so that a test can look for the statistics text that Start prints, in
// order.
struct CollectingOutput : DebugOutputSink
{
    void Write(const std::string& text) override { written += text; }
    std::string written;
};

// Quits through the desktop once it has run the given number of updates.
class QuittingApp : public RecordingApp
{
public:
    void Update() override
    {
        RecordingApp::Update();
        // The check comes after the base Update, and the quit goes through SDL's queue rather than
        // a direct call. With quitAfter at 30, the lifecycle test expects Start to end with
        // updateCount at exactly 30.
        if (updateCount == quitAfter) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
    int quitAfter = 30;
};

using LifecycleTest = AppFixture<QuittingApp>;

// Reads a DWORD from the settings file the application writes under the temporary config folder.
// It joins up to four bytes, lowest first, so the bytes {1, 0, 0, 0} give 1. A missing value fails
// the expectation and returns 0.
uint32_t StoredDword(const std::string& configFolder, const std::string& name)
{
    SettingsStore store(configFolder + "Test Company/TestProduct.registry");
    SettingsValue value;
    EXPECT_TRUE(store.QueryValue("", name, value)) << name;
    uint32_t number = 0;
    // A value shorter than four bytes gives only the bytes it has, and any bytes past the fourth
    // are ignored.
    for (size_t i = 0; i < value.data.size() && i < 4; ++i) {
        number |= uint32_t(value.data[i]) << (8 * i);
    }
    return number;
}

} // namespace

TEST_F(LifecycleTest, FrameworkDefaultsBeforeInitialisation)
{
    // It is never initialised: these are the values the framework holds before Init, and
    // constructing it alone registers it as gTolmApp.
    TolmAppBase base;
    EXPECT_EQ(base.productName, "Product");
    EXPECT_EQ(base.title, "TolmApp");
    EXPECT_EQ(base.width, 640);
    EXPECT_EQ(base.height, 480);
    EXPECT_EQ(base.frameTime, 10);
    EXPECT_EQ(base.refreshRate, 100);
    EXPECT_EQ(base.GetStringProperty("DIALOG_BUTTON_CANCEL", ""), "CANCEL");
    EXPECT_EQ(Tolm::gTolmApp, &base);
}

TEST_F(LifecycleTest, InitialisationMakesTheWindowDisplayAndSettings)
{
    QuittingApp& started = StartApp();
    EXPECT_TRUE(started.initialised);
    ASSERT_TRUE(started.mainWindow);
    EXPECT_EQ(started.mainWindow->Title(), "Test Title");
    EXPECT_TRUE(started.isWindowedNow);
    ASSERT_TRUE(started.invisibleWindow);
    EXPECT_FALSE(started.invisibleWindow->IsOnDesktop());
    ASSERT_TRUE(started.display);
    EXPECT_TRUE(started.display->initialised);
    // The dummy desktop reports no refresh rate: 60 Hz is taken and the clock paces the frames.
    EXPECT_EQ(started.refreshRate, 60);
    EXPECT_TRUE(started.vsyncBroken);
    EXPECT_EQ(started.widgetManager->screenImage, started.display->GetScreenImage());
    // The screen keeps no alpha: its flags stay opaque whatever is drawn, so blits take the opaque paths.
    Tolm::DDImage* screen = started.display->GetScreenImage();
    EXPECT_TRUE(screen->alphaFlagsForced);
    EXPECT_FALSE(screen->hasTransparency);
    EXPECT_FALSE(screen->hasPartialAlpha);
    // Initialisation stores InProgress as 1, and the statistics test below reads it back as 0 once
    // Start has ended cleanly.
    EXPECT_EQ(StoredDword(temp.Path() + "config/", "InProgress"), 1u);
    EXPECT_EQ(Tolm::GetUserDataFolder(), temp.Path() + "data/Test Company/TestProduct/");
}

// SDL's dummy driver gives no Direct3D, so the hardware test fails afresh and the player's stored
// 3D choice goes with it; a start without a stored choice has nothing to take back.
TEST_F(LifecycleTest, AFreshHardwareTestFailureErasesTheStored3DChoice)
{
    SettingsStore store(temp.Path() + "config/Test Company/TestProduct.registry");
    ASSERT_TRUE(store.CreateKey(""));
    // A four-byte DWORD written lowest byte first, the layout StoredDword reads back, so the
    // stored choice reads as 1.
    const uint8_t on[4] = {1, 0, 0, 0};
    ASSERT_TRUE(store.SetValue("", "Is3D", kRegDword, on, 4));
    QuittingApp& started = StartApp();
    ASSERT_TRUE(started.display->tester);
    EXPECT_TRUE(started.display->tester->freshResult);
    EXPECT_FALSE(started.display->tester->failureReason.empty());
    EXPECT_FALSE(started.Is3DMode());
    int stored = 0;
    // ReadRegistryInt failing shows that the value was erased, not merely set to zero.
    EXPECT_FALSE(started.ReadRegistryInt("Is3D", stored));
}

TEST_F(LifecycleTest, WindowThatDoesNotFitTheDesktopStartsFullScreen)
{
    // Built by hand instead of with StartApp, so the width can be set wider than the dummy desktop
    // before Init runs.
    app = std::make_unique<QuittingApp>();
    app->productName = "TooBig";
    app->width = 4000;
    app->height = 600;
    app->Init();
    EXPECT_FALSE(app->windowed);
    EXPECT_TRUE(app->windowedUnavailable);
    EXPECT_FALSE(app->isWindowedNow);
}

// The main thread answers the player while the loading thread works: the loader runs a step below it.
TEST(LoadingThreadTest, TheLoadingThreadRunsAStepBelowTheMainThread)
{
    struct NiceRecordingApp : TolmAppBase
    {
        // This runs on the loading thread itself, so getpriority of the calling thread id reads
        // the loader's own nice value.
        void RunLoadingThread() override { loadingNice = getpriority(PRIO_PROCESS, id_t(gettid())); }
        int loadingNice = 0;
    } app;
    int mainNice = getpriority(PRIO_PROCESS, id_t(gettid()));
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    // A larger nice value means a lower priority. The loader's expected value is the main thread's
    // plus one, capped at 19: a main thread at 19 gives a loader at 19 as well. The second check
    // shows the main thread's value is left as it was.
    EXPECT_EQ(app.loadingNice, std::min(mainNice + 1, 19)) << "19 is the lowest priority there is";
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), mainNice);
}

TEST_F(LifecycleTest, ALostDisplayIsSetUpAgainAndEveryWidgetIsDrawnAnewOnIt)
{
    QuittingApp& started = StartApp();
    Tolm::Widget screen;
    screen.Resize(0, 0, 800, 600);
    started.widgetManager->AddWidget(&screen);
    ASSERT_TRUE(started.Redraw());
    EXPECT_FALSE(screen.dirty);

    // The display is lost (as a full-screen surface is to another program): the next present fails, and
    // the display is set up again at once.
    started.display->initialised = false;
    screen.Invalidate();
    EXPECT_TRUE(started.Redraw());
    EXPECT_TRUE(started.screenImageLost);
    EXPECT_TRUE(started.display->initialised);
    ASSERT_NE(started.display->GetScreenImage(), nullptr);
    EXPECT_EQ(started.widgetManager->screenImage, started.display->GetScreenImage());
    EXPECT_TRUE(screen.dirty) << "the new screen holds nothing yet";

    // The next pass presents again, and the one after draws everything onto the new screen.
    EXPECT_FALSE(started.Redraw());
    EXPECT_FALSE(started.screenImageLost);
    EXPECT_TRUE(started.Redraw());
    EXPECT_FALSE(screen.dirty);
    started.widgetManager->RemoveWidget(&screen);
}

TEST_F(LifecycleTest, StartRunsUntilTheQuitRequestThenWritesStatisticsAndSettings)
{
    CollectingOutput output;
    SetDebugOutputSink(&output);
    QuittingApp& started = StartApp();
    started.Start();
    SetDebugOutputSink(nullptr);
    EXPECT_TRUE(started.shutDown);
    EXPECT_FALSE(started.inMainLoop);
    EXPECT_FALSE(started.mousePollThreadRunning);
    EXPECT_EQ(started.updateCount, 30);
    EXPECT_TRUE(started.loadingThreadDone) << "Start waits for the loading thread";
    // The search for each line starts where the previous one was found, so the lines must appear
    // in this order.
    const char* lines[] = {"Resource Loading Time: ", "Seconds       = ", "Sleep Count   = ", "Update Count  = 30\r\n",
                           "Draw Count    = ",        "Draw Time     = ", "Screen Blt    = "};
    size_t position = 0;
    for (const char* line : lines) {
        size_t found = output.written.find(line, position);
        ASSERT_NE(found, std::string::npos) << line;
        position = found;
    }
    EXPECT_EQ(StoredDword(temp.Path() + "config/", "InProgress"), 0u);
    EXPECT_EQ(StoredDword(temp.Path() + "config/", "ScreenMode"), 0u);
    EXPECT_EQ(StoredDword(temp.Path() + "config/", "MusicVolume"), 85u);
}

TEST_F(LifecycleTest, SecondCopyNotifiesTheFirstAndExits)
{
    QuittingApp& first = StartApp();
    // The child runs a second copy of the same product. Exiting with 0 means it found the first
    // copy and stopped inside Init; exit code 3 means Init returned.
    pid_t child = fork();
    if (child == 0) {
        QuittingApp second;
        second.companyName = "Test Company";
        second.productName = "TestProduct";
        second.registryKey = "Test Company\\TestProduct";
        second.Init();
        // Init returns only when this copy went on running.
        _exit(3);
    }
    int status = 0;
    // Waiting for the child first means it has finished before the parent pumps its messages,
    // where exactly one bring-to-front request is expected, carrying zero in both parameters.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    PumpMessages();
    ASSERT_EQ(first.frontRequests.size(), 1u);
    EXPECT_EQ(first.frontRequests[0].wParam, 0u);
    EXPECT_EQ(first.frontRequests[0].lParam, 0);
}

TEST_F(LifecycleTest, WithoutSingleInstanceASecondCopyGoesOn)
{
    StartApp();
    QuittingApp second;
    second.companyName = "Test Company";
    second.productName = "TestProduct";
    second.singleInstance = false;
    // A false answer lets this copy go on even though the first copy is running.
    EXPECT_FALSE(second.CheckOtherInstance());
}

TEST_F(LifecycleTest, DialogButtonsBecomeTheApplicationsButtons)
{
    QuittingApp& started = StartApp();
    // Button numbers become ids built on the dialog id. These three presses on dialog 7 give 2007
    // and 3007, and clicking 1001 on dialog 9 gives 3009, so 1001 adds 3000 to the dialog id.
    started.DialogButtonPressed(7, 1000);
    started.DialogButtonPressed(7, 1001);
    started.DialogButtonPressed(7, 1002);
    started.DialogButtonClicked(9, 1001);
    EXPECT_EQ(started.buttonsPressed, (std::vector<int>{2007, 3007}));
    EXPECT_EQ(started.buttonsClicked, (std::vector<int>{3009}));
}

TEST_F(LifecycleTest, MutingNestsAndKeepsTheStoredVolumes)
{
    QuittingApp& started = StartApp();
    // The starting count is read rather than assumed to be zero.
    int before = started.muteCount;
    started.Mute(true);
    started.Mute(true);
    started.Unmute(true);
    EXPECT_TRUE(started.IsMuted());
    // Two mutes and one unmute leave the count one above where it began: muting nests by count.
    EXPECT_EQ(started.muteCount, before + 1);
    started.SetMusicVolume(0.5);
    // Volumes set while muted are kept and read back unchanged.
    EXPECT_EQ(started.GetMusicVolume(), 0.5);
    started.SetMasterVolume(0.3);
    EXPECT_EQ(started.GetSfxVolume(), 0.3);
    while (started.muteCount > 0) {
        started.Unmute(false);
    }
    // One more unmute at zero checks that the count does not go negative.
    started.Unmute(false);
    EXPECT_EQ(started.muteCount, 0) << "extra unmutes at zero do nothing";
}
