// Whole crashes: a victim program crashes in each way a game can, in a folder of its own, with the
// crash window off, and must die by its signal with a complete report in "crash.txt" (or on stderr
// when the file cannot be written). The expected exception names and codes are the system's own;
// the function names are those of the victim's source.
#include "platform/SanitizerRuntime.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <regex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using testing::HasSubstr;
using testing::Not;

namespace {

const std::string kVictim = CRASH_VICTIM;
// The first line of every report.
const std::regex kExceptionLine(
    "^(Exception: [A-Za-z ]+ |Unknown exception: )\\(code 0x[0-9a-f]+\\) at address [0-9A-F]{8,} in thread "
    "([0-9A-F]+)\r\n");

struct Outcome
{
    // The signal the victim died by; 0 when it ended otherwise or did not end in time.
    int signal = 0;
    pid_t process = 0;
    std::string report;
    std::string errorOutput;
};

// Empty for anything but a file.
std::string ReadFile(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path)) {
        return std::string();
    }
    std::ifstream input(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

#if defined(TOLM_SANITIZER_RUNTIME)
constexpr bool kCatcherAside = true;
#else
constexpr bool kCatcherAside = false;
#endif

class CrashCatcherProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        if (kCatcherAside) {
            GTEST_SKIP() << "the crash catcher stands aside for the sanitizers";
        }
        std::ifstream map(kVictim + ".map", std::ios::binary);
        std::ofstream(folder.Path() + "crash_victim.map", std::ios::binary) << map.rdbuf();
    }

    // Runs the victim in the folder and waits up to a minute for it to end: on a busy machine a start
    // alone can take several seconds, and a crash path that hangs ends by its watchdog after six.
    // meanwhile, when given, runs once the victim has started.
    Outcome Run(std::vector<std::string> arguments, const std::function<void(pid_t)>& meanwhile = nullptr)
    {
        std::string errorPath = folder.Path() + "stderr.txt";
        // Each run's own report, or none.
        if (std::filesystem::is_regular_file(folder.Path() + "crash.txt")) {
            std::filesystem::remove(folder.Path() + "crash.txt");
        }
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t child = 0;
        int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        Outcome outcome;
        if (started != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return outcome;
        }
        if (meanwhile) {
            meanwhile(child);
        }
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "the victim did not end within a minute";
                return outcome;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        outcome.process = child;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        outcome.report = ReadFile(folder.Path() + "crash.txt");
        outcome.errorOutput = ReadFile(errorPath);
        return outcome;
    }

    // Makes the victim that Run starts a copy stripped as the package strips the game: of all but the
    // loader's symbols.
    void StripVictim()
    {
        program = folder.Path() + "crash_victim";
        ASSERT_EQ(std::system(("objcopy --strip-all '" + kVictim + "' '" + program + "'").c_str()), 0);
    }

    TempFolder folder;
    // The victim's program file that Run starts.
    std::string program = kVictim;
};

struct Crash
{
    const char* way;
    std::vector<std::string> options;
    int signal;
    // The start of the exception line, the report's module and a function of the victim on its stack.
    const char* exception;
    const char* module;
    const char* function;
};

void ExpectCompleteReport(const std::string& report, const Crash& crash)
{
    std::smatch line;
    ASSERT_TRUE(std::regex_search(report, line, kExceptionLine)) << report;
    EXPECT_EQ(report.rfind(crash.exception, 0), 0u) << report;
    EXPECT_THAT(report, HasSubstr(std::string("\r\nModule: ") + crash.module + "\r\nLogical Address: "));
    EXPECT_THAT(report, HasSubstr(crash.function));
    EXPECT_THAT(report, HasSubstr("\r\nRAX:"));
    EXPECT_THAT(report, HasSubstr("\r\nRIP:"));
    EXPECT_THAT(report, HasSubstr("\r\nKernel Ver: "));
    // Each line break stored once, and one more at the end.
    EXPECT_EQ(report.find("\r\r"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");
}

} // namespace

TEST_F(CrashCatcherProcess, EveryWayOfCrashingEndsByItsSignalWithAWholeReport)
{
    const Crash crashes[] = {
        {"null-write", {}, SIGSEGV, "Exception: Access Violation (code 0xc0000005)", "crash_victim", "WriteToNull"},
        {"divide", {}, SIGFPE, "Exception: Integer Divide by Zero (code 0xc0000094)", "crash_victim", "DivideByZero"},
        {"abort", {}, SIGABRT, "Unknown exception: (code 0x40000015)", "libc.so.6", "main"},
        {"exception", {}, SIGABRT, "Unknown exception: (code 0xe06d7363)", "crash_victim", "ThrowUncaught"},
        {"stack-overflow", {}, SIGSEGV, "Exception: Stack Overflow (code 0xc00000fd)", "crash_victim", "Recurse"},
        {"illegal",
         {},
         SIGILL,
         "Exception: Illegal Instruction (code 0xc000001d)",
         "crash_victim",
         "ExecuteIllegalInstruction"},
        {"thread", {}, SIGSEGV, "Exception: Access Violation (code 0xc0000005)", "crash_victim", "WriteToNull"},
        {"thread", {"--app"}, SIGSEGV, "Exception: Access Violation (code 0xc0000005)", "crash_victim", "WriteToNull"},
        {"after-app", {}, SIGSEGV, "Exception: Access Violation (code 0xc0000005)", "crash_victim", "~FaultAtExit"},
        {"program-info", {}, SIGSEGV, "Exception: Access Violation (code 0xc0000005)", "crash_victim", "WriteToNull"},
        {"two-threads",
         {"--app"},
         SIGSEGV,
         "Exception: Access Violation (code 0xc0000005)",
         "crash_victim",
         "WriteToNull"},
        {"heap", {}, SIGABRT, "Unknown exception: (code 0x40000015)", "libc.so.6", "CorruptHeap"},
        // The whole report, named from the map, with nothing of it waiting for the heap.
        {"fault-in-allocator",
         {},
         SIGSEGV,
         "Exception: Access Violation (code 0xc0000005)",
         "crash_victim",
         "FaultInsideTheAllocator"},
        {"heap-held",
         {},
         SIGSEGV,
         "Exception: Access Violation (code 0xc0000005)",
         "crash_victim",
         "FaultWhileTheHeapIsHeld"},
        {"heap-locked",
         {},
         SIGSEGV,
         "Exception: Access Violation (code 0xc0000005)",
         "libc.so.6",
         "FaultWithTheHeapLocked"},
        // A thread the program did not start through anything of the crash catcher's.
        {"plain-thread-overflow",
         {},
         SIGSEGV,
         "Exception: Stack Overflow (code 0xc00000fd)",
         "crash_victim",
         "Recurse"},
    };
    for (const Crash& crash : crashes) {
        SCOPED_TRACE(crash.way);
        std::vector<std::string> arguments = crash.options;
        arguments.insert(arguments.begin(), crash.way);
        Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.signal, crash.signal);
        ExpectCompleteReport(outcome.report, crash);
        // One fault reported, however many threads fault.
        EXPECT_EQ(outcome.report.find("\nException: "), std::string::npos);
        EXPECT_EQ(outcome.report.find("\nUnknown exception: "), std::string::npos);
    }
}

// As the package installs a program: stripped of all but the loader's symbols, a few functions of the
// standard library's templates among them, with its map beside it. The frame of the function that
// faulted is named by the map, not after an unrelated function below it.
TEST_F(CrashCatcherProcess, AStrippedProgramNamesItsFramesFromItsMap)
{
    StripVictim();
    Outcome outcome = Run({"null-write"});
    EXPECT_EQ(outcome.signal, SIGSEGV);
    // Frame, program counter, then the name.
    const std::regex namedFrame("\r\n[0-9A-F]{8,16} [0-9A-F]{8,16} \\(anonymous namespace\\)::WriteToNull\\(\\)");
    EXPECT_TRUE(std::regex_search(outcome.report, namedFrame)) << outcome.report;
}

namespace {

// The report's stack lines, "frame pc name" each; a frame named by the map is followed by its source
// line, which is kept with it.
std::vector<std::string> StackLines(const std::string& report)
{
    static const std::regex frame("\r\n[0-9A-F]{8,16} [0-9A-F]{8,16} ([^\r]*(\r\n    [^\r]*)?)\r\nParams:");
    std::vector<std::string> lines;
    for (auto match = std::sregex_iterator(report.begin(), report.end(), frame); match != std::sregex_iterator();
         ++match) {
        lines.push_back((*match)[1].str());
    }
    return lines;
}

// Whether one of the lines starts with the name and a distance into it.
bool Named(const std::vector<std::string>& lines, const std::string& name)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&name](const std::string& line) { return line.rfind(name + "+", 0) == 0; });
}

} // namespace

// A function whose last instruction is a call that never returns leaves its caller's return address
// just past its end, where the next function may start: the C++ runtime's std::terminate and
// __cxa_throw, the C library's __assert_fail, and the victim's own functions that throw. Each is named
// all the same, by the library's symbols or, stripped, by the program's map; and the program's map names
// no code of a library.
TEST_F(CrashCatcherProcess, AFrameThatEndsInACallThatNeverReturnsIsNamedAfterItsFunction)
{
    const struct
    {
        const char* way;
        std::vector<std::string> names;
        // Whether the fault stopped in the C library rather than in the program.
        bool inTheCLibrary;
    } crashes[] = {
        {"exception", {"std::terminate()", "__cxa_throw", "(anonymous namespace)::ThrowUncaught()", "main"}, false},
        {"assert", {"__assert_fail", "(anonymous namespace)::FailAnAssertion()", "main"}, true},
    };
    for (bool stripped : {false, true}) {
        if (stripped) {
            StripVictim();
        }
        for (const auto& crash : crashes) {
            SCOPED_TRACE(std::string(crash.way) + (stripped ? ", stripped" : ""));
            Outcome outcome = Run({crash.way});
            EXPECT_EQ(outcome.signal, SIGABRT);
            std::vector<std::string> lines = StackLines(outcome.report);
            for (const std::string& name : crash.names) {
                EXPECT_TRUE(Named(lines, name)) << name << " in\n" << outcome.report;
            }
            // The C library's place is nothing the program's map knows of.
            EXPECT_TRUE(!crash.inTheCLibrary ||
                        std::regex_search(outcome.report, std::regex("\r\nModule: libc\\.so\\.6\r\nLogical Address: "
                                                                     "[0-9A-F]{4}:[0-9A-F]{8}\r\n")))
                << outcome.report;
        }
    }
}

// A stripped program's frames are named by its map, with their source lines; the C runtime's start
// has no line in the map, and shows none rather than the last line of the function before it.
TEST_F(CrashCatcherProcess, AFrameWithoutALineOfItsOwnShowsNone)
{
    StripVictim();
    Outcome outcome = Run({"null-write"});
    EXPECT_EQ(outcome.signal, SIGSEGV);
    std::vector<std::string> lines = StackLines(outcome.report);
    auto start =
        std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("_start+", 0) == 0; });
    ASSERT_NE(start, lines.end()) << outcome.report;
    EXPECT_EQ(start->find("\r\n"), std::string::npos) << *start;
    auto faulted = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("(anonymous namespace)::WriteToNull()", 0) == 0;
    });
    ASSERT_NE(faulted, lines.end()) << outcome.report;
    EXPECT_THAT(*faulted, HasSubstr("/tests/e2e/victim/CrashVictim.cpp line "));
}

// A fault's signal sent by another process with kill or sigqueue tells of no fault of the victim's:
// the report says who sent it instead of the exception the signal's number stands for.
TEST_F(CrashCatcherProcess, ASignalSentByAnotherProcessIsReportedWithTheSender)
{
    const struct
    {
        int signal;
        bool queued;
        const char* line;
    } sends[] = {
        {SIGFPE, false, "Signal SIGFPE sent by another process (process id "},
        {SIGFPE, true, "Signal SIGFPE sent by another process (process id "},
        {SIGSEGV, false, "Signal SIGSEGV sent by another process (process id "},
        {SIGILL, true, "Signal SIGILL sent by another process (process id "},
    };
    for (const auto& send : sends) {
        SCOPED_TRACE(send.line + std::string(send.queued ? "sigqueue" : "kill"));
        Outcome outcome = Run({"wait-for-signal"}, [&](pid_t child) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!std::filesystem::exists(folder.Path() + "waiting") && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (send.queued) {
                sigqueue(child, send.signal, sigval{});
            } else {
                kill(child, send.signal);
            }
        });
        std::filesystem::remove(folder.Path() + "waiting");
        EXPECT_EQ(outcome.signal, send.signal);
        EXPECT_EQ(outcome.report.rfind(send.line + std::to_string(getpid()) + ") at address ", 0), 0u)
            << outcome.report;
        EXPECT_THAT(outcome.report, HasSubstr("WaitForASignal"));
    }
}

TEST_F(CrashCatcherProcess, TheApplicationAddsItsProgramInformationAndClosesItsDemoWithAFiller)
{
    std::string demo = folder.Path() + "victim.dmo";
    Outcome outcome = Run({"null-write", "--app", "--demo", demo});
    EXPECT_EQ(outcome.signal, SIGSEGV);
    EXPECT_THAT(outcome.report, HasSubstr("\r\n\r\nProduct: Crash Victim\r\n"));
    // Twenty updates after the last event: a filler of 15, then the header of the crash's filler with
    // the 5 left, each filler a 0 bit and command 31, low bit first.
    std::string bytes = ReadFile(demo);
    ASSERT_GE(bytes.size(), 7u);
    EXPECT_EQ(bytes.substr(bytes.size() - 7), std::string("\x14\0\0\0\xEF\x97\x0F", 7));
}

namespace {

uint32_t Long(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    }
    return value;
}

// The demo file's final update count, read past its head (magic, version, seed, product version with
// its 16-bit length, the markers with their length); 0 when the file is too short for one.
uint32_t FinalUpdateCount(const std::string& demo)
{
    size_t at = 12;
    if (demo.size() < at + 2) {
        return 0;
    }
    at += 2 + (uint8_t(demo[at]) | uint8_t(demo[at + 1]) << 8);
    if (demo.size() < at + 4) {
        return 0;
    }
    at += 4 + Long(demo, at);
    return demo.size() < at + 4 ? 0 : Long(demo, at);
}

// Whether the event bits end with a filler's body, a 0 bit and command 31, low bit first: the last bit
// written is the highest one set in the last byte, since the rest of the byte is padding.
bool EndsWithFiller(const std::string& demo)
{
    if (demo.empty() || demo.back() == 0) {
        return false;
    }
    auto bit = [&](size_t index) { return (uint8_t(demo[index / 8]) >> (index % 8)) & 1; };
    size_t last = (demo.size() - 1) * 8 + 7;
    while (!bit(last)) {
        --last;
    }
    return last >= 5 && bit(last - 1) && bit(last - 2) && bit(last - 3) && bit(last - 4) && !bit(last - 5);
}

} // namespace

// A whole application whose main loop runs when a thread of its own faults: the loop stops for the
// crash, or it is held busy and the crash gives up waiting for it after two seconds. Either way the
// report says what the application is, and the demo ends at the crash.
TEST_F(CrashCatcherProcess, ARunningApplicationReportsItselfAndClosesItsDemoWhetherOrNotItsLoopStops)
{
    for (const char* way : {"running-loop-stops", "running-loop-busy"}) {
        SCOPED_TRACE(way);
        std::string demo = folder.Path() + "running.dmo";
        std::filesystem::remove(demo);
        Outcome outcome = Run({way, "--demo", demo});
        EXPECT_EQ(outcome.signal, SIGSEGV);
        ExpectCompleteReport(
            outcome.report,
            {way, {}, SIGSEGV, "Exception: Access Violation (code 0xc0000005)", "crash_victim", "WriteToNull"});
        EXPECT_THAT(outcome.report, HasSubstr("\r\n\r\nProduct: Crash Victim\r\nVersion: "));
        EXPECT_THAT(outcome.report, HasSubstr("\r\nSDL Video Ver: "));
        std::string bytes = ReadFile(demo);
        // The fault comes at the tenth update at the earliest.
        EXPECT_GE(FinalUpdateCount(bytes), 10u);
        EXPECT_TRUE(EndsWithFiller(bytes));
    }
}

// The main thread faults inside the C library's heap with its lock held: the application is still
// asked what it is, and nothing waits for the heap, so no watchdog ends the crash.
TEST_F(CrashCatcherProcess, ACrashWithTheHeapLockedStillHasTheProgramInformation)
{
    Outcome outcome = Run({"heap-locked", "--app"});
    EXPECT_EQ(outcome.signal, SIGSEGV);
    ExpectCompleteReport(outcome.report, {"heap-locked",
                                          {},
                                          SIGSEGV,
                                          "Exception: Access Violation (code 0xc0000005)",
                                          "libc.so.6",
                                          "FaultWithTheHeapLocked"});
    EXPECT_THAT(outcome.report, HasSubstr("\r\n\r\nProduct: Crash Victim\r\nVersion: "));
    EXPECT_THAT(outcome.report, HasSubstr("\r\nPrimary ThreadId: "));
}

// The program information hangs: the watchdog ends the process by its fault's signal, with the report
// already whole on disk.
TEST_F(CrashCatcherProcess, TheWatchdogEndsACrashPathThatHangs)
{
    Outcome outcome = Run({"running-crash-hangs"});
    EXPECT_EQ(outcome.signal, SIGSEGV);
    ExpectCompleteReport(outcome.report, {"running-crash-hangs",
                                          {},
                                          SIGSEGV,
                                          "Exception: Access Violation (code 0xc0000005)",
                                          "crash_victim",
                                          "RunningApp::Update"});
    EXPECT_THAT(outcome.report, Not(HasSubstr("Product:")));
}

// A crash path on a crowded processor takes longer on the clock than the watchdog's six seconds but far
// less of its own time: the watchdog leaves it to finish, program information and all.
TEST_F(CrashCatcherProcess, TheWatchdogLeavesACrashPathThatWaitsForAProcessor)
{
    if (!std::filesystem::exists("/proc/thread-self/schedstat")) {
        GTEST_SKIP() << "this system does not say how long a thread waits for a processor";
    }
    Outcome outcome = Run({"running-crash-starved"});
    EXPECT_EQ(outcome.signal, SIGSEGV);
    EXPECT_THAT(outcome.report, HasSubstr("\r\n\r\nProduct: Crash Victim\r\nVersion: "));
}

TEST_F(CrashCatcherProcess, WithoutAnApplicationTheReportHasNoProgramInformation)
{
    for (const char* way : {"null-write", "after-app"}) {
        SCOPED_TRACE(way);
        Outcome outcome = Run({way});
        EXPECT_EQ(outcome.signal, SIGSEGV);
        EXPECT_THAT(outcome.report, Not(HasSubstr("Product:")));
        EXPECT_THAT(outcome.report, Not(HasSubstr("SDL ")));
    }
}

TEST_F(CrashCatcherProcess, AThreadOfItsOwnIsNamedInTheExceptionLine)
{
    Outcome outcome = Run({"thread"});
    std::smatch line;
    ASSERT_TRUE(std::regex_search(outcome.report, line, kExceptionLine));
    // The faulting thread is not the process's first one, whose id is the process's.
    EXPECT_NE(std::stoul(line[2].str(), nullptr, 16), static_cast<unsigned long>(outcome.process));
    EXPECT_THAT(outcome.errorOutput, HasSubstr("in thread " + line[2].str() + "\r\n"));
}

TEST_F(CrashCatcherProcess, AReportThatCannotBeWrittenGoesWholeToStandardError)
{
    // A folder where the file would go: the file cannot be opened, as in a folder nobody may write to.
    ASSERT_EQ(mkdir((folder.Path() + "crash.txt").c_str(), 0755), 0);
    Outcome outcome = Run({"null-write"});
    EXPECT_EQ(outcome.signal, SIGSEGV);
    ASSERT_TRUE(std::regex_search(outcome.errorOutput, kExceptionLine)) << outcome.errorOutput;
    EXPECT_THAT(outcome.errorOutput, HasSubstr("\r\nModule: crash_victim\r\n"));
    EXPECT_THAT(outcome.errorOutput, HasSubstr("WriteToNull"));
}

TEST_F(CrashCatcherProcess, StderrGetsTheFirstWordBeforeAnythingElseRuns)
{
    Outcome outcome = Run({"stack-overflow"});
    EXPECT_EQ(outcome.errorOutput.rfind("Exception: Stack Overflow (code 0xc00000fd) at address ", 0), 0u);
    EXPECT_THAT(outcome.errorOutput, HasSubstr("\r\nRIP:"));
}
