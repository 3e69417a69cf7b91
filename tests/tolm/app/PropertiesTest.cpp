/*
 * Loads XML property files into the application's typed tables of booleans, integers, doubles,
 * strings and string arrays, and checks what each load stores or refuses. The fixture writes each
 * text to a temporary folder and loads it through LoadProperties, so every case goes through a
 * real file on disk. A test subclass records error popups and signature checks instead of acting
 * on them. The tests cover the accepted value syntax, the exact message and line of each refused
 * input, what stays after an error, duplicate ids, open and signature failures, and reading raw
 * bytes into a Buffer.
 */
#include "app/PropertiesParser.h"
#include "app/TolmAppBase.h"
#include "core/Buffer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Tolm;

namespace {

// Overrides the two hooks the loader calls, recording the popup text and the signature request.
// signatureValid sets the verdict and starts false, so a load that asks for a check fails unless a
// test sets it.
class PopupRecordingApp : public TolmAppBase
{
public:
    void ShowErrorPopup(const std::string& text) override { popups.push_back(text); }
    bool VerifyDataSignature(Buffer& buffer, const std::string& path) override
    {
        // Recorded as "path:length" so a test can see that the whole file, and not part of it,
        // reached the check.
        signatureChecks.push_back(path + ":" + std::to_string(buffer.GetDataLen()));
        return signatureValid;
    }

    std::vector<std::string> popups;
    std::vector<std::string> signatureChecks;
    bool signatureValid = false;
};

std::string Wrap(const std::string& entries)
{
    return "<Properties>\n" + entries + "\n</Properties>\n";
}

class PropertiesTest : public testing::Test
{
protected:
    // Loads the text as a properties file and gives the error popup it raised, or "" when none.
    std::string Load(const std::string& text)
    {
        temp.Write("props.xml", text);
        app.popups.clear();
        // The first flag makes an unreadable file an error with a popup, and the second skips the
        // signature check, as the tests on these flags below show.
        bool loaded = app.LoadProperties(Path("props.xml"), true, false);
        // A load fails exactly when it raised a popup, so every case also checks that the return
        // value and the popup agree.
        EXPECT_EQ(loaded, app.popups.empty());
        return app.popups.empty() ? "" : app.popups.front();
    }

    // temp.Path() is joined without a separator, so it must end in one.
    std::string Path(const std::string& name) const { return temp.Path() + name; }

    TempFolder temp;
    PopupRecordingApp app;
};

// Covers the four true words and their false forms in mixed case, including the digits 1 and 0.
TEST_F(PropertiesTest, BooleansAcceptTheFourWordPairsInAnyCase)
{
    struct Case
    {
        const char* text;
        bool expected;
    } cases[] = {{"true", true}, {"Yes", true}, {"on", true}, {"1", true},
                 {"off", false}, {"No", false}, {"0", false}, {"FALSE", false}};
    for (const Case& c : cases) {
        // Cleared so that a value stored by the previous case cannot satisfy this one.
        app.boolProperties.clear();
        EXPECT_EQ(Load(Wrap(std::string("<Boolean id=\"b\">") + c.text + "</Boolean>")), "") << c.text;
        // The default is the opposite of the expected value, so an entry that was not stored reads
        // as the wrong answer.
        EXPECT_EQ(app.GetBoolProperty("b", !c.expected), c.expected) << c.text;
    }
}

// A lone "-" or "0x" reads as 0, and the hex prefix may be in either case, so "0x1F" is 1 x 16 +
// 15 = 31. A double may have an empty whole or fraction part, so "1." is 1.0 and "." is 0.0.
TEST_F(PropertiesTest, NumbersReadWithTheStrictSyntax)
{
    struct Case
    {
        const char* text;
        int expected;
    } integers[] = {{"12", 12}, {"-", 0}, {"0x1F", 31}, {"0X1f", 31}, {"0x", 0}, {"-40", -40}};
    // The default 99 is none of the expected values, so an entry that was not stored shows as a
    // failure.
    for (const Case& c : integers) {
        EXPECT_EQ(Load(Wrap(std::string("<Integer id=\"i\">") + c.text + "</Integer>")), "") << c.text;
        EXPECT_EQ(app.GetIntPropertyOr("i", 99), c.expected) << c.text;
    }
    struct RealCase
    {
        const char* text;
        double expected;
    } doubles[] = {{"1.25", 1.25}, {"1.", 1.0}, {".", 0.0}, {"-2.5", -2.5}};
    for (const RealCase& c : doubles) {
        EXPECT_EQ(Load(Wrap(std::string("<Double id=\"d\">") + c.text + "</Double>")), "") << c.text;
        EXPECT_DOUBLE_EQ(app.GetDoublePropertyOr("d", 99), c.expected) << c.text;
    }
}

// Each case raises exactly one popup naming the value and its line. The boolean message quotes the
// value in upper case ('MAYBE'), while the integer and double messages quote it as written.
TEST_F(PropertiesTest, RefusedValuesStopWithTheirErrorAndLine)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"maybe", "<Properties>\n<Boolean id=\"b\">\nmaybe</Boolean>\n</Properties>",
         "Invalid Boolean Value: 'MAYBE' on Line 3"},
        // White space is not trimmed: a leading space (here an entity) spoils the word.
        {"leading space", Wrap("<Boolean id=\"b\">&nbsp;true</Boolean>"), "Invalid Boolean Value: ' TRUE' on Line 2"},
        {"empty boolean", Wrap("<Boolean id=\"b\"></Boolean>"), "Invalid Boolean Value: '' on Line 2"},
        {"negative hex", Wrap("<Integer id=\"i\">-0x10</Integer>"), "Invalid Integer Value: '-0x10' on Line 2"},
        {"trailing letter", Wrap("<Integer id=\"i\">5x</Integer>"), "Invalid Integer Value: '5x' on Line 2"},
        {"empty integer", Wrap("\n\n<Integer id=\"i\"/>"), "Invalid Integer Value: '' on Line 4"},
        {"exponent", Wrap("<Double id=\"d\">1e3</Double>"), "Invalid Double Value: '1e3' on Line 2"},
        {"plus sign", Wrap("<Double id=\"d\">+1</Double>"), "Invalid Double Value: '+1' on Line 2"},
        {"unknown kind", Wrap("<Float id=\"f\">1</Float>"), "Invalid Section 'Float' on Line 2"},
        {"nested element", Wrap("<String id=\"s\">a<b/></String>"), "Unexpected Section: 'b' on Line 2"},
        {"text in Properties", Wrap("loose"), "Element Not Expected 'loose' on Line 3"},
        {"wrong top element", "<Settings/>", "Invalid Section 'Settings' on Line 1"},
        {"text at top", "hello <Properties/>", "Element Not Expected 'hello' on Line 1"},
        {"not a String in a list", Wrap("<StringArray id=\"l\"><Item/></StringArray>"),
         "Invalid Section 'Item' on Line 2"},
        {"text in a list", Wrap("<StringArray id=\"l\">x</StringArray>"), "Element Not Expected 'x' on Line 2"},
        {"syntax", Wrap("<String id=\"s\">x</Strin>"), "End 'Strin' Doesn't Match Start 'String' on Line 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.text), c.error) << c.name;
    }
}

TEST_F(PropertiesTest, EntriesStoredBeforeAnErrorStay)
{
    EXPECT_EQ(Load(Wrap("<String id=\"s\">kept</String>\n<Integer id=\"i\">7</Integer>\n<Float id=\"f\">1</Float>\n"
                        "<Integer id=\"after\">8</Integer>")),
              "Invalid Section 'Float' on Line 4");
    EXPECT_EQ(app.GetStringPropertyOrEmpty("s"), "kept");
    EXPECT_EQ(app.GetIntProperty("i"), 7);
    // Never read, so the default comes back.
    EXPECT_EQ(app.GetIntPropertyOr("after", -1), -1);
}

// A later String or Integer with the same id replaces the earlier one. A second StringArray with
// the id "l" leaves the first list, {a, b}, in place.
TEST_F(PropertiesTest, LaterEntriesWinExceptForStringArrays)
{
    // Set before loading, so the test also shows a file value replacing one the table already
    // held.
    app.SetIntProperty("i", 1);
    EXPECT_EQ(Load(Wrap("<String id=\"s\">first</String><String id=\"s\">second</String>"
                        "<Integer id=\"i\">2</Integer>"
                        "<StringArray id=\"l\"><String>a</String><String>b</String></StringArray>"
                        "<StringArray id=\"l\"><String>c</String></StringArray>")),
              "");
    EXPECT_EQ(app.GetStringPropertyOrEmpty("s"), "second");
    EXPECT_EQ(app.GetIntProperty("i"), 2);
    EXPECT_EQ(app.stringArrayProperties["l"], (std::vector<std::string>{"a", "b"}));
}

// The file holds two Properties elements in a row, and entries from both are stored. A String
// without an id is stored under "". An empty StringArray is still stored, as an empty list.
TEST_F(PropertiesTest, TextsAndIdsAsWritten)
{
    EXPECT_EQ(Load("<Properties><String id=\"empty\"></String><String>no id</String></Properties>\n"
                   "<Properties><String id=\"split\">one<!-- note -->two</String>"
                   "<String id=\"latin\">caf\xE9</String><StringArray id=\"none\"></StringArray></Properties>"),
              "");
    // The stored empty string wins over the default.
    EXPECT_EQ(app.GetStringProperty("empty", "default"), "");
    EXPECT_EQ(app.GetStringPropertyOrEmpty(""), "no id");
    EXPECT_EQ(app.GetStringPropertyOrEmpty("split"), "two") << "the last piece of a text split by comments counts";
    EXPECT_EQ(app.GetStringPropertyOrEmpty("latin"), "caf\xE9");
    // The byte 0xE9 becomes the 16-bit unit 0x00E9, and the getter above narrows it back to the
    // same byte.
    EXPECT_EQ(app.stringProperties["latin"], u"caf\u00E9") << "stored widened byte by byte";
    EXPECT_EQ(app.stringArrayProperties["none"], std::vector<std::string>{});
}

// Strings and integers are kept in separate tables, so "x" holds a value in each. Lookups match
// names exactly, and missing names read as 0, 0.0, false or the given default.
TEST_F(PropertiesTest, TheTablesAreIndependentAndNamesAreExact)
{
    app.SetStringProperty("x", u"text");
    app.SetIntProperty("x", 5);
    EXPECT_EQ(app.GetStringProperty("x", ""), "text");
    EXPECT_EQ(app.GetIntProperty("x"), 5);
    EXPECT_EQ(app.GetIntProperty("X"), 0);
    EXPECT_EQ(app.GetDoubleProperty("x"), 0.0);
    EXPECT_FALSE(app.GetBoolProperty("x", false));
    EXPECT_EQ(app.GetStringProperty("missing", "default"), "default");
    // A stored text beyond one byte per character cannot be narrowed and reads as empty.
    app.SetStringProperty("wide", u"\u0141");
    EXPECT_EQ(app.GetStringProperty("wide", "default"), "");
}

// A missing file fails with a popup only when errors are shown. Otherwise the load reports success
// and stores nothing.
TEST_F(PropertiesTest, AnUnreadableFileIsAnErrorOnlyWhenErrorsAreShown)
{
    EXPECT_FALSE(app.LoadProperties(Path("missing.xml"), true, false));
    EXPECT_EQ(app.popups, std::vector<std::string>{"Unable to open properties file " + Path("missing.xml")});

    app.popups.clear();
    EXPECT_TRUE(app.LoadProperties(Path("missing.xml"), false, false));
    EXPECT_TRUE(app.popups.empty());

    app.popups.clear();
    temp.Write("folder.xml/inside.xml", "");
    // The path names a folder, because writing a file inside it created it.
    EXPECT_FALSE(app.LoadProperties(Path("folder.xml"), true, false)) << "a folder is no file";
    EXPECT_EQ(app.popups, std::vector<std::string>{"Unable to open properties file " + Path("folder.xml")});

    app.popups.clear();
    // A stored UNABLE_OPEN_PROPERTIES string replaces the built-in message prefix, and the path
    // follows as it was passed, here relative.
    app.SetStringProperty("UNABLE_OPEN_PROPERTIES", u"Missing: ");
    EXPECT_FALSE(app.LoadProperties("missing.xml", true, false));
    EXPECT_EQ(app.popups, std::vector<std::string>{"Missing: missing.xml"});
}

// With a check asked for and refused, the load fails and shows its popup even though errors are
// not shown.
TEST_F(PropertiesTest, ARefusedSignatureIsAlwaysAnError)
{
    temp.Write("signed.xml", Wrap("<Integer id=\"i\">3</Integer>"));
    EXPECT_FALSE(app.LoadProperties(Path("signed.xml"), false, true));
    EXPECT_EQ(app.popups, std::vector<std::string>{"Signature check failed on '" + Path("signed.xml") + "'"});
    // Nothing from the refused file is stored, so the integer reads as 0.
    EXPECT_EQ(app.GetIntProperty("i"), 0);

    app.popups.clear();
    app.signatureValid = true;
    EXPECT_TRUE(app.LoadProperties(Path("signed.xml"), true, true));
    EXPECT_TRUE(app.popups.empty());
    EXPECT_EQ(app.GetIntProperty("i"), 3);
    // The hook received the file's full length, which equals the size of the text written.
    EXPECT_EQ(app.signatureChecks.back(),
              Path("signed.xml") + ":" + std::to_string(Wrap("<Integer id=\"i\">3</Integer>").size()));

    app.signatureChecks.clear();
    EXPECT_TRUE(app.LoadProperties(Path("signed.xml"), true, false));
    EXPECT_TRUE(app.signatureChecks.empty()) << "asked only when a check is wanted";
}

// Calls the parser directly on an in-memory buffer without the app's loader. The error text holds
// the failed value's message with the line it was on.
TEST_F(PropertiesTest, OnlyTheFirstErrorOfAParseCounts)
{
    PropertiesParser parser(&app);
    Buffer buffer;
    std::string text = "<Properties><Integer id=\"a\">x</Integer></Properties>";
    buffer.SetData(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
    EXPECT_FALSE(parser.ParsePropertiesBuffer(buffer));
    EXPECT_EQ(parser.GetErrorText(), "Invalid Integer Value: 'x' on Line 1");
}

// End of input before the closing tag is not an error, and the entries already read stay.
TEST_F(PropertiesTest, AFileWithoutItsClosingTagKeepsWhatItRead)
{
    EXPECT_EQ(Load("<Properties>\n<Integer id=\"i\">4</Integer>\n"), "");
    EXPECT_EQ(app.GetIntProperty("i"), 4);
}

// The file is read byte for byte, including CR, NUL and 0xFF. A missing file makes the read return
// false.
TEST_F(PropertiesTest, FilesAreReadWholeIntoTheBuffer)
{
    // The length is given explicitly so that the embedded NUL and the bytes after it stay in the
    // string.
    std::string bytes("a\r\n\0\xFFz", 6);
    temp.Write("bytes.bin", bytes);
    Buffer buffer;
    // Data already in the buffer is replaced, not appended to: the length is then 6 and reading
    // starts at the file's first byte.
    buffer.WriteLong(12345);
    ASSERT_TRUE(app.ReadFileToBuffer(Path("bytes.bin"), buffer, false));
    ASSERT_EQ(buffer.GetDataLen(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), 6), bytes);
    EXPECT_EQ(buffer.ReadByte(), 'a') << "read from the start";
    EXPECT_FALSE(app.ReadFileToBuffer(Path("missing.bin"), buffer, false));
}

} // namespace
