// The demo file around the event stream, its reader's refusals, and the controls of a demo being
// played: speed, pause, steps, jumps to the end, to a marker and to a time.
#include "AppFixture.h"
#include "platform/FileSystem.h"
#include "platform/SettingsStore.h"
#include "platform/SystemDialogs.h"
#include "platform/WindowMessages.h"

#include <fstream>

using namespace Platform;
using Bytes = std::vector<uint8_t>;

namespace {

// Little-endian: Le32(0x01020304) gives 04 03 02 01, the way the demo file stores its 32-bit
// fields.
Bytes Le32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
// Concatenates by value, so Header(2) + kNoMarkers builds a new file image without touching the
// constants.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The first count bytes.
Bytes Cut(const Bytes& bytes, size_t count)
{
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(count));
}
// Without the first count bytes.
Bytes Drop(const Bytes& bytes, size_t count)
{
    return Bytes(bytes.begin() + std::ptrdiff_t(count), bytes.end());
}

// A quit event at update 2: delta 0010, kind 0, command 00110, least significant bits first.
const Bytes kQuitAtTwo = {0xC2, 0x00};
// Magic, version, seed 0x01020304 and the version text "1.3".
Bytes Header(uint32_t version, const std::string& text = "1.3")
{
    // The text length is a 16-bit little-endian count: "1.3" gives 03 00, followed by its three
    // bytes.
    return Le32(0x42BEEF78) + Le32(version) + Le32(0x01020304) +
           Bytes{uint8_t(text.size()), uint8_t(text.size() >> 8)} + Text(text);
}
// A version-2 marker block: its 32-bit length of 4 covers just a marker count of 0.
const Bytes kNoMarkers = Le32(4) + Le32(0);

struct DialogAnswers : SystemDialogSink
{
    // Each dialog call logs its caption and what it was shown, then answers with the preset
    // choice, typed text or confirmation.
    int ChooseFromList(const std::string& caption, const std::vector<std::string>& items) override
    {
        captions.push_back(caption);
        listShown = items;
        return choice;
    }
    bool EditText(const std::string& caption, std::string& text) override
    {
        captions.push_back(caption);
        textShown = text;
        text = typed;
        return confirm;
    }
    std::vector<std::string> captions;
    std::vector<std::string> listShown;
    std::string textShown;
    int choice = -1;
    std::string typed;
    bool confirm = true;
};

class DemoFileTest : public AppFixture<RecordingApp>
{
protected:
    // The sink is installed for the fixture's life and removed in the destructor, so no later
    // dialog reaches this object once it is destroyed.
    DemoFileTest() { SetSystemDialogSink(&answers); }
    ~DemoFileTest() override { SetSystemDialogSink(nullptr); }

    std::string PathOf(const std::string& name) { return temp.Path() + name; }
    void WriteBytes(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(PathOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A fresh reader of the named file; its error text, empty when it read the file.
    std::string Read(const std::string& name)
    {
        // A new application for every read keeps the markers and seed of one case out of the next.
        reader = std::make_unique<Tolm::TolmAppBase>();
        reader->productVersion = "1.3";
        reader->demoFileName = PathOf(name);
        std::string error;
        bool read = reader->ReadDemoFile(error);
        // ReadDemoFile must report success exactly when it left no error text.
        EXPECT_EQ(read, error.empty()) << name;
        return error;
    }
    // Sends the key to the main window's procedure as a WM_CHAR, the path typed demo keys take.
    void Char(char key) { Tolm::TolmAppBase::WindowProc(Main(), WM_CHAR, WParam(uint8_t(key)), 0); }

    DialogAnswers answers;
    std::unique_ptr<Tolm::TolmAppBase> reader;
};

TEST_F(DemoFileTest, ARecordedDemoIsWrittenFieldByField)
{
    Tolm::TolmAppBase recorder;
    recorder.recordingDemo = true;
    recorder.productVersion = "1.3";
    recorder.randomSeed = 0x01020304;
    recorder.demoFileName = PathOf("out.dmo");
    recorder.demoMarkers.push_back({"m", 7});
    recorder.updateCount = 2;
    // The header call writes the 4-bit delta up to update 2; the two writes add the long kind bit
    // and command 6, the quit, which together give kQuitAtTwo.
    recorder.RecordDemoEventHeader();
    recorder.demoBuffer.WriteBits(0, 1);
    recorder.demoBuffer.WriteBits(6, 5);
    recorder.WriteDemoFile();
    Bytes written;
    ASSERT_TRUE(ReadWholeFile(PathOf("out.dmo"), written));
    // The marker block length of 11 is the count (4) plus the name length (2), the name (1) and
    // the update (4); Le32(2) is the final update count that precedes the stream.
    EXPECT_EQ(written, (Header(2) + Le32(11) + Le32(1) + Bytes{1, 0, 'm'} + Le32(7) + Le32(2) + kQuitAtTwo));

    EXPECT_EQ(Read("out.dmo"), "");
    EXPECT_EQ(reader->randomSeed, 0x01020304u);
    // demoEndUpdate comes from the stored final update count.
    EXPECT_EQ(reader->demoEndUpdate, 2);
    ASSERT_EQ(reader->demoMarkers.size(), 1u);
    EXPECT_EQ(reader->demoMarkers[0].name, "m");
    EXPECT_EQ(reader->demoMarkers[0].updateCount, 7);
    EXPECT_EQ(Bytes(reader->demoBuffer.GetDataPtr(), reader->demoBuffer.GetDataPtr() + 2), kQuitAtTwo);
}

TEST_F(DemoFileTest, OnlyARecordingWritesAFile)
{
    Tolm::TolmAppBase idle;
    idle.demoFileName = PathOf("never.dmo");
    // recordingDemo is false here, so WriteDemoFile leaves no file.
    idle.WriteDemoFile();
    EXPECT_FALSE(Exists(PathOf("never.dmo")));
}

TEST_F(DemoFileTest, TheReaderRefusesWhatItCannotPlay)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    const std::string invalid = "Invalid demo file.";
    // "1.3", a zero and 296 x's make 300 bytes whose version still compares equal, because the
    // text ends at its zero.
    std::string longText = std::string("1.3") + '\0' + std::string(296, 'x');
    // A marker block of 7 runs past the file's end, a count of 2 finds room for only one marker in
    // its 11 bytes, and a cut at 10 bytes stops two bytes into the seed.
    const Case cases[] = {
        {"version 2", Header(2) + kNoMarkers + Le32(9) + kQuitAtTwo, ""},
        {"version 1 has no marker block", Header(1) + Le32(9) + kQuitAtTwo, ""},
        {"version text cut at its zero, the rest skipped", Header(2, longText) + kNoMarkers + Le32(9) + kQuitAtTwo, ""},
        {"wrong magic", Le32(0x42BEEF77) + Drop(Header(2), 4) + kNoMarkers + Le32(9) + kQuitAtTwo, invalid},
        {"another version", Header(2, "1.4") + kNoMarkers + Le32(9) + kQuitAtTwo,
         "This demo file appears to be for '1.4'"},
        {"no event bytes", Header(2) + kNoMarkers + Le32(9), invalid},
        {"negative marker block", Header(2) + Le32(uint32_t(-8)) + Le32(9) + kQuitAtTwo, invalid},
        {"marker block past the end", Header(2) + Le32(7) + Le32(0) + kQuitAtTwo, invalid},
        {"fewer markers than counted",
         Header(2) + Le32(11) + Le32(2) + Bytes{1, 0, 'a'} + Le32(5) + Le32(9) + kQuitAtTwo, invalid},
        {"empty file", Bytes{}, invalid},
        {"cut in the seed", Cut(Header(2), 10), invalid},
        {"cut in the version text", Cut(Header(2), Header(2).size() - 1), invalid},
        {"cut before the marker length", Header(2) + Bytes{4, 0}, invalid},
    };
    for (const Case& c : cases) {
        WriteBytes("case.dmo", c.bytes);
        EXPECT_EQ(Read("case.dmo"), c.error) << c.name;
    }
    // A missing file names its full path in the error.
    EXPECT_EQ(Read("absent.dmo"), "Demo file not found: " + PathOf("absent.dmo"));
}

TEST_F(DemoFileTest, PlaybackKeysChangeSpeedPauseAndJumps)
{
    StartApp();
    app->playingDemo = true;
    app->demoEndUpdate = 100000;
    app->updateCount = 500;
    struct Case
    {
        char key;
        double multiplier;
        int target;
    };
    // + and - multiply and divide the speed by 1.5 and = resets it; 0 targets the end, 4 to 9 fall
    // 12000, 9000, 6000, 3000, 1000 and 500 updates short of it, and n targets the next update,
    // 501.
    const Case cases[] = {
        {'+', 1.5, 0},      {'+', 2.25, 0},    {'-', 1.5, 0},     {'=', 1.0, 0},
        {'0', 1.0, 100000}, {'4', 1.0, 88000}, {'5', 1.0, 91000}, {'6', 1.0, 94000},
        {'7', 1.0, 97000},  {'8', 1.0, 99000}, {'9', 1.0, 99500}, {'n', 1.0, 501},
    };
    for (const Case& c : cases) {
        // The target is cleared before each key, so a key that sets none leaves 0.
        app->demoTargetUpdate = 0;
        Char(c.key);
        EXPECT_DOUBLE_EQ(app->updateMultiplier, c.multiplier) << c.key;
        EXPECT_EQ(app->demoTargetUpdate, c.target) << c.key;
    }
    EXPECT_TRUE(app->forceRedraw) << "a single step is drawn";
    // The first press pauses and the second resumes.
    Char('P');
    EXPECT_TRUE(app->pausedInactive);
    Char('p');
    EXPECT_FALSE(app->pausedInactive);
    Char('M');
    EXPECT_TRUE(app->demoFastForward);

    app->SetMusicVolume(0.5);
    app->SetSfxVolume(0.25);
    // s silences both volumes, and S gives back the levels they had, 0.5 and 0.25.
    Char('s');
    EXPECT_EQ(app->GetMusicVolume(), 0.0);
    EXPECT_EQ(app->GetSfxVolume(), 0.0);
    Char('S');
    EXPECT_EQ(app->GetMusicVolume(), 0.5);
    EXPECT_EQ(app->GetSfxVolume(), 0.25);
    app->playingDemo = false;
}

TEST_F(DemoFileTest, TheMarkerListOffersTheMarkersAheadWithTheirTimeBeforeTheEnd)
{
    StartApp();
    app->playingDemo = true;
    app->demoEndUpdate = 400000;
    app->updateCount = 100;
    // At update 100 only markers strictly later are offered, so a and now are left out. Times
    // count back from the end at 100 updates a second: b is 399850 updates, 3998.5 s, shown as
    // 01:06:38; c is 39900 updates, 00:06:39.
    app->demoMarkers = {{"a", 50}, {"b", 150}, {"now", 100}, {"c", 360100}};
    // Choice 1 is the second entry shown, c, so the target becomes its update.
    answers.choice = 1;
    Char('L');
    EXPECT_EQ(answers.captions, (std::vector<std::string>{"Marker List"}));
    EXPECT_EQ(answers.listShown, (std::vector<std::string>{"b (01:06:38)", "c (00:06:39)"}));
    EXPECT_EQ(app->demoTargetUpdate, 360100);
    answers.choice = -1;
    app->demoTargetUpdate = 0;
    Char('l');
    EXPECT_EQ(app->demoTargetUpdate, 0) << "closed without a choice";
    app->playingDemo = false;
}

TEST_F(DemoFileTest, TheJumpTextCountsBackFromTheEndAndIsKept)
{
    StartApp();
    app->playingDemo = true;
    app->demoEndUpdate = 100000;
    struct Case
    {
        std::string typed;
        int target;
    };
    // The text is seconds, minutes:seconds or hours:minutes:seconds at 100 updates each, and the
    // target falls another 100 updates before that: 1:30 is 9000 + 100 updates back. Empty or
    // non-numeric text counts as zero, and eleven nines give INT_MIN.
    const Case cases[] = {
        {"0:30", 100000 - 3100}, {"1:30", 100000 - 9100}, {"1:0:5", 100000 - 360600},
        {"", 100000 - 100},      {"abc", 100000 - 100},   {"99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        answers.typed = c.typed;
        Char('j');
        EXPECT_EQ(app->demoTargetUpdate, c.target) << c.typed;
    }
    // The second J shows the text the first one stored.
    answers.typed = "0:30";
    Char('J');
    Char('J');
    EXPECT_EQ(answers.textShown, "0:30") << "the last jump is offered again";
    app->demoTargetUpdate = 7;
    // Cancelling returns IDCANCEL, keeps the target and does not store the typed 0:10, so the
    // settings still hold 0:30.
    answers.confirm = false;
    answers.typed = "0:10";
    EXPECT_EQ(app->ShowDemoJumpDialog(), IDCANCEL);
    EXPECT_EQ(app->demoTargetUpdate, 7);
    app->playingDemo = false;

    // The jump text persists in the settings store under DemoJumpTime as a string value.
    SettingsStore store(temp.Path() + "config/Test Company/TestProduct.registry");
    SettingsValue stored;
    ASSERT_TRUE(store.QueryValue("", "DemoJumpTime", stored));
    EXPECT_EQ(stored.type, kRegSz);
    EXPECT_EQ(stored.data, (Bytes{'0', ':', '3', '0', 0})) << "with its terminating zero";
}

} // namespace
