// The game's own command line handler, which takes only the start level.
#include "GameFixture.h"
#include "platform/DebugOutput.h"
#include "platform/Process.h"

namespace {

class GameCommandLineTest : public GameFixture
{
protected:
    // Collects what the game writes to the debug output; the fixture installs it for the test's
    // lifetime and removes it afterwards.
    struct Lines : Platform::DebugOutputSink
    {
        void Write(const std::string& text) override { written += text; }
        std::string written;
    };
    GameCommandLineTest() { Platform::SetDebugOutputSink(&lines); }
    ~GameCommandLineTest() override { Platform::SetDebugOutputSink(nullptr); }

    Lines lines;
};

TEST_F(GameCommandLineTest, OnlyAStartLevelTheGameHasIsTakenAndEveryParameterIsLogged)
{
    struct Case
    {
        const char* value;
        int named;
        bool taken;
    };
    // Five levels are shipped, so only values naming 1 to 5 are taken. Text before "level" and
    // after the number is ignored (Xlevel5, level004x), and the cases read at most three
    // characters after it: level99999 names 999 and level-05 names -5.
    const Case cases[] = {
        {"level003", 3, true},   {"Xlevel5", 5, true},    {"level001", 1, true},      {"level004x", 4, true},
        {"level006", 6, false},  {"level012", 12, false}, {"level99999", 999, false}, {"level000", 0, false},
        {"level-05", -5, false}, {"level", 0, false},     {"levelabc", 0, false},
    };
    HereGameApp game;
    for (const Case& c : cases) {
        // Cleared for each case, so that a level taken earlier cannot satisfy a later case.
        game.intProperties.clear();
        game.SetIntProperty("set_total_levels", 5);
        // A refusal goes to stderr as one line, and a taken level writes nothing there.
        testing::internal::CaptureStderr();
        game.HandleCommandLineParam("set_start_level", c.value);
        const std::string refusal = testing::internal::GetCapturedStderr();
        EXPECT_EQ(game.intProperties.count("set_start_level"), c.taken ? 1u : 0u) << c.value;
        EXPECT_EQ(game.GetIntPropertyOr("set_start_level", 0), c.taken ? c.named : 0) << c.value;
        EXPECT_EQ(game.GetIntProperty("set_total_levels"), 5) << c.value << ": the shipped levels stay";
        EXPECT_EQ(refusal, c.taken ? std::string()
                                   : "set_start_level=" + std::string(c.value) + ": this game has no level " +
                                         std::to_string(c.named) + ", only levels 1 to 5; starting without it.\n")
            << c.value;
    }
    game.intProperties.clear();
    game.HandleCommandLineParam("set_start_level", "12");
    EXPECT_FALSE(game.intProperties.count("set_start_level")) << "without \"level\" nothing changes";

    // Every parameter, known or not, is logged as one line ending in \r\n.
    lines.written.clear();
    game.HandleCommandLineParam("-foo", "");
    game.HandleCommandLineParam("-record", "");
    EXPECT_FALSE(game.recordingDemo) << "the framework's options do not reach the framework";
    EXPECT_EQ(lines.written, "theParamName = \"-foo\", theParamValue = \"\"\r\n"
                             "theParamName = \"-record\", theParamValue = \"\"\r\n");
}

TEST_F(GameCommandLineTest, TheGameReadsItsCommandLineAfterItsProperties)
{
    WriteStartableData();
    WriteProperties("game_sets.xml", "<Integer id=\"set_total_levels\">40</Integer>");
    // The start level is checked against the 40 levels from game_sets.xml, which are read before
    // the command line; -screensaver is not handed on to the framework either.
    Platform::SetCommandLine("\"/opt/quendara\" -screensaver set_start_level=level040");
    app = std::make_unique<HereGameApp>();
    app->Init();
    // Reset so that this command line does not reach later tests.
    Platform::SetCommandLine("");
    EXPECT_FALSE(app->screenSaverMode);
    EXPECT_EQ(app->GetIntProperty("set_start_level"), 40) << "the properties' last level";
    EXPECT_EQ(app->GetIntProperty("set_total_levels"), 40);
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
