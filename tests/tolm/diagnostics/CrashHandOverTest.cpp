// The crash windows' hand-over: what the crashed process writes, the windows'
// process reads back, and bytes cut short or made up read as far as they go.
#include "diagnostics/CrashHandOver.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

// Bytes written as pairs of hex digits, spaces between groups.
std::string FromHex(std::string_view hex)
{
    std::string bytes;
    for (size_t i = 0; i < hex.size(); ++i) {
        if (hex[i] != ' ') {
            bytes += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
            ++i;
        }
    }
    return bytes;
}

CrashHandOver WithApplication()
{
    CrashHandOver handOver;
    handOver.hasApplication = true;
    handOver.allowSubmit = true;
    handOver.submitHost = "127.0.0.1:8080";
    handOver.crashTitle = "Exception at 0010:00001234";
    handOver.crashText = std::string("Exception: Access Violation\r\n\0after a zero", 42);
    handOver.attachFile = true;
    handOver.attachmentPath = "/tmp/crash.dmo";
    handOver.clipboardText = "Exception: Access Violation\r\nLogical Address: 0010:00001234\r\n";
    handOver.productName = "Quendara";
    handOver.productVersion = "1.3";
    handOver.extraFields = {{"level", "12"}, {"town", "3"}};
    return handOver;
}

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
    CrashHandOver nothing;
    const struct
    {
        const char* name;
        CrashHandOver handOver;
    } cases[] = {
        {"with an application", WithApplication()}, {"without one", withoutApplication}, {"all empty", nothing}};
    for (const auto& [name, handOver] : cases) {
        SCOPED_TRACE(name);
        ExpectSame(ReadCrashHandOver(WriteCrashHandOver(handOver)), handOver);
    }
}

// Each text after its length in four bytes, low byte first; flags as "1" and "0"; the application's
// fields up to an empty name; the attachment last.
TEST(CrashHandOver, TheRecordIsItsTextsInOrderEachAfterItsLength)
{
    CrashHandOver handOver;
    handOver.hasApplication = true;
    handOver.allowSubmit = false;
    handOver.submitHost = "h";
    handOver.crashTitle = "ti";
    handOver.crashText = "x";
    handOver.productName = "Q";
    handOver.productVersion = "1.3";
    handOver.extraFields = {{"a", "b"}};
    handOver.attachFile = true;
    handOver.attachmentPath = "d";
    // Lengths, then texts: "1", "0", "h", "ti", "x", "", "Q", "1.3", "a", "b", "".
    const std::string head = FromHex("01000000 31 01000000 30 01000000 68 02000000 7469 01000000 78 00000000 "
                                     "01000000 51 03000000 312e33 01000000 61 01000000 62 00000000");
    EXPECT_EQ(WriteCrashHandOverUpToAttachment(handOver), head);
    // "1", "d".
    EXPECT_EQ(WriteCrashHandOver(handOver), head + FromHex("01000000 31 01000000 64"));
}

TEST(CrashHandOver, AFieldWithoutANameDoesNotCutOffTheOthers)
{
    CrashHandOver handOver = WithApplication();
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
    for (bool hasApplication : {true, false}) {
        SCOPED_TRACE(hasApplication);
        CrashHandOver handOver = WithApplication();
        handOver.hasApplication = hasApplication;
        if (!hasApplication) {
            handOver.productName.clear();
            handOver.productVersion.clear();
            handOver.extraFields.clear();
        }
        CrashHandOver read = ReadCrashHandOver(WriteCrashHandOverUpToAttachment(handOver));
        handOver.attachFile = false;
        handOver.attachmentPath.clear();
        ExpectSame(read, handOver);
    }
}
