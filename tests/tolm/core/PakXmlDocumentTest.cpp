/*
 * Checks the free Pak* functions and LoadXmlDocument against the process-wide pak interface, using
 * archives built by ReferencePak in a fresh temporary folder. Each test first registers its
 * archive through AddArchive, then reads names from it, and falls back to plain disk paths for
 * names no archive holds. The XML tests check both the parsed tree and the error id and text
 * TinyXML reports when a load fails.
 */
#include "core/PakXmlDocument.h"

#include "ReferencePak.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// The process-wide interface, with an archive of this test's own names added to it.
class SharedPakTest : public testing::Test
{
protected:
    // Writes the scrambled archive under one fixed name in this fixture's temp folder and
    // registers it; a failed registration marks the test failed.
    void AddArchive(const std::vector<ReferencePak::Entry>& entries)
    {
        temp.Write("shared.pak", ReferencePak::Archive(entries));
        ASSERT_TRUE(GetSharedPakInterface()->AddPakFile(temp.Path() + "shared.pak"));
    }

    TempFolder temp;
};

TEST_F(SharedPakTest, FreeFunctionsReadThroughTheProcessWideInterface)
{
    // Lookups ignore case and accept '/' for '\\', so FREE/TEXT.TXT below finds free\\text.txt.
    AddArchive({{"free\\text.txt", "one\r\ntwo"}, {"free\\sub\\more.txt", "x"}});
    temp.Write("disk.txt", "disk");

    Tolm::PakFileHandle* file = PakFOpen("FREE/TEXT.TXT", "r");
    ASSERT_NE(file, nullptr);
    // Even in text mode the size is the stored byte count: "one\r\ntwo" is 8 bytes, though reading
    // turns its \r\n into \n, as the line read below shows.
    EXPECT_EQ(PakFSeek(file, 0, SEEK_END), 0);
    EXPECT_EQ(PakFTell(file), 8);
    PakFSeek(file, 0, SEEK_SET);
    char line[16];
    ASSERT_EQ(PakFGetS(line, sizeof line, file), line);
    EXPECT_STREQ(line, "one\n");
    EXPECT_EQ(PakFGetC(file), 't');
    // Pushing the 't' back lets the three-byte read that follows start at "two"; reading to the
    // end sets the end-of-file flag.
    EXPECT_EQ(PakUnGetC('t', file), 't');
    char rest[3];
    EXPECT_EQ(PakFRead(rest, 3, 1, file), 1);
    EXPECT_EQ(std::string(rest, 3), "two");
    EXPECT_EQ(PakFEof(file), 1);
    EXPECT_EQ(PakFClose(file), 0);

    // A name no archive holds is opened from disk, and the test expects the upper-case name to
    // find disk.txt.
    file = PakFOpen((temp.Path() + "DISK.TXT").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PakFGetC(file), 'd');
    PakFClose(file);

    Platform::FindData data;
    // The test expects bare names: more.txt from the sub folder first, then text.txt.
    Tolm::PakFindHandle* search = PakFindFirstFile("free\\*", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.fileName, "more.txt");
    ASSERT_TRUE(PakFindNextFile(search, &data));
    EXPECT_EQ(data.fileName, "text.txt");
    EXPECT_TRUE(PakFindClose(search));
}

TEST_F(SharedPakTest, XmlDocumentsLoadFromArchivesWithLineEndsMadeLineFeeds)
{
    AddArchive(
        {{"xml\\doc.xml", "<?xml version=\"1.0\"?>\r\n<root a=\"one\r\ntwo\rthree\n\">\r\n<item/>\r\n</root>\r\n"}});
    TiXmlDocument document;
    ASSERT_TRUE(LoadXmlDocument(document, "XML/Doc.xml"));
    // The document takes the requested name as its value, exactly as written.
    EXPECT_STREQ(document.Value(), "XML/Doc.xml");
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "root");
    EXPECT_STREQ(root->Attribute("a"), "one\ntwo\nthree\n");
    EXPECT_NE(root->FirstChildElement("item"), nullptr);
}

TEST_F(SharedPakTest, XmlDocumentsLoadFromDiskAndFromAnOpenHandleAtAnyPosition)
{
    temp.Write("disk.xml", "<disk>text</disk>");
    TiXmlDocument fromDisk;
    ASSERT_TRUE(LoadXmlDocument(fromDisk, (temp.Path() + "disk.xml").c_str()));
    EXPECT_STREQ(fromDisk.RootElement()->GetText(), "text");

    AddArchive({{"xml\\handle.xml", "<handle/>"}});
    Tolm::PakFileHandle* file = PakFOpen("xml\\handle.xml", "rb");
    ASSERT_NE(file, nullptr);
    // The handle is moved into the data before loading, yet the whole element still parses, so the
    // load does not begin at the handle's current position.
    PakFSeek(file, 4, SEEK_SET);
    TiXmlDocument fromHandle;
    EXPECT_TRUE(LoadXmlDocument(fromHandle, file));
    EXPECT_STREQ(fromHandle.RootElement()->Value(), "handle");
    PakFClose(file);
}

TEST_F(SharedPakTest, XmlDocumentsReportWhyTheyDidNotLoad)
{
    // The last one ends inside a two-byte UTF-8 character, which the parser steps over whole.
    AddArchive({{"xmlerr\\empty.xml", ""},
                {"xmlerr\\bad.xml", "<root><open></root>"},
                {"xmlerr\\cut.xml", "<?xml version=\"1.0\"?><root>\xD0"}});
    struct Case
    {
        const char* name;
        int errorId;
        const char* errorDesc;
    } cases[] = {
        {"xmlerr\\missing.xml", 2, "Failed to open file"},
        // TinyXML 2.6 numbers this error 12; its text is what the program shows.
        {"xmlerr\\empty.xml", TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, "Error document empty."},
        {"xmlerr\\bad.xml", TiXmlBase::TIXML_ERROR_READING_END_TAG, "Error reading end tag."},
        {"xmlerr\\cut.xml", TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE, "Error reading Element value."},
    };
    // One document for every case: an earlier error must not hide a later one.
    TiXmlDocument document;
    // With one document reused, each failed load must replace the previous error id and text.
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadXmlDocument(document, c.name)) << c.name;
        EXPECT_TRUE(document.Error()) << c.name;
        EXPECT_EQ(document.ErrorId(), c.errorId) << c.name;
        EXPECT_STREQ(document.ErrorDesc(), c.errorDesc) << c.name;
    }
    // After three parse errors, the opening failure comes back as id 2 once more.
    EXPECT_FALSE(LoadXmlDocument(document, "xmlerr\\missing.xml"));
    EXPECT_EQ(document.ErrorId(), 2);
}

} // namespace
