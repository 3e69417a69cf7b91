// What the FMOD music interface asks of its library, recorded by a stand-in library: modules and sample
// songs played and faded in, volumes scaled by the interface's volume, fades at each update, and the
// library's failures.
#include "sound/FModMusicInterface.h"

#include "RecordingLibraries.h"
#include "platform/FileSystem.h"
#include "sound/FmodLibrary.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The handle the recording library answers a module load with, so later calls on the module record
// this number as their first argument.
constexpr int64_t kModule = 0x5000;
constexpr int64_t kOtherModule = 0x6000;
constexpr int64_t kSample = 0x7000;
// The float 0.01 widened to double, not the double 0.01. As a fade step per Update, a fade from 1
// goes 0.99, 0.98 and so on, so it reaches 0 after 100 updates.
constexpr double kSlow = double(0.01f);

// Builds an expected call to compare against CallLog::calls; the arguments are the numbers Record
// logs, with pointers as their integer values.
LibraryCall Call(const std::string& name, std::vector<int64_t> arguments)
{
    return {name, std::move(arguments)};
}

class FModMusicInterfaceTest : public testing::Test
{
protected:
    // previousFolder is read in the initializer, before the body moves the working folder into
    // temp, so the destructor can move it back.
    FModMusicInterfaceTest() : previousFolder(Platform::CurrentFolder())
    {
        // The sample songs' cache folder is made in the working folder.
        Platform::SetCurrentFolder(temp.Path());
        // Clears calls and answers left by an earlier test before the library is installed, so the
        // construction of the interface is recorded against the default answer of 1.
        CallLog::Reset();
        Platform::InstallLibrary("fmod.dll", RecordingFmodExports());
        music = std::make_unique<Tolm::FModMusicInterface>(Tolm::LoadFmodLibrary(), 0);
    }
    ~FModMusicInterfaceTest() override
    {
        // The interface goes first, while the recording library is still installed, so its
        // teardown calls reach the recording entry points; the log is cleared after that.
        // Restoring the folder last leaves temp, destroyed after this body, no longer the working
        // folder.
        music.reset();
        Platform::InstallDefaultLibraries();
        CallLog::Reset();
        Platform::SetCurrentFolder(previousFolder);
    }

    void LoadModule(int songId, int64_t module)
    {
        // LoadSong answers with the module's handle; without this it would answer 1.
        CallLog::answers["_FMUSIC_LoadSong@4"] = module;
        ASSERT_TRUE(music->LoadMusic(songId, "tune.xm"));
        // Drops the load's own calls so each test sees only the calls that come after it.
        CallLog::calls.clear();
    }

    // The cached copy loads at once here.
    void LoadSampleSong(int songId, bool loop)
    {
        // Sample_Load answers with kSample, which PlaySound then records as its second argument.
        CallLog::answers["_FSOUND_Sample_Load@16"] = kSample;
        ASSERT_TRUE(music->LoadSampleSong(songId, "music\\theme", loop));
        CallLog::calls.clear();
    }

    TempFolder temp;
    std::string previousFolder;
    std::unique_ptr<Tolm::FModMusicInterface> music;
};

TEST_F(FModMusicInterfaceTest, ModulesPlayAtTheInterfaceVolumeFromTheOrder)
{
    LoadModule(1, kModule);
    music->SetVolume(0.5);
    CallLog::calls.clear();
    // At interface volume 0.5 the master volume is 0.5 × 100 = 50, set before play; the order 3 is
    // set after PlaySong. The flag true shows up as SetLooping 1.
    music->PlayMusic(1, 3, true);
    EXPECT_EQ(CallLog::calls, (std::vector<LibraryCall>{Call("_FMUSIC_SetMasterVolume@8", {kModule, 50}),
                                                        Call("_FMUSIC_SetLooping@8", {kModule, 1}),
                                                        Call("_FMUSIC_PlaySong@4", {kModule}),
                                                        Call("_FMUSIC_SetOrder@8", {kModule, 3})}));
    EXPECT_TRUE(music->IsPlaying(1));

    // A module still playing is only turned up; one left at its place is not moved.
    CallLog::calls.clear();
    music->FadeIn(1, -1, kSlow, false);
    EXPECT_EQ(CallLog::calls, (std::vector<LibraryCall>{Call("_FMUSIC_SetMasterVolume@8", {kModule, 50}),
                                                        Call("_FMUSIC_SetLooping@8", {kModule, 2}),
                                                        Call("_FMUSIC_IsPlaying@4", {kModule})}));
    CallLog::calls.clear();
    // With IsPlaying answering 0 the module reads as stopped, so FadeIn plays it again and, given
    // order 0, moves it there.
    CallLog::answers["_FMUSIC_IsPlaying@4"] = 0;
    music->FadeIn(1, 0, kSlow, false);
    EXPECT_EQ(CallLog::Named("_FMUSIC_PlaySong@4").size(), 1u);
    EXPECT_EQ(CallLog::Named("_FMUSIC_SetOrder@8"),
              (std::vector<LibraryCall>{Call("_FMUSIC_SetOrder@8", {kModule, 0})}));
}

TEST_F(FModMusicInterfaceTest, SampleSongsPlayOnTheChannelOfTheirId)
{
    LoadSampleSong(4, true);
    // The channel is the song id, 4, and the volume is 100 at the interface's volume of 1.
    music->PlayMusic(4, 0, false);
    EXPECT_EQ(CallLog::calls,
              (std::vector<LibraryCall>{Call("_FSOUND_PlaySound@8", {4, kSample}),
                                        Call("_FSOUND_SetLoopMode@8", {4, 2}), Call("_FSOUND_SetVolume@8", {4, 100})}));
    // The interface reports a sample song as not playing, whatever the library would answer.
    EXPECT_FALSE(music->IsPlaying(4));

    CallLog::calls.clear();
    // IsPlaying on channel 4 answers the default 1, so the song is not started again; only its
    // volume is set.
    music->FadeIn(4, 0, kSlow, false);
    EXPECT_EQ(CallLog::calls,
              (std::vector<LibraryCall>{Call("_FSOUND_IsPlaying@4", {4}), Call("_FSOUND_SetVolume@8", {4, 100})}));
    CallLog::calls.clear();
    music->PauseMusic(4);
    music->ResumeMusic(4);
    music->StopMusic(4);
    EXPECT_EQ(CallLog::calls,
              (std::vector<LibraryCall>{Call("_FSOUND_SetPaused@8", {4, 1}), Call("_FSOUND_SetPaused@8", {4, 0}),
                                        Call("_FSOUND_StopSound@4", {4})}));
}

// The same steps as the BASS back end's, scaled by 100 and the interface volume 1.
TEST_F(FModMusicInterfaceTest, FadeOutStopsAtSilenceAndFadeOutAllFadesEverySong)
{
    LoadModule(1, kModule);
    LoadModule(2, kOtherModule);
    music->PlayMusic(1, 0, false);
    music->PlayMusic(2, 0, false);
    CallLog::calls.clear();
    // Both modules fade, stepping down by kSlow at each Update and stopping once they reach
    // silence.
    music->FadeOutAll(true, kSlow);
    std::vector<int64_t> volumes;
    for (int update = 0; update < 101; ++update) {
        music->Update();
    }
    for (const LibraryCall& call : CallLog::Named("_FMUSIC_SetMasterVolume@8")) {
        // Only the first module's volumes are kept; the other module's are interleaved with them
        // in the log.
        if (call.arguments[0] == kModule) {
            volumes.push_back(call.arguments[1]);
        }
    }
    // Each of the 101 updates sets a volume. Traced: update 1 gives 1 − 0.01 = 0.99 → 99, update
    // 50 gives 0.5 → 50, update 100 gives 0 → 0.
    ASSERT_EQ(volumes.size(), 101u);
    EXPECT_EQ(volumes[0], 99);
    EXPECT_EQ(volumes[49], 50);
    EXPECT_EQ(volumes[99], 0);
    EXPECT_EQ(
        CallLog::Named("_FMUSIC_StopSong@4"),
        (std::vector<LibraryCall>{Call("_FMUSIC_StopSong@4", {kModule}), Call("_FMUSIC_StopSong@4", {kOtherModule})}));
    CallLog::calls.clear();
    // With both songs stopped, an Update makes no library call at all.
    music->Update();
    EXPECT_TRUE(CallLog::calls.empty());
}

TEST_F(FModMusicInterfaceTest, OnlyTheFirstSongOfAnIdIsKept)
{
    LoadModule(1, kModule);
    // A second load under a taken id fails, whether module or sample song, and the empty log shows
    // the library is not asked.
    EXPECT_FALSE(music->LoadMusic(1, "other.xm"));
    EXPECT_FALSE(music->LoadSampleSong(1, "theme", false));
    EXPECT_TRUE(CallLog::calls.empty());
    // LoadSong answering 0, a null song, makes the load fail.
    CallLog::answers["_FMUSIC_LoadSong@4"] = 0;
    EXPECT_FALSE(music->LoadMusic(2, "missing.xm"));
}

using FmodLibraryDeathTest = FModMusicInterfaceTest;

TEST_F(FmodLibraryDeathTest, AMissingEntryPointEndsTheProgramWithItsQuotedName)
{
    // Drops the interface built by the fixture before its library is replaced.
    music.reset();
    Platform::InstallLibrary("fmod.dll", Without(RecordingFmodExports(), {"_FMUSIC_SetOrder@8"}));
    // Loading ends the process with exit code 0 and a message naming the missing entry point in
    // quotes.
    EXPECT_EXIT(Tolm::LoadFmodLibrary(), testing::ExitedWithCode(0),
                "\"_FMUSIC_SetOrder@8\" function not found in fmod.dll");
}

} // namespace
