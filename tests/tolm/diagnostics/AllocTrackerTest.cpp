// Golden leak reports. The header carries the local time, so it is matched by its shape; the rest of
// the file is compared whole.
#include "diagnostics/AllocTracker.h"

#include "RecordedDebugOutput.h"
#include "support/WorkingFolder.h"

#include <gmock/gmock.h>
#include <optional>

using testing::ElementsAre;
using testing::MatchesRegex;

namespace {

// The dashed rule line that ends the list of leaks in every report.
const std::string kRule = std::string(59, '-') + "\n";

class AllocTrackerTest : public testing::Test
{
protected:
    // Clears the flag before the members are destroyed, so the tracker's own destruction at the
    // end of each test writes no report.
    ~AllocTrackerTest() override { reportLeaksOnExit = false; }

    // The report after its header line and the blank line the time's own line end makes.
    std::string ReportBody()
    {
        std::string report = folder.Read("mem_leaks.txt");
        size_t end = report.find("\n\n");
        EXPECT_THAT(report.substr(0, end + 2),
                    MatchesRegex("Memory Leak Report for [A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 1-3][0-9] "
                                 "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]+\n\n"));
        // When no blank line is found, end + 2 wraps to 1, the one-character prefix fails the
        // pattern, and the whole report is returned.
        return end == std::string::npos ? report : report.substr(end + 2);
    }

    WorkingFolder folder;
    // Held in an optional so a test can destroy and remake the tracker at a moment it chooses.
    std::optional<AllocTracker> tracker{std::in_place};
};

} // namespace

TEST_F(AllocTrackerTest, NoRecordsGiveTheFrameOfAnEmptyReport)
{
    tracker->WriteLeakReport();
    EXPECT_EQ(ReportBody(), kRule + "Total Unfreed: 0 bytes (0KB)\n\n");
}

TEST_F(AllocTrackerTest, SizesZeroAndOneAreSingularAndRecordsComeInAddressOrder)
{
    char block[2] = {};
    // block[0] has the lower address, so Town.cpp is listed first though it was added second;
    // sizes 0 and 1 read "byte".
    tracker->AddRecord(&block[1], 1, "Board.cpp", 20);
    tracker->AddRecord(&block[0], 0, "Town.cpp", 7);
    tracker->WriteLeakReport();
    EXPECT_EQ(ReportBody(),
              "Town.cpp(7) : Leak 0 byte\nBoard.cpp(20) : Leak 1 byte\n" + kRule + "Total Unfreed: 1 bytes (0KB)\n\n");
}

TEST_F(AllocTrackerTest, KilobytesAreTruncatedAndRemovedRecordsAreGone)
{
    char block[3] = {};
    tracker->AddRecord(&block[0], 1024, "Image.cpp", 31);
    tracker->AddRecord(&block[1], 100, "Gone.cpp", 1);
    tracker->AddRecord(&block[2], 512, "Font.cpp", 8);
    tracker->RemoveRecord(&block[1]);
    // 1536 / 1024 gives 1KB with the remainder dropped, and the removed 100-byte record counts
    // nowhere.
    tracker->WriteLeakReport();
    EXPECT_EQ(ReportBody(), "Image.cpp(31) : Leak 1024 bytes\nFont.cpp(8) : Leak 512 bytes\n" + kRule +
                                "Total Unfreed: 1536 bytes (1KB)\n\n");
}

TEST_F(AllocTrackerTest, DebugOutputGetsTheSameLinesAfterABlankLine)
{
    RecordedDebugOutput output;
    char block = 0;
    tracker->AddRecord(&block, 3, "Sound.cpp", 99);
    tracker->WriteLeakReport();
    // One blank line comes first, then four writes that together equal the file's content.
    ASSERT_EQ(output.writes.size(), 5u);
    EXPECT_EQ(output.writes[0], "\n");
    EXPECT_EQ(output.writes[1] + output.writes[2] + output.writes[3] + output.writes[4], folder.Read("mem_leaks.txt"));
}

TEST_F(AllocTrackerTest, ExitWritesTheReportOnlyWhenAskedTo)
{
    // Destroying the tracker before the flag is set must leave no report file.
    tracker.reset();
    EXPECT_FALSE(Platform::Exists(folder.Path() + "mem_leaks.txt"));
    tracker.emplace();
    reportLeaksOnExit = true;
    tracker.reset();
    EXPECT_EQ(ReportBody(), kRule + "Total Unfreed: 0 bytes (0KB)\n\n");
}

TEST_F(AllocTrackerTest, AReportThatCannotBeCreatedWritesNothingAnywhere)
{
    // A folder with the report's name makes the file impossible to create, and the test expects no
    // debug output either.
    Platform::MakeDirectory(folder.Path() + "mem_leaks.txt");
    RecordedDebugOutput output;
    tracker->WriteLeakReport();
    EXPECT_TRUE(output.writes.empty());
}
