// The record of what was drawn between presents: which runs a present may leave uncompared, which rows it
// compares all the same, and how a run found changed behind its back ends the record's word.
#include "platform/DrawnAreas.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Platform::DrawnAreas;

namespace {

// A 200 x 40 surface: runs of 64 pixels (the last one 8 wide), tiles of 8 rows; 4 x 5 tiles.
constexpr int kWidth = 200;
constexpr int kHeight = 40;

// One draw call as Note takes it: a fingerprint and the ScreenRect it covers, given as x, y, width
// and height.
struct Call
{
    uint64_t print;
    Platform::ScreenRect area;
};

// Draws the calls, vouches, and presents as a present that compared everything would: `changedTiles`
// (band, run) differed.
void Frame(DrawnAreas& drawn, const std::vector<Call>& calls, const std::vector<std::pair<int, int>>& changedTiles = {})
{
    // Every call is noted before Vouch, and any Changed report comes after Vouch and before
    // Presented, the order a real frame follows.
    for (const Call& call : calls) {
        drawn.Note(call.print, call.area);
    }
    drawn.Vouch();
    for (auto [band, run] : changedTiles) {
        // Changed takes a row, so the band's first row stands for the whole tile.
        drawn.Changed(band * DrawnAreas::kTileRows, run);
    }
    drawn.Presented(true);
}

// "band.run" of every tile Same vouches for, after the calls of the next frame.
std::string Vouched(DrawnAreas& drawn, const std::vector<Call>& calls)
{
    for (const Call& call : calls) {
        drawn.Note(call.print, call.area);
    }
    drawn.Vouch();
    std::string tiles;
    for (int band = 0; band < 5; ++band) {
        for (int run = 0; run < 4; ++run) {
            // Row 3 of a band lies inside it for all five bands, the last being rows 32 to 39.
            if (drawn.Same(band * DrawnAreas::kTileRows + 3, run)) {
                tiles += std::to_string(band) + "." + std::to_string(run) + " ";
            }
        }
    }
    return tiles;
}

// One call covering the whole surface, so every tile is touched by the same fingerprint each
// frame.
const std::vector<Call> kBackdrop = {{0xB0, {0, 0, kWidth, kHeight}}};
// All 20 tiles, band by band, in the order Vouched lists them.
const std::string kEveryTile = "0.0 0.1 0.2 0.3 1.0 1.1 1.2 1.3 2.0 2.1 2.2 2.3 3.0 3.1 3.2 3.3 4.0 4.1 4.2 4.3 ";

} // namespace

TEST(DrawnAreasTest, TheSameCallsVouchForEveryTileOnceTwoPresentsLeftItUnchanged)
{
    DrawnAreas drawn(kWidth, kHeight);
    EXPECT_EQ(Vouched(drawn, kBackdrop), "") << "nothing is known of the window before a present";
    drawn.Presented(true);
    EXPECT_EQ(Vouched(drawn, kBackdrop), "") << "one unchanged present";
    drawn.Presented(true);
    EXPECT_EQ(Vouched(drawn, kBackdrop), kEveryTile);
    // With every tile vouched for, rows 0 and 39, the first and the last, are whole-row Same too.
    EXPECT_TRUE(drawn.AllSame(0));
    EXPECT_TRUE(drawn.AllSame(39));
}

TEST(DrawnAreasTest, OnlyTheTilesACallTouchesDifferentlyAreCompared)
{
    struct Case
    {
        const char* what;
        std::vector<Call> last;
        std::vector<Call> next;
        std::string vouched;
    };
    // A sprite over the tiles (band 1 and 2) x (run 0 and 1): rows 15 to 16, columns 63 to 64.
    const Call sprite{0x51, {63, 15, 2, 2}};
    // At columns 65 and 66 the moved sprite lies in run 1 only, yet run 0 is still compared
    // because last frame's sprite touched it.
    const Call moved{0x53, {65, 15, 2, 2}};
    // A tile drops out when the calls touching it differ in fingerprint, place or order, or one is
    // gone; calls wholly outside the surface, such as x -50 to -11 or x 200 onward, touch no tile.
    const std::vector<Case> cases = {
        {"the same sprite", {sprite}, {sprite}, kEveryTile},
        {"a sprite with another fingerprint",
         {sprite},
         {{0x52, sprite.area}},
         "0.0 0.1 0.2 0.3 1.2 1.3 2.2 2.3 3.0 3.1 3.2 3.3 4.0 4.1 4.2 4.3 "},
        {"the sprite moved into run 1 only",
         {sprite},
         {moved},
         "0.0 0.1 0.2 0.3 1.2 1.3 2.2 2.3 3.0 3.1 3.2 3.3 4.0 4.1 4.2 4.3 "},
        {"the sprite gone", {sprite}, {}, "0.0 0.1 0.2 0.3 1.2 1.3 2.2 2.3 3.0 3.1 3.2 3.3 4.0 4.1 4.2 4.3 "},
        {"two sprites swapped in order",
         {sprite, {0x77, sprite.area}},
         {{0x77, sprite.area}, sprite},
         "0.0 0.1 0.2 0.3 1.2 1.3 2.2 2.3 3.0 3.1 3.2 3.3 4.0 4.1 4.2 4.3 "},
        {"a call outside the surface", {{0x99, {-50, -50, 40, 40}}}, {{0x98, {kWidth, 0, 10, 10}}}, kEveryTile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawnAreas drawn(kWidth, kHeight);
        std::vector<Call> last = kBackdrop;
        last.insert(last.end(), c.last.begin(), c.last.end());
        // Three unchanged frames give every tile the two unchanged presents it needs, whatever the
        // last calls were.
        for (int i = 0; i < 3; ++i) {
            Frame(drawn, last);
        }
        std::vector<Call> next = kBackdrop;
        next.insert(next.end(), c.next.begin(), c.next.end());
        EXPECT_EQ(Vouched(drawn, next), c.vouched);
    }
}

TEST(DrawnAreasTest, ATileThatChangedWaitsTwoPresentsAndUnknownWritesAreNeverVouchedFor)
{
    DrawnAreas drawn(kWidth, kHeight);
    for (int i = 0; i < 3; ++i) {
        Frame(drawn, kBackdrop);
    }
    // Band 2, run 3 is reported changed in this present.
    Frame(drawn, kBackdrop, {{2, 3}});
    EXPECT_EQ(Vouched(drawn, kBackdrop).find("2.3"), std::string::npos) << "changed in the last present";
    drawn.Presented(true);
    Frame(drawn, kBackdrop);
    EXPECT_NE(Vouched(drawn, kBackdrop).find("2.3"), std::string::npos) << "two presents later";
    drawn.Presented(true);

    for (int i = 0; i < 3; ++i) {
        // Column 130 lies in run 2 and row 30 in band 3, making tile 3.2, which stays out however
        // many frames repeat the unknown write.
        drawn.NoteUnknown({130, 30, 1, 1});
        Frame(drawn, kBackdrop);
    }
    drawn.NoteUnknown({130, 30, 1, 1});
    EXPECT_EQ(Vouched(drawn, kBackdrop).find("3.2"), std::string::npos);
    drawn.Presented(true);

    Frame(drawn, kBackdrop);
    // With no area the unknown write covers the whole surface.
    drawn.NoteUnknown();
    EXPECT_EQ(Vouched(drawn, kBackdrop), "") << "the whole surface written by nobody's call";
}

TEST(DrawnAreasTest, APresentThatDidNotCompareVouchesForNothingForTwoPresents)
{
    DrawnAreas drawn(kWidth, kHeight);
    for (int i = 0; i < 3; ++i) {
        Frame(drawn, kBackdrop);
    }
    // Noted but not vouched, and presented with false: that present compared nothing, so two
    // compared presents must follow.
    drawn.Note(0xB0, {0, 0, kWidth, kHeight});
    drawn.Presented(false);
    EXPECT_EQ(Vouched(drawn, kBackdrop), "");
    drawn.Presented(true);
    EXPECT_EQ(Vouched(drawn, kBackdrop), "");
    drawn.Presented(true);
    EXPECT_EQ(Vouched(drawn, kBackdrop), kEveryTile);
}

TEST(DrawnAreasTest, AMissEndsTheRecordsWordForGood)
{
    DrawnAreas drawn(kWidth, kHeight);
    for (int i = 0; i < 3; ++i) {
        Frame(drawn, kBackdrop);
    }
    ASSERT_EQ(Vouched(drawn, kBackdrop), kEveryTile);
    // Row 17 lies in band 2; after the miss, Same fails for every tile, this present's included,
    // and no later frame brings tracking back.
    drawn.Missed(17, 1);
    EXPECT_FALSE(drawn.Same(0, 0)) << "not even for this present's other runs";
    EXPECT_FALSE(drawn.AllSame(0));
    drawn.Presented(true);
    for (int i = 0; i < 3; ++i) {
        Frame(drawn, kBackdrop);
    }
    EXPECT_EQ(Vouched(drawn, kBackdrop), "");
    EXPECT_EQ(drawn.Misses(), 1);
    EXPECT_FALSE(drawn.Tracking());
}

TEST(DrawnAreasTest, EveryRowIsComparedOnceInEveryRoundOfCheckedPresents)
{
    DrawnAreas drawn(kWidth, kHeight);
    std::vector<int> checks(kHeight, 0);
    // Over kCheckedRows presents at most one of the 40 rows is checked a present, and each row
    // exactly once.
    for (int present = 0; present < DrawnAreas::kCheckedRows; ++present) {
        int rows = 0;
        for (int y = 0; y < kHeight; ++y) {
            checks[std::size_t(y)] += drawn.Checked(y) ? 1 : 0;
            rows += drawn.Checked(y) ? 1 : 0;
        }
        EXPECT_LE(rows, 1) << "at most one row in " << DrawnAreas::kCheckedRows << " a present";
        drawn.Presented(true);
    }
    EXPECT_EQ(checks, std::vector<int>(kHeight, 1));
}
