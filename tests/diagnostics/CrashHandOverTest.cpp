// The crash windows' hand-over: what the crashed process writes, the windows'
// process reads back, and bytes cut short or made up read as far as they go.
#include "diagnostics/CrashHandOver.h"

#include <gtest/gtest.h>

namespace {

// Appends every write to one string, in order and with the given length, so zero bytes stay and
// the whole hand-over can be read back from it.
class TextSink : public HandOverSink
{
public:
    void Write(const char* data, size_t length) override { bytes.append(data, length); }

    std::string bytes;
};

// The head, then the attachment, as the crashed process writes them.
std::string WriteCrashHandOver(const CrashHandOver& handOver, bool withAttachment = true)
{
    // The extra fields go into the head as one string made beforehand, so the head only carries
    // text.
    std::string fields = WriteCrashExtraFields(handOver.extraFields);
    CrashHandOverHead head;
    head.hasApplication = handOver.hasApplication;
    head.allowSubmit = handOver.allowSubmit;
    head.submitHost = handOver.submitHost;
    head.crashTitle = handOver.crashTitle;
    head.crashText = handOver.crashText;
    head.clipboardText = handOver.clipboardText;
    head.productName = handOver.productName;
    head.productVersion = handOver.productVersion;
    head.extraFields = fields;
    TextSink out;
    WriteCrashHandOverHead(head, out);
    // Without the attachment the bytes stop right after the head, as when the crashed process
    // ended before writing its demo.
    if (withAttachment) {
        WriteCrashHandOverAttachment(handOver.attachFile, handOver.attachmentPath, out);
    }
    return out.bytes;
}

CrashHandOver WithApplication()
{
    CrashHandOver handOver;
    handOver.hasApplication = true;
    handOver.allowSubmit = true;
    handOver.submitHost = "127.0.0.1:8080";
    handOver.crashTitle = "Exception at 0010:00001234";
    // The length 42 covers the whole literal: 29 characters of the first line, the zero byte, then
    // "after a zero" (12). The round trip therefore checks that the text is not cut at the zero.
    handOver.crashText = std::string("Exception: Access Violation\r\n\0after a zero", 42);
    handOver.attachFile = true;
    handOver.attachmentPath = "/tmp/crash.dmo";
    handOver.clipboardText = "Exception: Access Violation\r\nLogical Address: 0010:00001234\r\n";
    handOver.productName = "Quendara";
    handOver.productVersion = "1.3";
    handOver.extraFields = {{"level", "12"}, {"town", "3"}};
    return handOver;
}

// Each field is compared on its own, so a failure names the field that differs.
void ExpectSame(const CrashHandOver& read, const CrashHandOver& written)
{
    EXPECT_EQ(read.hasApplication, written.hasApplication);
    EXPECT_EQ(read.allowSubmit, written.allowSubmit);
    EXPECT_EQ(read.submitHost, written.submitHost);
    EXPECT_EQ(read.crashTitle, written.crashTitle);
    EXPECT_EQ(read.crashText, written.crashText);
    EXPECT_EQ(read.attachFile, written.attachFile);
    EXPECT_EQ(read.attachmentPath, written.attachmentPath);
    EXPECT_EQ(read.clipboardText, written.clipboardText);
    EXPECT_EQ(read.productName, written.productName);
    EXPECT_EQ(read.productVersion, written.productVersion);
    EXPECT_EQ(read.extraFields, written.extraFields);
}

} // namespace

TEST(CrashHandOver, WhatIsWrittenReadsBackWhole)
{
    CrashHandOver withoutApplication = WithApplication();
    withoutApplication.hasApplication = false;
    withoutApplication.productName.clear();
    withoutApplication.productVersion.clear();
    withoutApplication.extraFields.clear();
    // Default-constructed, so every string and the field map are empty: the reader must tell empty
    // values from missing ones.
    CrashHandOver nothing;
    const struct
    {
        const char* name;
        CrashHandOver handOver;
    } cases[] = {
        {"with an application", WithApplication()}, {"without one", withoutApplication}, {"all empty", nothing}};
    // SCOPED_TRACE adds the case's name to any failure inside the loop.
    for (const auto& [name, handOver] : cases) {
        SCOPED_TRACE(name);
        ExpectSame(ReadCrashHandOver(WriteCrashHandOver(handOver)), handOver);
    }
}

TEST(CrashHandOver, AFieldWithoutANameDoesNotCutOffTheOthers)
{
    CrashHandOver handOver = WithApplication();
    // The empty name sorts before "level" and "town". The read fields must still equal the two
    // named ones, so the nameless field is dropped and does not end the reading.
    handOver.extraFields[""] = "sorted first";
    CrashHandOver read = ReadCrashHandOver(WriteCrashHandOver(handOver));
    EXPECT_EQ(read.extraFields, WithApplication().extraFields);
}

TEST(CrashHandOver, BytesCutShortReadAsFarAsTheyGo)
{
    std::string bytes = WriteCrashHandOver(WithApplication());
    // Flags, host and title whole; the report's length says more than is left.
    size_t cut = bytes.find("Exception: Access") + 9;
    CrashHandOver read = ReadCrashHandOver(std::string_view(bytes).substr(0, cut));
    EXPECT_TRUE(read.hasApplication);
    EXPECT_EQ(read.crashTitle, "Exception at 0010:00001234");
    // The reader keeps the 9 bytes there are; every field after the crash text falls back to empty
    // or false.
    EXPECT_EQ(read.crashText, "Exception");
    EXPECT_FALSE(read.attachFile);
    EXPECT_EQ(read.clipboardText, "");
    EXPECT_EQ(read.productName, "");
    EXPECT_TRUE(read.extraFields.empty());
}

// The crashed process ended before its demo was written: everything else is
// handed over, and no attachment.
TEST(CrashHandOver, AHandOverEndedBeforeItsAttachmentHasEverythingElse)
{
    // Runs both the head with product and extra fields and the head without them, each time with
    // no attachment.
    for (bool hasApplication : {true, false}) {
        SCOPED_TRACE(hasApplication);
        CrashHandOver handOver = WithApplication();
        handOver.hasApplication = hasApplication;
        if (!hasApplication) {
            handOver.productName.clear();
            handOver.productVersion.clear();
            handOver.extraFields.clear();
        }
        CrashHandOver read = ReadCrashHandOver(WriteCrashHandOver(handOver, false));
        // The reader never sees an attachment, so the expected hand-over is cleared of one before
        // the comparison.
        handOver.attachFile = false;
        handOver.attachmentPath.clear();
        ExpectSame(read, handOver);
    }
}
