// The game's resources at start-up: the manifests read and the first groups loaded on the main thread,
// the count the loading bar fills up to, the loading thread's groups and what happens when one fails.
#include "GameFixture.h"
#include "core/Random.h"
#include "resources/ResourceManager.h"
#include "support/NullSound.h"
#include "support/PngFile.h"

#include <set>
#include <thread>

using Tolm::ResourceManager;

namespace {

// A sound manager that loads nothing: it notes each id it hands out and each file it is asked for,
// in call order, so a test can see which sounds the loading thread loaded and in what order.
class CountingSoundManager : public NullSoundManager
{
public:
    // Always succeeds, so a sound never makes its group fail; the file is appended even when it
    // repeats.
    bool LoadSound(int id, const std::string& file) override
    {
        used.insert(id);
        loaded.push_back(file);
        return true;
    }
    // Frees the id, so GetFreeSoundId can hand it out again.
    void ReleaseSound(int id) override { used.erase(id); }
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    // The lowest id not in use: with 0 and 1 taken it returns 2, and with none taken it returns 0,
    // which is why the one sound loaded below gets id 0.
    int GetFreeSoundId() override
    {
        int id = 0;
        while (used.count(id)) {
            ++id;
        }
        return id;
    }
    // No instance is ever made, so nothing can be played through this manager.
    Tolm::SoundInstance* NewInstance(int) override { return nullptr; }

    // Ids taken by LoadSound and not yet released.
    std::set<int> used;
    // Files in the order LoadSound received them, duplicates kept.
    std::vector<std::string> loaded;
};

// Writes a data set into the fixture's temporary folder and starts the game on it; Loaded checks
// whether an id's image has pixels in the resource manager.
class GameLoadingTest : public GameFixture
{
protected:
    void WriteImage(const std::string& name)
    {
        temp.Write(name, "");
        const uint32_t pixels[4] = {0xFF102030, 0xFF405060, 0x80708090, 0x00000000};
        // A fatal assertion here only returns from this helper, and the test that called it goes
        // on writing the rest of the data set.
        ASSERT_TRUE(PngFile::Write(temp.Path() + name, 2, 2, pixels));
    }
    // One manifest record; the id and path go in unescaped, so they must hold no quote.
    static std::string Image(const std::string& id, const std::string& path)
    {
        return "<Image id=\"" + id + "\" path=\"" + path + "\"/>\n";
    }
    // A data set whose loading-thread groups hold 2 + 0 + 1 + 1 + 1 resources (a program-made picture
    // is declared but not counted) and 1 sound; the board's pictures but `boardPictureLeftOut`.
    void WriteLoadableData(const std::string& boardPictureLeftOut = "")
    {
        WriteStartableData();
        // A file for every picture the manifests below name, except the program-made one, which
        // has no path to read.
        for (const char* name : {"gfx/general.png", "gfx/title.png", "gfx/common1.png", "gfx/common2.png",
                                 "gfx/field.png", "gfx/block.png", "gfx/bonus.png"}) {
            WriteImage(name);
        }
        // Group General is loaded on the main thread at start-up, together with the board's
        // pictures; group Common is the loading thread's, with its 2 pictures.
        temp.Write("properties/resources.xml",
                   "<ResourceManifest>\n<Resources id=\"General\">\n" + Image("IMAGE_GENERAL", "gfx/general.png") +
                       BoardPictures(boardPictureLeftOut) + "</Resources>\n<Resources id=\"Common\">\n" +
                       Image("IMAGE_COMMON1", "gfx/common1.png") + Image("IMAGE_COMMON2", "gfx/common2.png") +
                       "</Resources>\n</ResourceManifest>\n");
        // Group Loading is also loaded at start-up, on the main thread.
        WriteManifest("loading.xml", "Loading", Image("IMAGE_TITLE", "gfx/title.png"));
        WriteManifest("field.xml", "Field", Image("IMAGE_FIELD", "gfx/field.png") + Image("IMAGE_DRAWN", "!program"));
        WriteManifest("blocks.xml", "Blocks", Image("IMAGE_BLOCK", "gfx/block.png"));
        WriteManifest("bonus_panel.xml", "BonusPanel", Image("IMAGE_BONUS", "gfx/bonus.png"));
        // The one sound, which counts only while sound is on: 6 in all with it, 5 without.
        WriteManifest("sounds.xml", "Sounds", "<Sound id=\"SOUND_CLICK\" path=\"sfx/click\"/>\n");
    }
    // In a window: a full-screen window of the dummy driver never has the focus, and the main loop of
    // an inactive application only sleeps.
    HereGameApp& InitGame()
    {
        app = std::make_unique<HereGameApp>();
        app->windowed = true;
        app->Init();
        return *app;
    }
    // A declared image that has not been loaded yet gives nullptr here.
    bool Loaded(const std::string& id) { return app->resourceManager->GetImage(id).GetImage() != nullptr; }
};

} // namespace

TEST_F(GameLoadingTest, StartUpLoadsTheFirstGroupsAndCountsWhatTheLoadingThreadWillLoad)
{
    WriteLoadableData();
    HereGameApp& game = InitGame();
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_TRUE(Loaded("IMAGE_GENERAL"));
    EXPECT_TRUE(Loaded("IMAGE_TITLE"));
    for (const char* id : {"IMAGE_COMMON1", "IMAGE_FIELD", "IMAGE_BLOCK", "IMAGE_BONUS"}) {
        EXPECT_FALSE(Loaded(id)) << id << " is the loading thread's";
    }
    EXPECT_EQ(game.loadingTaskTotal, 6);
    // Nothing is done before the loading thread starts, so the bar stands empty.
    EXPECT_EQ(game.GetLoadingProgress(), 0.0);
}

TEST_F(GameLoadingTest, WithoutSoundTheSoundsAreNeitherCountedNorLoaded)
{
    WriteLoadableData();
    // Written before InitGame, as the total of 5 below shows that start-up has already read the
    // setting.
    temp.Write("config.xml", "<settings><bool name=\"sound\" val=\"false\"/></settings>");
    HereGameApp& game = InitGame();
    EXPECT_EQ(game.loadingTaskTotal, 5);
    // The counting manager replaces the game's after start-up but before the loading thread asks
    // for sounds; the raw pointer stays usable because the game now owns the object.
    auto sounds = std::make_unique<CountingSoundManager>();
    CountingSoundManager* counted = sounds.get();
    game.soundManager = std::move(sounds);
    game.StartLoadingThread();
    game.WaitForLoadingThread();
    // All 5 counted resources are images, and the sound is neither counted nor handed to the sound
    // manager.
    EXPECT_EQ(game.loadingTaskDone, 5);
    EXPECT_TRUE(counted->loaded.empty());
}

TEST_F(GameLoadingTest, LoadingThreadLoadsItsGroupsAndLoadingCompletesOnTheMainThread)
{
    WriteLoadableData();
    HereGameApp& game = InitGame();
    OpenProfile();
    auto sounds = std::make_unique<CountingSoundManager>();
    CountingSoundManager* counted = sounds.get();
    game.soundManager = std::move(sounds);
    // 37 updates: the core clock then reads 370 ms.
    for (int i = 0; i < 37; ++i) {
        game.Update();
    }
    // A part update on top of the 37 full ones; the seed check below still expects 370, so it does
    // not move the core clock.
    game.UpdateFraction(0.5f);

    game.StartLoadingThread();
    game.WaitForLoadingThread();
    // Done equals total, so the progress is exactly 1.0.
    EXPECT_EQ(game.loadingTaskDone, game.loadingTaskTotal);
    EXPECT_EQ(game.GetLoadingProgress(), 1.0);
    for (const char* id : {"IMAGE_COMMON1", "IMAGE_COMMON2", "IMAGE_FIELD", "IMAGE_BLOCK", "IMAGE_BONUS"}) {
        EXPECT_TRUE(Loaded(id)) << id;
    }
    EXPECT_EQ(counted->loaded, std::vector<std::string>{"sfx/click"});
    // Id 0 is the first free id of the counting manager, which held none before.
    EXPECT_EQ(game.resourceManager->GetSoundId("SOUND_CLICK"), 0);
    EXPECT_FALSE(game.loadingCompleted) << "the main thread notices the end in its update";

    // The game's seed is drawn from the core time when the main thread completes the loading.
    SeedRandom(777);
    ASSERT_TRUE(game.RunUpdate());
    EXPECT_TRUE(game.loadingCompleted);
    std::vector<unsigned> drawn;
    for (int i = 0; i < 4; ++i) {
        drawn.push_back(RandomBelow(1000000));
    }
    // Replays the reseed the update should have made from 370 ms.
    SeedRandom(370);
    // The menu opens in the same update, and its town draws its flare chance.
    RandomBelow(150);
    std::vector<unsigned> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back(RandomBelow(1000000));
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(GameLoadingTest, TheLoadingThreadLoadsItsGroupsInTheGamesOrderWhateverTheManifestsOrder)
{
    WriteStartableData();
    // One sound per group, named after it: the sound manager sees the order the groups load in.
    const std::pair<const char*, const char*> manifests[] = {
        {"field.xml", "Field"},
        {"fonts.xml", "Fonts"},
        {"blocks.xml", "Blocks"},
        {"buildings.xml", "Buildings"},
        {"bonus_panel.xml", "BonusPanel"},
        {"sounds.xml", "Sounds"},
        {"town_animation.xml", "TownAnimation"},
    };
    for (const auto& [file, group] : manifests) {
        WriteManifest(file, group, "<Sound id=\"SOUND_" + std::string(group) + "\" path=\"sfx/" + group + "\"/>\n");
    }
    temp.Write("properties/resources.xml",
               "<ResourceManifest>\n<Resources id=\"General\">\n" + BoardPictures() +
                   "</Resources>\n<Resources id=\"Common\">\n"
                   "<Sound id=\"SOUND_Common\" path=\"sfx/Common\"/>\n</Resources>\n</ResourceManifest>\n");
    HereGameApp& game = InitGame();
    // The message, and with it front(), is only evaluated when the list is not empty.
    ASSERT_TRUE(popups.shown.empty()) << popups.shown.front();
    auto sounds = std::make_unique<CountingSoundManager>();
    CountingSoundManager* counted = sounds.get();
    game.soundManager = std::move(sounds);
    game.StartLoadingThread();
    game.WaitForLoadingThread();
    // Common comes first, then Fonts, Buildings and TownAnimation, then the groups in the order
    // Field, Blocks, BonusPanel, Sounds, unlike the order in which the manifests were written.
    EXPECT_EQ(counted->loaded,
              (std::vector<std::string>{"sfx/Common", "sfx/Fonts", "sfx/Buildings", "sfx/TownAnimation", "sfx/Field",
                                        "sfx/Blocks", "sfx/BonusPanel", "sfx/Sounds"}));
}

TEST_F(GameLoadingTest, TheProgressNeverPassesTheWhole)
{
    WriteLoadableData();
    HereGameApp& game = InitGame();
    // Progress is only read from the counters once the thread counts as started.
    game.loadingThreadStarted = true;
    // Done passes the total of 6 by 3, and the progress is held at 1.0.
    game.loadingTaskDone = game.loadingTaskTotal + 3;
    EXPECT_EQ(game.GetLoadingProgress(), 1.0);
    game.loadingTaskDone = 3;
    // 3 of 6 done is half.
    EXPECT_EQ(game.GetLoadingProgress(), 0.5);
    // Put back, as no loading thread ran in this test.
    game.loadingThreadStarted = false;
}

TEST_F(GameLoadingTest, AGroupThatFailsShowsOnePopupAndShutsDownWithoutHanging)
{
    WriteLoadableData();
    // The second picture has no file, so group Blocks fails halfway through.
    WriteManifest("blocks.xml", "Blocks", Image("IMAGE_BLOCK", "gfx/block.png") + Image("IMAGE_GONE", "gfx/gone.png"));
    HereGameApp& game = InitGame();
    game.StartLoadingThread();
    game.WaitForLoadingThread();
    EXPECT_TRUE(game.shutdownRequested);
    EXPECT_TRUE(popups.shown.empty()) << "the loading thread leaves its popup to the main thread";
    // The main thread shows the queued popup and then completes the shutdown.
    game.Process(false);
    EXPECT_EQ(popups.shown, std::vector<std::string>{"FATAL ERROR: Failed to load image: gfx/gone.png"});
    EXPECT_TRUE(game.shutDown);
    EXPECT_TRUE(Loaded("IMAGE_FIELD")) << "the groups before stay loaded";
    EXPECT_TRUE(Loaded("IMAGE_BLOCK"));
    EXPECT_FALSE(Loaded("IMAGE_BONUS")) << "the groups after are never loaded";
    // Common's 2, Field's 1 and IMAGE_BLOCK make 4; the picture that failed is not counted.
    EXPECT_EQ(game.loadingTaskDone, 4);
}

// The board draws its arrow without looking for it: a data set without it fails when the loading ends, as
// a picture that does not load fails, instead of crashing at the first chain.
TEST_F(GameLoadingTest, ADataSetWithoutABoardPictureShowsOnePopupAndShutsDown)
{
    // The board's pictures are written without the arrow, while every picture file is there.
    WriteLoadableData("FIELD_CELL_ARROW");
    HereGameApp& game = InitGame();
    game.StartLoadingThread();
    game.WaitForLoadingThread();
    EXPECT_TRUE(game.shutdownRequested);
    game.Process(false);
    EXPECT_EQ(popups.shown, std::vector<std::string>{"FATAL ERROR: The board's picture FIELD_CELL_ARROW is missing."});
    EXPECT_TRUE(game.shutDown);
    EXPECT_FALSE(game.loadingCompleted) << "no screen is made";
}

TEST_F(GameLoadingTest, AFailureLandingWhileAnEarlierPopupIsUpIsShownBeforeTheShutdown)
{
    WriteLoadableData();
    WriteManifest("blocks.xml", "Blocks", Image("IMAGE_GONE", "gfx/gone.png"));
    HereGameApp& game = InitGame();
    // The main thread has taken the queue and shows its first popup when the loading thread fails.
    popups.whileShown = [&game] {
        if (!game.loadingThreadStarted) {
            game.StartLoadingThread();
            game.WaitForLoadingThread();
        }
    };
    // Raised from another thread, so the popup is queued for the main thread rather than shown at
    // once.
    std::thread([&game] { game.ShowErrorPopup("An earlier error"); }).join();
    // The first call shows the earlier error, and during it the loading thread fails; the second
    // call shows that failure.
    game.Process(false);
    game.Process(false);
    EXPECT_EQ(popups.shown, (std::vector<std::string>{"FATAL ERROR: An earlier error",
                                                      "FATAL ERROR: Failed to load image: gfx/gone.png"}));
    EXPECT_TRUE(game.shutDown);
}

TEST_F(GameLoadingTest, ShuttingDownStopsTheLoadingThreadAfterTheResourceInHand)
{
    WriteLoadableData();
    HereGameApp& game = InitGame();
    // Set before the thread starts, the thread finishes IMAGE_COMMON1, the first of group Common,
    // and then stops.
    game.shutDown = true;
    game.StartLoadingThread();
    game.WaitForLoadingThread();
    EXPECT_EQ(game.loadingTaskDone, 1);
    EXPECT_TRUE(Loaded("IMAGE_COMMON1"));
    EXPECT_FALSE(Loaded("IMAGE_COMMON2"));
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(GameLoadingTest, ManifestErrorsAfterTheFirstAreShownOnceAndStartUpGoesOn)
{
    WriteLoadableData();
    // A field manifest that stops at its second record, then a block manifest read while that error
    // stands: one popup names the first error.
    WriteManifest("field.xml", "Field", Image("IMAGE_FIELD", "gfx/field.png") + "<Image id=\"IMAGE_NO_PATH\"/>\n");
    // Attributes in another order and an extra one still make a valid record: the count below is 1
    // and no second popup appears.
    WriteManifest("blocks.xml", "Blocks", "<Image path=\"gfx/block.png\" id=\"IMAGE_BLOCK\" anim=\"bounce\"/>\n");
    HereGameApp& game = InitGame();
    EXPECT_EQ(popups.shown,
              std::vector<std::string>{"FATAL ERROR: No path specified. on Line 4 in File 'properties\\field.xml'"});
    EXPECT_TRUE(game.initialised);
    // The record read before the error stays declared.
    EXPECT_EQ(game.resourceManager->GetResourceCount("Field"), 1);
    EXPECT_EQ(game.resourceManager->GetResourceCount("Blocks"), 1);
}

TEST_F(GameLoadingTest, TitleGroupErrorsAreShownAndStartUpGoesOn)
{
    WriteLoadableData();
    temp.Write("properties/loading.xml",
               "<ResourceManifest>\n<Resources id=\"Loading\">\n" + Image("IMAGE_GONE", "gfx/gone.png") + "<Sound/>\n");
    HereGameApp& game = InitGame();
    // The parse error is shown first, then the failure to load the missing picture.
    EXPECT_EQ(popups.shown, (std::vector<std::string>{
                                "FATAL ERROR: No path specified. on Line 4 in File 'properties\\loading.xml'",
                                "FATAL ERROR: Failed to load image: gfx/gone.png",
                            }));
    EXPECT_TRUE(game.initialised);
    EXPECT_TRUE(Loaded("IMAGE_GENERAL"));
}

TEST_F(GameLoadingTest, WithoutItsFirstManifestTheGameEndsAfterThePopup)
{
    WriteStartableData();
    temp.Write("properties/resources.xml", "");
    // The death test runs InitGame in a child process and matches its stderr against the text as a
    // regular expression; the dot in the file name matches the backslash of the real path.
    EXPECT_EXIT(InitGame(), testing::ExitedWithCode(0),
                "FATAL ERROR: Expecting ResourceManifest tag on Line 1 in File 'properties.resources.xml'");
}

TEST_F(GameLoadingTest, WithoutGroupGeneralTheGameEndsAfterThePopup)
{
    WriteStartableData();
    // Group General holds only a missing picture and none of the board's.
    WriteManifest("resources.xml", "General", Image("IMAGE_GONE", "gfx/gone.png"));
    EXPECT_EXIT(InitGame(), testing::ExitedWithCode(0), "FATAL ERROR: Failed to load image: gfx/gone.png");
}
