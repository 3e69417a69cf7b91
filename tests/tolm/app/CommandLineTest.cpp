// The command line split into parameters, and the framework's options.
#include "AppFixture.h"
#include "core/PathUtils.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

#include <fstream>

namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Collects the parameters instead of acting on them.
class ParameterApp : public RecordingApp
{
public:
    // Records each name and value in order, so the parsing can be checked without any option being
    // acted on.
    void HandleCommandLineParam(const std::string& name, const std::string& value) override
    {
        parameters.push_back({name, value});
    }
    Parameters parameters;
};

class CommandLineTest : public AppFixture<ParameterApp>
{
protected:
    // Clears the process command line, so that Init in a later test does not read options left
    // behind by this one.
    ~CommandLineTest() override { Platform::SetCommandLine(""); }
};

TEST_F(CommandLineTest, CommandLinesGiveTheirParameters)
{
    struct Case
    {
        const char* name;
        std::string text;
        Parameters expected;
    };
    // Traced cases: "k=a=b" gives k with the value "ab", since the second '=' is dropped and the
    // text on either side is joined. "=v n" gives no parameter, because " n" goes into the
    // nameless value. In "\"a\"b", the closing quote ends a, and b starts a new parameter.
    const Case cases[] = {
        {"quoted value with a space",
         "-record -demofile=\"C:\\demos\\a b.dmo\"",
         {{"-record", ""}, {"-demofile", "C:\\demos\\a b.dmo"}}},
        {"names and values", "a=1 b=2 c", {{"a", "1"}, {"b", "2"}, {"c", ""}}},
        {"several spaces", "a   b", {{"a", ""}, {"b", ""}}},
        {"quoted name with '=' inside", "\"x=y z\" w", {{"x", "y z"}, {"w", ""}}},
        {"a second '=' is dropped", "k=a=b", {{"k", "ab"}}},
        {"a value without a name takes the rest into its value", "=v n", {}},
        {"closing quote ends the parameter", "\"a\"b", {{"a", ""}, {"b", ""}}},
        {"unbalanced quote runs to the end", "n=\"a b", {{"n", "a b"}}},
        {"empty text", "", {}},
        {"bytes above 127 kept", "name=\xE9t\xE9", {{"name", "\xE9t\xE9"}}},
    };
    // ParseCommandLine is given text with no program path in front, unlike ReadCommandLine below,
    // which skips one.
    StartApp();
    for (const Case& c : cases) {
        app->parameters.clear();
        app->ParseCommandLine(c.text);
        EXPECT_EQ(app->parameters, c.expected) << c.name;
    }
}

TEST_F(CommandLineTest, TheProgramPathIsSkippedBeforeTheParameters)
{
    struct Case
    {
        const char* name;
        std::string line;
        Parameters expected;
    };
    const Case cases[] = {
        {"quoted path with spaces", "\"/opt/my game/quendara\" a=1 b", {{"a", "1"}, {"b", ""}}},
        {"unquoted path", "quendara x", {{"x", ""}}},
        {"no parameters", "\"/opt/quendara\"", {}},
        {"no closing quote", "\"/opt/quendara a=1", {}},
    };
    for (const Case& c : cases) {
        // A fresh application for each case, so that its parameters and commandLineRead start
        // empty.
        ParameterApp parsed;
        Platform::SetCommandLine(c.line);
        parsed.ReadCommandLine();
        EXPECT_EQ(parsed.parameters, c.expected) << c.name;
        EXPECT_TRUE(parsed.commandLineRead) << c.name;
    }
}

TEST_F(CommandLineTest, ArgumentsAreQuotedAsWindowsHandsThemOver)
{
    // The program path and the argument containing a space are each quoted whole, and the two-byte
    // UTF-8 é comes back as the single byte \xE9.
    const char* argv[] = {"/opt/quendara", "-record", "-demofile=/tmp/a b.dmo", "caf\xC3\xA9"};
    Platform::SetCommandLineArguments(4, argv);
    EXPECT_EQ(Platform::GetCommandLine(), "\"/opt/quendara\" -record \"-demofile=/tmp/a b.dmo\" caf\xE9");
    ParameterApp parsed;
    parsed.ReadCommandLine();
    EXPECT_EQ(parsed.parameters, (Parameters{{"-record", ""}, {"-demofile", "/tmp/a b.dmo"}, {"caf\xE9", ""}}));
}

class FrameworkOptionsTest : public AppFixture<RecordingApp>
{
protected:
    ~FrameworkOptionsTest() override { Platform::SetCommandLine(""); }

    // Numbered demos are named tolmapp<number>.dmo and live directly in the user data folder.
    std::string DemoFolder() { return Tolm::GetUserDataFolder(); }
    void TouchDemo(int number)
    {
        Platform::MakeFolders(DemoFolder());
        // The content is irrelevant; the file only has to exist.
        std::ofstream(DemoFolder() + "tolmapp" + std::to_string(number) + ".dmo") << "x";
    }
    bool DemoExists(int number) { return Platform::Exists(DemoFolder() + "tolmapp" + std::to_string(number) + ".dmo"); }
};

TEST_F(FrameworkOptionsTest, OptionsSetTheDemoModeFilesAndFolders)
{
    StartApp();
    std::string userData = Tolm::GetUserDataFolder();
    ASSERT_FALSE(userData.empty());
    app->HandleCommandLineParam("-record", "");
    EXPECT_TRUE(app->recordingDemo);
    EXPECT_FALSE(app->playingDemo);
    app->HandleCommandLineParam("-play", "");
    EXPECT_TRUE(app->playingDemo);
    EXPECT_FALSE(app->recordingDemo);
    app->playingDemo = false;

    app->HandleCommandLineParam("-demofile", "x.dmo");
    // A relative name is joined to the user data folder. A drive letter, a '\\' in third place and
    // an absolute path are each kept as given.
    EXPECT_EQ(app->demoFileName, userData + "x.dmo");
    app->HandleCommandLineParam("-demofile", "D:x.dmo");
    EXPECT_EQ(app->demoFileName, "D:x.dmo");
    app->HandleCommandLineParam("-demofile", "ab\\c.dmo");
    EXPECT_EQ(app->demoFileName, "ab\\c.dmo") << "a '\\' third stands for a root";
    app->HandleCommandLineParam("-demofile", "/tmp/y.dmo");
    EXPECT_EQ(app->demoFileName, "/tmp/y.dmo");
    app->HandleCommandLineParam("-demofile", "z");
    EXPECT_EQ(app->demoFileName, userData + "z");

    app->HandleCommandLineParam("-screensaver", "");
    EXPECT_TRUE(app->screenSaverMode);
    app->HandleCommandLineParam("-changedir", "/srv/game");
    EXPECT_EQ(app->programFolder, "/srv/game");
}

TEST_F(FrameworkOptionsTest, NumberedDemosRotateInTheUserDataFolder)
{
    StartApp();
    // The new number is one above the highest demo present: 1 when there are none, and 7 when
    // demos 2 to 6 exist.
    app->HandleCommandLineParam("-recnum", "0");
    EXPECT_EQ(app->demoFileName, DemoFolder() + "tolmapp1.dmo") << "the first numbered demo";
    EXPECT_TRUE(app->recordingDemo);

    for (int number = 2; number <= 6; ++number) {
        TouchDemo(number);
    }
    app->HandleCommandLineParam("-recnum", "0");
    EXPECT_EQ(app->demoFileName, DemoFolder() + "tolmapp7.dmo");
    EXPECT_FALSE(DemoExists(2)) << "five kept: the oldest of five present goes";
    EXPECT_TRUE(DemoExists(3));

    TouchDemo(7);
    // Counting back from the newest, with demos 3 to 7 present, 2 picks the second newest, 6.
    app->HandleCommandLineParam("-playnum", "2");
    EXPECT_EQ(app->demoFileName, DemoFolder() + "tolmapp6.dmo");
    EXPECT_TRUE(app->playingDemo);
    EXPECT_FALSE(app->recordingDemo);
    app->HandleCommandLineParam("-playnum", "junk");
    EXPECT_EQ(app->demoFileName, DemoFolder() + "tolmapp7.dmo") << "no number plays the newest";
    app->playingDemo = false;
}

TEST_F(FrameworkOptionsTest, RotationKeepsWhatItIsToldAndIgnoresOtherNames)
{
    StartApp();
    std::string prefix = DemoFolder() + "tolmapp";
    EXPECT_EQ(Tolm::RotateDemoFiles(prefix, 5, true), 0) << "none present";
    for (int number = 2; number <= 5; ++number) {
        TouchDemo(number);
    }
    Platform::MakeFolders(DemoFolder());
    for (const char* other : {"tolmapp.dmo", "tolmappx3.dmo", "tolmapp99999999999.dmo", "tolmapp-3.dmo"}) {
        std::ofstream(DemoFolder() + other) << "x";
    }
    // The result is the highest number found: 5 for files 2 to 5, with the four other names adding
    // nothing. It is 0 when there are none, as above.
    EXPECT_EQ(Tolm::RotateDemoFiles(prefix, 5, true), 5);
    EXPECT_TRUE(DemoExists(2)) << "four files with five kept: nothing deleted";
    EXPECT_EQ(Tolm::RotateDemoFiles(prefix, 4, false), 5);
    EXPECT_TRUE(DemoExists(2)) << "playback never deletes";
    // With four files and a keep of 4, file 2 is deleted, just as five files with a keep of 5
    // deleted it in the test above.
    EXPECT_EQ(Tolm::RotateDemoFiles(prefix, 4, true), 5);
    EXPECT_FALSE(DemoExists(2));
}

TEST_F(FrameworkOptionsTest, TheFrameworkReadsItsCommandLineDuringInitialisation)
{
    // Set before StartApp, because Init is where the command line is read.
    Platform::SetCommandLine("\"/opt/quendara\" -screensaver -changedir=/nowhere");
    StartApp();
    EXPECT_TRUE(app->screenSaverMode);
    EXPECT_FALSE(app->singleInstance) << "a screen saver may run beside the program";
    EXPECT_EQ(app->programFolder, "/nowhere");
}

TEST_F(FrameworkOptionsTest, AnUnknownOptionIsRefusedAndEndsTheProgram)
{
    StartApp();
    struct EchoSink : Platform::MessageBoxSink
    {
        int Show(Platform::WindowHandle, const std::string& text, const std::string& caption, uint32_t) override
        {
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
            return Platform::IDOK;
        }
    } sink;
    Platform::SetMessageBoxSink(&sink);
    // EXPECT_EXIT runs the call in a child process. The sink echoes the message box to stderr, so
    // the death test can match the fatal text, and the child must exit with code 0.
    EXPECT_EXIT(app->HandleCommandLineParam("-foo", "1"), testing::ExitedWithCode(0),
                "FATAL ERROR: Invalid command line parameter: -foo");
    Platform::SetMessageBoxSink(nullptr);
}

} // namespace
