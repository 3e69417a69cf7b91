/*
 * Tests the file layer that serves reads from added archives and falls back to the disk. It covers
 * lookup by folded name, which archive wins when two hold a name, stdio-like reads, seeks and line
 * reads on entries, and pattern searches that list archive entries before disk files.
 * NormalizePakPath folds each name into a key. A key found in an added archive opens a handle on
 * that entry. Write modes, names too long for a key, missing entries and entries whose data lies
 * outside the archive open the disk file instead, with a null entry. Each fixture test runs with
 * the current folder moved into a temporary folder.
 */
#include "core/PakInterface.h"

#include "ReferencePak.h"
#include "support/TempFolder.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace Tolm;

namespace {

// Each test runs inside its own folder, as the game runs inside its program folder, with an
// interface of its own.
class PakInterfaceTest : public testing::Test
{
protected:
    // TearDown puts the previous folder back; until then relative names resolve inside temp.
    void SetUp() override
    {
        previousFolder = Platform::CurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(temp.Path()));
    }

    void TearDown() override { Platform::SetCurrentFolder(previousFolder); }

    void WriteArchive(const std::string& name, const std::vector<ReferencePak::Entry>& entries)
    {
        temp.Write(name, ReferencePak::Archive(entries));
    }

    // Everything the file holds, or nothing when it cannot be opened.
    std::optional<std::string> Contents(const std::string& name, const char* mode = "rb")
    {
        // FOpen gives null when neither an archive entry nor a disk file can be opened.
        PakFileHandle* file = pak.FOpen(name.c_str(), mode);
        if (!file) {
            return std::nullopt;
        }
        std::string contents;
        // Seven-byte blocks make reads end mid-entry and leave a short last block: 20000 bytes
        // give 2857 full blocks and one of 1.
        char block[7];
        int got;
        // Stops at the first read that returns 0 or less.
        while ((got = pak.FRead(block, 1, sizeof block, file)) > 0) {
            contents.append(block, size_t(got));
        }
        pak.FClose(file);
        return contents;
    }

    TempFolder temp;
    PakInterface pak;
    std::string previousFolder;
};

TEST_F(PakInterfaceTest, LaterArchiveServesANameBothHold)
{
    WriteArchive("main.pak", {{"Data\\Img.png", "from main"}, {"only\\main.txt", "main only"}});
    // Keys ignore case: the archive added later wins, and within one archive the later of two
    // equal keys wins.
    WriteArchive("other.pak", {{"DATA\\IMG.PNG", "from other"}, {"twice.txt", "first"}, {"TWICE.TXT", "second"}});
    ASSERT_TRUE(pak.AddPakFile("main.pak"));
    ASSERT_TRUE(pak.AddPakFile("other.pak"));
    EXPECT_EQ(Contents("data\\img.png"), "from other");
    EXPECT_EQ(Contents("only/main.txt"), "main only");
    EXPECT_EQ(Contents("twice.txt"), "second");
}

// Something may cut the archive shorter while the game runs (an update in place, a sync tool, a restore):
// the game goes on with the bytes it started with, where a mapping of the file would end it with SIGBUS
// at the first read past the new end.
TEST_F(PakInterfaceTest, AnArchiveCutShortWhileInUseStillServesWhatItHeld)
{
    const std::string layout(12 * 17, '1');
    WriteArchive(
        "main.pak",
        {{"levels\\level001.level", layout}, {"big.bin", std::string(20000, 'x')}, {"tail.txt", "the last entry"}});
    ASSERT_TRUE(pak.AddPakFile("main.pak"));
    // The archive is cut to nothing after it was added.
    ASSERT_EQ(truncate((temp.Path() + "main.pak").c_str(), 0), 0);
    EXPECT_EQ(Contents("levels\\level001.level"), layout);
    EXPECT_EQ(Contents("big.bin"), std::string(20000, 'x'));
    EXPECT_EQ(Contents("tail.txt"), "the last entry");
}

TEST_F(PakInterfaceTest, DifferentSpellingsOfANameOpenTheSameEntry)
{
    WriteArchive("main.pak", {{"DATA\\IMG.PNG", "image"}});
    ASSERT_TRUE(pak.AddPakFile("main.pak"));
    // Separators of either kind, doubled separators, ".." parents and a path through the current
    // folder all fold to the same key.
    const std::string names[] = {
        "Data/Img.png",         "data\\img.png",       "DATA//IMG.PNG",
        "X\\..\\DATA\\IMG.PNG", "data/sub/../IMG.png", Platform::CurrentFolder() + "/data/img.png",
    };
    for (const std::string& name : names) {
        EXPECT_EQ(Contents(name), "image") << name;
    }
    // A "." segment stays in the key, so this name matches no entry, and no such disk file exists
    // either.
    EXPECT_EQ(Contents("data\\.\\img.png"), std::nullopt);
}

TEST(NormalizePakPathTest, FoldsSeparatorsParentsAndCase)
{
    struct Case
    {
        std::string name;
        std::string key;
    } cases[] = {
        {"data/sub/../IMG.png", "DATA\\IMG.PNG"},
        {"a\\b\\..\\..\\c", "C"},
        {"a\\..\\..\\c", "C"},
        {"a\\b\\..", "A\\"},
        // Two dots after a separator stand for the parent whatever follows them.
        {"a\\..b", "B"},
        {"..\\x", "..\\X"},
        {"x.y/./z", "X.Y\\.\\Z"},
        {"\\\\lead//twice", "\\LEAD\\TWICE"},
        {"/elsewhere/x", "\\ELSEWHERE\\X"},
        {Platform::CurrentFolder() + "/Data/x", "DATA\\X"},
        {"", ""},
        {std::string(255, 'n'), std::string(255, 'N')},
        {std::string(300, 'n') + "\\..\\x", "X"},
    };
    // Whether a name fits depends on its length before folding: the last case is 306 characters
    // and is refused, though it would fold to "X".
    for (const Case& c : cases) {
        std::string key;
        // "a\\b\\.." drops b but keeps the separator before it, giving "A\\"; in "a\\..\\..\\c"
        // the second parent has nothing left to remove and simply drops out; "..\\x" has no
        // separator before its dots and is kept.
        bool fits = NormalizePakPath(c.name, key);
        EXPECT_EQ(fits, c.name.size() <= 255) << c.name;
        if (fits) {
            EXPECT_EQ(key, c.key) << c.name;
        }
    }
}

TEST_F(PakInterfaceTest, NameLongerThanAnyStoredNameIsLookedUpOnDiskOnly)
{
    // 100 + 1 + 100 + 1 + 100 = 302 characters, over the 255 a key may hold.
    std::string folders = std::string(100, 'a') + "/" + std::string(100, 'b') + "/";
    std::string name = folders + std::string(100, 'c');
    temp.Write(name, "disk");
    std::string key;
    EXPECT_FALSE(NormalizePakPath(name, key));
    EXPECT_EQ(Contents(name), "disk");

    Platform::FindData data;
    // A pattern too long for a key still searches the disk folder.
    PakFindHandle* search = pak.FindFirstFile((folders + "c*").c_str(), &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.fileName, std::string(100, 'c'));
    pak.FindClose(search);
}

TEST_F(PakInterfaceTest, WriteModesAndMissingEntriesGoToTheDisk)
{
    WriteArchive("main.pak", {{"data\\img.png", "archive"}});
    temp.Write("data/img.png", "disk");
    temp.Write("data/disk-only.txt", "only on disk");
    ASSERT_TRUE(pak.AddPakFile("main.pak"));
    EXPECT_EQ(Contents("data\\img.png", "rb"), "archive");
    // Mode letters are matched without regard to case, and "rb", "RT" and "r" all read from the
    // archive.
    EXPECT_EQ(Contents("data\\img.png", "RT"), "archive");
    EXPECT_EQ(Contents("data\\img.png", "r"), "archive");
    // "r+" allows writing, so it opens the disk file.
    EXPECT_EQ(Contents("data\\img.png", "r+"), "disk");
    // The disk lookup ignores case too.
    EXPECT_EQ(Contents("DATA\\Disk-Only.TXT"), "only on disk");
    EXPECT_EQ(Contents("data\\missing.txt"), std::nullopt);

    // A write mode opens the disk file with no entry. "w" empties that file, yet later reads of
    // the name still come from the archive.
    PakFileHandle* written = pak.FOpen("data\\img.png", "w");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->entry, nullptr);
    pak.FClose(written);
    EXPECT_EQ(temp.Read("data/img.png"), "");
    EXPECT_EQ(Contents("data\\img.png"), "archive");
}

TEST_F(PakInterfaceTest, ArchiveIsNotOneOfItsOwnEntries)
{
    WriteArchive("main.pak", {{"a.txt", "a"}});
    ASSERT_TRUE(pak.AddPakFile("main.pak"));
    // Read through the layer, the archive is the file on the disk, byte for byte.
    EXPECT_EQ(Contents("main.pak"), temp.Read("main.pak"));
    EXPECT_EQ(Contents(temp.Path() + "main.pak"), temp.Read("main.pak"));
}

TEST_F(PakInterfaceTest, SeeksAreClampedIntoTheEntry)
{
    WriteArchive("main.pak", {{"ten.bin", "0123456789"}});
    ASSERT_TRUE(pak.AddPakFile("main.pak"));
    // Positions are clamped to 0..10; LONG_MAX and LONG_MIN from position 3 clamp to the two ends
    // rather than wrapping.
    struct Case
    {
        const char* what;
        long startAt;
        long offset;
        int origin;
        long position;
    } cases[] = {
        {"end", 3, 0, SEEK_END, 10},
        {"before the start", 3, -5, SEEK_SET, 0},
        {"beyond the end", 3, 100, SEEK_SET, 10},
        {"forward from the current", 3, 2, SEEK_CUR, 5},
        {"back from the end", 3, -3, SEEK_END, 7},
        {"far beyond the end", 3, LONG_MAX, SEEK_CUR, 10},
        {"far before the start", 3, LONG_MIN, SEEK_CUR, 0},
        {"unknown origin", 3, 4, 7, 3},
    };
    PakFileHandle* file = pak.FOpen("ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    for (const Case& c : cases) {
        // Each case starts from position 3. Every seek returns 0, even one that is clamped or has
        // an unknown origin, and an unknown origin leaves the position where it was.
        ASSERT_EQ(pak.FSeek(file, c.startAt, SEEK_SET), 0);
        EXPECT_EQ(pak.FSeek(file, c.offset, c.origin), 0) << c.what;
        EXPECT_EQ(pak.FTell(file), c.position) << c.what;
        // Unlike stdio, FEof reports 1 whenever the position is at the end, even when a seek put
        // it there.
        EXPECT_EQ(pak.FEof(file), c.position == 10 ? 1 : 0) << c.what;
    }
    pak.FSeek(file, 7, SEEK_SET);
    char byte = 0;
    EXPECT_EQ(pak.FRead(&byte, 1, 1, file), 1);
    EXPECT_EQ(byte, '7');
    pak.FClose(file);
}

TEST_F(PakInterfaceTest, ReadsStopAtTheEndOfTheEntryInWholeItems)
{
    // next.bin lies right behind ten.bin in the archive, so a read past the end would show its
    // bytes.
    WriteArchive("main.pak", {{"ten.bin", "0123456789"}, {"next.bin", "NEXT"}});
    ASSERT_TRUE(pak.AddPakFile("main.pak"));
    PakFileHandle* file = pak.FOpen("ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    // Three items of 4 bytes ask for 12 of the 10 bytes: 2 whole items are counted, yet all 10
    // bytes are copied and the position reaches the end.
    EXPECT_EQ(pak.FRead(buffer, 4, 3, file), 2);
    EXPECT_EQ(std::string(buffer), "0123456789");
    EXPECT_EQ(pak.FTell(file), 10);
    EXPECT_EQ(pak.FRead(buffer, 1, 1, file), 0);
    // A zero or negative size, or a zero count, reads nothing.
    EXPECT_EQ(pak.FRead(buffer, 0, 5, file), 0);
    EXPECT_EQ(pak.FRead(buffer, 5, 0, file), 0);
    EXPECT_EQ(pak.FRead(buffer, -1, 5, file), 0);
    pak.FSeek(file, 8, SEEK_SET);
    // From position 8 only 2 of the 5 one-byte items remain.
    EXPECT_EQ(pak.FRead(buffer, 1, 5, file), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    pak.FClose(file);
}

TEST_F(PakInterfaceTest, CharacterReadsDropCarriageReturnsAndUnGetCStepsBack)
{
    WriteArchive("main.pak", {{"text.txt", "A\r\nB"}});
    ASSERT_TRUE(pak.AddPakFile("main.pak"));
    PakFileHandle* file = pak.FOpen("text.txt", "rb");
    ASSERT_NE(file, nullptr);
    // At position 0 UnGetC answers the character, but the position stays 0.
    EXPECT_EQ(pak.UnGetC('z', file), 'z');
    EXPECT_EQ(pak.FTell(file), 0);
    EXPECT_EQ(pak.FGetC(file), 'A');
    // The carriage return is skipped even though the entry was opened with "rb".
    EXPECT_EQ(pak.FGetC(file), '\n');
    EXPECT_EQ(pak.FEof(file), 0);
    EXPECT_EQ(pak.FGetC(file), 'B');
    // FEof turns 1 as soon as the last byte is read, before any read fails.
    EXPECT_EQ(pak.FEof(file), 1);
    EXPECT_EQ(pak.FGetC(file), -1);
    // Nothing is stored by UnGetC: the byte before the position is read again.
    EXPECT_EQ(pak.UnGetC('x', file), 'x');
    EXPECT_EQ(pak.FEof(file), 0);
    EXPECT_EQ(pak.FGetC(file), 'B');
    pak.FClose(file);
}

TEST_F(PakInterfaceTest, LineReadsStopAfterALineFeedOrAFullBuffer)
{
    struct Case
    {
        const char* what;
        std::string contents;
        int length;
        std::vector<std::optional<std::string>> lines;
    } cases[] = {
        {"full buffers", "ABCDEF", 4, {"ABC", "DEF", std::nullopt}},
        {"carriage returns dropped", "AB\r\nCD", 4, {"AB\n", "CD", std::nullopt}},
        {"lines", "one\ntwo\n", 80, {"one\n", "two\n", std::nullopt}},
        {"only carriage returns", "\r\r", 4, {std::nullopt}},
        {"room for the terminator only", "X", 1, {"", ""}},
        {"no room at all", "X", 0, {std::nullopt}},
        {"negative length", "X", -3, {std::nullopt}},
    };
    // FGetS writes at most length - 1 characters, and dropped carriage returns do not count:
    // "AB\r\nCD" with 4 gives "AB\n", then "CD". A read that meets only carriage returns gives
    // null. A length of 1 writes just the terminator and consumes nothing, so it yields "" again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteArchive("main.pak", {{"lines.txt", c.contents}});
        // main.pak is rewritten for each case, so each case adds it to a fresh layer.
        PakInterface layer;
        ASSERT_TRUE(layer.AddPakFile("main.pak"));
        PakFileHandle* file = layer.FOpen("lines.txt", "r");
        ASSERT_NE(file, nullptr);
        for (const std::optional<std::string>& expected : c.lines) {
            char buffer[80];
            // The '#' filling makes a missing terminator show up in the string comparison.
            std::fill(std::begin(buffer), std::end(buffer), '#');
            char* line = layer.FGetS(buffer, c.length, file);
            if (!expected) {
                EXPECT_EQ(line, nullptr);
                continue;
            }
            ASSERT_EQ(line, buffer);
            EXPECT_EQ(std::string(line), *expected);
        }
        layer.FClose(file);
    }
}

TEST_F(PakInterfaceTest, DiskTextReadsDropCarriageReturnsAsArchiveReadsDo)
{
    temp.Write("text.txt", "A\r\nB\r\n");
    // The upper-case name finds the lower-case disk file, and "r" makes this a text read.
    PakFileHandle* file = pak.FOpen("TEXT.TXT", "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pak.FGetC(file), 'A');
    EXPECT_EQ(pak.FGetC(file), '\n');
    char line[16];
    ASSERT_NE(pak.FGetS(line, sizeof line, file), nullptr);
    EXPECT_EQ(std::string(line), "B\n");
    // After the last line FGetS gives null and FEof is 1.
    EXPECT_EQ(pak.FGetS(line, sizeof line, file), nullptr);
    EXPECT_EQ(pak.FEof(file), 1);
    // Binary reads keep every byte.
    EXPECT_EQ(pak.FSeek(file, 0, SEEK_SET), 0);
    char bytes[16] = {};
    EXPECT_EQ(pak.FRead(bytes, 1, sizeof bytes, file), 6);
    EXPECT_EQ(std::string(bytes), "A\r\nB\r\n");
    // UnGetC steps back over the last byte, '\n', which FGetC then reads again.
    EXPECT_EQ(pak.UnGetC('\n', file), '\n');
    EXPECT_EQ(pak.FGetC(file), '\n');
    pak.FClose(file);
}

// A binary file beside the program (an image, say) must reach its reader whole, whichever reads it uses.
TEST_F(PakInterfaceTest, DiskFilesOpenedInBinaryModeKeepTheirCarriageReturns)
{
    temp.Write("data.bin", "A\r\nB\r");
    PakFileHandle* file = pak.FOpen("data.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pak.FGetC(file), 'A');
    // In "rb" mode FGetC gives the carriage return back.
    EXPECT_EQ(pak.FGetC(file), '\r');
    char line[16];
    ASSERT_NE(pak.FGetS(line, sizeof line, file), nullptr);
    // FGetS stops after the line feed, so this line holds only "\n", and the next one runs to the
    // end of the file as "B\r".
    EXPECT_EQ(std::string(line), "\n");
    ASSERT_NE(pak.FGetS(line, sizeof line, file), nullptr);
    EXPECT_EQ(std::string(line), "B\r");
    EXPECT_EQ(pak.FGetC(file), -1);
    pak.FClose(file);
}

struct Found
{
    std::string name;
    uint32_t attributes;
    // The defaulted == lets EXPECT_EQ compare whole result lists.
    bool operator==(const Found&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to print Found values in
// failure messages.
void PrintTo(const Found& found, std::ostream* out)
{
    *out << found.name << " (" << found.attributes << ")";
}

class PakFindTest : public PakInterfaceTest
{
protected:
    void SetUp() override
    {
        PakInterfaceTest::SetUp();
        // Level001.xml is both an archive entry and a disk file, so searches under levels report
        // it twice.
        WriteArchive("main.pak", {
                                     {"levels\\Level001.xml", "archive one", 1000},
                                     {"Levels\\sub\\Deep.xml", "deep", 2000},
                                     {"other\\x.xml", "x", 3000},
                                 });
        ASSERT_TRUE(pak.AddPakFile("main.pak"));
        temp.Write("levels/Level001.xml", "disk one");
        temp.Write("levels/level002.xml", "disk two");
    }

    // Collects results until FindNextFile fails, capped at 100 so a search that never ends cannot
    // hang the test; the list is empty when FindFirstFile finds nothing.
    std::vector<Found> FindAll(const char* pattern)
    {
        std::vector<Found> found;
        Platform::FindData data;
        PakFindHandle* search = pak.FindFirstFile(pattern, &data);
        if (!search) {
            return found;
        }
        do {
            found.push_back({data.fileName, data.attributes});
        } while (found.size() < 100 && pak.FindNextFile(search, &data));
        EXPECT_TRUE(pak.FindClose(search));
        return found;
    }
};

TEST_F(PakFindTest, PatternSearchesListArchiveEntriesThenTheDisk)
{
    const uint32_t file = Platform::kAttributeNormal;
    const uint32_t folder = Platform::kAttributeDirectory;
    // Archive matches come first, with attributes 0 and only the part after the last separator as
    // their name. "LEVELS\\*" also reaches "Levels\\sub\\Deep.xml", so '*' crosses separators.
    // Disk results follow with their own attributes, "." and ".." included.
    struct Case
    {
        const char* pattern;
        std::vector<Found> found;
    } cases[] = {
        {"LEVELS\\*",
         {{"Level001.xml", 0},
          {"Deep.xml", 0},
          {".", folder},
          {"..", folder},
          {"Level001.xml", file},
          {"level002.xml", file}}},
        {"levels/*.XML", {{"Level001.xml", 0}, {"Deep.xml", 0}, {"Level001.xml", file}, {"level002.xml", file}}},
        // Without a '*' no archive entry qualifies.
        {"LEVELS\\LEVEL001.XML", {{"Level001.xml", file}}},
        {"other\\*.*", {{"x.xml", 0}}},
        // The part after the '*' holds a separator of the key: reported as a folder.
        {"levels\\*\\deep.xml", {{"Deep.xml", folder}}},
        {"*.*",
         {{"Level001.xml", 0},
          {"Deep.xml", 0},
          {"x.xml", 0},
          {".", folder},
          {"..", folder},
          {"levels", folder},
          {"main.pak", file}}},
        {"nothing\\*", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindAll(c.pattern), c.found) << c.pattern;
    }
}

TEST_F(PakFindTest, ArchiveFindDataCarriesTheEntrysTimeAndSize)
{
    Platform::FindData data;
    // sizeHigh is preset to show that the search leaves it alone.
    data.sizeHigh = 77;
    PakFindHandle* search = pak.FindFirstFile("other\\*", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.fileName, "x.xml");
    // The entry's single time fills all three time fields, and sizeLow gets its size.
    EXPECT_EQ(data.creationTime, 3000u);
    EXPECT_EQ(data.lastAccessTime, 3000u);
    EXPECT_EQ(data.lastWriteTime, 3000u);
    EXPECT_EQ(data.sizeLow, 1u);
    EXPECT_EQ(data.sizeHigh, 77u);
    EXPECT_FALSE(pak.FindNextFile(search, &data));
    // Once the search is done, further calls keep failing.
    EXPECT_FALSE(pak.FindNextFile(search, &data));
    pak.FindClose(search);
}

class PakDamageTest : public PakInterfaceTest
{
protected:
    void SetUp() override
    {
        PakInterfaceTest::SetUp();
        // Disk files for names the damaged archives also hold, so a fallback reads as "disk" or
        // "disk two".
        temp.Write("data/img.png", "disk");
        temp.Write("data/two.png", "disk two");
    }
};

TEST_F(PakDamageTest, RejectedArchiveLeavesEveryFileToTheDisk)
{
    using namespace ReferencePak;
    std::string table = Record("data\\img.png", 7, 0) + char(0x80) + "archive";
    struct Case
    {
        const char* what;
        std::optional<std::string> plain;
    } cases[] = {
        {"missing file", std::nullopt},
        {"empty file", ""},
        {"header cut short", Header().substr(0, 5)},
        {"wrong magic", Header(0xC04AC0BA) + table},
        {"wrong version", Header(0xBAC04AC0, 1) + table},
    };
    for (const Case& c : cases) {
        // A fresh layer for each case; the missing case names a file that is never written.
        PakInterface layer;
        if (c.plain) {
            temp.Write("bad.pak", Scrambled(*c.plain));
        }
        // A refused archive adds nothing, so the name opens the disk file with no entry.
        EXPECT_FALSE(layer.AddPakFile(c.plain ? "bad.pak" : "missing.pak")) << c.what;
        PakFileHandle* file = layer.FOpen("data\\img.png", "rb");
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(file->entry, nullptr) << c.what;
        layer.FClose(file);
    }
}

TEST_F(PakDamageTest, EntriesReachingPastTheFileAreLeftToTheDisk)
{
    using namespace ReferencePak;
    // "cut inside a record": img's empty record is whole and reads as "", while two's record is
    // cut, so two goes to the disk. "data cut short": IMG fits, but two needs 5 bytes where only 3
    // remain. "sizes summing past 4 GiB": neither 0xFFFFFFFF-byte entry fits in one byte of data.
    struct Case
    {
        const char* what;
        std::string plain;
        std::optional<std::string> img;
        std::optional<std::string> two;
    } cases[] = {
        // Only an empty entry fits where the data of a table without an end would begin: at the end.
        {"table without an end", Header() + Record("data\\two.png", 0, 0) + Record("data\\img.png", 4, 0), std::nullopt,
         ""},
        {"table cut inside a record",
         Header() + Record("data\\img.png", 0, 0) + Record("data\\two.png", 4, 0).substr(0, 9), "", std::nullopt},
        {"data cut short",
         Header() + Record("data\\img.png", 3, 0) + Record("data\\two.png", 5, 0) + char(0x80) + "IMG" + "TWO", "IMG",
         std::nullopt},
        {"sizes summing past 4 GiB",
         Header() + Record("data\\img.png", 0xFFFFFFFF, 0) + Record("data\\two.png", 0xFFFFFFFF, 0) + char(0x80) + "x",
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        temp.Write("damaged.pak", Scrambled(c.plain));
        PakInterface layer;
        // These archives are accepted although damaged; only the entries that do not fit are left
        // to the disk.
        EXPECT_TRUE(layer.AddPakFile("damaged.pak"));
        // Each name comes with its expected archive contents, or none when the disk file should be
        // read instead.
        for (auto [name, expected, disk] :
             {std::tuple{"data\\img.png", c.img, "disk"}, std::tuple{"data\\two.png", c.two, "disk two"}}) {
            PakFileHandle* file = layer.FOpen(name, "rb");
            ASSERT_NE(file, nullptr);
            std::string contents(64, '\0');
            // 64 bytes hold any contents in these cases, and resize keeps just what FRead
            // returned.
            contents.resize(size_t(layer.FRead(contents.data(), 1, int(contents.size()), file)));
            layer.FClose(file);
            EXPECT_EQ(contents, expected.value_or(disk)) << name;
        }
    }
}

} // namespace
