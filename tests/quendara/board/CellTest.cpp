// Cells: the tile by lock layers, the frame's pieces from the border bits, the glow and the highlight,
// the line shine, fades and hiding; and the border bits the start of a level gives a small board.
#include "BoardFixture.h"
#include "board/BoardFactory.h"
#include "board/CellBorders.h"
#include "board/CellSimple.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceLookups.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Room for a cell and the frame round it: the cell's corner lies at (kMargin, kMargin).
constexpr int kMargin = 12;
// The canvas is 60 pixels square: the 36-pixel cell plus 12 on each side, room for frame pieces
// that reach 6 pixels outside the cell.
constexpr int kCanvas = 36 + 2 * kMargin;

class CellTest : public BoardFixture
{
protected:
    CellTest()
    {
        // Both images are made alike and both graphics are shifted by the margin, so cell and
        // reference pieces drawn at (0, 0) land on the same pixels.
        for (Tolm::MemoryImage* image : {&canvas, &expected}) {
            image->Create(kCanvas, kCanvas);
            image->Clear();
        }
        graphics = std::make_unique<Tolm::Graphics>(&canvas);
        graphics->Translate(kMargin, kMargin);
        reference = std::make_unique<Tolm::Graphics>(&expected);
        reference->Translate(kMargin, kMargin);
    }

    void Clear()
    {
        canvas.Clear();
        expected.Clear();
    }
    // Reads the canvas in cell coordinates, so x and y run from -12 to 47.
    uint32_t At(int x, int y) { return canvas.GetBits()[(y + kMargin) * kCanvas + x + kMargin]; }
    uint32_t ExpectedAt(int x, int y) { return expected.GetBits()[(y + kMargin) * kCanvas + x + kMargin]; }
    // What the cell should have drawn: the image's rectangle at (x, y) in cell coordinates.
    void Expect(const char* id, const Tolm::Rect& source, int x, int y)
    {
        // The reference is drawn by the same routine, so a correct cell matches it pixel for
        // pixel.
        reference->DrawImagePart(GetImageById(id), x, y, source);
    }
    bool DrewWhatWasExpected()
    {
        // Compares the whole canvas, margin included, so stray pixels outside the cell also fail.
        return std::equal(canvas.GetBits(), canvas.GetBits() + kCanvas * kCanvas, expected.GetBits());
    }
    int CoveredPixels()
    {
        // Counts each non-zero pixel; after Clear, 0 means nothing was drawn.
        return int(std::count_if(canvas.GetBits(), canvas.GetBits() + kCanvas * kCanvas,
                                 [](uint32_t pixel) { return pixel != 0; }));
    }

    Tolm::MemoryImage canvas;
    Tolm::MemoryImage expected;
    std::unique_ptr<Tolm::Graphics> graphics;
    std::unique_ptr<Tolm::Graphics> reference;
};

TEST_F(CellTest, TheTileShowsTheLockLayersLeft)
{
    auto cell = CreateCell(kCellPlayable);
    cell->SetFlag(kCellLock1 | kCellLock2);
    const struct
    {
        uint32_t cleared;
        const char* id;
    } steps[] = {{0, "FIELD_CELL_LOCKED2"}, {kCellLock2, "FIELD_CELL_LOCKED"}, {kCellLock1, "FIELD_CELL_SIMPLE"}};
    // Flags are not reset between steps: both locks show LOCKED2, clearing lock 2 leaves lock 1
    // and LOCKED, and clearing lock 1 leaves the plain tile.
    for (const auto& step : steps) {
        cell->ClearFlag(step.cleared);
        Clear();
        cell->DrawBack(*graphics);
        Expect(step.id, Tolm::Rect(0, 0, 36, 36), 0, 0);
        EXPECT_TRUE(DrewWhatWasExpected()) << step.id;
    }
}

// The frame is 6 pixels thick round a 36-pixel cell: the side image is 48 square, its corner quarters 24.
TEST_F(CellTest, ALoneCellDrawsFourSidesBehindAndFourOuterCornersInFront)
{
    auto cell = CreateCell(kCellPlayable);
    cell->SetBorderBits(kBorderTop | kBorderRight | kBorderLeft | kBorderBottom | kBorderTopLeft | kBorderTopRight |
                        kBorderBottomLeft | kBorderBottomRight);
    static_cast<CellGfx*>(cell.get())->lineAnimator->finished = true;
    cell->DrawBack(*graphics);
    // Each side is a 6-pixel strip from the edge of the 48-square image, its corners cut off, set
    // just outside the matching edge of the cell.
    Expect("FIELD_CELL_BORDER", Tolm::Rect(0, 6, 6, 36), -6, 0);
    Expect("FIELD_CELL_BORDER", Tolm::Rect(42, 6, 6, 36), 36, 0);
    Expect("FIELD_CELL_BORDER", Tolm::Rect(6, 0, 36, 6), 0, -6);
    Expect("FIELD_CELL_BORDER", Tolm::Rect(6, 42, 36, 6), 0, 36);
    Expect("FIELD_CELL_SIMPLE", Tolm::Rect(0, 0, 36, 36), 0, 0);
    EXPECT_TRUE(DrewWhatWasExpected());
    // The frame's corners are left to the front pass, so the back pass leaves (-6, -6) empty.
    EXPECT_EQ(At(-6, -6), 0u);
    Clear();
    cell->DrawFront(*graphics);
    // Each 24-square quarter is shifted by -6, so the bottom-right one, taken at (24, 24), covers
    // (18, 18) to (42, 42).
    for (const auto& [sx, sy] : {std::pair{0, 0}, {24, 0}, {0, 24}, {24, 24}}) {
        Expect("FIELD_CELL_BORDER_CORNER", Tolm::Rect(sx, sy, 24, 24), sx - 6, sy - 6);
    }
    EXPECT_TRUE(DrewWhatWasExpected());
}

TEST_F(CellTest, AHoleDrawsOnlyTheInnerCornersItsBitsName)
{
    auto hole = CreateCell(kCellHole);
    hole->SetBorderBits(kInnerTopRight | kInnerBottomLeft);
    hole->DrawBack(*graphics);
    // A hole draws nothing behind.
    EXPECT_EQ(CoveredPixels(), 0);
    hole->DrawFront(*graphics);
    // Inner corners are 18-square quarters, each drawn at the same quarter of the cell it is taken
    // from.
    Expect("FIELD_CELL_BORDER_CORNER_INNER", Tolm::Rect(18, 0, 18, 18), 18, 0);
    Expect("FIELD_CELL_BORDER_CORNER_INNER", Tolm::Rect(0, 18, 18, 18), 0, 18);
    EXPECT_TRUE(DrewWhatWasExpected());
}

TEST_F(CellTest, TheHighlightFillsTheTileAndTheGlowOnePixelLess)
{
    auto cell = CreateCell(kCellPlayable);
    auto* simple = static_cast<CellSimple*>(cell.get());
    simple->lineAnimator->finished = true;
    // The reference is drawn once; below, only the canvas is cleared, so both passes compare
    // against the plain tile.
    Expect("FIELD_CELL_SIMPLE", Tolm::Rect(0, 0, 36, 36), 0, 0);
    cell->SetFlag(kCellHighlight);
    cell->DrawBack(*graphics);
    // The highlight changes the tile from (0, 0) to (35, 35) and leaves (36, 36), just beyond it,
    // untouched.
    EXPECT_NE(At(0, 0), ExpectedAt(0, 0));
    EXPECT_NE(At(35, 35), ExpectedAt(35, 35));
    EXPECT_EQ(At(36, 36), 0u);

    cell->ClearFlag(kCellHighlight);
    simple->glowOn = true;
    // At a quarter of its phase the glow is at its brightest: 60 - cos(pi) * 60.
    simple->glow = 0.25f;
    canvas.Clear();
    cell->DrawBack(*graphics);
    // The glow reaches (34, 34) but leaves the last column and row, probed at (35, 20) and (20,
    // 35), as the plain tile drew them.
    EXPECT_NE(At(0, 0), ExpectedAt(0, 0));
    EXPECT_NE(At(34, 34), ExpectedAt(34, 34));
    EXPECT_EQ(At(35, 20), ExpectedAt(35, 20));
    EXPECT_EQ(At(20, 35), ExpectedAt(20, 35));
}

TEST_F(CellTest, TheGlowRisesToItsEndInOneSecond)
{
    auto cell = CreateCell(kCellPlayable);
    auto* simple = static_cast<CellSimple*>(cell.get());
    // State 3 turns the glow on; 101 updates pass one second, and the glow stops at 1 with nothing
    // left animating.
    cell->SetVisualState(3);
    EXPECT_TRUE(simple->glowOn);
    EXPECT_TRUE(cell->IsAnimating());
    for (int update = 0; update < 101; ++update) {
        Frame();
        cell->Update(1.0f);
    }
    EXPECT_EQ(simple->glow, 1.0f);
    EXPECT_FALSE(cell->IsAnimating());
}

TEST_F(CellTest, TheLineShinePlaysOnceAtBirthAndAgainOnlyWhenIdle)
{
    auto cell = CreateCell(kCellPlayable);
    auto* simple = static_cast<CellSimple*>(cell.get());
    EXPECT_FALSE(simple->lineAnimator->finished);
    // Twenty cels of ten updates each.
    for (int update = 0; update < 200; ++update) {
        cell->Animate();
    }
    EXPECT_TRUE(simple->lineAnimator->finished);

    // A second request while one is pending does not shorten it: the timer keeps 0.5.
    cell->StartEffect(4, 0.5f);
    cell->StartEffect(4, 0.01f);
    EXPECT_EQ(simple->lineTimer, 0.5f);
    // After 49 updates the timer has not run out, so the shine stays finished; two more updates
    // pass 0.5 s, restart it and set the timer to -1.
    for (int update = 0; update < 49; ++update) {
        Frame();
        cell->Update(1.0f);
    }
    EXPECT_TRUE(simple->lineAnimator->finished);
    for (int update = 0; update < 2; ++update) {
        Frame();
        cell->Update(1.0f);
    }
    EXPECT_FALSE(simple->lineAnimator->finished);
    EXPECT_EQ(simple->lineTimer, -1.0f);

    auto idle = CreateCell(kCellPlayable);
    auto* fresh = static_cast<CellSimple*>(idle.get());
    for (int update = 0; update < 200; ++update) {
        idle->Animate();
    }
    // An idle cell restarts the shine through state 4 within one update, with no timer.
    idle->SetVisualState(4);
    Frame();
    idle->Update(1.0f);
    EXPECT_FALSE(fresh->lineAnimator->finished);
}

TEST_F(CellTest, AHiddenCellDrawsNothingAndRestsOnceItsModulesAreDone)
{
    auto cell = CreateCell(kCellPlayable);
    cell->SetBorderBits(kBorderTop | kBorderTopLeft);
    // State 5 hides the cell: it stops animating, and even its border bits draw nothing.
    cell->SetVisualState(5);
    EXPECT_FALSE(cell->IsAnimating());
    cell->DrawBack(*graphics);
    cell->DrawFront(*graphics);
    EXPECT_EQ(CoveredPixels(), 0);

    // Effect 1 over 0.2 s brings it back: after 10 updates alpha is near half and the tile's alpha
    // byte is below the plain image's; 12 more updates pass the end and the cell rests.
    cell->StartEffect(1, 0.2f);
    EXPECT_TRUE(cell->IsAnimating());
    for (int update = 0; update < 10; ++update) {
        Frame();
        cell->Update(1.0f);
    }
    auto* gfx = static_cast<CellGfx*>(cell.get());
    EXPECT_NEAR(gfx->alpha, 0.5f, 0.03f);
    cell->DrawBack(*graphics);
    Expect("FIELD_CELL_SIMPLE", Tolm::Rect(0, 0, 36, 36), 0, 0);
    EXPECT_LT(At(18, 18) >> 24, ExpectedAt(18, 18) >> 24);
    for (int update = 0; update < 12; ++update) {
        Frame();
        cell->Update(1.0f);
    }
    EXPECT_EQ(gfx->fadeMode, CellGfx::kFadeNone);
    EXPECT_FALSE(cell->IsAnimating());
}

TEST_F(CellTest, UnknownKindsMakeBareCellsThatAreNotPlayableAndDrawNothing)
{
    // Kind 2 and out-of-range kinds report kCellHole but, unlike a real hole, are not CellGfx, so
    // they draw nothing at all.
    for (int kind : {2, -1, 100}) {
        auto bare = CreateCell(kind);
        EXPECT_EQ(bare->GetKind(), kCellHole);
        bare->SetBorderBits(kBorderTop | kInnerTopLeft);
        bare->DrawBack(*graphics);
        bare->DrawFront(*graphics);
        EXPECT_EQ(CoveredPixels(), 0);
        EXPECT_EQ(dynamic_cast<CellGfx*>(bare.get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<CellGfx*>(CreateCell(kCellHole).get()), nullptr);
    EXPECT_NE(dynamic_cast<CellSimple*>(CreateCell(kCellPlayable).get()), nullptr);
}

// A 3 x 3 block of playable cells at (1..3, 1..3) with a hole in its middle; the bits worked out by hand.
TEST_F(CellTest, BorderBitsOfABlockWithAHole)
{
    TestBoard board;
    for (int y = 1; y <= 3; ++y) {
        for (int x = 1; x <= 3; ++x) {
            board.PutNewCell(x, y, x == 2 && y == 2 ? kCellHole : kCellPlayable);
        }
    }
    SetCellBorders(board);
    // Cells outside the block keep 0; each middle-of-side cell has two open sides, the outer one
    // and the one facing the hole, and the hole takes four inner-corner bits.
    const uint32_t expected[5][5] = {
        {0, 0, 0, 0, 0},
        {0, 1 | 4 | 16, 1 | 8, 1 | 2 | 32, 0},
        {0, 4 | 2, 256 | 512 | 1024 | 2048, 4 | 2, 0},
        {0, 4 | 8 | 64, 1 | 8, 2 | 8 | 128, 0},
        {0, 0, 0, 0, 0},
    };
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(board.GetCell(x, y)->borderBits, expected[y][x]) << x << "," << y;
        }
    }
}

TEST_F(CellTest, DiagonalNeighboursLeaveTheOuterCornersOut)
{
    TestBoard board;
    // The two cells touch only at a corner, so they share no side.
    board.PutNewCell(0, 0, kCellPlayable);
    board.PutNewCell(1, 1, kCellPlayable);
    SetCellBorders(board);
    // Every side open; each keeps its outer corners but the one toward the other.
    EXPECT_EQ(board.GetCell(0, 0)->borderBits, 255u & ~128u);
    EXPECT_EQ(board.GetCell(1, 1)->borderBits, 255u & ~16u);
    // The two holes between them each turn a frame's corner.
    EXPECT_EQ(board.GetCell(1, 0)->borderBits, 1024u);
    EXPECT_EQ(board.GetCell(0, 1)->borderBits, 512u);
}

} // namespace
