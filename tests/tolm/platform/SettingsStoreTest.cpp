/*
 * Tests a settings store that keeps named keys, each with typed byte values, in one text file,
 * through its public calls: values set in one store object are read back through a new object on
 * the same path, the file's exact line format and the parser's refusals are checked, and key names
 * are mapped to paths under the configuration folder. Most tests never make the store's subfolder
 * beforehand, so the first successful write must create it. Damaged, unreadable, non-regular and
 * linked files are each checked for what is reported on standard error and what is left on disk.
 * Two tests fork: one drops root so file modes apply, and one kills a writer with SIGKILL at
 * random moments and then parses whatever file remains.
 */
#include "platform/SettingsStore.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;

namespace {

// Copies the characters only, with no terminating zero, so Bytes("No") is two bytes.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class SettingsStoreTest : public testing::Test
{
protected:
    // Passes the vector's data and size to SetValue; an empty vector gives size 0, which the value
    // named Empty relies on.
    bool Set(SettingsStore& store, const std::string& subkey, const std::string& name, uint32_t type,
             const std::vector<uint8_t>& data)
    {
        return store.SetValue(subkey, name, type, data.data(), data.size());
    }

    TempFolder temp;
    std::string path = temp.Path() + "Tarvel Studio/Quendara.registry";
};

TEST_F(SettingsStoreTest, ValuesRoundTripWithTheirTypesThroughTheFile)
{
    const std::vector<uint8_t> volume = {85, 0, 0, 0};
    const std::vector<uint8_t> error = Bytes("No device");
    {
        // This store is destroyed at the end of the block before reopened is made, so the values
        // read back can only have come from the file.
        SettingsStore store(path);
        // The empty name is a key of its own and has to be created like any other before values go
        // into it.
        ASSERT_TRUE(store.CreateKey(""));
        ASSERT_TRUE(store.CreateKey("Test3D"));
        ASSERT_TRUE(Set(store, "", "MusicVolume", kRegDword, volume));
        ASSERT_TRUE(Set(store, "Test3D", "RuntimeError", kRegSz, error));
        ASSERT_TRUE(Set(store, "", "Empty", kRegSz, {}));
        // Names with spaces, '%', '=' and bytes above 127 survive the file's escaping.
        ASSERT_TRUE(Set(store, "", "odd name%=\xE9", 7, {0, 255}));
    }
    SettingsStore reopened(path);
    SettingsValue value;
    ASSERT_TRUE(reopened.QueryValue("", "MusicVolume", value));
    EXPECT_EQ(value, (SettingsValue{kRegDword, volume}));
    ASSERT_TRUE(reopened.QueryValue("Test3D", "RuntimeError", value));
    EXPECT_EQ(value, (SettingsValue{kRegSz, error}));
    ASSERT_TRUE(reopened.QueryValue("", "Empty", value));
    EXPECT_EQ(value, (SettingsValue{kRegSz, {}}));
    // Type 7 is no named type here; it comes back as the number it was set with, and the bytes 0
    // and 255 come back unchanged.
    ASSERT_TRUE(reopened.QueryValue("", "odd name%=\xE9", value));
    EXPECT_EQ(value, (SettingsValue{7, {0, 255}}));
    // RuntimeError exists only under Test3D, so a lookup under the empty key does not reach into
    // subkeys.
    EXPECT_FALSE(reopened.QueryValue("", "RuntimeError", value)) << "a subkey's value is not the key's";
}

TEST_F(SettingsStoreTest, TheFileIsTheDocumentedLineFormat)
{
    SettingsStore store(path);
    ASSERT_TRUE(store.CreateKey(""));
    ASSERT_TRUE(store.CreateKey("Test3D"));
    ASSERT_TRUE(Set(store, "", "MusicVolume", kRegDword, {85, 0, 0, 0}));
    ASSERT_TRUE(Set(store, "Test3D", "Runtime Error", kRegSz, Bytes("No")));
    // The file already holds everything while the store is open: a header, each key followed by
    // its values, then end; the empty key is written as key and a space, names escape a space as
    // %20, types are decimal with kRegDword written as 4 and kRegSz as 1, and data is lower-case
    // hex, so 85, 0, 0, 0 is 55000000 and the bytes of No are 4e6f.
    EXPECT_EQ(temp.Read("Tarvel Studio/Quendara.registry"), "TolmRegistry 1\n"
                                                            "key \n"
                                                            "value MusicVolume 4 55000000\n"
                                                            "key Test3D\n"
                                                            "value Runtime%20Error 1 4e6f\n"
                                                            "end\n");
}

TEST_F(SettingsStoreTest, KeyAndValueNamesCompareWithoutRegardToCase)
{
    SettingsStore store(path);
    ASSERT_TRUE(store.CreateKey("Test3D"));
    EXPECT_TRUE(store.KeyExists("TEST3D"));
    // The second Set names the same value in other letter case, so it replaces a instead of adding
    // a second value, and a lookup in a third case finds b.
    ASSERT_TRUE(Set(store, "test3d", "RuntimeError", kRegSz, Bytes("a")));
    ASSERT_TRUE(Set(store, "Test3D", "RUNTIMEERROR", kRegSz, Bytes("b")));
    SettingsValue value;
    ASSERT_TRUE(store.QueryValue("TEST3D", "runtimeerror", value));
    EXPECT_EQ(value.data, Bytes("b"));
    EXPECT_NE(temp.Read("Tarvel Studio/Quendara.registry").find("value RuntimeError "), std::string::npos)
        << "the name keeps the case it was first stored with";
}

TEST_F(SettingsStoreTest, ValuesNeedAnExistingKey)
{
    SettingsStore store(path);
    SettingsValue value;
    // A store whose file does not exist has no keys, not even the empty one, and both a set and a
    // query under a missing key fail.
    EXPECT_FALSE(store.KeyExists(""));
    EXPECT_FALSE(Set(store, "", "MusicVolume", kRegDword, {1, 0, 0, 0}));
    EXPECT_FALSE(store.QueryValue("", "MusicVolume", value));
    EXPECT_FALSE(Exists(path)) << "nothing is written for a failed set";
}

TEST_F(SettingsStoreTest, DeletedValuesStayDeleted)
{
    {
        SettingsStore store(path);
        ASSERT_TRUE(store.CreateKey(""));
        ASSERT_TRUE(Set(store, "", "Is3D", kRegDword, {1, 0, 0, 0}));
        // Deleting in another letter case finds the value; deleting it again, or from a key that
        // does not exist, returns false.
        ASSERT_TRUE(store.DeleteValue("", "IS3D"));
        EXPECT_FALSE(store.DeleteValue("", "Is3D"));
        EXPECT_FALSE(store.DeleteValue("Missing", "Is3D"));
    }
    SettingsStore reopened(path);
    SettingsValue value;
    // After reopening, the key remains though its only value is gone.
    EXPECT_TRUE(reopened.KeyExists(""));
    EXPECT_FALSE(reopened.QueryValue("", "Is3D", value));
}

TEST_F(SettingsStoreTest, AFailedWriteReportsFailureAndKeepsTheOldValue)
{
    // A file where the store's folder should be: nothing below it can be written, even by root.
    temp.Write("blocker", "");
    SettingsStore store(temp.Path() + "blocker/Quendara.registry");
    // The store's folder would be a path below a plain file, so it cannot be created; CreateKey
    // fails and leaves no key in memory either.
    EXPECT_FALSE(store.CreateKey(""));
    EXPECT_FALSE(store.KeyExists(""));

    SettingsStore good(path);
    ASSERT_TRUE(good.CreateKey(""));
    ASSERT_TRUE(Set(good, "", "SfxVolume", kRegDword, {50, 0, 0, 0}));
    // A folder with a file in it takes the name of the store's path plus .tmp and this process's
    // id, the name the store writes through, so the next set cannot write and must fail.
    temp.Write("Tarvel Studio/Quendara.registry.tmp" + std::to_string(getpid()) + "/x", "");
    EXPECT_FALSE(Set(good, "", "SfxVolume", kRegDword, {60, 0, 0, 0}));
    SettingsValue value;
    // Both the open store and a fresh one still read 50, so the failed set changed neither memory
    // nor the file.
    ASSERT_TRUE(good.QueryValue("", "SfxVolume", value));
    EXPECT_EQ(value.data, (std::vector<uint8_t>{50, 0, 0, 0}));
    ASSERT_TRUE(SettingsStore(path).QueryValue("", "SfxVolume", value));
    EXPECT_EQ(value.data, (std::vector<uint8_t>{50, 0, 0, 0}));
}

TEST(SettingsStoreKeyTest, KeysAreSanitisedIntoTheConfigFolder)
{
    struct Case
    {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Tarvel Studio\\Quendara", "Tarvel Studio/Quendara.registry"},
        {"Tarvel Studio\\Quendara\\", "Tarvel Studio/Quendara.registry"},
        {"Tarvel Studio/Quendara/", "Tarvel Studio/Quendara.registry"},
        {"..\\..\\etc\\passwd", "etc/passwd.registry"},
        {"/etc/passwd", "etc/passwd.registry"},
        {"a\\.\\\\b", "a/b.registry"},
        {"a\\..", "a.registry"},
        {"a\x01"
         "b",
         "a_b.registry"},
        {"..", ""},
        {"\\/./", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Separators of either kind become '/', empty, '.' and '..' parts are dropped rather than
        // followed, leading and trailing separators vanish, control bytes become '_', and
        // .registry is added; a key with no part left maps to the empty string. For example a\..
        // has the parts a and .., of which .. is dropped, giving a.registry.
        EXPECT_EQ(SettingsStore::SanitizedKeyPath(c.key), c.expected) << c.key;
    }
}

TEST(SettingsStoreKeyTest, TheStoreLivesUnderTheXdgConfigFolder)
{
    TempFolder temp;
    // setenv changes the whole process's environment, so the test unsets it at the end for the
    // tests that follow.
    setenv("XDG_CONFIG_HOME", temp.Path().c_str(), 1);
    std::unique_ptr<SettingsStore> store = SettingsStore::ForKey("Tarvel Studio\\Quendara");
    ASSERT_TRUE(store);
    // FilePath joins the configuration folder with the sanitised key path checked above.
    EXPECT_EQ(store->FilePath(), temp.Path() + "Tarvel Studio/Quendara.registry");
    EXPECT_TRUE(store->CreateKey(""));
    EXPECT_TRUE(Exists(temp.Path() + "Tarvel Studio/Quendara.registry"));
    // A key that sanitises to nothing yields no store.
    EXPECT_FALSE(SettingsStore::ForKey("..\\.."));
    unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsStoreParseTest, RefusesAnythingTheWriterWouldNotWrite)
{
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"wrong header", "TolmRegistry 2\nend\n"},
        {"no end line", "TolmRegistry 1\nkey \n"},
        {"cut short", "TolmRegistry 1\nend"},
        {"text after the end", "TolmRegistry 1\nend\nkey \n"},
        {"value outside a key", "TolmRegistry 1\nvalue a 4 00000000\nend\n"},
        {"odd hex", "TolmRegistry 1\nkey \nvalue a 4 000\nend\n"},
        {"upper-case hex", "TolmRegistry 1\nkey \nvalue a 4 0A\nend\n"},
        {"signed type", "TolmRegistry 1\nkey \nvalue a -4 00\nend\n"},
        {"type above 32 bits", "TolmRegistry 1\nkey \nvalue a 4294967296 00\nend\n"},
        {"leading zero type", "TolmRegistry 1\nkey \nvalue a 04 00\nend\n"},
        {"missing field", "TolmRegistry 1\nkey \nvalue a 4\nend\n"},
        {"extra field", "TolmRegistry 1\nkey \nvalue a 4 00 00\nend\n"},
        {"bad escape", "TolmRegistry 1\nkey %4\nend\n"},
        {"lower-case escape", "TolmRegistry 1\nkey %4a\nend\n"},
        {"raw byte in a name", "TolmRegistry 1\nkey a\xE9\nend\n"},
        {"carriage return", "TolmRegistry 1\r\nend\r\n"},
        {"key twice", "TolmRegistry 1\nkey a\nkey A\nend\n"},
        {"value twice", "TolmRegistry 1\nkey \nvalue a 4 00\nvalue A 4 00\nend\n"},
        {"unknown line", "TolmRegistry 1\nkeys \nend\n"},
        {"binary", std::string("TolmRegistry 1\n\0\nend\n", 20)},
    };
    // Each text breaks one rule of the format the writer produces; Parse must fail and fill error.
    // The binary case is built with an explicit length so its zero byte stays in the text.
    for (const Case& c : cases) {
        SettingsData data;
        std::string error;
        EXPECT_FALSE(SettingsStore::Parse(c.text, data, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    SettingsData data;
    std::string error;
    // A header and end with nothing between parse to a store with no keys.
    EXPECT_TRUE(SettingsStore::Parse("TolmRegistry 1\nend\n", data, error)) << error;
    EXPECT_TRUE(data.empty());
}

TEST_F(SettingsStoreTest, ACorruptStoreIsReportedOnceKeptAsideAndTreatedAsEmpty)
{
    temp.Write("Tarvel Studio/Quendara.registry", "TolmRegistry 1\nkey \nvalue MusicVolume 4 550000");
    SettingsStore store(path);
    // The capture spans both calls and exactly one message is expected, so the damage is reported
    // on first use only.
    testing::internal::CaptureStderr();
    SettingsValue value;
    EXPECT_FALSE(store.QueryValue("", "MusicVolume", value));
    EXPECT_FALSE(store.KeyExists(""));
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "Settings store '" + path + "' is corrupt (line 3: cut short), kept as '" + path +
                           ".corrupt'; starting with empty settings.\n");
    // The damaged text is moved aside unchanged under the store's name plus .corrupt.
    EXPECT_EQ(temp.Read("Tarvel Studio/Quendara.registry.corrupt"), "TolmRegistry 1\nkey \nvalue MusicVolume 4 550000");

    // With the damaged file set aside the store starts empty and can write a new file at the same
    // path.
    ASSERT_TRUE(store.CreateKey(""));
    ASSERT_TRUE(Set(store, "", "MusicVolume", kRegDword, {85, 0, 0, 0}));
    EXPECT_TRUE(SettingsStore(path).QueryValue("", "MusicVolume", value));
}

TEST_F(SettingsStoreTest, AnUnreadableStoreIsReportedAndTreatedAsEmpty)
{
    // A folder stands where the file should be, so reading fails with the system's error text, Is
    // a directory.
    temp.Write("Tarvel Studio/Quendara.registry/inside", "a folder where the file should be");
    SettingsStore store(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.KeyExists(""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Settings store '" + path +
                  "' cannot be read (Is a directory) and is left as it is; starting with empty "
                  "settings.\n");
    // Writing would have to replace the folder, and the store refuses that as well.
    EXPECT_FALSE(store.CreateKey(""));
}

// A store that is no regular file would hold the start for good (a named pipe waits for a writer, a
// device reads for ever): it is refused at once as unreadable, and left as it is.
TEST_F(SettingsStoreTest, AStoreThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    // The subfolder is made here because mkfifo does not create parent folders.
    std::filesystem::create_directories(temp.Path() + "Tarvel Studio");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    SettingsStore store(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.KeyExists(""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Settings store '" + path +
                  "' cannot be read (a named pipe, not a regular file) and is left as it is; starting with empty "
                  "settings.\n");
    EXPECT_FALSE(store.CreateKey(""));
    // The store neither reads nor replaces the pipe, which is still a pipe afterwards.
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}

// Dotfile managers and synced folders keep the store elsewhere and link it into the config folder: the
// link stays and its target takes the settings, however the link names it.
TEST_F(SettingsStoreTest, AStoreThatIsALinkIsWrittenThroughTheLink)
{
    // The store's contents live under dotfiles/settings; the store's path only links there.
    const std::string text = "TolmRegistry 1\nkey \nvalue MusicVolume 4 25000000\nend\n";
    temp.Write("dotfiles/settings/quendara.registry", text);
    std::filesystem::create_directories(temp.Path() + "Tarvel Studio");
    const struct
    {
        const char* name;
        std::string target;
    } cases[] = {
        {"relative", "../dotfiles/settings/quendara.registry"},
        {"absolute", temp.Path() + "dotfiles/settings/quendara.registry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the link; both reach the same target file, which the first case has
        // already given SfxVolume.
        std::filesystem::remove(path);
        std::filesystem::create_symlink(c.target, path);
        SettingsStore store(path);
        SettingsValue value;
        ASSERT_TRUE(store.QueryValue("", "MusicVolume", value));
        ASSERT_TRUE(Set(store, "", "SfxVolume", kRegDword, {1, 0, 0, 0}));
        ASSERT_TRUE(std::filesystem::is_symlink(path));
        // The link survives the write with its target text unchanged, relative or absolute, so the
        // new contents went to the target rather than replacing the link.
        EXPECT_EQ(std::filesystem::read_symlink(path), c.target);
        EXPECT_TRUE(
            SettingsStore(temp.Path() + "dotfiles/settings/quendara.registry").QueryValue("", "SfxVolume", value));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.Path() + "dotfiles/settings")) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"quendara.registry"}) << "no temporary file is left";
    }
    // A link to a store not yet written is a new store, made at the link's target.
    std::filesystem::remove(path);
    // Taken from the link's folder, ../dotfiles/new.registry is dotfiles/new.registry in the
    // temporary folder, which is where the new store must appear.
    std::filesystem::create_symlink("../dotfiles/new.registry", path);
    SettingsStore fresh(path);
    ASSERT_TRUE(fresh.CreateKey(""));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(temp.Read("dotfiles/new.registry"), "TolmRegistry 1\nkey \nend\n");
}

// Each damaged store is set aside under a name of its own: one found later never replaces one kept before.
TEST_F(SettingsStoreTest, DamagedStoresSetAsideOneAfterTheOtherAreAllKept)
{
    // None of the three texts has the header, so each fresh store sets the file aside on its first
    // call.
    const std::string damaged[] = {"first damage", "second damage", "third damage"};
    for (const std::string& text : damaged) {
        temp.Write("Tarvel Studio/Quendara.registry", text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SettingsStore(path).KeyExists(""));
        // The captured text is discarded; the capture only keeps the three reports off the test's
        // output.
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(temp.Read("Tarvel Studio/Quendara.registry.corrupt"), "first damage");
    EXPECT_EQ(temp.Read("Tarvel Studio/Quendara.registry.corrupt.2"), "second damage");
    EXPECT_EQ(temp.Read("Tarvel Studio/Quendara.registry.corrupt.3"), "third damage");
    // Only reads were made, so no new store file follows the last one set aside.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A store its user may not read may still hold the user's settings: it is reported and nothing is
// written over it. Root reads whatever the mode says, so the store is used by a child that gives up
// root first; the folders let that child write, as the user's own folders would.
TEST_F(SettingsStoreTest, AStoreThatCannotBeReadIsReportedAndNeverWrittenOver)
{
    // kNobody is the user and group the child switches to when it starts as root.
    constexpr uid_t kNobody = 65534;
    const std::string text = "TolmRegistry 1\nkey \nvalue MusicVolume 4 25000000\nend\n";
    temp.Write("Tarvel Studio/Quendara.registry", text);
    // Mode 0 takes every permission from the owner; the folders get 0777 so the child, no longer
    // root, could still write there and would be able to replace the file if the store tried to.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ASSERT_EQ(chmod(temp.Path().c_str(), 0777), 0);
    ASSERT_EQ(chmod((temp.Path() + "Tarvel Studio").c_str(), 0777), 0);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    // The child's exit code tells the parent what happened: 2 if root could not be given up, 3 if
    // any call read or wrote the store, 0 otherwise.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(output[0]);
        // The store's report goes to standard error, which now feeds the pipe the parent reads.
        dup2(output[1], STDERR_FILENO);
        // setgid comes before setuid, since once the user id is no longer root the group can no
        // longer be changed.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(2);
        }
        SettingsStore store(path);
        SettingsValue value;
        const uint8_t volume[4] = {85, 0, 0, 0};
        // The || chain stops at the first call that succeeds; all three must fail for the child to
        // exit 0.
        const bool wrote = store.QueryValue("", "MusicVolume", value) || store.CreateKey("") ||
                           store.SetValue("", "MusicVolume", kRegDword, volume, sizeof volume);
        // _exit leaves the child without returning into the test or running exit handlers copied
        // from the parent.
        _exit(wrote ? 3 : 0);
    }
    // The parent closes its copy of the write end, so read sees end of file once the child exits.
    close(output[1]);
    std::string message;
    char block[1024];
    for (ssize_t got; (got = read(output[0], block, sizeof block)) > 0;) {
        message.append(block, size_t(got));
    }
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The mode is checked and restored before the skip and the assertions, so the file is never
    // left at mode 0 and temp.Read below can open it.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::none);
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "root here may not give up root, and root reads whatever the mode says";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the store read or wrote the file";
    EXPECT_EQ(message,
              "Settings store '" + path +
                  "' cannot be read (Permission denied) and is left as it is; starting with empty settings.\n");
    EXPECT_EQ(temp.Read("Tarvel Studio/Quendara.registry"), text);
}

// The writer runs in a child process that is killed with SIGKILL at a random moment, as a crash or a
// power cut would stop it; whatever it leaves must load, with values the writer actually wrote.
TEST_F(SettingsStoreTest, AWriterKilledAtRandomMomentsNeverLeavesAStoreThatFailsToLoad)
{
    // Each round forks a child that writes 200 values alternately into two keys and sends one byte
    // down the pipe after each successful write; the parent waits for a random number of bytes and
    // up to 3 ms more, then kills it. The same file carries over from round to round.
    constexpr int kWrites = 200;
    constexpr int kRounds = 12;
    std::mt19937 random(20240611);
    for (int round = 0; round < kRounds; ++round) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            SettingsStore store(path);
            bool ok = store.CreateKey("") && store.CreateKey("Test3D");
            for (int i = 0; ok && i < kWrites; ++i) {
                // Counter is written only at even i, so its first byte is always even; an odd one
                // would be a value the writer never wrote.
                std::vector<uint8_t> counter = {uint8_t(i), uint8_t(round), 0, 0};
                // Text is i x 37 % 700 copies of one letter, so its length changes with each write
                // (i = 3 gives 111 bytes of d) and a mix of two writes would show two letters.
                std::vector<uint8_t> text(size_t(i * 37 % 700), uint8_t('a' + i % 26));
                ok = i % 2 == 0 ? store.SetValue("", "Counter", kRegDword, counter.data(), counter.size())
                                : store.SetValue("Test3D", "Text", kRegSz, text.data(), text.size());
                ok = ok && write(progress[1], "+", 1) == 1;
            }
            _exit(ok ? 0 : 1);
        }
        close(progress[1]);
        int writesBeforeKill = int(random() % kWrites);
        char mark;
        // The loop also stops if the child exits early, since read then returns 0.
        for (int i = 0; i < writesBeforeKill && read(progress[0], &mark, 1) == 1; ++i) {
        }
        usleep(useconds_t(random() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(progress[0]);
        // A child that finished all 200 writes before the kill exits 0, which is allowed.
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "round " << round;

        std::vector<uint8_t> contents;
        // A kill before any write has reached the disk leaves no file to check.
        if (!Exists(path)) {
            continue;
        }
        ASSERT_TRUE(ReadWholeFile(path, contents));
        SettingsData data;
        std::string error;
        // The raw bytes must parse on their own, before a store is opened, since a store would set
        // a damaged file aside and report it as empty.
        ASSERT_TRUE(SettingsStore::Parse(
            std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()), data, error))
            << "round " << round << ": " << error;
        SettingsValue value;
        SettingsStore store(path);
        if (store.QueryValue("", "Counter", value)) {
            ASSERT_EQ(value.type, kRegDword);
            ASSERT_EQ(value.data.size(), 4u);
            EXPECT_EQ(value.data[0] % 2, 0);
        }
        if (store.QueryValue("Test3D", "Text", value)) {
            ASSERT_EQ(value.type, kRegSz);
            if (!value.data.empty()) {
                // A text value must be all one letter, that is, the whole of a single write.
                EXPECT_EQ(value.data, std::vector<uint8_t>(value.data.size(), value.data[0]));
            }
        }
    }
}

} // namespace
