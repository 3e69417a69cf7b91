// The game's application: its identity, and its start-up on the framework's initialisation chain,
// headless on SDL's dummy driver.
#include "GameFixture.h"
#include "core/PathUtils.h"
#include "game/GameApp.h"
#include "gamewidgets/CustomCursor.h"
#include "platform/FileSystem.h"
#include "platform/SettingsStore.h"
#include "tolm/app/AppFixture.h"
#include "widgets/WidgetManager.h"

using namespace Platform;

namespace {

// The game's identity needs no started application, only the framework's fixture around it.
using LifecycleTest = AppFixture<RecordingApp>;
using GameLifecycleTest = GameFixture;

} // namespace

TEST_F(LifecycleTest, GameIdentityAndScreen)
{
    // Only constructed, never initialised: these are the defaults that start-up begins from.
    GameApp game;
    EXPECT_EQ(game.title, "Quendara v.1.3");
    EXPECT_EQ(game.registryKey, "Tarvel Studio\\Quendara");
    EXPECT_EQ(game.companyName, "Tarvel Studio");
    EXPECT_EQ(game.width, 800);
    EXPECT_EQ(game.height, 600);
    EXPECT_FALSE(game.windowed);
    EXPECT_TRUE(game.autoStartLoadingThread);
}

TEST_F(GameLifecycleTest, GameStartsFullScreenWithSmoothUpdatesAndItsCursorWidget)
{
    WriteStartableData();
    app = std::make_unique<HereGameApp>();
    // windowed is left false, so Init opens full screen.
    app->Init();
    EXPECT_FALSE(app->isWindowedNow);
    EXPECT_TRUE(app->smoothUpdates);
    EXPECT_EQ(app->cursorNumber, 11) << "full screen shows no system pointer";
    ASSERT_TRUE(CustomCursor::RegisteredInstance());
    EXPECT_TRUE(app->widgetManager->HasWidget(CustomCursor::RegisteredInstance()));
    EXPECT_EQ(app->mainWindow->Title(), "Quendara v.1.3");
    // Fractions add up in coreTime: 1.5 + 0.25 = 1.75.
    app->UpdateFraction(1.5f);
    app->UpdateFraction(0.25f);
    EXPECT_DOUBLE_EQ(app->coreTime, 1.75);
    app.reset();
    EXPECT_FALSE(CustomCursor::RegisteredInstance()) << "the application deletes its singletons";
}

TEST_F(GameLifecycleTest, TheGameWritesItsReportsToThePlayersStateFolder)
{
    WriteStartableData();
    app = std::make_unique<HereGameApp>();
    app->Init();
    // The report folder lies under state/ in the test's folder, followed by the two parts of the
    // registry key.
    const std::string reports = temp.Path() + "state/Tarvel Studio/Quendara/";
    EXPECT_EQ(Tolm::GetReportFolder(), reports);
    app->WriteErrorLog("a line");
    // rfind at position 0 checks that the log starts with the written text followed by a space.
    EXPECT_EQ(temp.Read("state/Tarvel Studio/Quendara/ScrError.txt").rfind("a line ", 0), 0u);
    EXPECT_FALSE(Platform::Exists(temp.Path() + "ScrError.txt")) << "nothing is written in the program's folder";
}

TEST_F(GameLifecycleTest, MissingPropertiesFilesAreReportedInLoadingOrder)
{
    // Manifests only, no properties files: each of the three gets its own popup, in the order they
    // are loaded.
    WriteEmptyManifests();
    app = std::make_unique<HereGameApp>();
    app->Init();
    EXPECT_EQ(popups.shown, (std::vector<std::string>{
                                "FATAL ERROR: Unable to open properties file properties\\trans.xml",
                                "FATAL ERROR: Unable to open properties file properties\\language.xml",
                                "FATAL ERROR: Unable to open properties file properties\\game_sets.xml",
                            }));
    EXPECT_TRUE(app->initialised) << "start-up goes on";
}

TEST_F(GameLifecycleTest, LanguageFromTheRegistryPicksItsTranslationWhenThereIsOne)
{
    WriteProperties("trans.xml", "<String id=\"hello\">default</String>");
    WriteProperties("trans_03.xml", "<String id=\"hello\">three</String>");
    WriteProperties("language.xml", "");
    WriteProperties("game_sets.xml", "<Integer id=\"set_total_levels\">40</Integer>");
    WriteEmptyManifests();
    // The same file that Init reads its registry settings from, under config/ in the test's
    // folder.
    SettingsStore store(temp.Path() + "config/Tarvel Studio/Quendara.registry");
    ASSERT_TRUE(store.CreateKey(""));
    // A little-endian DWORD for language 3, which selects trans_03.xml over trans.xml.
    const uint8_t three[4] = {3, 0, 0, 0};
    ASSERT_TRUE(store.SetValue("", "language_id", kRegDword, three, 4));

    app = std::make_unique<HereGameApp>();
    app->Init();
    EXPECT_EQ(app->GetStringProperty("hello", ""), "three");
    EXPECT_EQ(app->GetIntProperty("set_total_levels"), 40);
    EXPECT_TRUE(popups.shown.empty());
    app.reset();

    // There is no trans_04.xml for language 4, so the default translation is used.
    ASSERT_TRUE(store.SetValue("", "language_id", kRegDword, std::vector<uint8_t>{4, 0, 0, 0}.data(), 4));
    app = std::make_unique<HereGameApp>();
    app->Init();
    EXPECT_EQ(app->GetStringProperty("hello", ""), "default");
}

// The options slider spans 0.2 to 1.7; a stored sensitivity outside it is brought to its nearer end.
TEST_F(GameLifecycleTest, AStoredMouseSensitivityIsKeptWithinTheSlidersRange)
{
    const struct
    {
        int32_t stored;
        float read;
    } cases[] = {{1000000000, 1.7f}, {171, 1.7f}, {-100, 0.2f}, {0, 0.2f}, {19, 0.2f}, {50, 0.5f}, {170, 1.7f}};
    SettingsStore store(temp.Path() + "config/Tarvel Studio/Quendara.registry");
    ASSERT_TRUE(store.CreateKey(""));
    for (const auto& c : cases) {
        const uint32_t bits = uint32_t(c.stored);
        // The little-endian bytes of the value's two's complement, so that -100 is stored as a
        // DWORD too.
        const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
        ASSERT_TRUE(store.SetValue("", "MouseSensitivity", kRegDword, bytes, 4));
        app = std::make_unique<HereGameApp>();
        // Only the registry is read; the sensitivity needs no Init.
        app->ReadFromRegistry();
        EXPECT_FLOAT_EQ(app->mouseSensitivity, c.read) << c.stored;
        app.reset();
    }
}
