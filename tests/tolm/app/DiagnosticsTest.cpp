// The error log, the clipboard, screenshots, the program information and the debug overlay.
#include "AppFixture.h"
#include "app/DebugOverlay.h"
#include "core/PathUtils.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/ImageLib.h"
#include "platform/Clipboard.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Process.h"

#include <fstream>
#include <sstream>

using namespace Platform;

namespace {

// Runs each test with the temporary folder as the current folder, so the error log the application
// writes there can be read back from temp.Path().
class DiagnosticsTest : public AppFixture<RecordingApp>
{
protected:
    // The folder in use before the test is saved first, so the destructor can put it back for the
    // tests that follow.
    DiagnosticsTest()
    {
        previousFolder = CurrentFolder();
        SetCurrentFolder(temp.Path());
    }
    ~DiagnosticsTest() override
    {
        // The command line is cleared as well, because one test starts the application in
        // screen-saver mode and that must not carry into the next test.
        SetCurrentFolder(previousFolder);
        SetCommandLine("");
    }

    // If the log file does not exist, the stream fails and getline never succeeds, so the result
    // is an empty vector rather than an error.
    std::vector<std::string> ErrorLogLines()
    {
        std::ifstream file(temp.Path() + "ScrError.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::string previousFolder;
};

// Text from an earlier run is written before the start, and the test expects only the two new
// lines. So the log is truncated when the application starts, not appended to.
TEST_F(DiagnosticsTest, TheErrorLogStartsAfreshInEachRun)
{
    std::ofstream(temp.Path() + "ScrError.txt") << "an old run\n";
    SetCommandLine("\"/opt/quendara\" -screensaver");
    StartApp();
    clock.Advance(1234);
    EXPECT_EQ(app->ShowMessageBox("Disk full", "Caption", MB_OK), IDOK) << "answered at once in screen-saver mode";
    app->ShowErrorPopup("Second error");
    std::vector<std::string> lines = ErrorLogLines();
    ASSERT_EQ(lines.size(), 2u);
    std::istringstream first(lines[0]);
    std::string word, second, time;
    unsigned ticks = 0;
    // A line reads "Disk full HH:MM:SS ticks". The two-word message fills the first two
    // extractions, then come an eight-character time and the millisecond count.
    first >> word >> second >> time >> ticks;
    EXPECT_EQ(word + " " + second, "Disk full");
    ASSERT_EQ(time.size(), 8u);
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');
    EXPECT_EQ(ticks, clock.Milliseconds()) << "the milliseconds since system start";
    EXPECT_EQ(lines[1].substr(0, 13), "Second error ");

    // The first application is destroyed before the second starts, so the second StartApp counts
    // as a new run and truncates the log again.
    app.reset();
    StartApp();
    app->WriteErrorLog("Next run");
    lines = ErrorLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 9), "Next run ");
}

TEST_F(DiagnosticsTest, ScreenshotsAreNumberedAboveTheHighestPresent)
{
    StartApp();
    std::string folder = Tolm::GetUserDataFolder() + "_screenshots/";
    MakeFolders(folder);
    // Only image1 and image7 count as numbered screenshots: other.png, the negative number and the
    // number too large to parse are all passed over. The next shot is therefore image8, then
    // image9.
    for (const char* name : {"image1.png", "image7.png", "other.png", "image-3.png", "image99999999999.png"}) {
        std::ofstream(folder + name) << "x";
    }
    Tolm::DDImage* screen = app->display->GetScreenImage();
    ASSERT_TRUE(screen);
    // The fill colour (10, 20, 30) is stored as c × 255 / 256 rounded down: 10 becomes 9 (0x09),
    // 20 becomes 19 (0x13) and 30 becomes 29 (0x1D), giving 0xFF09131D.
    screen->FillRect(Tolm::Rect(0, 0, screen->width, screen->height), Tolm::Color(10, 20, 30), 0);
    // This pixel is written with alpha 0, so the FF alpha expected in the PNG comes from the
    // screenshot, not from the pixel.
    screen->GetBits()[1] = 0x00FF0000;
    app->TakeScreenshot();
    auto shot = Tolm::ImageLib::LoadPNG(folder + "image8.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 800);
    EXPECT_EQ(shot->height, 600);
    EXPECT_EQ(shot->bits[0], 0xFF09131Du) << "a 32-bit fill stores each channel c as c x 255 / 256";
    EXPECT_EQ(shot->bits[1], 0xFFFF0000u) << "the screen is opaque";
    app->TakeScreenshot();
    EXPECT_TRUE(Exists(folder + "image9.png"));
}

TEST_F(DiagnosticsTest, ClipboardTextIsRecordedAndReplayed)
{
    StartApp();
    // The application's text holds the single byte E9, and the desktop receives it as the two
    // UTF-8 bytes C3 A9.
    app->CopyToClipboard("caf\xE9");
    EXPECT_EQ(GetClipboardText(), "caf\xC3\xA9") << "the desktop's text is UTF-8";
    EXPECT_EQ(app->GetClipboardText(), "caf\xE9");

    // A read made while recording stores the text in demoBuffer, and those bytes are copied so
    // they can be replayed below.
    app->recordingDemo = true;
    EXPECT_EQ(app->GetClipboardText(), "caf\xE9");
    app->recordingDemo = false;
    Tolm::Buffer recorded;
    recorded.SetData(app->demoBuffer.GetDataPtr(), app->demoBuffer.GetDataLen());

    app->playingDemo = true;
    app->demoBuffer.SetData(recorded.GetDataPtr(), recorded.GetDataLen());
    // The demo buffer is rewound so that the next read during playback takes the recorded text
    // from its start.
    app->demoBuffer.SeekFront();
    app->CopyToClipboard("during playback");
    EXPECT_EQ(GetClipboardText(), "caf\xC3\xA9") << "playback leaves the clipboard alone";
    SetClipboardText("something else");
    EXPECT_EQ(app->GetClipboardText(), "caf\xE9") << "the recorded text";
    app->playingDemo = false;
}

TEST_F(DiagnosticsTest, ProgramInformationNamesTheRun)
{
    StartApp();
    app->productVersion = "1.3";
    // 3 h 25 min 7 s is 12,307,000 ms, and the expected text shows it as "Time Loaded: 03:25:07".
    clock.Advance(3 * 3600 * 1000 + 25 * 60 * 1000 + 7 * 1000);
    std::string info = app->GetProgramInfo();
    std::string expectedStart = "Product: TestProduct\r\nVersion: 1.3\r\nTime Loaded: 03:25:07\r\nFullscreen: No\r\n"
                                "Primary ThreadId: ";
    EXPECT_EQ(info.substr(0, expectedStart.size()), expectedStart);
    char hex[16];
    // The thread id is expected in upper-case hex with no leading zeros, followed by CRLF.
    std::snprintf(hex, sizeof hex, "%X", CurrentThreadId());
    EXPECT_EQ(info.substr(expectedStart.size()), std::string(hex) + "\r\n");
}

TEST_F(DiagnosticsTest, OverlaysShowTheFrameRateAndTheDemoTimeLeft)
{
    StartApp();
    Tolm::DebugOverlay& overlay = *app->debugOverlay;
    app->SetFpsOverlay(true);
    app->DrawFpsOverlay();
    EXPECT_EQ(overlay.shownFrameRate, 0) << "right after being switched on";
    ASSERT_TRUE(overlay.statsImage);
    EXPECT_EQ(overlay.statsImage->width, 50);
    // The first draw came at 0 ms and 59 more come 16 ms apart, reaching 944 ms: that is less than
    // a second, so the shown rate stays 0. The extra 56 ms below reaches exactly 1000 ms, and the
    // rate is refreshed.
    for (int frame = 0; frame < 59; ++frame) {
        clock.Advance(16);
        app->DrawFpsOverlay();
    }
    EXPECT_EQ(overlay.shownFrameRate, 0) << "not refreshed within the second";
    clock.Advance(56);
    app->DrawFpsOverlay();
    EXPECT_EQ(overlay.shownFrameRate, 60) << "60 frames in 1000 ms";

    // At twice the speed the time left is refreshed every 500 ms.
    app->demoEndUpdate = 100000;
    app->updateMultiplier = 2.0;
    app->DrawDemoTimeOverlay();
    ASSERT_TRUE(overlay.demoImage);
    // bitsChangedCount is used to tell whether the overlay image was redrawn: unchanged at 499 ms,
    // raised at 500 ms.
    int changes = overlay.demoImage->bitsChangedCount;
    clock.Advance(499);
    app->DrawDemoTimeOverlay();
    EXPECT_EQ(overlay.demoImage->bitsChangedCount, changes);
    clock.Advance(1);
    app->DrawDemoTimeOverlay();
    EXPECT_GT(overlay.demoImage->bitsChangedCount, changes);
}

} // namespace
