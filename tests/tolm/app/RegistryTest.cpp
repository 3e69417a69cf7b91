/*
 * Tests the application's persistent settings, which are kept in a file per registry key under the
 * folder named by XDG_CONFIG_HOME. The fixture points that variable at a temporary folder and sets
 * the app's key. Its helpers open the store file directly through SettingsStore, so the checks see
 * what is on disk rather than what the app holds. The tests cover the numbers WriteToRegistry
 * stores, the defaults and flags ReadFromRegistry leaves, values of the wrong type, choosing the
 * key through a property, subkeys in value names, erasing, unusable keys and failed writes. A last
 * test covers GetLocalizedText, which reads through the global application pointer.
 */
#include "app/TolmAppBase.h"
#include "platform/FileSystem.h"
#include "platform/SettingsStore.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace Tolm;
using Platform::Exists;
using Platform::kRegDword;
using Platform::kRegSz;
using Platform::SettingsStore;
using Platform::SettingsValue;

namespace {

// Counts ApplyCursor calls, showing that reading the CustomCursors setting applies the cursors
// once.
class CursorCountingApp : public TolmAppBase
{
public:
    void ApplyCursor() override { ++cursorsApplied; }

    int cursorsApplied = 0;
};

// Builds the four bytes of a DWORD, low byte first: 1 gives {1, 0, 0, 0} and 0xFFFFFFFF gives four
// 0xFF bytes.
std::vector<uint8_t> Dword(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

class RegistryTest : public testing::Test
{
protected:
    RegistryTest()
    {
        // Overwrites any existing value, so each test's store lands in its own temporary folder.
        // The destructor removes the variable again.
        setenv("XDG_CONFIG_HOME", temp.Path().c_str(), 1);
        app.registryKey = "Tarvel Studio\\Quendara";
    }
    ~RegistryTest() override { unsetenv("XDG_CONFIG_HOME"); }

    // Each backslash in the key becomes a folder separator, and the last part gets the .registry
    // suffix.
    std::string StorePath() const { return temp.Path() + "Tarvel Studio/Quendara.registry"; }

    // What the store file holds, read apart from the application.
    SettingsValue Stored(const std::string& subkey, const std::string& name) const
    {
        // A fresh store is opened on each call, so the value is read from the file and not from an
        // open store.
        SettingsStore store(StorePath());
        SettingsValue value;
        EXPECT_TRUE(store.QueryValue(subkey, name, value)) << name;
        return value;
    }

    // Creates the root key, then writes raw bytes with any type. A test uses this to store
    // malformed values that the app itself would never write.
    void Store(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) const
    {
        SettingsStore store(StorePath());
        ASSERT_TRUE(store.CreateKey(""));
        ASSERT_TRUE(store.SetValue("", name, type, data.data(), data.size()));
    }

    TempFolder temp;
    CursorCountingApp app;
};

// Volumes and sensitivity are stored times 100. Muted is 1 because two mutes exceed the one
// automatic mute. ScreenMode is 1 for full screen, and PreferredY of -1 is stored as 0xFFFFFFFF.
// Writing at exit also clears InProgress to 0.
TEST_F(RegistryTest, SettingsWrittenAtExitAreTheDocumentedNumbers)
{
    app.musicVolume = 0.85;
    app.sfxVolume = 0.29;
    app.muteCount = 2;
    app.autoMuteCount = 1;
    app.windowed = false;
    app.preferredX = 120;
    app.preferredY = -1;
    app.customCursors = true;
    app.waitForVSync = false;
    app.mouseSensitivity = 0.53f;
    app.WriteToRegistry();

    struct Case
    {
        const char* name;
        uint32_t expected;
    } cases[] = {
        {"MusicVolume", 85},
        // Rounded, not truncated: 0.29 x 100 and 0.53f x 100 fall just below 29 and 53.
        {"SfxVolume", 29},
        {"Muted", 1},
        {"ScreenMode", 1},
        {"PreferredX", 120},
        {"PreferredY", 0xFFFFFFFF},
        {"CustomCursors", 1},
        {"InProgress", 0},
        {"WaitForVSync", 0},
        {"MouseSensitivity", 53},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stored("", c.name), (SettingsValue{kRegDword, Dword(c.expected)})) << c.name;
    }
}

TEST_F(RegistryTest, MutedOnlyWhenMutedByHandBeyondTheAutomaticMutes)
{
    app.muteCount = 1;
    app.autoMuteCount = 1;
    app.WriteToRegistry();
    // With every mute automatic, the saved setting is unmuted.
    EXPECT_EQ(Stored("", "Muted").data, Dword(0));
}

TEST_F(RegistryTest, SettingsReadBackAsTheyWereWritten)
{
    app.musicVolume = 0.85;
    app.sfxVolume = 0.4;
    app.muteCount = 1;
    app.windowed = true;
    app.preferredX = 20;
    app.preferredY = 30;
    app.customCursors = true;
    app.waitForVSync = true;
    app.mouseSensitivity = 1.0f;
    app.WriteToRegistry();

    CursorCountingApp next;
    next.registryKey = app.registryKey;
    // Set to the opposite of what was stored, so the read visibly changes it.
    next.windowed = false;
    next.ReadFromRegistry();
    EXPECT_TRUE(next.registryRead);
    EXPECT_DOUBLE_EQ(next.musicVolume, 0.85);
    EXPECT_DOUBLE_EQ(next.sfxVolume, 0.4);
    EXPECT_EQ(next.muteCount, 1);
    EXPECT_TRUE(next.windowed);
    EXPECT_EQ(next.preferredX, 20);
    EXPECT_EQ(next.preferredY, 30);
    EXPECT_TRUE(next.customCursors);
    // Reading CustomCursors as true applied the cursors once.
    EXPECT_EQ(next.cursorsApplied, 1);
    EXPECT_TRUE(next.waitForVSync);
    EXPECT_EQ(next.mouseSensitivity, 1.0f);
}

// With no store file, every field keeps its starting value, yet the read still counts as done and
// marks the run in progress.
TEST_F(RegistryTest, MissingValuesKeepTheDefaultsAndTheRunIsFlaggedInProgress)
{
    app.windowed = false;
    app.ReadFromRegistry();
    EXPECT_TRUE(app.registryRead);
    EXPECT_EQ(app.musicVolume, 0.85);
    EXPECT_EQ(app.sfxVolume, 0.85);
    EXPECT_EQ(app.muteCount, 0);
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.preferredX, -1);
    EXPECT_EQ(app.preferredY, -1);
    EXPECT_FALSE(app.customCursors);
    EXPECT_EQ(app.cursorsApplied, 0);
    EXPECT_FALSE(app.waitForVSync);
    EXPECT_EQ(app.mouseSensitivity, 1.0f);
    // The read itself wrote InProgress as 1; the write at exit puts back 0, as the first test
    // shows.
    EXPECT_EQ(Stored("", "InProgress"), (SettingsValue{kRegDword, Dword(1)}));
}

// In screen saver mode the read writes nothing, so no store file comes into being.
TEST_F(RegistryTest, AScreenSaverRunIsNotFlaggedInProgress)
{
    app.screenSaverMode = true;
    app.ReadFromRegistry();
    EXPECT_FALSE(Exists(StorePath()));
}

TEST_F(RegistryTest, ScreenModeZeroStartsInAWindow)
{
    Store("ScreenMode", kRegDword, Dword(0));
    app.windowed = false;
    app.ReadFromRegistry();
    EXPECT_TRUE(app.windowed);
}

// A string-typed volume and a DWORD with only two bytes are both ignored. The typed readers return
// false and leave their output untouched, here 7 and true.
TEST_F(RegistryTest, ValuesOfAnotherTypeAreIgnoredByTheNumberReaders)
{
    Store("MusicVolume", kRegSz, {'5', '0'});
    Store("SfxVolume", kRegDword, {50, 0});
    app.ReadFromRegistry();
    EXPECT_EQ(app.musicVolume, 0.85);
    EXPECT_EQ(app.sfxVolume, 0.85);
    int number = 7;
    bool flag = true;
    EXPECT_FALSE(app.ReadRegistryInt("MusicVolume", number));
    EXPECT_FALSE(app.ReadRegistryBool("MusicVolume", flag));
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(flag);
}

// The RegistryKey property replaces the key set beforehand and is kept with its trailing
// backslash. It still opens the same store, whose 40 reads as 0.4, and nothing is created for the
// old key.
TEST_F(RegistryTest, TheRegistryKeyPropertyChoosesTheKeyWithOrWithoutTrailingSeparator)
{
    Store("MusicVolume", kRegDword, Dword(40));
    app.registryKey = "Other\\Game";
    app.SetStringProperty("RegistryKey", u"Tarvel Studio\\Quendara\\");
    app.ReadFromRegistry();
    EXPECT_EQ(app.registryKey, "Tarvel Studio\\Quendara\\");
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.4);
    EXPECT_FALSE(Exists(temp.Path() + "Other"));
}

TEST_F(RegistryTest, StringsAreStoredWithoutTerminatorAndNamesMayCarryASubkey)
{
    // The part of the name before the backslash is a subkey, here Test3D.
    ASSERT_TRUE(app.WriteRegistryString("Test3D\\RuntimeError", "No device"));
    EXPECT_EQ(Stored("Test3D", "RuntimeError"), (SettingsValue{kRegSz, {'N', 'o', ' ', 'd', 'e', 'v', 'i', 'c', 'e'}}));

    uint32_t type = 0;
    uint8_t data[16] = {};
    // On entry count gives the room in data, and on return it holds the stored length, 9 for "No
    // device".
    uint32_t count = sizeof data;
    ASSERT_TRUE(app.ReadRegistryValue("Test3D\\RuntimeError", type, data, count));
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "No device");
    count = 8;
    EXPECT_FALSE(app.ReadRegistryValue("Test3D\\RuntimeError", type, data, count)) << "larger than the room given";
    count = sizeof data;
    EXPECT_FALSE(app.ReadRegistryValue("RuntimeError", type, data, count)) << "not in the application's key";
}

TEST_F(RegistryTest, IntegersAndFlagsRoundTrip)
{
    ASSERT_TRUE(app.WriteRegistryInt("UserProfile", -3));
    ASSERT_TRUE(app.WriteRegistryInt("Is3D", 1));
    int number = 0;
    bool flag = false;
    ASSERT_TRUE(app.ReadRegistryInt("UserProfile", number));
    EXPECT_EQ(number, -3);
    ASSERT_TRUE(app.ReadRegistryBool("Is3D", flag));
    EXPECT_TRUE(flag);
    // A value that was never written reads as false.
    EXPECT_FALSE(app.ReadRegistryInt("language_id", number));
}

TEST_F(RegistryTest, ErasedValuesAreGone)
{
    ASSERT_TRUE(app.WriteRegistryInt("Is3D", 1));
    app.EraseRegistryValue("Is3D");
    int number = 0;
    EXPECT_FALSE(app.ReadRegistryInt("Is3D", number));
    // Erasing a value that is no longer there is allowed.
    app.EraseRegistryValue("Is3D");
}

TEST_F(RegistryTest, WithoutAKeyNothingIsReadOrWritten)
{
    // The empty key and a key that climbs out of the config folder are both refused. Every write
    // and read fails, and no store file appears at either place checked below.
    for (const char* key : {"", "..\\.."}) {
        app.registryKey = key;
        EXPECT_FALSE(app.WriteRegistryInt("Is3D", 1)) << key;
        EXPECT_FALSE(app.WriteRegistryString("Name", "x")) << key;
        int number = 0;
        EXPECT_FALSE(app.ReadRegistryInt("Is3D", number)) << key;
        app.EraseRegistryValue("Is3D");
        app.muteCount = 0;
        app.WriteToRegistry();
    }
    EXPECT_FALSE(Exists(temp.Path() + "Tarvel Studio"));
    EXPECT_FALSE(Exists(temp.Path() + ".registry"));
}

TEST_F(RegistryTest, AWriteThatCannotReachTheDiskReportsFailure)
{
    // A plain file takes the place where the key's folder must be created, so the store cannot be
    // written.
    temp.Write("Blocked", "a file where the key's folder should be");
    app.registryKey = "Blocked\\Quendara";
    EXPECT_FALSE(app.WriteRegistryInt("Is3D", 1));
    EXPECT_FALSE(app.WriteRegistryString("Test3D\\RuntimeError", "x"));
}

// GetLocalizedText reads a string property of gTolmApp. Constructing a TolmAppBase sets that
// pointer and destroying it sets it back to null, and with no app or no such property the text is
// empty.
TEST(LocalizedTextTest, TextsComeFromTheRunningApplication)
{
    EXPECT_EQ(GetLocalizedText("but_start"), "");
    {
        TolmAppBase app;
        EXPECT_EQ(gTolmApp, &app);
        app.SetStringProperty("but_start", u"Start");
        EXPECT_EQ(GetLocalizedText("but_start"), "Start");
        EXPECT_EQ(GetLocalizedText("lab_score"), "");
    }
    EXPECT_EQ(gTolmApp, nullptr);
}

} // namespace
