// The screen draw: dirty top-level widgets only, under one surface lock, children translated and clipped,
// deferred overlays interleaved by priority, and the number strip.
#include "WidgetProbe.h"
#include "display/DDImage.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>

using namespace Tolm;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Fills its whole rectangle (and more, when told) in one colour.
class Filler : public Probe
{
public:
    // The fill is widened by overdraw on every side in widget-local coordinates; clipping alone
    // decides how much of it reaches the screen.
    Filler(Trace& trace, std::string name, Rect rect, uint32_t color) : Probe(trace, std::move(name))
    {
        ResizeRect(rect);
        onDraw = [this, color](Graphics* g) {
            g->SetColor(Color::FromPacked(color, true));
            g->FillRect(-overdraw, -overdraw, width + 2 * overdraw, height + 2 * overdraw);
        };
    }
    int overdraw = 0;
};

// A screen image without a display, drawn in memory, that counts the surface locks taken on it.
class LockCountingScreen : public DDImage
{
public:
    // No display is locked. The count and flag let a test check that every widget draws inside one
    // lock taken per DrawScreen.
    bool LockSurface() override
    {
        ++lockCount;
        surfaceLocked = true;
        return true;
    }
    bool UnlockSurface() override
    {
        surfaceLocked = false;
        return true;
    }

    bool surfaceLocked = false;
};

class WidgetDrawTest : public testing::Test
{
protected:
    WidgetDrawTest()
    {
        screen.Create(40, 30);
        // With an identity mapping, widget coordinates equal screen pixels in every test except
        // the one that remaps.
        manager.SetMouseMapping(Rect(0, 0, 40, 30), Rect(0, 0, 40, 30));
        manager.screenImage = &screen;
    }
    // The screen member is destroyed before the manager, so the manager's pointer to it is cleared
    // first.
    ~WidgetDrawTest() override { manager.screenImage = nullptr; }

    uint32_t Pixel(int x, int y) { return screen.GetBits()[y * screen.width + x]; }

    WidgetManager manager{nullptr};
    LockCountingScreen screen;
    Trace trace;
};

} // namespace

TEST_F(WidgetDrawTest, OnlyDirtyVisibleTopLevelWidgetsAreDrawnAndAllUnderOneSurfaceLock)
{
    Probe a(trace, "A", 0, 0, 10, 10);
    Probe b(trace, "B", 20, 0, 10, 10);
    Probe hidden(trace, "H", 0, 20, 10, 10);
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&hidden);
    hidden.SetVisible(false);
    bool lockedWhileDrawing = true;
    a.onDraw = [&](Graphics*) { lockedWhileDrawing = lockedWhileDrawing && screen.surfaceLocked; };
    b.onDraw = a.onDraw;
    int locksBefore = screen.lockCount;
    EXPECT_TRUE(manager.DrawScreen());
    // Take empties the trace as it reads it, so each check sees only the events since the last
    // one; the hidden widget never draws.
    EXPECT_EQ(Take(trace), (Trace{"A draw", "B draw"}));
    EXPECT_TRUE(lockedWhileDrawing);
    // Both widgets drew, yet the lock count rose by only 1.
    EXPECT_EQ(screen.lockCount, locksBefore + 1);
    EXPECT_FALSE(screen.surfaceLocked);
    EXPECT_TRUE(hidden.dirty) << "a hidden widget stays dirty";
    EXPECT_FALSE(a.dirty);

    EXPECT_FALSE(manager.DrawScreen()) << "nothing is dirty";
    EXPECT_EQ(Take(trace), Trace{});
    b.Invalidate();
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(Take(trace), Trace{"B draw"});
}

TEST_F(WidgetDrawTest, ChildrenAreDrawnTranslatedClippedAndWithoutTheirParentsStateChanges)
{
    Filler parentWidget(trace, "P", Rect(5, 5, 20, 20), kBlue);
    Filler child(trace, "C", Rect(10, 2, 15, 6), kRed);
    child.overdraw = 3;
    Graphics* parentGraphics = nullptr;
    // The parent translates after drawing. The child still lands at its own offset, which shows
    // that the child gets fresh graphics state.
    parentWidget.onDraw = [&](Graphics* g) {
        parentGraphics = g;
        g->SetColor(Color::FromPacked(kBlue, true));
        g->FillRect(0, 0, 20, 20);
        g->Translate(7, 7);
    };
    parentWidget.AddWidget(&child);
    manager.AddWidget(&parentWidget);
    manager.DrawScreen();
    ASSERT_NE(parentGraphics, nullptr);
    // The child covers (15, 7)-(29, 12) of the screen, widened by 3 on every side, clipped to its own
    // rectangle and then to its parent's (5, 5)-(24, 24).
    struct Case
    {
        int x;
        int y;
        uint32_t color;
    };
    // Worked: the child's rectangle (10, 2, 15, 6) inside a parent at (5, 5) spans x 15..29 and y
    // 7..12. Overdraw 3 would reach x 12..32, but clipping to its own rectangle and then to the
    // parent's edge at x 24 keeps red in x 15..24. Just outside, the parent's blue shows, and
    // outside the parent the screen stays 0.
    const Case cases[] = {
        {15, 7, kRed},   {24, 12, kRed}, {25, 7, 0}, {14, 7, kBlue},  {15, 6, kBlue},
        {15, 13, kBlue}, {5, 5, kBlue},  {4, 5, 0},  {24, 24, kBlue}, {25, 24, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pixel(c.x, c.y), c.color) << c.x << "," << c.y;
    }
    parentWidget.RemoveWidget(&child);
}

// A nested widget is clean once drawn, so that its next change marks its top-level widget dirty again.
TEST_F(WidgetDrawTest, EveryChangeOfANestedWidgetReachesTheScreen)
{
    Probe top(trace, "T", 0, 0, 30, 30);
    Probe middle(trace, "M", 5, 5, 20, 20);
    Probe inner(trace, "I", 5, 5, 10, 10);
    middle.AddWidget(&inner);
    top.AddWidget(&middle);
    manager.AddWidget(&top);
    EXPECT_TRUE(manager.DrawScreen());
    // Two rounds are run because a flag left set after the first change would block the second
    // change from reaching the screen.
    for (int change = 1; change <= 2; ++change) {
        Take(trace);
        inner.Invalidate();
        EXPECT_TRUE(manager.DrawScreen()) << "change " << change;
        EXPECT_EQ(Take(trace), (Trace{"T draw", "M draw", "I draw"})) << "change " << change;
        EXPECT_FALSE(inner.dirty || middle.dirty || top.dirty);
    }
    middle.RemoveWidget(&inner);
    top.RemoveWidget(&middle);
}

TEST_F(WidgetDrawTest, ClipSwitchOffLetsAWidgetDrawOutsideItsRectangle)
{
    Filler wide(trace, "W", Rect(10, 10, 5, 5), kRed);
    wide.overdraw = 2;
    // Worked: a 5 x 5 rectangle at (10, 10) with overdraw 2 fills 8..16 when unclipped, so (17,
    // 17) stays empty.
    wide.clip = false;
    manager.AddWidget(&wide);
    manager.DrawScreen();
    EXPECT_EQ(Pixel(8, 8), kRed);
    EXPECT_EQ(Pixel(16, 16), kRed);
    EXPECT_EQ(Pixel(17, 17), 0u);
}

TEST_F(WidgetDrawTest, ShownPartOfWidgetSpaceLandsAtTheScreensOrigin)
{
    // Widget space (10, 5) maps to screen (0, 0). A widget at (12, 8) therefore lands at (2, 3),
    // and its 2 x 2 size reaches (3, 4).
    manager.SetMouseMapping(Rect(10, 5, 20, 20), Rect(0, 0, 20, 20));
    Filler widget(trace, "W", Rect(12, 8, 2, 2), kRed);
    manager.AddWidget(&widget);
    manager.DrawScreen();
    EXPECT_EQ(Pixel(2, 3), kRed);
    EXPECT_EQ(Pixel(3, 4), kRed);
    EXPECT_EQ(Pixel(12, 8), 0u);
}

TEST_F(WidgetDrawTest, DeferredOverlaysDrawAfterWidgetsOfNoHigherPriorityAndBeforeTheNextHigherOne)
{
    Probe low(trace, "L", 1, 2, 5, 5);
    Probe middle(trace, "M", 3, 4, 5, 5);
    Probe high(trace, "H", 5, 6, 5, 5);
    middle.priority = 5;
    high.priority = 10;
    // The widgets draw in priority order L, M (5), H (10). L's overlay 3 waits until the widgets
    // of priority up to 3 are done, coming before M. M's overlay 7 comes before H. H's overlay 2,
    // whose slot has passed, follows H at once, ahead of 12. Each overlay is drawn at its widget's
    // origin.
    low.onDraw = [&](Graphics*) { low.DeferOverlay(3); };
    middle.onDraw = [&](Graphics*) {
        middle.DeferOverlay(7);
        middle.DeferOverlay(INT_MAX);
    };
    high.onDraw = [&](Graphics*) {
        high.DeferOverlay(12);
        high.DeferOverlay(2);
    };
    manager.AddWidget(&low);
    manager.AddWidget(&middle);
    manager.AddWidget(&high);
    manager.DrawScreen();
    EXPECT_EQ(Take(trace), (Trace{"L draw", "L overlay 3 at 1,2", "M draw", "M overlay 7 at 3,4", "H draw",
                                  "H overlay 2 at 5,6", "H overlay 12 at 5,6"}))
        << "an overlay of priority INT_MAX is never drawn";
    // After the draw, the deferred list is emptied and the screen graphics pointer is cleared.
    EXPECT_TRUE(manager.deferredOverlays.empty());
    EXPECT_EQ(manager.screenGraphics, nullptr);
}

TEST_F(WidgetDrawTest, OverlaysAloneDoNotCountAsADraw)
{
    Probe cursor(trace, "C", 1, 1, 2, 2);
    cursor.onDraw = [&](Graphics*) { cursor.DeferOverlay(10); };
    manager.AddWidget(&cursor);
    // The cursor is clean after its first draw, so the second call draws nothing and does not
    // repeat the overlay.
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_EQ(Take(trace), (Trace{"C draw", "C overlay 10 at 1,1"}));
}

TEST_F(WidgetDrawTest, NumberStripDrawsOneCellPerDigitWithTheSpacingBetween)
{
    // Ten cells of 3 x 2 pixels; cell d is green 20 x d + 10. The drawn pixels are told apart by that
    // green level, which leaves the blending's rounding out of the question.
    MemoryImage strip;
    strip.Create(30, 2);
    uint32_t* bits = strip.GetBits();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Worked: column 7 lies in cell 2, with green 50. 50 / 20 gives 2, and so do 49 and
            // 51, which keeps a blending error of one step harmless.
            bits[y * 30 + x] = 0xFF000000u | uint32_t(20 * (x / 3) + 10) << 8;
        }
    }
    strip.NoteBitsChanged();
    // Pixels left at the image's white fill read as -1, meaning nothing was drawn there.
    auto digitAt = [](uint32_t pixel) { return pixel == kWhite ? -1 : int((pixel >> 8) & 0xFF) / 20; };
    struct Case
    {
        const char* name;
        int number;
        std::vector<int> columns;
    };
    // The digit of every screen column from x = 1 on: -1 where nothing is drawn.
    const Case cases[] = {
        {"zero", 0, {0, 0, 0, -1}},
        {"1205 with spacing 2", 1205, {1, 1, 1, -1, -1, 2, 2, 2, -1, -1, 0, 0, 0, -1, -1, 5, 5, 5, -1}},
    };
    for (const Case& c : cases) {
        MemoryImage image;
        image.Create(30, 4);
        std::fill_n(image.GetBits(), 30 * 4, kWhite);
        image.NoteBitsChanged();
        Graphics g(&image);
        Widget widget;
        // Each digit is drawn as its 3-pixel cell at y 1, with 2 blank columns before the next
        // digit. For 1205 that gives cells at x 1, 6, 11 and 16.
        widget.DrawNumberStrip(&g, c.number, 1, 1, &strip, 2);
        for (size_t i = 0; i < c.columns.size(); ++i) {
            int x = 1 + int(i);
            EXPECT_EQ(digitAt(image.GetBits()[1 * 30 + x]), c.columns[i]) << c.name << " column " << x;
            EXPECT_EQ(digitAt(image.GetBits()[2 * 30 + x]), c.columns[i]) << c.name << " column " << x;
            // The strip is 2 pixels tall, so row 3 must stay white.
            EXPECT_EQ(digitAt(image.GetBits()[3 * 30 + x]), -1) << c.name << " column " << x;
        }
    }
}
