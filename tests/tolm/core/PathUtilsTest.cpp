/*
 * Checks the path string helpers, resolution of relative paths against a base folder, folder
 * creation and case-insensitive lookup in a temporary folder, the stored user data folder and the
 * re-entrant critical section. Most tests run a table of inputs and expected results and tag each
 * failure with its input.
 */
#include "core/PathUtils.h"

#include "core/CriticalSection.h"
#include "core/SystemVersion.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Tolm;

TEST(PathSplittingTest, TakesWhicheverSeparatorStandsLast)
{
    EXPECT_EQ(StripDirectory("a/b\\c.txt"), "c.txt");
    EXPECT_EQ(StripDirectory("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(StripDirectory("c.txt"), "c.txt");
    // A path that ends in a separator has no file name left.
    EXPECT_EQ(StripDirectory("dir/"), "");

    // Only the last dot after the last separator starts the extension, so "d.e.png" loses only
    // ".png".
    EXPECT_EQ(GetFileName("a/b.c\\d.e.png", true), "d.e");
    EXPECT_EQ(GetFileName("a/b.c\\d.e.png", false), "d.e.png");
    // A dot before the last separator is not an extension.
    EXPECT_EQ(GetFileName("a.b/c", true), "c");
    EXPECT_EQ(GetFileName("noext", true), "noext");

    EXPECT_EQ(GetFileDirectory("a\\b/c.txt", false), "a\\b");
    EXPECT_EQ(GetFileDirectory("a\\b/c.txt", true), "a\\b/");
    // A bare file name has no directory, and no separator is added to the empty result.
    EXPECT_EQ(GetFileDirectory("c.txt", true), "");
}

TEST(PathSplittingTest, TrailingSeparatorsAreAddedAndRemovedOneAtATime)
{
    // Each call removes only one separator, so "dir//" keeps one.
    EXPECT_EQ(RemoveTrailingSlash("dir//"), "dir/");
    EXPECT_EQ(RemoveTrailingSlash("dir\\"), "dir");
    EXPECT_EQ(RemoveTrailingSlash("dir"), "dir");
    EXPECT_EQ(RemoveTrailingSlash(""), "");

    EXPECT_EQ(AddTrailingSlash("dir", true), "dir\\");
    EXPECT_EQ(AddTrailingSlash("dir", false), "dir/");
    // A path that already ends in either separator is left as it is, whichever one the flag asks
    // for.
    EXPECT_EQ(AddTrailingSlash("dir/", true), "dir/");
    EXPECT_EQ(AddTrailingSlash("dir\\", false), "dir\\");
    // An empty path gets no separator, so it does not turn into a root.
    EXPECT_EQ(AddTrailingSlash("", true), "");
}

TEST(ResolvePathTest, WorksOutRelativePathsAgainstTheBaseFolder)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* resolved;
    } cases[] = {
        {"..\\img\\a.png", "fonts\\big\\", "fonts\\img\\a.png"},
        {"C:\\x.png", "fonts\\", "C:\\x.png"},
        {"a.png", "fonts/big", "fonts/big/a.png"},
        {"./a.png", "fonts/", "fonts/a.png"},
        // A '\' in either text makes every separator a '\'.
        {"sub/a.png", "fonts\\", "fonts\\sub\\a.png"},
        {"sub\\a.png", "fonts/", "fonts\\sub\\a.png"},
        {"../../a.png", "fonts/big/", "a.png"},
        {"..\\a.png", "D:\\data\\fonts\\", "D:\\data\\a.png"},
        {"x//y.png", "b/", "b/x//y.png"},
        {"a.png", "", "a.png"},
        // Nothing left to climb out of: the ".." stays.
        {"../a.png", "", "../a.png"},
        {"../../a.png", "fonts/", "../a.png"},
        {"../a.png", "../up/", "../a.png"},
        {"../../a.png", "../up/", "../../a.png"},
    };
    // Each ".." drops the base's last folder: "..\\img\\a.png" in "fonts\\big\\" loses "big" and
    // gives "fonts\\img\\a.png". An absolute path such as "C:\\x.png" ignores the base.
    for (const Case& c : cases) {
        EXPECT_EQ(ResolvePath(c.path, c.base), c.resolved) << c.path << " in " << c.base;
    }
}

TEST(PathOnDiskTest, MakeDirectoriesCreatesEveryFolderAlongThePath)
{
    TempFolder temp;
    MakeDirectories(temp.Path() + "one\\two/three");
    // Both '\\' and '/' separators start a new level.
    EXPECT_TRUE(Platform::IsDirectory(temp.Path() + "one/two/three"));
    // Existing folders are passed over.
    MakeDirectories(temp.Path() + "one\\two/three");
    EXPECT_TRUE(Platform::IsDirectory(temp.Path() + "one/two/three"));
}

TEST(PathOnDiskTest, PathExistsForFilesAndFoldersInAnyCase)
{
    TempFolder temp;
    temp.Write("Data/Level001.xml", "x");
    // The lookup ignores case in every part, here "data" for the stored "Data" folder.
    EXPECT_TRUE(PathExists(temp.Path() + "data"));
    EXPECT_TRUE(PathExists(temp.Path() + "DATA\\level001.XML"));
    EXPECT_FALSE(PathExists(temp.Path() + "data\\missing.xml"));
    EXPECT_FALSE(PathExists(temp.Path() + "nothing\\here"));
}

TEST(UserDataFolderTest, SetFolderGetsATrailingBackslash)
{
    // The expected stored values hold for a Vista-or-later, non-9x system, and the test stops
    // otherwise.
    ASSERT_TRUE(IsWindowsVistaOrLater());
    ASSERT_FALSE(IsWindows9x());
    struct Case
    {
        const char* folder;
        const char* stored;
    } cases[] = {
        {"/home/u/data", "/home/u/data\\"},
        {"/home/u/data/", "/home/u/data/"},
        {"C:\\Data\\", "C:\\Data\\"},
        // No folder stays no folder, rather than the root.
        {"", ""},
    };
    for (const Case& c : cases) {
        // A folder with no trailing separator gets a '\\', even on a '/' style path; one that
        // already ends in '/' or '\\' is stored unchanged.
        SetUserDataFolder(c.folder);
        EXPECT_EQ(GetUserDataFolder(), c.stored) << c.folder;
    }
}

TEST(CriticalSectionTest, TheHoldingThreadMayEnterAgainAndTheGuardReleasesIt)
{
    CriticalSection section;
    {
        // The thread holding the section enters it a second time without blocking.
        CriticalSectionGuard outer(section);
        CriticalSectionGuard inner(section);
    }
    bool entered = false;
    // Another thread can enter only if both guards released the section when they left scope;
    // otherwise join would wait for ever.
    std::thread other([&] {
        CriticalSectionGuard guard(section);
        entered = true;
    });
    other.join();
    EXPECT_TRUE(entered);
}
