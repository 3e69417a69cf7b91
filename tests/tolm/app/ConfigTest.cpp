/*
 * Checks how LoadConfig turns a settings XML file into the application's typed property tables,
 * and how LoadProperties and a pak archive feed those same tables. The fixture wraps each test's
 * fragment in a settings root, writes it to one file in a temporary folder and loads it. Tests
 * then read the results through the getters or straight from the int, double, string and rect
 * maps. The cases cover each tag, the bool words, hex parsing, rectangle defaults, skipped
 * entries, unreadable files and the precedence of a later properties file.
 */
#include "app/CustomTolmAppBase.h"
#include "core/PakArchive.h"
#include "core/PakInterface.h"
#include "support/TempFolder.h"

#include <climits>
#include <gtest/gtest.h>

using Tolm::Rect;

namespace {

class ConfigTest : public testing::Test
{
protected:
    // Each call overwrites the same config.xml, so a loop can load case after case into one
    // application; it returns LoadConfig's result so callers can assert the load itself before
    // checking values.
    bool Load(const std::string& settings)
    {
        temp.Write("config.xml", "<?xml version=\"1.0\"?>\n<settings>\n" + settings + "\n</settings>\n");
        return app.LoadConfig(temp.Path() + "config.xml");
    }

    TempFolder temp;
    CustomTolmAppBase app;
};

TEST_F(ConfigTest, EachTagLandsInItsTable)
{
    ASSERT_TRUE(Load(R"(<int name="lives" val="-3"/>
                        <float name="speed" val="1.25"/>
                        <string name="title" val="Quendara"/>
                        <bool name="sound" val="true"/>
                        <hex name="mask" val="FF"/>
                        <rect name="panel" x="1" y="2" width="30" height="40"/>
                        <position name="logo" x="5" y="6" width="7" height="8"/>)"));
    EXPECT_EQ(app.GetIntProperty("lives"), -3);
    EXPECT_EQ(app.GetDoubleProperty("speed"), 1.25);
    EXPECT_EQ(app.GetStringPropertyOrEmpty("title"), "Quendara");
    EXPECT_TRUE(app.GetBoolProperty("sound", false));
    // A hex entry lands in the int table: FF reads as 255.
    EXPECT_EQ(app.GetIntProperty("mask"), 255);
    // Both rect and position entries land in rectProperties, with x, y, width and height in that
    // order.
    EXPECT_EQ(app.rectProperties.at("panel"), Rect(1, 2, 30, 40));
    EXPECT_EQ(app.rectProperties.at("logo"), Rect(5, 6, 7, 8));
}

TEST_F(ConfigTest, OnlyTheListedWordsReadAsFalse)
{
    // Only false, FALSE, 0 and the empty text read false; any other word, even False, reads true.
    struct Case
    {
        const char* text;
        bool expected;
    } cases[] = {{"true", true},   {"TRUE", true},   {"1", true},  {"yes", true}, {"False", true},
                 {"false", false}, {"FALSE", false}, {"0", false}, {"", false}};
    for (const Case& c : cases) {
        // Presetting the opposite value, and passing it again as the default, makes the check fail
        // unless the loaded entry really replaced it.
        app.SetBoolProperty("flag", !c.expected);
        ASSERT_TRUE(Load(std::string("<bool name=\"flag\" val=\"") + c.text + "\"/>")) << c.text;
        EXPECT_EQ(app.GetBoolProperty("flag", !c.expected), c.expected) << c.text;
    }
}

TEST_F(ConfigTest, HexValuesReadAsA32BitUnsignedNumber)
{
    // Leading spaces and an optional 0x are skipped, and digits are read up to the first non-hex
    // character into 32 unsigned bits kept as an int: 80000000 becomes INT_MIN, FFFFFFFF becomes
    // -1, 12zz becomes 0x12 and -2 stays -2. Nine digits read as -1, text with no digits as 0, and
    // 260 zeros before FF as 0.
    struct Case
    {
        std::string text;
        int expected;
    } cases[] = {
        {"FF", 255},      {"0x1f", 31},
        {"  1a", 26},     {"80000000", INT_MIN},
        {"FFFFFFFF", -1}, {"123456789", -1},
        {"zz", 0},        {"12zz", 0x12},
        {"-2", -2},       {std::string(260, '0') + "FF", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load("<hex name=\"h\" val=\"" + c.text + "\"/>")) << c.text;
        // The default 99 never matches, so each case, even zz, stores a value rather than being
        // skipped.
        EXPECT_EQ(app.GetIntPropertyOr("h", 99), c.expected) << c.text;
    }
}

TEST_F(ConfigTest, MissingRectangleSidesAreZero)
{
    // Each absent attribute reads 0, and so does the non-number x="a".
    ASSERT_TRUE(Load(R"(<rect name="r" x="4" width="9"/><rect name="s" x="a" y="2"/>)"));
    EXPECT_EQ(app.rectProperties.at("r"), Rect(4, 0, 9, 0));
    EXPECT_EQ(app.rectProperties.at("s"), Rect(0, 2, 0, 0));
}

TEST_F(ConfigTest, IncompleteAndUnknownSettingsAreSkipped)
{
    // An unknown tag, a missing name, a non-numeric int, a missing val and a wrongly cased tag are
    // each skipped; of two entries with one name, the later wins.
    ASSERT_TRUE(Load(R"(<color name="c" val="1"/>
                        <int val="5"/>
                        <int name="notNumber" val="abc"/>
                        <float name="noValue"/>
                        <string name="noValue"/>
                        <Int name="caseMatters" val="1"/>
                        <int name="later" val="1"/>
                        <int name="later" val="2"/>)"));
    EXPECT_TRUE(app.intProperties.count("c") == 0 && app.stringProperties.count("c") == 0);
    EXPECT_EQ(app.intProperties.count(""), 0u);
    EXPECT_EQ(app.intProperties.count("notNumber"), 0u);
    EXPECT_EQ(app.doubleProperties.count("noValue"), 0u);
    EXPECT_EQ(app.stringProperties.count("noValue"), 0u);
    EXPECT_EQ(app.intProperties.count("caseMatters"), 0u);
    EXPECT_EQ(app.GetIntProperty("later"), 2);
}

TEST_F(ConfigTest, AnUnreadableFileStoresNothing)
{
    // A missing file, an unclosed root and an empty file each make LoadConfig return false, and
    // none of them stores the int from broken.xml.
    EXPECT_FALSE(app.LoadConfig(temp.Path() + "missing.xml"));
    temp.Write("broken.xml", "<settings><int name=\"a\" val=\"1\"/>");
    EXPECT_FALSE(app.LoadConfig(temp.Path() + "broken.xml"));
    temp.Write("empty.xml", "");
    EXPECT_FALSE(app.LoadConfig(temp.Path() + "empty.xml"));
    EXPECT_TRUE(app.intProperties.empty());
}

TEST_F(ConfigTest, ADocumentWithoutSettingsIsEmpty)
{
    // Only a settings root is read: a file with another root still loads successfully but stores
    // nothing.
    temp.Write("other.xml", "<options><int name=\"a\" val=\"1\"/></options>");
    EXPECT_TRUE(app.LoadConfig(temp.Path() + "other.xml"));
    EXPECT_TRUE(app.intProperties.empty());
}

TEST_F(ConfigTest, LaterPropertiesFilesReplaceConfigurationValues)
{
    // A properties file loaded afterwards overwrites the int the configuration set, so both write
    // the same table.
    ASSERT_TRUE(Load(R"(<int name="n" val="1"/>)"));
    temp.Write("props.xml", "<Properties><Integer id=\"n\">2</Integer></Properties>");
    ASSERT_TRUE(app.LoadProperties(temp.Path() + "props.xml", true, false));
    EXPECT_EQ(app.GetIntProperty("n"), 2);
}

// Both files may lie in an archive: they are read through the file layer, not from the disk.
TEST(PakDataTest, ConfigurationAndPropertiesComeOutOfAnArchive)
{
    TempFolder temp;
    auto file = [](const std::string& name, const std::string& text) {
        return Tolm::PakSourceFile{name, 0, std::vector<uint8_t>(text.begin(), text.end())};
    };
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(Tolm::WritePakArchive(
        {file("configpak\\config.xml", "<settings><int name=\"n\" val=\"5\"/></settings>"),
         file("configpak\\trans.xml", "<Properties>\r\n<String id=\"but_start\">Start</String></Properties>")},
        archive, error))
        << error;
    temp.Write("data.pak", std::string(archive.begin(), archive.end()));
    // Registers the archive with the shared pak interface, through which the loaders below find
    // both files by name.
    ASSERT_TRUE(GetSharedPakInterface()->AddPakFile(temp.Path() + "data.pak"));

    CustomTolmAppBase app;
    EXPECT_TRUE(app.LoadConfig("configpak\\config.xml"));
    EXPECT_EQ(app.GetIntProperty("n"), 5);
    // The name differs in case and slash direction from the stored configpak\trans.xml, yet the
    // archive lookup still finds it.
    EXPECT_TRUE(app.LoadProperties("CONFIGPAK/Trans.xml", true, false));
    EXPECT_EQ(app.GetStringPropertyOrEmpty("but_start"), "Start");
}

} // namespace
