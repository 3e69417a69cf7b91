// The crash windows' process as the user meets it, on a manual clock and a desk of the test's own: the
// windows shown one after another, the progress window's timers, the box that offers another try after a
// failed upload, and the upload itself against report servers on the loopback that answer, fail, close
// early and hang.
#include "diagnostics/CrashWindowLoop.h"

#include "LoopbackServer.h"
#include "diagnostics/CrashCatcher.h"
#include "diagnostics/HTTPTransfer.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::ControlEvent;
using Tolm::HTTPTransfer;

constexpr const char* kCrashTitle = "Fatal Error!";
constexpr const char* kDetailsTitle = "Error Details";
constexpr const char* kProgressTitle = "Submitting Report";
// Past this much of the clock, or this many waits, the windows are taken for never ending.
constexpr uint32_t kClockLimitMilliseconds = 10 * 60 * 1000;
constexpr int kWaitLimit = 1000000;
// The loopback answers at once; the limit only keeps a broken upload from hanging the test.
constexpr auto kRealTimeLimit = std::chrono::seconds(30);
// How long the test's upload thread takes to start the transfer, as a real thread may.
constexpr uint32_t kStartDelayMilliseconds = 100;

// A manual clock that counts the looks other threads (the transfer's worker) take at it.
class WatchedClock : public Platform::ManualClock
{
public:
    uint32_t Milliseconds() override
    {
        if (std::this_thread::get_id() != owner) {
            std::lock_guard lock(mutex);
            ++otherReads;
        }
        return ManualClock::Milliseconds();
    }

    int OtherReads()
    {
        std::lock_guard lock(mutex);
        return otherReads;
    }

private:
    const std::thread::id owner = std::this_thread::get_id();
    std::mutex mutex;
    int otherReads = 0;
};

struct Box
{
    std::string text;
    std::string caption;
    uint32_t flags;
};

// Answers each box with the next answer given, Cancel when none is left.
class AnsweringSink : public Platform::MessageBoxSink
{
public:
    int Show(Platform::WindowHandle, const std::string& text, const std::string& caption, uint32_t flags) override
    {
        boxes.push_back({text, caption, flags});
        if (answers.empty()) {
            return Platform::IDCANCEL;
        }
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<int> answers;
    std::vector<Box> boxes;
};

struct ShownWindow
{
    CrashWindowLayout layout;
    uint32_t at;
};

struct StatusLine
{
    std::string text;
    uint32_t at;
};

bool Uploading()
{
    return SubmitTransfer.result.load() == HTTPTransfer::kInProgress;
}

const Box kRetryBox{"Failed to connect to server.", "Connection Failed", Platform::MB_RETRYCANCEL};

bool operator==(const Box& a, const Box& b)
{
    return a.text == b.text && a.caption == b.caption && a.flags == b.flags;
}

void PrintTo(const Box& box, std::ostream* out)
{
    *out << '"' << box.caption << ": " << box.text << "\" flags " << box.flags;
}

class CrashWindowLoopTest : public testing::Test
{
protected:
    // What the user does while a window waits: an event, or none to let the time pass.
    using User = std::function<ControlEvent(const CrashWindowLayout&)>;

    CrashWindowLoopTest()
    {
        Platform::SetClock(&clock);
        Platform::SetMessageBoxSink(&sink);
        clock.Advance(5000);
    }
    ~CrashWindowLoopTest() override
    {
        SubmitTransfer.Reset();
        Platform::SetMessageBoxSink(nullptr);
        Platform::SetClock(nullptr);
        CrashCatcher::allowSubmit = false;
        CrashCatcher::submitHost.clear();
        CrashCatcher::crashTitle.clear();
        CrashCatcher::crashText.clear();
        CrashCatcher::userText.clear();
    }

    static CrashHandOver HandOver(const std::string& host)
    {
        CrashHandOver handOver;
        handOver.hasApplication = true;
        handOver.allowSubmit = true;
        handOver.submitHost = host;
        handOver.crashTitle = "Access Violation";
        handOver.crashText = "Exception: Access Violation";
        handOver.productName = "Quendara";
        handOver.productVersion = "1.3";
        return handOver;
    }

    // Runs the windows to their end; a run that does not end fails the test.
    void RunWindows(const CrashHandOver& handOver)
    {
        CrashWindowLoop loop([this](const CrashWindowLayout& layout) { return Open(layout); },
                             [this] { return StartUpload(); });
        runStartedAt = clock.Milliseconds();
        try {
            loop.Run(handOver);
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << error.what();
        }
        endedAt = clock.Milliseconds();
    }

    // A press of the control when the user can press it: a disabled button takes no click.
    static ControlEvent Click(const CrashWindowLayout& layout, int control)
    {
        if (control < 0 || !layout.controls[size_t(control)].enabled) {
            return {};
        }
        return {ControlEvent::Kind::kPress, control};
    }

    // Sends the report with "hello" as soon as each window is up.
    ControlEvent SendHello(const CrashWindowLayout& layout)
    {
        if (layout.title == kCrashTitle) {
            return Click(layout, layout.firstButton);
        }
        if (layout.title == kDetailsTitle) {
            typed = "hello";
            return Click(layout, layout.firstButton);
        }
        return {};
    }

    std::vector<std::string> ShownTitles() const
    {
        std::vector<std::string> titles;
        for (const ShownWindow& window : shown) {
            titles.push_back(window.layout.title);
        }
        return titles;
    }

    uint32_t ProgressShownAt() const
    {
        for (const ShownWindow& window : shown) {
            if (window.layout.title == kProgressTitle) {
                return window.at;
            }
        }
        return 0;
    }

    WatchedClock clock;
    AnsweringSink sink;
    User user;
    // While an upload runs the clock stands still, the loopback answering at once, unless this says
    // it runs (a server that hangs).
    std::function<bool()> timeRuns;
    // Whether the upload the windows start sends anything.
    bool uploadsStart = true;
    // The text typed into the details window's box.
    std::string typed;

    std::vector<ShownWindow> shown;
    std::vector<StatusLine> statusLines;
    std::vector<int> progressWaits;
    int starts = 0;
    uint32_t uploadEndedAt = 0;
    uint32_t endedAt = 0;

private:
    class DeskView : public CrashWindowView
    {
    public:
        DeskView(CrashWindowLoopTest& desk, const CrashWindowLayout& layout) : desk(desk), layout(layout) {}

        ControlEvent WaitEvent(int milliseconds) override
        {
            ControlEvent event = desk.user ? desk.user(layout) : ControlEvent{};
            if (event.kind != ControlEvent::Kind::kNone) {
                return event;
            }
            if (layout.title == kProgressTitle) {
                desk.progressWaits.push_back(milliseconds);
            }
            desk.Pass(uint32_t(milliseconds));
            return {};
        }
        void SetText(int control, const std::string& text) override
        {
            EXPECT_EQ(control, 0) << "only the status line changes";
            desk.statusLines.push_back({text, desk.clock.Milliseconds()});
        }
        std::string Text(int control) const override
        {
            return control == layout.focus ? desk.typed : layout.controls[size_t(control)].text;
        }

    private:
        CrashWindowLoopTest& desk;
        CrashWindowLayout layout;
    };

    std::unique_ptr<CrashWindowView> Open(const CrashWindowLayout& layout)
    {
        shown.push_back({layout, clock.Milliseconds()});
        return std::make_unique<DeskView>(*this, layout);
    }

    bool StartUpload()
    {
        ++starts;
        startDue = uploadsStart;
        startAt = clock.Milliseconds() + kStartDelayMilliseconds;
        return true;
    }

    // The upload thread starts the transfer once it is due, and the time the window waited passes, held
    // while the transfer runs. Both happen before the window's wait ends, so the loop's next poll sees
    // the transfer as it stands at the clock's new time.
    void Pass(uint32_t milliseconds)
    {
        if (++waits > kWaitLimit || clock.Milliseconds() - runStartedAt > kClockLimitMilliseconds) {
            throw std::runtime_error("the crash windows never end");
        }
        if (startDue && int32_t(clock.Milliseconds() - startAt) >= 0) {
            startDue = false;
            uploadRunning = true;
            CrashCatcher::SubmitReportThread();
        }
        if (uploadRunning) {
            AwaitUploadEnd();
        }
        clock.Advance(milliseconds);
    }

    void AwaitUploadEnd()
    {
        auto deadline = std::chrono::steady_clock::now() + kRealTimeLimit;
        while (Uploading() && !(timeRuns && timeRuns())) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("the upload did not end");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!Uploading()) {
            uploadRunning = false;
            uploadEndedAt = clock.Milliseconds();
        }
    }

    uint32_t runStartedAt = 0;
    int waits = 0;
    bool startDue = false;
    bool uploadRunning = false;
    uint32_t startAt = 0;
};

} // namespace

TEST_F(CrashWindowLoopTest, TheDotsComeEverySecondAndThePollEvery20Milliseconds)
{
    uploadsStart = false;
    user = [this](const CrashWindowLayout& layout) {
        if (layout.title != kProgressTitle) {
            return SendHello(layout);
        }
        // The transfer never started: Abort ends the windows at once.
        return clock.Milliseconds() >= ProgressShownAt() + 10500 ? Click(layout, layout.secondButton) : ControlEvent{};
    };
    RunWindows(HandOver("127.0.0.1:1"));
    ASSERT_EQ(ShownTitles(), (std::vector<std::string>{kCrashTitle, kDetailsTitle, kProgressTitle}));
    const uint32_t shownAt = ProgressShownAt();
    ASSERT_EQ(statusLines.size(), 10u);
    for (int second = 1; second <= 10; ++second) {
        std::string expected = "Please Wait";
        for (int dot = 0; dot < second % 10; ++dot) {
            expected += " .";
        }
        const StatusLine& line = statusLines[size_t(second) - 1];
        EXPECT_EQ(line.text, expected) << second;
        EXPECT_GE(line.at, shownAt + 1000 * second) << second;
        EXPECT_LT(line.at, shownAt + 1000 * second + 20) << second;
    }
    ASSERT_FALSE(progressWaits.empty());
    for (int wait : progressWaits) {
        ASSERT_EQ(wait, 20);
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(endedAt, shownAt + 10500);
}

TEST_F(CrashWindowLoopTest, AReportTheServerTakesEndsTheWindowsAtTheNextPoll)
{
    struct Case
    {
        const char* name;
        const char* reply;
    };
    const Case cases[] = {
        {"the whole answer", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
        {"closed before the body it announced", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.reply);
        shown.clear();
        user = [this](const CrashWindowLayout& layout) { return SendHello(layout); };
        RunWindows(HandOver(server.Host()));
        EXPECT_EQ(ShownTitles(), (std::vector<std::string>{kCrashTitle, kDetailsTitle, kProgressTitle}));
        EXPECT_EQ(server.RequestCount(), 1);
        EXPECT_NE(server.Request().find("name=\"usertext\"\r\n\r\nhello\r\n"), std::string::npos);
        EXPECT_TRUE(sink.boxes.empty());
        EXPECT_EQ(SubmitTransfer.result, HTTPTransfer::kDone);
        EXPECT_GT(uploadEndedAt, ProgressShownAt());
        EXPECT_LE(endedAt, uploadEndedAt + 20);
        SubmitTransfer.Reset();
    }
}

TEST_F(CrashWindowLoopTest, RetryInTheFailureBoxSendsTheReportAgainAndCancelEnds)
{
    LoopbackServer server("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    sink.answers = {Platform::IDRETRY, Platform::IDCANCEL};
    user = [this](const CrashWindowLayout& layout) { return SendHello(layout); };
    RunWindows(HandOver(server.Host()));
    EXPECT_EQ(sink.boxes, (std::vector<Box>{kRetryBox, kRetryBox}));
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(server.RequestCount(), 2);
    EXPECT_NE(server.Request().find("name=\"usertext\"\r\n\r\nhello\r\n"), std::string::npos);
    EXPECT_EQ(ShownTitles(), (std::vector<std::string>{kCrashTitle, kDetailsTitle, kProgressTitle}))
        << "the retry goes on in the same progress window";
}

TEST_F(CrashWindowLoopTest, EveryWayTheUploadFailsAsksOnceAndCancelEnds)
{
    struct Case
    {
        const char* name;
        const char* reply;
        bool listening;
    };
    const Case cases[] = {
        {"nobody listening", "", false},
        {"status 500", "HTTP/1.1 500 Internal Server Error\r\n\r\n", true},
        {"status 404", "HTTP/1.1 404 Not Found\r\n\r\n", true},
        {"closed without a word", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.reply);
        std::string host = c.listening ? server.Host() : "127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort());
        sink.boxes.clear();
        starts = 0;
        user = [this](const CrashWindowLayout& layout) { return SendHello(layout); };
        RunWindows(HandOver(host));
        EXPECT_EQ(sink.boxes, std::vector<Box>{kRetryBox});
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(server.RequestCount(), c.listening ? 1 : 0);
        EXPECT_EQ(SubmitTransfer.result, HTTPTransfer::kIdle) << "reset before the box";
    }
}

TEST_F(CrashWindowLoopTest, AServerThatHangsAMinuteAsksWhileTheDotsGoOn)
{
    LoopbackServer server("", LoopbackServer::End::kHoldOpen);
    user = [this](const CrashWindowLayout& layout) { return SendHello(layout); };
    // The clock runs once the worker has looked at it since the server had the whole report (it then has
    // the time of its last byte), and stands again a minute later, when the worker gives up.
    int readsBefore = -1;
    bool running = false;
    uint32_t runningFrom = 0;
    timeRuns = [&] {
        if (!running) {
            if (server.RequestCount() == 0) {
                return false;
            }
            readsBefore = readsBefore < 0 ? clock.OtherReads() : readsBefore;
            if (clock.OtherReads() == readsBefore) {
                return false;
            }
            running = true;
            runningFrom = clock.Milliseconds();
        }
        return clock.Milliseconds() - runningFrom < 60000;
    };
    RunWindows(HandOver(server.Host()));
    EXPECT_EQ(sink.boxes, std::vector<Box>{kRetryBox});
    EXPECT_EQ(server.RequestCount(), 1);
    ASSERT_TRUE(running);
    EXPECT_GE(uploadEndedAt, runningFrom + 60000);
    ASSERT_GE(statusLines.size(), 60u);
    EXPECT_EQ(statusLines[58].text, "Please Wait . . . . . . . . .") << "59 seconds in";
    EXPECT_EQ(ShownTitles(), (std::vector<std::string>{kCrashTitle, kDetailsTitle, kProgressTitle}));
}

TEST_F(CrashWindowLoopTest, AbortWhileTheServerHangsEndsOnceTheTransferSaysSo)
{
    LoopbackServer server("", LoopbackServer::End::kHoldOpen);
    uint32_t abortedAt = 0;
    user = [&](const CrashWindowLayout& layout) {
        if (layout.title != kProgressTitle) {
            return SendHello(layout);
        }
        if (abortedAt != 0 || clock.Milliseconds() < ProgressShownAt() + 3000) {
            return ControlEvent{};
        }
        abortedAt = clock.Milliseconds();
        return Click(layout, layout.secondButton);
    };
    timeRuns = [&] { return server.RequestCount() > 0 && abortedAt == 0; };
    RunWindows(HandOver(server.Host()));
    ASSERT_NE(abortedAt, 0u);
    EXPECT_GT(endedAt, abortedAt) << "the windows wait for the transfer to say it stopped";
    EXPECT_LE(endedAt, uploadEndedAt + 20);
    EXPECT_EQ(SubmitTransfer.result, HTTPTransfer::kAborted);
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(CrashWindowLoopTest, WithoutAnApplicationNothingCanBeSentAndCloseNowEnds)
{
    CrashHandOver handOver = HandOver("127.0.0.1:1");
    handOver.hasApplication = false;
    user = [this](const CrashWindowLayout& layout) {
        if (layout.title == kCrashTitle && clock.Milliseconds() >= shown.front().at + 1000) {
            return Click(layout, layout.secondButton);
        }
        return SendHello(layout);
    };
    RunWindows(handOver);
    ASSERT_EQ(ShownTitles(), std::vector<std::string>{kCrashTitle});
    const CrashWindowLayout& layout = shown.front().layout;
    ASSERT_GE(layout.firstButton, 0);
    EXPECT_EQ(layout.controls[size_t(layout.firstButton)].text, "Send Report");
    EXPECT_FALSE(layout.controls[size_t(layout.firstButton)].enabled);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(endedAt, shown.front().at + 1000);
}

TEST_F(CrashWindowLoopTest, WindowsNobodyCanSeeEndAtOnce)
{
    int opened = 0;
    CrashWindowLoop loop(
        [&](const CrashWindowLayout&) {
            ++opened;
            return std::unique_ptr<CrashWindowView>();
        },
        [] { return true; });
    loop.Run(HandOver("127.0.0.1:1"));
    EXPECT_EQ(opened, 1);
}
