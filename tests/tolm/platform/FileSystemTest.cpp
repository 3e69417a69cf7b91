/*
 * Tests the platform file layer against a real temporary folder. Paths written with backslashes
 * and in any case resolve to files stored under other casings. Wildcards and directory searches
 * follow the Windows rules, and atomic writes replace a file's final target through symbolic
 * links. Damaged files are moved aside under numbered names. Each fixture test starts from the
 * four files SetUp writes, and other tests check file-time arithmetic, the XDG folder rules and
 * how a program finds its data folder.
 */
#include "platform/FileSystem.h"

#include "platform/Folders.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Platform;

namespace {

class FileSystemTest : public testing::Test
{
protected:
    // The two level files differ in the case of both name and extension, so a lookup that matched
    // case would find only one of them. readme.txt gives *.xml searches a file to leave out, and
    // its three bytes are what the mapping test reads.
    void SetUp() override
    {
        temp.Write("Properties/Trans.xml", "trans");
        temp.Write("Levels/Level001.XML", "one");
        temp.Write("Levels/level002.xml", "two");
        temp.Write("Levels/readme.txt", "txt");
    }

    // Path() ends with a separator, since every test appends relative names to it directly and
    // compares the results as plain strings.
    TempFolder temp;
};

// DiskPath accepts backslashes or slashes in any casing. It returns each existing component
// spelled as on disk, joined by forward slashes, so PROPERTIES\TRANS.XML becomes
// Properties/Trans.xml.
TEST_F(FileSystemTest, WindowsStyleNamesResolveWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Properties/Trans.xml", "Properties/Trans.xml"},
        {"properties\\trans.xml", "Properties/Trans.xml"},
        {"PROPERTIES\\TRANS.XML", "Properties/Trans.xml"},
        {"levels\\LEVEL001.xml", "Levels/Level001.XML"},
        // A component missing in every case is kept as written, with what came before it resolved.
        {"properties\\new\\file.txt", "Properties/new/file.txt"},
    };
    // The temporary folder's prefix passes through unchanged, so only the part after it differs;
    // streaming the name identifies a failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(DiskPath(temp.Path() + c.name), temp.Path() + c.expected) << c.name;
    }
}

TEST_F(FileSystemTest, FilesOpenAndReadThroughWindowsStyleNames)
{
    std::vector<uint8_t> contents;
    ASSERT_TRUE(ReadWholeFile(temp.Path() + "LEVELS\\level002.XML", contents));
    EXPECT_EQ(std::string(contents.begin(), contents.end()), "two");
    EXPECT_TRUE(Exists(temp.Path() + "levels"));
    EXPECT_TRUE(IsDirectory(temp.Path() + "LEVELS"));
    EXPECT_FALSE(Exists(temp.Path() + "levels\\missing.xml"));
    EXPECT_FALSE(ReadWholeFile(temp.Path() + "levels\\missing.xml", contents));
}

// Here * matches any run of characters, even an empty one, and ? matches exactly one, with letters
// compared without case. The pattern must cover the whole name, so image1.png.bak fails *.png,
// while *.* still matches a name with no dot. An empty pattern fails a non-empty name, while *
// matches the empty name.
TEST(WildcardTest, MatchesAsWindowsDoes)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"image1.png", "*.png", true},
        {"IMAGE1.PNG", "*.png", true},
        {"image1.png.bak", "*.png", false},
        {"image1.png", "image?.png", true},
        {"image12.png", "image?.png", false},
        {"noextension", "*.*", true},
        {"a.b.c", "*.c", true},
        {"abc", "a*b*c", true},
        {"acb", "a*b*c", false},
        {"anything", "*", true},
        {"", "*", true},
        {"x", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

// First resolves the folder case-blindly, fills data with the first match and returns a search;
// Next fills the following match, or returns false when none is left. A pattern with no match, or
// a missing folder, gives no search. A wildcard can match a folder, which is then flagged
// kAttributeDirectory.
TEST_F(FileSystemTest, DirectorySearchListsMatchesInNameOrderWithTheirDetails)
{
    FindData data;
    auto search = DirectorySearch::First(temp.Path() + "LEVELS\\*.xml", data);
    ASSERT_TRUE(search);
    EXPECT_EQ(data.fileName, "Level001.XML");
    // The size is 3, the length of "one" written in SetUp. A plain file carries kAttributeNormal
    // and a write time later than the Unix epoch expressed in file-time ticks.
    EXPECT_EQ(data.sizeLow, 3u);
    EXPECT_EQ(data.attributes, kAttributeNormal);
    EXPECT_GT(data.lastWriteTime, UnixTimeToFileTime(0, 0));
    ASSERT_TRUE(search->Next(data));
    EXPECT_EQ(data.fileName, "level002.xml");
    EXPECT_FALSE(search->Next(data));

    EXPECT_FALSE(DirectorySearch::First(temp.Path() + "levels\\*.png", data));
    EXPECT_FALSE(DirectorySearch::First(temp.Path() + "nowhere\\*", data));

    ASSERT_TRUE(DirectorySearch::First(temp.Path() + "propert*", data));
    EXPECT_EQ(data.attributes, kAttributeDirectory);
}

// The eight bytes given replace all five of the old text, reached through a backslash name. When
// the folder does not exist the write fails rather than creating it.
TEST_F(FileSystemTest, AtomicWriteReplacesTheFileWhole)
{
    std::string name = temp.Path() + "Properties\\Trans.xml";
    ASSERT_TRUE(WriteFileAtomically(name, "replaced", 8));
    EXPECT_EQ(temp.Read("Properties/Trans.xml"), "replaced");
    EXPECT_FALSE(WriteFileAtomically(temp.Path() + "no/such/folder/file", "x", 1));
}

// Dotfile managers and synced folders put links where the program keeps its files: a write replaces the
// final target, with the temporary file beside it, and every link on the way stays a link.
TEST_F(FileSystemTest, AtomicWriteThroughLinksReplacesTheFinalTargetAndKeepsTheLinks)
{
    namespace fs = std::filesystem;
    // home/first is a relative link to synced/middle, which is an absolute link to the real file,
    // so the write must follow a chain of two links of both kinds. home/dangling points at a file
    // that does not exist yet.
    temp.Write("synced/deep/target.txt", "old");
    fs::create_directories(temp.Path() + "home");
    fs::create_symlink("../synced/middle", temp.Path() + "home/first");
    fs::create_symlink(temp.Path() + "synced/deep/target.txt", temp.Path() + "synced/middle");
    fs::create_symlink("../synced/deep/absent.txt", temp.Path() + "home/dangling");

    ASSERT_TRUE(WriteFileAtomically(temp.Path() + "home/first", "new", 3));
    ASSERT_TRUE(WriteFileAtomically(temp.Path() + "home/dangling", "made", 4));

    EXPECT_EQ(temp.Read("synced/deep/target.txt"), "new");
    EXPECT_EQ(temp.Read("synced/deep/absent.txt"), "made") << "a dangling link's target is made";
    // Each link keeps its own text, relative or absolute, which shows that only the final targets
    // were replaced.
    EXPECT_EQ(fs::read_symlink(temp.Path() + "home/first"), "../synced/middle");
    EXPECT_EQ(fs::read_symlink(temp.Path() + "synced/middle"), temp.Path() + "synced/deep/target.txt");
    EXPECT_EQ(fs::read_symlink(temp.Path() + "home/dangling"), "../synced/deep/absent.txt");
    // Any name containing .tmp left anywhere under the folder is a temporary file that was neither
    // renamed nor removed; the message shows the first one.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(temp.Path())) {
        if (entry.path().filename().string().find(".tmp") != std::string::npos) {
            left.push_back(entry.path().string());
        }
    }
    EXPECT_TRUE(left.empty()) << left.front();
}

// A named pipe would hold a read until something writes to it, and a device could read for ever: only
// regular files are read, and anything else fails at once, saying what it is.
TEST_F(FileSystemTest, OnlyRegularFilesAreReadAndAnythingElseFailsAtOnce)
{
    const std::string fifo = temp.Path() + "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct
    {
        std::string name;
        std::string reason;
    } cases[] = {
        {fifo, "a named pipe, not a regular file"},
        {"/dev/zero", "not a regular file"},
        {temp.Path() + "levels", "Is a directory"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> contents;
        // errno is captured straight after ReadFileStart, before another call can overwrite it.
        // ReadFailureReason combines it with the name into the expected text: a pipe gets its own
        // wording, /dev/zero the general one, and the folder the system's message for EISDIR.
        const FileReadStatus status = ReadFileStart(c.name, 944, contents);
        const int error = errno;
        EXPECT_EQ(status, FileReadStatus::Failed) << c.name;
        EXPECT_EQ(ReadFailureReason(c.name, error), c.reason) << c.name;
        EXPECT_FALSE(ReadWholeFile(c.name, contents)) << c.name;
        // A write time of 0 and a refused mapping for every non-regular file mean no reader can
        // block on the pipe or read /dev/zero endlessly.
        EXPECT_EQ(FileLastWriteTime(c.name), 0u) << c.name;
        EXPECT_FALSE(MappedFile::Open(c.name)) << c.name;
    }
    std::vector<uint8_t> contents;
    // For a regular file ReadFileStart reads at most the count given, so two bytes of "txt" give
    // "tx". A missing file is reported as Missing, kept apart from Failed.
    EXPECT_EQ(ReadFileStart(temp.Path() + "levels/readme.txt", 2, contents), FileReadStatus::Read);
    EXPECT_EQ(std::string(contents.begin(), contents.end()), "tx");
    EXPECT_EQ(ReadFileStart(temp.Path() + "levels/none.txt", 2, contents), FileReadStatus::Missing);
}

// Each call moves slot.profile to the next free name (.corrupt, then .corrupt.2, then .corrupt.3)
// and returns that name, or an empty string when there is nothing to move. Through a link, the
// target is renamed beside itself as synced/store.corrupt, and the link stays in place, now
// dangling.
TEST_F(FileSystemTest, FilesSetAsideKeepEveryEarlierCopyAndFollowLinks)
{
    namespace fs = std::filesystem;
    for (const char* damage : {"first", "second", "third"}) {
        temp.Write("slot.profile", damage);
        EXPECT_FALSE(SetFileAside(temp.Path() + "slot.profile").empty()) << damage;
    }
    EXPECT_EQ(temp.Read("slot.profile.corrupt"), "first");
    EXPECT_EQ(temp.Read("slot.profile.corrupt.2"), "second");
    EXPECT_EQ(temp.Read("slot.profile.corrupt.3"), "third");
    EXPECT_FALSE(fs::exists(temp.Path() + "slot.profile"));
    EXPECT_EQ(SetFileAside(temp.Path() + "slot.profile"), "") << "nothing to set aside";

    temp.Write("synced/store", "damaged");
    fs::create_symlink("synced/store", temp.Path() + "link");
    EXPECT_EQ(SetFileAside(temp.Path() + "link"), temp.Path() + "synced/store.corrupt");
    EXPECT_EQ(temp.Read("synced/store.corrupt"), "damaged");
    EXPECT_TRUE(fs::is_symlink(temp.Path() + "link")) << "the link stays, to name the file made anew";
}

// A file damaged again and again (a failing disk, a sync tool that writes a bad copy) leaves its oldest copy,
// made from the long-played file, and its newest two, the newest under the highest number; a number is never
// given twice, gaps or not, and names that are no copy of that file stay. The oldest is the lowest number
// left, also when the player has deleted copy 1.
TEST_F(FileSystemTest, FilesSetAsideKeepTheirOldestAndNewestTwoCopies)
{
    namespace fs = std::filesystem;
    // Names are sorted as strings, so corrupt.10 comes before corrupt.8 in the expected listings.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path() + "slots")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // The first damage goes to .corrupt and the nth to .corrupt.n. After each move only .corrupt
    // and the two highest numbers remain, so after twenty moves the listing is .corrupt, .19 and
    // .20.
    for (int start = 1; start <= 20; ++start) {
        temp.Write("slots/slot.profile", "damage " + std::to_string(start));
        EXPECT_EQ(SetFileAside(temp.Path() + "slots/slot.profile"),
                  temp.Path() + "slots/slot.profile.corrupt" + (start == 1 ? "" : "." + std::to_string(start)));
    }
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"slot.profile.corrupt", "slot.profile.corrupt.19", "slot.profile.corrupt.20"}));
    EXPECT_EQ(temp.Read("slots/slot.profile.corrupt"), "damage 1");
    EXPECT_EQ(temp.Read("slots/slot.profile.corrupt.19"), "damage 19");
    EXPECT_EQ(temp.Read("slots/slot.profile.corrupt.20"), "damage 20");

    fs::remove_all(temp.Path() + "slots");
    // Copies are made by hand here. .7 is a numbered copy, while .07, .x, .corrupted and
    // slot1.profile.corrupt are not copies of slot.profile and must stay untouched. The next
    // number follows the highest existing one, so 8 comes after 7.
    for (const char* name : {"slot.profile.corrupt", "slot.profile.corrupt.7", "slot.profile.corrupt.07",
                             "slot.profile.corrupt.x", "slot.profile.corrupted", "slot1.profile.corrupt"}) {
        temp.Write(std::string("slots/") + name, name);
    }
    temp.Write("slots/slot.profile", "eighth");
    EXPECT_EQ(SetFileAside(temp.Path() + "slots/slot.profile"), temp.Path() + "slots/slot.profile.corrupt.8");
    EXPECT_TRUE(fs::exists(temp.Path() + "slots/slot.profile.corrupt.7")) << "one of the newest two";
    temp.Write("slots/slot.profile", "ninth");
    // Making .9 leaves three numbered copies and drops .7, the oldest; .corrupt stays as the
    // oldest copy, and .07 stays because it is not a copy.
    EXPECT_EQ(SetFileAside(temp.Path() + "slots/slot.profile"), temp.Path() + "slots/slot.profile.corrupt.9");
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"slot.profile.corrupt", "slot.profile.corrupt.07", "slot.profile.corrupt.8",
                                        "slot.profile.corrupt.9", "slot.profile.corrupt.x", "slot.profile.corrupted",
                                        "slot1.profile.corrupt"}));
    EXPECT_EQ(temp.Read("slots/slot.profile.corrupt"), "slot.profile.corrupt");
    EXPECT_EQ(temp.Read("slots/slot.profile.corrupt.9"), "ninth");

    // With .corrupt deleted, .8 is the lowest number left and is kept as the oldest. Tenth gets
    // .10 while .9 survives as one of the newest two; eleventh gets .11 and .9 is then removed.
    // Numbers keep rising past the gap, so none is reused.
    fs::remove(temp.Path() + "slots/slot.profile.corrupt");
    for (const char* damage : {"tenth", "eleventh"}) {
        temp.Write("slots/slot.profile", damage);
        SetFileAside(temp.Path() + "slots/slot.profile");
    }
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"slot.profile.corrupt.07", "slot.profile.corrupt.10", "slot.profile.corrupt.11",
                                        "slot.profile.corrupt.8", "slot.profile.corrupt.x", "slot.profile.corrupted",
                                        "slot1.profile.corrupt"}));
    EXPECT_EQ(temp.Read("slots/slot.profile.corrupt.8"), "eighth");
}

// The mapping finds readme.TXT through the case-blind lookup and exposes exactly its three bytes;
// a missing file or a folder gives no mapping.
TEST_F(FileSystemTest, MappedFileShowsTheWholeFile)
{
    auto mapped = MappedFile::Open(temp.Path() + "levels\\readme.TXT");
    ASSERT_TRUE(mapped);
    ASSERT_EQ(mapped->Size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped->Data()), 3), "txt");
    EXPECT_FALSE(MappedFile::Open(temp.Path() + "missing"));
    EXPECT_FALSE(MappedFile::Open(temp.Path() + "levels"));
}

TEST(FileTimeTest, CountsHundredNanosecondTicksSince1601)
{
    // 1970-01-01 is 11644473600 seconds after 1601-01-01.
    EXPECT_EQ(UnixTimeToFileTime(0, 0), 116444736000000000ull);
    // Ticks are 100 nanoseconds long: one second adds 10,000,000 ticks, and 250 nanoseconds adds
    // 250 / 100 = 2, with the remainder dropped.
    EXPECT_EQ(UnixTimeToFileTime(1, 250), 116444736010000002ull);
}

// An absolute XDG variable is used as given, with a slash appended. A relative one is ignored, and
// the folder falls back to .config or .local/state under HOME.
TEST(FoldersTest, FollowTheXdgVariables)
{
    TempFolder temp;
    setenv("XDG_DATA_HOME", temp.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp.Path() + "config").c_str(), 1);
    EXPECT_EQ(UserDataFolder("Tarvel Studio", "Quendara"), temp.Path() + "Tarvel Studio/Quendara/");
    EXPECT_EQ(ConfigFolder(), temp.Path() + "config/");
    // MakeFolders creates both the vendor level and the program level, neither of which exists yet
    // in the fresh folder.
    EXPECT_TRUE(MakeFolders(UserDataFolder("Tarvel Studio", "Quendara")));
    EXPECT_TRUE(IsDirectory(temp.Path() + "Tarvel Studio/Quendara"));
    // A relative XDG path does not count.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(ConfigFolder(), "/home/player/.config/");
    EXPECT_EQ(StateFolder("Tarvel Studio", "Quendara"), "/home/player/.local/state/Tarvel Studio/Quendara/");
    setenv("XDG_STATE_HOME", (temp.Path() + "state").c_str(), 1);
    EXPECT_EQ(StateFolder("Tarvel Studio", "Quendara"), temp.Path() + "state/Tarvel Studio/Quendara/");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
}

// A program in <prefix>/games/ whose <prefix>/share/games/ holds a folder named like the program
// gets that folder as its data folder; any other program gets its own folder. In the odd case a
// file stands where the data folder would be, and it does not count.
TEST(ProgramFolderTest, AnInstalledProgramFindsItsDataFolderBesideAndABuiltOneItsOwnFolder)
{
    TempFolder temp;
    temp.Write("build/quendara", "");
    temp.Write("usr/games/quendara", "");
    temp.Write("usr/share/games/quendara/main.pak", "");
    temp.Write("odd/games/quendara", "");
    temp.Write("odd/share/games/quendara", "a file, not the data folder");
    struct Case
    {
        const char* name;
        std::string program;
        std::string folder;
    } cases[] = {
        {"build tree", temp.Path() + "build/quendara", temp.Path() + "build/"},
        {"installed", temp.Path() + "usr/games/quendara", temp.Path() + "usr/share/games/quendara/"},
        {"no data folder there", temp.Path() + "odd/games/quendara", temp.Path() + "odd/games/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramFolderOf(c.program), c.folder) << c.name;
    }
}

} // namespace
