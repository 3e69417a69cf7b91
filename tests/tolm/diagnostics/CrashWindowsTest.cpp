// The crash windows without a screen: which window is up, its controls where the layout puts them,
// the progress window's dots, and the upload it watches through SubmitTransfer against a loopback
// server: an abort that waits for the transfer to say so, a failure that offers a retry.
#include "diagnostics/CrashWindows.h"

#include "LoopbackServer.h"
#include "app/TolmAppBase.h"
#include "diagnostics/CrashCatcher.h"
#include "diagnostics/HTTPTransfer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Window = CrashWindows::Window;

// Gives the windows a report server and an application to send for, and the upload's own thread.
class CrashWindowsUpload : public testing::Test
{
protected:
    // The upload sends for the application held in the catcher's static, which outlives each test.
    // The destructor returns every static this fixture touches to null or empty, so no later test
    // inherits a host, a text or an application.
    CrashWindowsUpload() { CrashCatcher::reportedApplication = &app; }
    ~CrashWindowsUpload() override
    {
        // SubmitTransfer is shared by the whole test program, so its state is reset here rather
        // than carried into the next test's upload.
        SubmitTransfer.Reset();
        CrashCatcher::reportedApplication = nullptr;
        CrashCatcher::userText.clear();
        CrashCatcher::submitHost.clear();
    }

    // The windows, and the upload they start, with the report server at the host.
    CrashWindows Windows(const std::string& host)
    {
        CrashCatcher::submitHost = host;
        CrashWindows::Actions actions;
        // Counts every attempt to start, the first and each retry. With threadsStart false it
        // answers false, as a thread that could not be started would, and the upload never runs.
        actions.startUpload = [this] {
            ++uploads;
            if (!threadsStart) {
                return false;
            }
            // Hands the upload to the catcher's submit routine; the windows then watch
            // SubmitTransfer for its result.
            CrashCatcher::SubmitReportThread();
            return true;
        };
        // Says yes to the first retriesWanted questions and no after that. With retriesWanted 1,
        // the first question gives 1 <= 1, a retry, and the second gives 2 <= 1, the end.
        actions.askRetry = [this] { return ++retriesAsked <= retriesWanted; };
        // An application is present and sending is allowed, so the crash window offers Send Report
        // and enables it.
        return CrashWindows("report", true, true, host, actions);
    }

    // Sends the report from the details window.
    static void Send(CrashWindows& windows)
    {
        // Send Report opens the details window. Continue with the text then stores it as the
        // user's text and moves to the progress window, where the upload starts.
        windows.PressFirstButton();
        windows.PressFirstButton("hello");
        ASSERT_EQ(windows.Current(), Window::kProgress);
    }

    // Ticks the progress window every 20 ms until the loop ends, for at most ten seconds.
    static void TickUntilExit(CrashWindows& windows)
    {
        for (int i = 0; i < 500 && !windows.ExitRequested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            windows.Tick20Milliseconds();
        }
    }

    Tolm::TolmAppBase app;
    // Counts startUpload calls, so a retry shows up as a second upload.
    int uploads = 0;
    int retriesAsked = 0;
    // How many retry questions askRetry answers yes to; zero refuses every retry.
    int retriesWanted = 0;
    bool threadsStart = true;
};

// Actions for tests that need no real upload: one answers true, the other false, and neither
// touches the network. The progress window is reached with no transfer running.
CrashWindows::Actions NoActions()
{
    return {[] { return true; }, [] { return false; }};
}

} // namespace

TEST(CrashWindows, TheCrashWindowOffersToSendOnlyWithAServerAndAnApplication)
{
    struct Case
    {
        bool hasApplication;
        bool allowSubmit;
        const char* host;
        bool sendOffered;
        bool sendEnabled;
    };
    // Send is offered only when submitting is allowed and the host is not empty, and is enabled
    // only when there is also an application. Close Now is present and enabled in every case.
    const Case cases[] = {
        {true, true, "reports.example:8080", true, true},
        {false, true, "reports.example", true, false},
        {true, false, "reports.example", false, false},
        {true, true, "", false, false},
    };
    for (const Case& c : cases) {
        CrashWindows windows("the report", c.hasApplication, c.allowSubmit, c.host, NoActions());
        const CrashWindowLayout& layout = windows.Layout();
        EXPECT_EQ(layout.title, "Fatal Error!");
        EXPECT_EQ(layout.controls[0].text, "An unexpected error has occured!");
        EXPECT_EQ(layout.controls[1].text, "the report");
        const CrashControl& close = layout.controls[size_t(layout.secondButton)];
        EXPECT_EQ(close.text, "Close Now");
        EXPECT_TRUE(close.enabled);
        if (c.sendOffered) {
            const CrashControl& send = layout.controls[size_t(layout.firstButton)];
            EXPECT_EQ(send.text, "Send Report");
            EXPECT_EQ(send.enabled, c.sendEnabled);
            // Two buttons share the 384-pixel span that starts at x 8: each is 188 wide with an
            // 8-pixel gap, so the second starts at 8 + 188 + 8 = 204.
            EXPECT_EQ(send.x, 8);
            EXPECT_EQ(send.width, 188);
            EXPECT_EQ(close.x, 204);
            EXPECT_EQ(close.width, 188);
        } else {
            // Without Send, firstButton is -1 and Close Now alone takes the whole span.
            EXPECT_EQ(layout.firstButton, -1);
            EXPECT_EQ(close.x, 8);
            EXPECT_EQ(close.width, 384);
        }
    }
}

TEST(CrashWindows, TheDetailsAndProgressWindowsStandAsLaidOut)
{
    struct Placed
    {
        const char* text;
        int x;
        int y;
        int width;
        int height;
    };
    // Generic, so the same check fits both a window's layout and a control, since each carries x,
    // y, width and height.
    auto expectPlaced = [](const auto& placedThing, const Placed& placed) {
        EXPECT_EQ(placedThing.x, placed.x) << placed.text;
        EXPECT_EQ(placedThing.y, placed.y) << placed.text;
        EXPECT_EQ(placedThing.width, placed.width) << placed.text;
        EXPECT_EQ(placedThing.height, placed.height) << placed.text;
    };
    auto expectControl = [&](const CrashControl& control, const Placed& placed) {
        EXPECT_EQ(control.text, placed.text);
        expectPlaced(control, placed);
    };
    for (bool hasApplication : {true, false}) {
        SCOPED_TRACE(hasApplication ? "with an application" : "without one");
        CrashWindows windows("r", hasApplication, true, "host", NoActions());
        const CrashWindowLayout& details = windows.LayoutOf(Window::kDetails);
        EXPECT_EQ(details.title, "Error Details");
        expectPlaced(details, {"the details window", 80, 80, 400, 300});
        ASSERT_GE(details.focus, 0);
        // The focused control is the empty, editable text box where the user describes the crash.
        expectControl(details.controls[size_t(details.focus)], {"", 8, 92, 384, 168});
        EXPECT_TRUE(details.controls[size_t(details.focus)].editable);
        const CrashControl& next = details.controls[size_t(details.firstButton)];
        expectControl(next, {"Continue", 8, 268, 188, 24});
        EXPECT_EQ(next.enabled, hasApplication) << "nothing can be sent without an application";
        const CrashControl& abort = details.controls[size_t(details.secondButton)];
        expectControl(abort, {"Abort", 204, 268, 188, 24});
        EXPECT_TRUE(abort.enabled);

        const CrashWindowLayout& progress = windows.LayoutOf(Window::kProgress);
        EXPECT_EQ(progress.title, "Submitting Report");
        expectPlaced(progress, {"the progress window", 64, 64, 240, 64});
        expectControl(progress.controls[0], {"Please Wait", 24, 10, 224, 24});
        // The progress window has only the Abort button, and it sits in the second slot.
        EXPECT_EQ(progress.firstButton, -1);
        expectControl(progress.controls[size_t(progress.secondButton)], {"Abort", 72, 36, 96, 22});
        EXPECT_TRUE(progress.controls[size_t(progress.secondButton)].enabled);
    }
}

TEST(CrashWindows, EachControlHasTheFontOfItsPlace)
{
    struct Font
    {
        const char* text;
        const char* family;
        int points;
        bool bold;
    };
    struct Case
    {
        Window window;
        std::vector<Font> fonts;
    } cases[] = {
        {Window::kCrash,
         {{"An unexpected error has occured!", "Arial", 9, true},
          {"the report", "Courier New", 8, false},
          {"Send Report", "Arial", 9, true},
          {"Close Now", "Arial", 9, true}}},
        {Window::kDetails,
         {{"Please help out by providing as much information as you can about this crash.", "Arial", 9, true},
          {"", "Tahoma", 8, false},
          {"Continue", "Arial", 9, true},
          {"Abort", "Arial", 9, true}}},
        // The status line in the large font, the button in the small one.
        {Window::kProgress, {{"Please Wait", "Tahoma", 10, true}, {"Abort", "Tahoma", 8, false}}},
    };
    CrashWindows windows("the report", true, true, "host", NoActions());
    for (const Case& c : cases) {
        const CrashWindowLayout& layout = windows.LayoutOf(c.window);
        // Guards the indexing below: each window must have exactly the listed controls, in that
        // order.
        ASSERT_EQ(layout.controls.size(), c.fonts.size()) << layout.title;
        for (std::size_t i = 0; i < c.fonts.size(); ++i) {
            const CrashControl& control = layout.controls[i];
            const Font& font = c.fonts[i];
            EXPECT_EQ(control.text, font.text);
            EXPECT_EQ(control.fontFamily, font.family) << font.text;
            EXPECT_EQ(control.fontPoints, font.points) << font.text;
            EXPECT_EQ(control.bold, font.bold) << font.text;
        }
    }
}

TEST(CrashWindows, ButtonWidthsShareTheWindowsSpan)
{
    // One button takes the whole 384 pixels; two take (384 - 8) / 2 = 188 each, the 8 being the
    // gap between them.
    EXPECT_EQ(CrashWindows::ButtonWidth(1), 384);
    EXPECT_EQ(CrashWindows::ButtonWidth(2), 188);
}

TEST(CrashWindows, EveryWayOutOfTheFirstTwoWindowsEndsTheLoop)
{
    // Close Now, closing the window, and Abort on the details window each end the loop, while Send
    // Report only moves on to the details window.
    CrashWindows closeNow("r", true, true, "host", NoActions());
    closeNow.PressSecondButton();
    EXPECT_TRUE(closeNow.ExitRequested());

    CrashWindows closed("r", true, true, "host", NoActions());
    closed.Close();
    EXPECT_TRUE(closed.ExitRequested());

    CrashWindows details("r", true, true, "host", NoActions());
    details.PressFirstButton();
    ASSERT_EQ(details.Current(), Window::kDetails);
    EXPECT_EQ(details.Layout().title, "Error Details");
    EXPECT_FALSE(details.ExitRequested());
    details.PressSecondButton();
    EXPECT_TRUE(details.ExitRequested());
}

TEST(CrashWindows, WithoutAnApplicationNothingCanBeSent)
{
    CrashWindows windows("r", false, true, "host", NoActions());
    // Send Report is disabled without an application, so pressing it leaves the crash window up
    // and the loop running.
    windows.PressFirstButton();
    EXPECT_EQ(windows.Current(), Window::kCrash);
    EXPECT_FALSE(windows.ExitRequested());
}

TEST(CrashWindows, TheProgressDotsCountSecondsInTens)
{
    CrashWindows windows("r", true, true, "host", NoActions());
    windows.PressFirstButton();
    windows.PressFirstButton("text");
    ASSERT_EQ(windows.Current(), Window::kProgress);
    EXPECT_EQ(windows.StatusText(), "Please Wait");
    // Three seconds give three dots, and the tenth second brings the count back to none, so the
    // number of dots is the seconds modulo 10.
    for (int i = 0; i < 3; ++i) {
        windows.TickSecond();
    }
    EXPECT_EQ(windows.StatusText(), "Please Wait . . .");
    // The layout's status control carries the same text as StatusText.
    EXPECT_EQ(windows.Layout().controls[0].text, "Please Wait . . .");
    for (int i = 3; i < 10; ++i) {
        windows.TickSecond();
    }
    EXPECT_EQ(windows.StatusText(), "Please Wait");
    // Continue stored the user's text in the catcher's static, and no fixture clears it for this
    // test.
    CrashCatcher::userText.clear();
}

TEST(CrashWindows, TheUsersTextIsKeptUpTo8191Characters)
{
    CrashWindows windows("r", true, true, "host", NoActions());
    windows.PressFirstButton();
    windows.PressFirstButton(std::string(9000, 'x'));
    EXPECT_EQ(CrashCatcher::userText, std::string(8191, 'x'));
    CrashCatcher::userText.clear();
}

TEST_F(CrashWindowsUpload, ClosingDuringAnUploadWaitsForTheTransferToReportTheAbort)
{
    // The server takes the request and never answers, so the upload stays in progress until it is
    // aborted.
    LoopbackServer silent("", LoopbackServer::End::kHoldOpen);
    CrashWindows windows = Windows(silent.Host());
    Send(windows);
    // Ticks without sleeping until the worker has reported in progress, so the close below lands
    // on a running transfer.
    for (int i = 0; i < 500 && SubmitTransfer.result != Tolm::HTTPTransfer::kInProgress; ++i) {
        windows.Tick20Milliseconds();
    }
    // Closing asks the transfer to stop, but the loop goes on until the transfer itself reports
    // the abort on a later tick.
    windows.Close();
    EXPECT_FALSE(windows.ExitRequested());
    TickUntilExit(windows);
    EXPECT_TRUE(windows.ExitRequested());
    EXPECT_EQ(SubmitTransfer.result, Tolm::HTTPTransfer::kAborted);
    // The text given at Send survives the abort.
    EXPECT_EQ(CrashCatcher::userText, "hello");
}

TEST_F(CrashWindowsUpload, TheDotsGoOnAfterARetry)
{
    retriesWanted = 1;
    // Nothing listens on that port, so each attempt ends in a failed connection.
    CrashWindows windows = Windows("127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()));
    Send(windows);
    // One dot shows before the failure, and one more tick after the retry shows two, so a retry
    // does not restart the count.
    windows.TickSecond();
    for (int i = 0; i < 500 && retriesAsked == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        windows.Tick20Milliseconds();
    }
    ASSERT_EQ(retriesAsked, 1);
    EXPECT_FALSE(windows.ExitRequested());
    EXPECT_EQ(windows.Current(), Window::kProgress);
    windows.TickSecond();
    EXPECT_EQ(windows.StatusText(), "Please Wait . .");
    // The second failure is not tried again.
    TickUntilExit(windows);
    EXPECT_TRUE(windows.ExitRequested());
    // Two uploads: the first attempt and one retry. The second question is answered no, because 2
    // <= 1 fails.
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(retriesAsked, 2);
}

TEST_F(CrashWindowsUpload, AThreadThatCannotStartIsAFailure)
{
    // startUpload answers false at once, so the failure is already known when Send returns,
    // without any tick.
    threadsStart = false;
    // Port 1 is never contacted, since no thread runs.
    CrashWindows windows = Windows("127.0.0.1:1");
    Send(windows);
    EXPECT_TRUE(windows.ExitRequested());
    EXPECT_EQ(uploads, 1);
    // One retry question is asked and refused, as retriesWanted is 0, and the loop ends.
    EXPECT_EQ(retriesAsked, 1);
}

TEST(CrashWindows, AnAbortWithNoTransferRunningEndsAtOnce)
{
    CrashWindows windows("r", true, true, "host", NoActions());
    windows.PressFirstButton();
    windows.PressFirstButton("x");
    // No transfer is running to report an abort, so Abort ends the loop without waiting.
    windows.PressSecondButton();
    EXPECT_TRUE(windows.ExitRequested());
    // This is not a fixture test, so it clears the shared transfer and the stored text itself.
    SubmitTransfer.Reset();
    CrashCatcher::userText.clear();
}
