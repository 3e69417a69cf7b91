// Event traces of the widget manager's mouse and key routing: hover, press and capture with button
// sets, click codes, focus, the wheel, the key table and the application focus.
#include "WidgetProbe.h"

#include <gtest/gtest.h>

using namespace Tolm;

namespace {

// Two probes sit side by side and share one trace. A covers x 10 to 109 and y 10 to 59, and B
// covers x 200 to 299 over the same rows, so 20,30 falls in A at 10,20 and 210,15 falls in B at
// 10,5.
class WidgetInputTest : public testing::Test
{
protected:
    // Window and widget space are the same 800 by 600 rectangle here, so the points passed to the
    // manager need no scaling.
    WidgetInputTest() { manager.SetMouseMapping(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600)); }

    WidgetManager manager{nullptr};
    Trace trace;
    // Declared after the manager: they leave its tree before it goes.
    Probe a{trace, "A", 10, 10, 100, 50};
    Probe b{trace, "B", 200, 10, 100, 50};
};

} // namespace

TEST_F(WidgetInputTest, HoverEntersLeavesAndMovesInWidgetCoordinates)
{
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.MouseMove(20, 30);
    manager.MouseMove(20, 30);
    manager.MouseMove(25, 30);
    manager.MouseMove(210, 15);
    manager.MouseExit(210, 15);
    EXPECT_EQ(Take(trace),
              (Trace{"A enter", "A move 10,20", "A move 15,20", "A leave", "B enter", "B move 10,5", "B leave"}));
    EXPECT_FALSE(manager.mouseInWindow);
    EXPECT_FALSE(b.isOver);
}

TEST_F(WidgetInputTest, PressOnEmptySpaceTurnsMovesIntoDragsUntilTheRelease)
{
    manager.AddWidget(&a);
    // No widget lies under 500,500, yet the left button (code 1) is still recorded in
    // pressedButtons, with no pressed widget.
    manager.MouseDown(500, 500, 1);
    manager.MouseMove(20, 30);
    EXPECT_EQ(Take(trace), Trace{}) << "nothing is entered while a button is held";
    EXPECT_EQ(manager.pressedButtons, kLeftButtonBit);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    // The release checks the hover again at its own point, so A is entered here rather than at the
    // move above.
    manager.MouseUp(20, 30, 1);
    EXPECT_EQ(Take(trace), (Trace{"A enter", "A move 10,20"})) << "the release looks at the hover again";
    EXPECT_EQ(manager.pressedButtons, 0);
    manager.MouseMove(21, 30);
    EXPECT_EQ(Take(trace), Trace{"A move 11,20"});
}

TEST_F(WidgetInputTest, PressedWidgetKeepsTheMouseWhenDraggedOffAndBack)
{
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.MouseMove(20, 30);
    // From here every move goes to A as a drag in A's coordinates, even over B: 210 less A's left
    // edge of 10 gives 200.
    manager.MouseDown(20, 30, 1);
    manager.MouseMove(210, 30);
    // A gets its leave once the point is off its rectangle but keeps receiving drags, and B is
    // never entered while A holds the mouse.
    manager.MouseMove(220, 30);
    manager.MouseMove(30, 30);
    manager.MouseUp(30, 30, 1);
    EXPECT_EQ(Take(trace), (Trace{"A enter", "A move 10,20", "A down 10,20 b0 c1", "A drag 200,20", "A leave",
                                  "A drag 210,20", "A drag 20,20", "A enter", "A up 20,20 b0 c1"}));
    EXPECT_FALSE(a.isDown);
    EXPECT_EQ(manager.pressedWidget, nullptr);
}

TEST_F(WidgetInputTest, DragsOfANestedWidgetAreInItsOwnCoordinatesAndItsReleaseInItsParents)
{
    // The child sits at 10,10 inside a panel at 100,100, so it covers window x and y from 110 to
    // 159.
    Probe panel(trace, "P", 100, 100, 200, 200);
    Probe child(trace, "C", 10, 10, 50, 50);
    panel.AddWidget(&child);
    manager.AddWidget(&panel);
    // No move came first, so the press itself sets the hover: the child is entered and moved to
    // 5,5 before the down.
    manager.MouseDown(115, 115, 1);
    // 400 less the child's window offset of 110 gives the drag 290,290, and the point is then off
    // the child, which gets its leave.
    manager.MouseMove(400, 400);
    // The release first sets the hover again (enter, move 10,10), then reports 120 less the
    // child's own offset of 10 within the panel, that is 110,110.
    manager.MouseUp(120, 120, 1);
    EXPECT_EQ(Take(trace), (Trace{"C enter", "C move 5,5", "C down 5,5 b0 c1", "C drag 290,290", "C leave", "C enter",
                                  "C move 10,10", "C up 110,110 b0 c1"}));
    panel.RemoveWidget(&child);
    manager.RemoveWidget(&panel);
}

TEST_F(WidgetInputTest, SecondButtonGoesToTheWidgetThatHoldsTheFirst)
{
    manager.AddWidget(&a);
    manager.MouseDown(20, 30, 1);
    // Code -1 is the right button; it adds kRightButtonBit and goes to A, which still holds the
    // left, as button 1 after a move to 15,20.
    manager.MouseDown(25, 30, -1);
    EXPECT_EQ(manager.pressedButtons, kLeftButtonBit | kRightButtonBit);
    manager.MouseUp(25, 30, 1);
    EXPECT_FALSE(a.isDown) << "the first release clears the down flag";
    EXPECT_EQ(manager.pressedWidget, &a) << "while the right button still holds it";
    manager.MouseUp(25, 30, -1);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_EQ(Take(trace), (Trace{"A enter", "A move 10,20", "A down 10,20 b0 c1", "A move 15,20", "A down 15,20 b1 c1",
                                  "A up 15,20 b0 c1", "A up 15,20 b1 c1"}));
}

// A board held by a drag keeps a right click made over a button beside it, and gets both releases.
TEST_F(WidgetInputTest, SecondButtonPressedOverAnotherWidgetGoesToTheHeldOne)
{
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.MouseMove(20, 30);
    manager.MouseDown(20, 30, 1);
    manager.MouseMove(210, 30);
    // 215,30 lies in B, so the hover moves to B, yet A keeps this press because it already holds
    // the left button, and B's isDown stays false.
    manager.MouseDown(215, 30, -1);
    EXPECT_EQ(manager.pressedWidget, &a);
    EXPECT_FALSE(b.isDown);
    // The right button is released first, and its up reaches A before the left's, both at 215 less
    // A's offset of 10.
    manager.MouseUp(215, 30, -1);
    manager.MouseUp(215, 30, 1);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_FALSE(a.isDown);
    // The press takes the point found under the mouse, in B; the releases are in A's parent's coordinates.
    EXPECT_EQ(Take(trace),
              (Trace{"A enter", "A move 10,20", "A down 10,20 b0 c1", "A drag 200,20", "A leave", "B enter",
                     "B move 15,20", "A down 15,20 b1 c1", "A up 205,20 b1 c1", "A up 205,20 b0 c1"}));
}

TEST_F(WidgetInputTest, SignedClickCodesReachWidgetsAsButtonAndCount)
{
    struct Case
    {
        const char* name;
        int code;
        int releaseCode;
        const char* down;
        const char* up;
    };
    // The sign of the code picks left or right and its size the click count, so 2 gives b0 c2 and
    // -2 gives b1 c2. 3 is the middle button, b2 with count 1. Every release here reports count 1.
    const Case cases[] = {
        {"left", 1, 1, "A down 10,20 b0 c1", "A up 10,20 b0 c1"},
        {"left double", 2, 1, "A down 10,20 b0 c2", "A up 10,20 b0 c1"},
        {"right", -1, -1, "A down 10,20 b1 c1", "A up 10,20 b1 c1"},
        {"right double", -2, -1, "A down 10,20 b1 c2", "A up 10,20 b1 c1"},
        {"middle", 3, 3, "A down 10,20 b2 c1", "A up 10,20 b2 c1"},
    };
    manager.AddWidget(&a);
    manager.MouseMove(20, 30);
    Take(trace);
    for (const Case& c : cases) {
        manager.MouseDown(20, 30, c.code);
        manager.MouseUp(20, 30, c.releaseCode);
        EXPECT_EQ(Take(trace), (Trace{c.down, c.up})) << c.name;
        EXPECT_EQ(manager.mouseButtons, 0) << c.name;
    }
}

TEST_F(WidgetInputTest, DisabledWidgetCountsAsNoneAndHidesTheWidgetsBelowIt)
{
    // U lies under A and covers 0 to 399 both ways, so without A the point 21,30 would hit U.
    Probe below(trace, "U", 0, 0, 400, 400);
    manager.AddWidget(&below);
    manager.AddWidget(&a);
    manager.MouseMove(20, 30);
    // Disabling A while the mouse is over it sends A its leave at once.
    a.SetDisabled(true);
    EXPECT_EQ(Take(trace), (Trace{"A enter", "A move 10,20", "A leave"}));
    manager.MouseMove(21, 30);
    manager.MouseDown(21, 30, 1);
    manager.MouseUp(21, 30, 1);
    // Neither A nor U reacts: the disabled A still stops the lookup at this point instead of
    // letting it reach U.
    EXPECT_EQ(Take(trace), Trace{});
    EXPECT_EQ(manager.GetWidgetAt(21, 30, nullptr, nullptr), nullptr);
    a.SetDisabled(false);
    EXPECT_EQ(Take(trace), (Trace{"A enter", "A move 11,20"})) << "enabling looks at the hover again";
    manager.RemoveWidget(&below);
}

TEST_F(WidgetInputTest, MouseFlagHidesASubtreeWhileAWidgetThatIsNotMouseVisibleLetsItsChildrenBeHit)
{
    Probe panel(trace, "P", 100, 100, 200, 200);
    Probe child(trace, "C", 10, 10, 50, 50);
    panel.AddWidget(&child);
    manager.AddWidget(&panel);
    int relX = 0;
    int relY = 0;
    // 115,120 is 5,10 inside the child, which relX and relY report; 250,250 is inside the panel
    // but outside the child.
    EXPECT_EQ(manager.GetWidgetAt(115, 120, &relX, &relY), &child);
    EXPECT_EQ(relX, 5);
    EXPECT_EQ(relY, 10);
    EXPECT_EQ(manager.GetWidgetAt(250, 250, nullptr, nullptr), &panel);
    // With mouseVisible false the panel itself is skipped, but its child is still found.
    panel.mouseVisible = false;
    EXPECT_EQ(manager.GetWidgetAt(115, 120, nullptr, nullptr), &child);
    EXPECT_EQ(manager.GetWidgetAt(250, 250, nullptr, nullptr), nullptr);
    // The change in flagsChange.remove shows at the next lookup, and now the child is hidden along
    // with its panel.
    panel.flagsChange.remove = WidgetFlagMouse;
    EXPECT_EQ(manager.GetWidgetAt(115, 120, nullptr, nullptr), nullptr);
    panel.RemoveWidget(&child);
    manager.RemoveWidget(&panel);
}

TEST_F(WidgetInputTest, HitAreaExcludesTheRightAndBottomEdgesAndShrinksByTheInsets)
{
    manager.AddWidget(&a);
    // A's hit area becomes x 15 to 109 and y 10 to 49: the left inset moves the left edge from 10
    // to 15, and the bottom inset pulls the bottom from 60 back to 50.
    a.insetLeft = 5;
    a.insetBottom = 10;
    struct Case
    {
        int x;
        int y;
        bool hit;
    };
    const Case cases[] = {
        {10, 30, false},  {14, 30, false}, {15, 30, true}, {109, 30, true},
        {110, 30, false}, {50, 10, true},  {50, 49, true}, {50, 50, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.GetWidgetAt(c.x, c.y, nullptr, nullptr) == &a, c.hit) << c.x << "," << c.y;
    }
    EXPECT_TRUE(a.Contains(10, 59)) << "insets do not shrink the widget's own rectangle";
    EXPECT_FALSE(a.Contains(10, 60));
}

TEST_F(WidgetInputTest, PressGivesTheFocusOnlyToWidgetsThatWantIt)
{
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    b.wantsFocus = true;
    manager.MouseDown(20, 30, 1);
    manager.MouseUp(20, 30, 1);
    EXPECT_EQ(manager.focusWidget, nullptr);
    // B wants the focus and gets it at the press, before any release.
    manager.MouseDown(210, 30, 1);
    EXPECT_EQ(manager.focusWidget, &b);
    EXPECT_TRUE(b.hasFocus);
    manager.MouseUp(210, 30, 1);
    // SetFocus takes the focus away from B even though A does not want it.
    manager.SetFocus(&a);
    EXPECT_FALSE(b.hasFocus);
    Probe outside(trace, "O");
    manager.SetFocus(&outside);
    EXPECT_EQ(manager.focusWidget, nullptr) << "a widget of no manager's tree cannot have the focus";
}

TEST_F(WidgetInputTest, WheelScrollsTheFocusWidgetNotTheHoveredOne)
{
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.SetFocus(&b);
    manager.MouseMove(20, 30);
    Take(trace);
    // The wheel goes to B, which has the focus, though the mouse is over A.
    manager.MouseWheel(-2);
    EXPECT_EQ(Take(trace), Trace{"B wheel -2"});
    manager.SetFocus(nullptr);
    Take(trace);
    manager.MouseWheel(1);
    EXPECT_EQ(Take(trace), Trace{});
}

TEST_F(WidgetInputTest, CtrlTabCharactersGoToTheCtrlTabWidgetAndTheTabReleaseToNobody)
{
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.SetFocus(&a);
    Take(trace);
    manager.KeyDown(17);
    // With Ctrl held and no ctrlTabWidget set, this Tab character reaches no widget.
    manager.KeyChar('\t');
    manager.ctrlTabWidget = &b;
    manager.KeyChar('\t');
    // The Tab release while Ctrl is still held reaches no one either; releasing Ctrl then gives A
    // its key up.
    manager.KeyUp(9);
    manager.KeyUp(17);
    manager.KeyChar('\t');
    manager.KeyUp(9);
    EXPECT_EQ(Take(trace), (Trace{"A keydown 17", "B char 9", "A keyup 17", "A char 9", "A keyup 9"}));
}

TEST_F(WidgetInputTest, KeyCodesOutsideTheTableReachTheFocusWidgetWithoutTouchingIt)
{
    manager.AddWidget(&a);
    manager.SetFocus(&a);
    Take(trace);
    // 255 and 300 are passed on to A but leave no entry in keyDown; 254 is the only code here that
    // sets one.
    manager.KeyDown(255);
    manager.KeyDown(300);
    manager.KeyDown(254);
    EXPECT_EQ(Take(trace), (Trace{"A keydown 255", "A keydown 300", "A keydown 254"}));
    int down = 0;
    for (bool key : manager.keyDown) {
        down += key ? 1 : 0;
    }
    EXPECT_EQ(down, 1);
    EXPECT_TRUE(manager.keyDown[254]);
}

TEST_F(WidgetInputTest, LosingTheApplicationFocusReleasesHeldKeysAndTheFocusComesBackWithIt)
{
    manager.AddWidget(&a);
    manager.SetFocus(&a);
    manager.KeyDown('A');
    manager.KeyDown(17);
    manager.KeyDown(9);
    manager.MouseDown(500, 500, -1);
    Take(trace);
    // The second call sends nothing more, because the first already released the keys and buttons
    // and sent the lost focus.
    manager.LostAppFocus();
    manager.LostAppFocus();
    EXPECT_EQ(Take(trace), (Trace{"A keyup 17", "A keyup 65", "A lostfocus"}))
        << "ascending, and Tab while Ctrl is still held reaches nobody";
    EXPECT_EQ(manager.mouseButtons, 0);
    EXPECT_FALSE(manager.keyDown[9]);
    EXPECT_EQ(manager.focusWidget, &a);
    // The focus widget was kept, so GotAppFocus tells it again, once for both calls.
    manager.GotAppFocus();
    manager.GotAppFocus();
    EXPECT_EQ(Take(trace), Trace{"A gotfocus"});
}

TEST_F(WidgetInputTest, TabAndShiftTabMoveTheFocusAlongTheChain)
{
    Probe c(trace, "C", 400, 10, 10, 10);
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&c);
    a.tabNext = &b;
    b.tabPrev = &a;
    b.tabNext = &c;
    manager.SetFocus(&b);
    // Tab moves the focus at the key down, from B to its tabNext C.
    manager.KeyDown(9);
    EXPECT_EQ(manager.focusWidget, &c);
    manager.KeyUp(9);
    manager.KeyDown(9);
    EXPECT_EQ(manager.focusWidget, &c) << "without a next widget the focus stays";
    manager.SetFocus(&b);
    // With code 16 held, Tab follows tabPrev instead, from B back to A.
    manager.KeyDown(16);
    manager.KeyDown(9);
    EXPECT_EQ(manager.focusWidget, &a);
    manager.RemoveWidget(&c);
}

TEST_F(WidgetInputTest, PressOutsideThePopupTakesItOutOfTheTree)
{
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.popupWidget = &b;
    manager.MouseDown(210, 30, 1);
    manager.MouseUp(210, 30, 1);
    EXPECT_TRUE(manager.HasWidget(&b));
    // A press outside the popup removes it from the tree and clears popupWidget, and the same
    // press still goes on to A.
    manager.MouseDown(20, 30, 1);
    EXPECT_FALSE(manager.HasWidget(&b));
    EXPECT_EQ(manager.popupWidget, nullptr);
    EXPECT_EQ(manager.pressedWidget, &a);
}

TEST_F(WidgetInputTest, ReleasingThePressedWidgetSendsItsButtonsUpInOrder)
{
    manager.AddWidget(&a);
    // Middle is pressed before left, but the ups below come in button order, b0 then b2.
    manager.MouseDown(20, 30, 3);
    manager.MouseDown(20, 30, 1);
    Take(trace);
    // The pressed widget is let go while both buttons stay down: pressedButtons drops to 0, but
    // mouseButtons keeps both bits.
    manager.ReleasePressedWidget();
    EXPECT_EQ(Take(trace), (Trace{"A up 10,20 b0 c1", "A up 10,20 b2 c1"}));
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_EQ(manager.pressedButtons, 0);
    EXPECT_EQ(manager.mouseButtons, kLeftButtonBit | kMiddleButtonBit) << "the buttons are still down";
}

TEST_F(WidgetInputTest, InputEntryPointsRecordTheFrame)
{
    // Each UpdateFrame moves the frame on by one, so the key after two frames records 2 and the
    // wheel after a third records 3.
    manager.UpdateFrame();
    manager.UpdateFrame();
    manager.KeyDown(65);
    EXPECT_EQ(manager.lastInputFrame, 2);
    manager.UpdateFrame();
    manager.MouseWheel(1);
    EXPECT_EQ(manager.lastInputFrame, 3);
}

TEST(WidgetManagerMappingTest, MouseMappingScalesWindowPointsIntoWidgetSpace)
{
    struct Case
    {
        const char* name;
        Rect destination;
        Rect source;
        int x;
        int y;
        int mappedX;
        int mappedY;
        int managerWidth;
        int managerHeight;
    };
    // The expected points fit destination.x + (x - source.x) * destination width / source width,
    // and the same for y. For example, (101 - 0) * 800 / 400 gives 202, and (5 - 10) * 100 / 300
    // is -1.67, kept as -1. Empty rectangles leave the point as it was, and the manager's size is
    // the destination's.
    const Case cases[] = {
        {"half size window", Rect(0, 0, 800, 600), Rect(0, 0, 400, 300), 101, 51, 202, 102, 800, 600},
        {"centred display", Rect(80, 60, 640, 480), Rect(0, 0, 640, 480), 0, 0, 80, 60, 800, 600},
        {"truncates towards zero", Rect(0, 0, 100, 100), Rect(10, 10, 300, 300), 5, 14, -1, 1, 100, 100},
        {"no display yet", Rect(), Rect(), 37, 42, 37, 42, 0, 0},
    };
    for (const Case& c : cases) {
        WidgetManager manager(nullptr);
        manager.SetMouseMapping(c.destination, c.source);
        int x = c.x;
        int y = c.y;
        manager.MapMouse(x, y);
        EXPECT_EQ(x, c.mappedX) << c.name;
        EXPECT_EQ(y, c.mappedY) << c.name;
        EXPECT_EQ(manager.width, c.managerWidth) << c.name;
        EXPECT_EQ(manager.height, c.managerHeight) << c.name;
    }
}
