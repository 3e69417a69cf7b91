// The widget tree: z-order, the update walks with widgets leaving mid-walk and nested walks,
// invalidation of overlapping top-level widgets, ownership, colours and the number helpers.
#include "WidgetProbe.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>

using namespace Tolm;

namespace {

// Names of the children from bottom to top; every child is taken to be a Probe.
std::string Order(WidgetContainer& container)
{
    std::string order;
    for (Widget* child : container.GetChildren()) {
        order += static_cast<Probe*>(child)->name;
    }
    return order;
}

class WidgetTreeTest : public testing::Test
{
protected:
    WidgetTreeTest() { manager.SetMouseMapping(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600)); }

    void AddAll(std::initializer_list<Probe*> probes)
    {
        for (Probe* probe : probes) {
            manager.AddWidget(probe);
        }
    }
    // Only top-level children are cleared, so nested widgets keep their dirty flags.
    void ClearDirty()
    {
        for (Widget* child : manager.GetChildren()) {
            child->dirty = false;
        }
    }

    WidgetManager manager{nullptr};
    Trace trace;
    Probe a{trace, "A", 0, 0, 10, 10};
    Probe b{trace, "B", 0, 0, 10, 10};
    Probe c{trace, "C", 0, 0, 10, 10};
    Probe d{trace, "D", 0, 0, 10, 10};
};

} // namespace

TEST_F(WidgetTreeTest, ZOrderKeepsTheListSortedAndEqualsInTheOrderOfTheirMoves)
{
    AddAll({&a, &b, &c});
    EXPECT_EQ(Order(manager), "ABC") << "each new widget goes on top of its equals";
    manager.BringToBack(&c);
    EXPECT_EQ(Order(manager), "CAB");
    Probe high(trace, "H");
    high.zOrder = 5;
    Probe low(trace, "L");
    low.zOrder = -1;
    manager.AddWidget(&high);
    manager.AddWidget(&low);
    // The list is ordered by z-order first: L at -1, then the z 0 group C A B D with D added last
    // on top, then H at 5.
    manager.AddWidget(&d);
    EXPECT_EQ(Order(manager), "LCABDH") << "a higher z-order stays above widgets added later";
    // BringToFront stops below H: C goes only to the top of the z 0 group.
    manager.BringToFront(&c);
    EXPECT_EQ(Order(manager), "LABDCH");
    manager.PutBehind(&c, &a);
    EXPECT_EQ(Order(manager), "LCABDH");
    manager.PutInFront(&c, &b);
    EXPECT_EQ(Order(manager), "LABCDH");
    manager.BringToBack(&high);
    EXPECT_EQ(Order(manager), "LABCDH") << "no move takes a widget past a different z-order";
    Probe stranger(trace, "X");
    // Bringing a widget that is not a child to the front changes nothing.
    manager.BringToFront(&stranger);
    manager.PutInFront(&a, &stranger);
    EXPECT_EQ(Order(manager), "LBCDAH") << "a reference that is no child counts as the end";
    manager.RemoveWidget(&high);
    manager.RemoveWidget(&low);
}

TEST_F(WidgetTreeTest, UpdateWalkGoesOnWhenAWidgetRemovesItselfOrALaterSibling)
{
    AddAll({&a, &b, &c, &d});
    // B removes itself during its own update, and C and D are still updated this frame.
    b.onUpdate = [&] { manager.RemoveWidget(&b); };
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), (Trace{"A update", "B update", "C update", "D update"}));
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), (Trace{"A update", "C update", "D update"}));

    // A removes C before the walk reaches it, so C is skipped within the same frame.
    a.onUpdate = [&] { manager.RemoveWidget(&c); };
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), (Trace{"A update", "D update"}));
}

TEST_F(WidgetTreeTest, WidgetsAfterANestedUpdatePassAreUpdatedOnlyByIt)
{
    AddAll({&a, &b, &c, &d});
    bool nested = false;
    b.onUpdate = [&] {
        if (!nested) {
            // A modal wait: the application runs a whole update pass from inside this update.
            nested = true;
            // The inner pass updates A and B again, then C and D. Back in the outer pass, C and D
            // are not updated a second time.
            manager.UpdateFrame();
        }
    };
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), (Trace{"A update", "B update", "A update", "B update", "C update", "D update"}));
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), (Trace{"A update", "B update", "C update", "D update"}));
}

TEST_F(WidgetTreeTest, UpdateRunsOncePerFrameThoughTheWalkMeetsAWidgetTwice)
{
    AddAll({&a, &b, &c});
    // Moving A to the front puts it after C, where the walk meets it again.
    a.onUpdate = [&] { manager.BringToFront(&a); };
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), (Trace{"A update", "B update", "C update"}));
    EXPECT_EQ(Order(manager), "BCA");
    EXPECT_EQ(a.updateCount, 1);
}

TEST_F(WidgetTreeTest, UpdateFlagsOfAContainerReachItsSubtree)
{
    Probe child(trace, "K");
    a.AddWidget(&child);
    AddAll({&a, &b});
    // Removing the update flag from A stops both A and its child, while B still runs.
    a.flagsChange.remove = WidgetFlagUpdate;
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), Trace{"B update"});
    // Adding the flag back on the child alone brings the child back though A stays out. The child
    // comes before B because it lies under A.
    child.flagsChange.add = WidgetFlagUpdate;
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), (Trace{"K update", "B update"}));
    a.RemoveWidget(&child);
}

TEST_F(WidgetTreeTest, FractionalWalkRunsAtEveryCall)
{
    struct Fractions : Probe
    {
        using Probe::Probe;
        // Records each fraction passed, including values above 1.
        void UpdateFraction(float fraction) override { seen.push_back(fraction); }
        std::vector<float> seen;
    } widget(trace, "F");
    manager.AddWidget(&widget);
    manager.UpdateFrameF(0.5f);
    manager.UpdateFrameF(1.25f);
    EXPECT_EQ(widget.seen, (std::vector<float>{0.5f, 1.25f}));
    Take(trace);
}

TEST_F(WidgetTreeTest, HiddenWidgetKeepsUpdatingIsNeverHitAndHidingRedrawsWhatLiesBelow)
{
    Probe screen(trace, "S", 0, 0, 800, 600);
    Probe hidden(trace, "H", 10, 10, 50, 50);
    AddAll({&screen, &hidden});
    hidden.SetVisible(false);
    manager.UpdateFrame();
    EXPECT_EQ(Take(trace), (Trace{"S update", "H update"}));
    // The hidden widget still updates, but a lookup at its place finds the screen below.
    EXPECT_EQ(manager.GetWidgetAt(20, 20, nullptr, nullptr), &screen);
    hidden.SetVisible(true);
    EXPECT_EQ(manager.GetWidgetAt(20, 20, nullptr, nullptr), &hidden);
    ClearDirty();
    // Hiding it again marks the screen beneath it for redrawing.
    hidden.SetVisible(false);
    EXPECT_TRUE(screen.dirty);
    manager.RemoveWidget(&screen);
    manager.RemoveWidget(&hidden);
}

TEST_F(WidgetTreeTest, InvalidationStopsAtTheFirstOpaqueWidgetThatCoversTheArea)
{
    // Three stacked widgets: the middle one fully covers the top one, and the back one covers
    // both.
    Probe back(trace, "O", 0, 0, 800, 600);
    Probe middle(trace, "M", 100, 100, 200, 200);
    Probe top(trace, "T", 150, 150, 20, 20);
    AddAll({&back, &middle, &top});
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool backDirty;
        bool middleDirty;
        bool topDirty;
    };
    // A plain Invalidate of an opaque widget marks only itself. With what lies below, or with
    // alpha, it also marks middle but stops there, because middle is opaque and covers the area.
    // Only when middle has transparencies does it reach back, and invalidating back marks the
    // widgets above it.
    const Case cases[] = {
        {"plain invalidate of an opaque widget", [&] { top.Invalidate(); }, false, false, true},
        {"with what lies below", [&] { top.InvalidateWithBelow(); }, false, true, true},
        {"a widget with alpha",
         [&] {
             top.hasAlpha = true;
             top.Invalidate();
         },
         false, true, true},
        {"down through a widget with transparencies",
         [&] {
             middle.hasTransparencies = true;
             top.InvalidateWithBelow();
         },
         true, true, true},
        {"what lies above is redrawn too", [&] { back.Invalidate(); }, true, true, true},
    };
    for (const Case& c : cases) {
        ClearDirty();
        c.change();
        EXPECT_EQ(back.dirty, c.backDirty) << c.name;
        EXPECT_EQ(middle.dirty, c.middleDirty) << c.name;
        EXPECT_EQ(top.dirty, c.topDirty) << c.name;
        // Cases may set these flags, so they are reset before the next case.
        top.hasAlpha = false;
        middle.hasTransparencies = false;
    }
    // At 300,150 the top widget starts at x 300, where middle (100 plus 200) ends.
    top.Move(300, 150);
    EXPECT_FALSE(top.Intersects(&middle)) << "touching edges do not overlap";
    // At 299,299 the two overlap by one pixel each way.
    top.Move(299, 299);
    EXPECT_TRUE(top.Intersects(&middle));
    manager.RemoveWidget(&back);
    manager.RemoveWidget(&middle);
    manager.RemoveWidget(&top);
}

TEST_F(WidgetTreeTest, ChangeInsideASubtreeMakesItsTopLevelWidgetDirty)
{
    Probe child(trace, "K", 5, 5, 5, 5);
    Probe grandChild(trace, "G", 1, 1, 1, 1);
    child.AddWidget(&grandChild);
    a.AddWidget(&child);
    AddAll({&a, &b});
    ClearDirty();
    // ClearDirty reaches only top-level widgets, so the nested ones are cleared here.
    child.dirty = false;
    grandChild.dirty = false;
    // A colour change deep in the subtree dirties each ancestor up to the top-level A, and B as
    // well, since both are 10 by 10 at the origin.
    grandChild.SetColor(0, Color(1, 2, 3));
    EXPECT_TRUE(grandChild.dirty);
    EXPECT_TRUE(child.dirty);
    EXPECT_TRUE(a.dirty);
    EXPECT_TRUE(b.dirty) << "b lies on top of a at the same place";
    child.RemoveWidget(&grandChild);
    a.RemoveWidget(&child);
}

TEST_F(WidgetTreeTest, ResizeRedrawsTheOldAndTheNewArea)
{
    Probe left(trace, "L", 0, 0, 100, 100);
    Probe right(trace, "R", 200, 0, 100, 100);
    Probe moving(trace, "M", 10, 10, 10, 10);
    moving.hasAlpha = true;
    AddAll({&left, &right, &moving});
    ClearDirty();
    // Moving from 10,10 to 210,10 leaves L's area and lands on R's.
    moving.Move(210, 10);
    EXPECT_TRUE(left.dirty) << "the old place is redrawn";
    EXPECT_TRUE(moving.dirty);
    EXPECT_TRUE(right.dirty) << "the widget below the new place shows through the moved one";
    // Width -1 keeps the old 10 while the height changes to 20.
    moving.Resize(210, 10, -1, 20);
    EXPECT_EQ(moving.GetRect(), Rect(210, 10, 10, 20)) << "a negative size keeps the old one";
    manager.RemoveWidget(&left);
    manager.RemoveWidget(&right);
    manager.RemoveWidget(&moving);
}

TEST_F(WidgetTreeTest, ShowingAWidgetThatStayedDirtyWhileHiddenRedrawsTheWidgetsAboveIt)
{
    Probe back(trace, "O", 0, 0, 100, 100);
    Probe shown(trace, "H", 10, 10, 20, 20);
    Probe cursor(trace, "C", 15, 15, 5, 5);
    AddAll({&back, &shown, &cursor});
    shown.SetVisible(false);
    ClearDirty();
    // Invalidated while hidden, the widget stays dirty until it is shown.
    shown.Invalidate();
    // The cursor is cleared after the invalidate, so that only the showing can mark it.
    cursor.dirty = false;
    shown.SetVisible(true);
    EXPECT_TRUE(cursor.dirty);
    manager.RemoveWidget(&back);
    manager.RemoveWidget(&shown);
    manager.RemoveWidget(&cursor);
}

TEST_F(WidgetTreeTest, ContainersNeverDeleteTheirChildrenUnlessTold)
{
    struct Counted : Widget
    {
        explicit Counted(int& deaths) : deaths(deaths) {}
        ~Counted() override { ++deaths; }
        int& deaths;
    };
    int deaths = 0;
    auto parent = std::make_unique<Counted>(deaths);
    Counted kept(deaths);
    parent->AddWidget(&kept);
    // Destroying the parent detaches the child without deleting it, so the one death is the
    // parent's.
    parent.reset();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept.parent, nullptr);

    Widget holder;
    auto* first = new Counted(deaths);
    auto* grandChild = new Counted(deaths);
    first->AddWidget(grandChild);
    holder.AddWidget(first);
    holder.AddWidget(new Counted(deaths));
    manager.AddWidget(&holder);
    // With both arguments true, the three Counted widgets below holder are deleted, the grandchild
    // included, so deaths goes from 1 to 4.
    holder.RemoveAllWidgets(true, true);
    EXPECT_EQ(deaths, 4);
    EXPECT_TRUE(holder.GetChildren().empty());
    manager.RemoveWidget(&holder);
}

TEST_F(WidgetTreeTest, DeletingAWidgetStillInTheTreeTakesItOutFirst)
{
    Probe* doomed = new Probe(trace, "Z", 0, 0, 100, 100);
    manager.AddWidget(doomed);
    manager.MouseMove(5, 5);
    manager.MouseDown(5, 5, 1);
    manager.SetFocus(doomed);
    // The destructor takes the widget out of the tree and clears the hover, the press and the
    // focus that pointed to it.
    delete doomed;
    EXPECT_TRUE(manager.GetChildren().empty());
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, nullptr);
    // The release now comes with no pressed widget.
    manager.MouseUp(5, 5, 1);
}

TEST_F(WidgetTreeTest, RemovedWidgetLeavesHoverPressAndFocusAndItsAreaIsRedrawn)
{
    Probe screen(trace, "S", 0, 0, 800, 600);
    Probe panel(trace, "P", 10, 10, 100, 100);
    Probe child(trace, "K", 10, 10, 20, 20);
    panel.AddWidget(&child);
    AddAll({&screen, &panel});
    manager.SetFocus(&child);
    manager.MouseDown(25, 25, 1);
    ClearDirty();
    Take(trace);
    // The child loses hover, press and focus, in that order. Its release point 15,15 is 25 less
    // its own offset of 10 in the panel.
    manager.RemoveWidget(&panel);
    EXPECT_EQ(Take(trace), (Trace{"K leave", "K up 15,15 b0 c1", "K lostfocus"}));
    EXPECT_EQ(child.manager, nullptr);
    EXPECT_EQ(child.parent, &panel) << "the subtree stays whole";
    EXPECT_TRUE(screen.dirty);
    panel.RemoveWidget(&child);
    manager.RemoveWidget(&screen);
}

TEST_F(WidgetTreeTest, IsBelowFollowsTheDrawingOrder)
{
    Probe child(trace, "K");
    a.AddWidget(&child);
    AddAll({&a, &b});
    // The walk goes parent before children and bottom sibling before top, so A's child comes
    // before B.
    EXPECT_TRUE(manager.IsBelow(&a, &child)) << "a parent is drawn before its children";
    EXPECT_TRUE(manager.IsBelow(&child, &b));
    EXPECT_FALSE(manager.IsBelow(&b, &child));
    EXPECT_FALSE(manager.IsBelow(&c, &d)) << "neither is in the tree";
    a.RemoveWidget(&child);
}

TEST(WidgetColorTest, ColourListGrowsWithOpaqueBlackAndReadsPastItsEnd)
{
    Widget widget;
    // Past the end of the list, GetColorRef reads opaque black, while GetColor gives back the
    // default passed in.
    EXPECT_TRUE(ColorEquals(widget.GetColorRef(3), Color(0, 0, 0, 255)));
    EXPECT_TRUE(ColorEquals(widget.GetColor(3, Color(1, 2, 3, 4)), Color(1, 2, 3, 4)));
    // Setting index 5 grows the list to six entries and fills the gap with opaque black.
    widget.SetColor(5, Color(10, 20, 30, 40));
    ASSERT_EQ(widget.colors.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(ColorEquals(widget.colors[size_t(i)], Color(0, 0, 0, 255))) << i;
    }
    EXPECT_TRUE(ColorEquals(widget.GetColorRef(5), Color(10, 20, 30, 40)));
    const int rgb[][3] = {{1, 2, 3}, {4, 5, 6}};
    // Each set call replaces the whole list, and RGB entries get alpha 255.
    widget.SetColorsRGB(rgb, 2);
    ASSERT_EQ(widget.colors.size(), 2u);
    EXPECT_TRUE(ColorEquals(widget.colors[1], Color(4, 5, 6, 255)));
    const int rgba[][4] = {{1, 2, 3, 4}};
    widget.SetColorsRGBA(rgba, 1);
    ASSERT_EQ(widget.colors.size(), 1u);
    EXPECT_TRUE(ColorEquals(widget.colors[0], Color(1, 2, 3, 4)));
}

TEST(WidgetNumberTest, CountDigitsCountsDecimalDigitsUpToTheLargestInt)
{
    struct Case
    {
        int number;
        int digits;
    };
    // Negative numbers count as one digit, whatever their size.
    const Case cases[] = {
        {0, 1},         {9, 1},           {10, 2},       {99, 2}, {100, 3},  {1205, 4},
        {999999999, 9}, {1000000000, 10}, {INT_MAX, 10}, {-5, 1}, {-100, 1},
    };
    Widget widget;
    for (const Case& c : cases) {
        EXPECT_EQ(widget.CountDigits(c.number), c.digits) << c.number;
    }
}
