/*
 * Routes mouse, keyboard and focus input to the widget tree and drives the per-frame update and
 * draw. Mouse events pass through MousePosition, which finds the enabled top-most widget under the
 * point and keeps overWidget in step through leave and enter calls. A press records pressedWidget
 * and pressedButtons, and these steer drags and releases until every button is up. Keys go to the
 * focus widget, with Ctrl+Tab kept away from it. A stack of modal levels saves the previous modal
 * base, focus and below-modal change for PopModal to restore. DrawScreen redraws dirty top-level
 * widgets and then flushes the overlays they deferred, lowest priority first.
 */
#include "widgets/WidgetManager.h"

#include "display/DDImage.h"
#include "graphics/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetHost.h"

#include <algorithm>

namespace Tolm {

namespace {

constexpr int kTabKey = 9;
constexpr int kCtrlKey = 17;
constexpr int kKeyTableSize = 255;

// The button bit of a signed click code.
int ButtonBit(int clickCode)
{
    // Example: -1 or -2 is the right button, 3 the middle one, and 1 or 2 the left one.
    if (clickCode < 0) {
        return kRightButtonBit;
    }
    return clickCode == 3 ? kMiddleButtonBit : kLeftButtonBit;
}

bool InKeyTable(int keyCode)
{
    return keyCode >= 0 && keyCode < kKeyTableSize;
}

// The tree outlives nothing of a manager that is gone.
void ClearManagerPointers(WidgetContainer* container)
{
    // Every widget of the subtree loses the pointer, so a widget left in the tree finds a null
    // manager rather than a destroyed one.
    for (Widget* child : container->widgets) {
        child->manager = nullptr;
        ClearManagerPointers(child);
    }
}

} // namespace

WidgetManager::WidgetManager(WidgetHost* app) : app(app)
{
    // The root of the tree points to itself, as the manager field of every container in the tree
    // does.
    manager = this;
}

WidgetManager::~WidgetManager()
{
    ClearManagerPointers(this);
}

bool WidgetManager::Is3D() const
{
    return app && app->Is3DMode();
}

Graphics WidgetManager::WidgetGraphics(const Graphics& base, Widget* widget, bool is3D) const
{
    Graphics g(base);
    // The origin moves to the top-level widget's corner.
    g.Translate(widget->x, widget->y);
    // Fast stretching in 2D, bilinear filtering in 3D.
    g.SetFastStretch(!is3D);
    g.SetBilinear(is3D);
    return g;
}

void WidgetManager::SetMouseMapping(const Rect& destination, const Rect& source)
{
    mouseDestination = destination;
    mouseSource = source;
    // The logical size adds the destination offset on both sides: an 800x600 destination at (0,
    // 60) gives a width of 800 and a height of 720.
    width = destination.width + 2 * destination.x;
    height = destination.height + 2 * destination.y;
}

void WidgetManager::MapMouse(int& x, int& y) const
{
    // No display yet: nothing to scale by.
    if (mouseSource.width == 0 || mouseSource.height == 0) {
        return;
    }
    // Example: a source 1600 wide at x 0 onto a destination 800 wide at x 0 maps x 1000 to 500.
    // Integer division truncates.
    x = (x - mouseSource.x) * mouseDestination.width / mouseSource.width + mouseDestination.x;
    y = (y - mouseSource.y) * mouseDestination.height / mouseSource.height + mouseDestination.y;
}

void WidgetManager::InitModalFlags(ModalFlagState& out)
{
    // With no modal base the walk starts past it. Otherwise the widgets met before the base use
    // belowFlags until the walk reaches it.
    out.pastBaseModal = baseModalWidget == nullptr;
    // Losing application focus changes the default flags for the whole tree, and the below-modal
    // change is applied on top of that.
    out.aboveFlags = hasAppFocus ? defaultFlags : lostFocusChange.Apply(defaultFlags);
    out.belowFlags = belowModalChange.Apply(out.aboveFlags);
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* relX, int* relY)
{
    ModalFlagState state;
    InitModalFlags(state);
    int ignoredX = 0;
    int ignoredY = 0;
    Widget* widget = FindWidgetAt(x, y, state.aboveFlags, relX ? relX : &ignoredX, relY ? relY : &ignoredY);
    // A disabled widget at the point hides what lies beneath it: the result is null, not the
    // widget below.
    return widget && !widget->disabled ? widget : nullptr;
}

void WidgetManager::EnterWidget(Widget* widget)
{
    widget->isOver = true;
    widget->MouseEnter();
    if (widget->wantsHandCursor) {
        widget->ShowHandCursor(true);
    }
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->isOver = false;
    widget->MouseLeave();
    if (widget->wantsHandCursor) {
        widget->ShowHandCursor(false);
    }
}

void WidgetManager::LeaveOver()
{
    // overWidget is cleared before MouseLeave runs, so a handler that triggers a new hover check
    // sees no current widget.
    Widget* widget = overWidget;
    overWidget = nullptr;
    LeaveWidget(widget);
}

void WidgetManager::EnterOver(Widget* widget)
{
    overWidget = widget;
    EnterWidget(widget);
}

void WidgetManager::MousePosition(int x, int y)
{
    // The previous position decides whether an unchanged hover widget gets a MouseMove. A call at
    // the same point, as from RefreshMouseOver, sends none.
    int previousX = lastMouseX;
    int previousY = lastMouseY;
    lastMouseX = x;
    lastMouseY = y;
    int relX = 0;
    int relY = 0;
    Widget* widget = GetWidgetAt(x, y, &relX, &relY);
    if (widget != overWidget) {
        if (overWidget) {
            LeaveOver();
        }
        // A newly entered widget always gets one MouseMove with the point relative to it.
        if (widget) {
            EnterOver(widget);
            widget->MouseMove(relX, relY);
        }
        return;
    }
    if (widget && (x != previousX || y != previousY)) {
        widget->MouseMove(relX, relY);
    }
}

void WidgetManager::RefreshMouseOver()
{
    // While a button is held only the pressed widget may be hovered, so the hover can be dropped
    // here but is never moved to another widget.
    if (pressedWidget) {
        if (overWidget && GetWidgetAt(lastMouseX, lastMouseY, nullptr, nullptr) != pressedWidget) {
            LeaveOver();
        }
        return;
    }
    // With the pointer outside the window there is nothing to hover.
    if (mouseInWindow) {
        MousePosition(lastMouseX, lastMouseY);
    }
}

bool WidgetManager::MouseMove(int x, int y)
{
    // A move while a pressed button is recorded becomes a drag.
    if (pressedButtons != 0) {
        return MouseDrag(x, y);
    }
    NoteInput();
    mouseInWindow = true;
    MousePosition(x, y);
    return true;
}

bool WidgetManager::MouseDrag(int x, int y)
{
    NoteInput();
    mouseInWindow = true;
    lastMouseX = x;
    lastMouseY = y;
    // Hover on any widget other than the pressed one ends at once.
    if (overWidget && overWidget != pressedWidget) {
        LeaveOver();
    }
    // A press that hit no widget still takes the drag, and nothing else is hovered.
    if (!pressedWidget) {
        return true;
    }
    Point origin = pressedWidget->GetAbsPos();
    // The drag point is relative to the pressed widget's absolute position, so a drag outside the
    // widget gives negative or out-of-range coordinates.
    pressedWidget->MouseDrag(x - origin.x, y - origin.y);
    // Only the pressed widget is entered or left while buttons are held.
    Widget* under = GetWidgetAt(x, y, nullptr, nullptr);
    if (under && under == pressedWidget) {
        if (!overWidget) {
            EnterOver(under);
        }
    } else if (overWidget) {
        LeaveOver();
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCode)
{
    NoteInput();
    // mouseButtons records held buttons for the window. pressedButtons, set below even when no
    // widget is hit, turns MouseMove into MouseDrag.
    int bit = ButtonBit(clickCode);
    mouseButtons |= bit;
    // Hover is updated first, so the widget pressed is also the one entered.
    MousePosition(x, y);
    // A press outside the open popup removes the popup from its parent before the hit test, so the
    // press can land on what the popup covered.
    if (popupWidget && !popupWidget->Contains(x, y)) {
        Widget* popup = popupWidget;
        popupWidget = nullptr;
        if (popup->parent) {
            popup->parent->RemoveWidget(popup);
        }
    }
    int relX = 0;
    int relY = 0;
    Widget* widget = GetWidgetAt(x, y, &relX, &relY);
    if (!widget) {
        relX = x;
        relY = y;
    }
    // A widget that already holds a button takes this one too, at the point found for the press.
    if (pressedWidget) {
        widget = pressedWidget;
    }
    pressedButtons |= bit;
    pressedWidget = widget;
    if (!widget) {
        return true;
    }
    // Focus moves before MouseDown runs, so the handler already sees hasFocus set when the
    // application has focus.
    if (widget->WantsFocus()) {
        SetFocus(widget);
    }
    widget->isDown = true;
    widget->MouseDown(relX, relY, clickCode);
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCode)
{
    NoteInput();
    MousePosition(x, y);
    int bit = ButtonBit(clickCode);
    mouseButtons &= ~bit;
    Widget* widget = pressedWidget;
    // A release with no captured widget, or of a button that was not recorded as pressed, only
    // clears the bit.
    if (!widget || (pressedButtons & bit) == 0) {
        pressedButtons &= ~bit;
        return true;
    }
    pressedButtons &= ~bit;
    if (pressedButtons == 0) {
        pressedWidget = nullptr;
    }
    // Cleared at the first button released, even while another one still holds the widget.
    widget->isDown = false;
    widget->MouseUp(x - widget->x, y - widget->y, clickCode);
    return true;
}

bool WidgetManager::MouseExit(int /*x*/, int /*y*/)
{
    NoteInput();
    mouseInWindow = false;
    if (overWidget) {
        LeaveOver();
    }
    return true;
}

bool WidgetManager::MouseWheel(int delta)
{
    NoteInput();
    if (focusWidget) {
        focusWidget->MouseWheel(delta);
    }
    return true;
}

bool WidgetManager::KeyChar(char ch)
{
    NoteInput();
    // The Ctrl+Tab character goes only to ctrlTabWidget and never to the focus widget.
    if (ch == kTabKey && keyDown[kCtrlKey]) {
        if (ctrlTabWidget) {
            ctrlTabWidget->KeyChar(ch);
        }
        return true;
    }
    if (focusWidget) {
        focusWidget->KeyChar(ch);
    }
    return true;
}

bool WidgetManager::KeyDown(int keyCode)
{
    NoteInput();
    // Codes outside 0 to 254 are not recorded but still reach the focus widget.
    if (InKeyTable(keyCode)) {
        keyDown[size_t(keyCode)] = true;
    }
    if (focusWidget) {
        focusWidget->KeyDown(keyCode);
    }
    return true;
}

bool WidgetManager::KeyUp(int keyCode)
{
    NoteInput();
    if (InKeyTable(keyCode)) {
        keyDown[size_t(keyCode)] = false;
    }
    // The key-up of Tab with Ctrl held is withheld from the focus widget, as its character is in
    // KeyChar.
    if (keyCode == kTabKey && keyDown[kCtrlKey]) {
        return true;
    }
    if (focusWidget) {
        focusWidget->KeyUp(keyCode);
    }
    return true;
}

void WidgetManager::GotAppFocus()
{
    if (hasAppFocus) {
        return;
    }
    hasAppFocus = true;
    if (focusWidget) {
        focusWidget->GotFocus();
    }
}

void WidgetManager::LostAppFocus()
{
    if (!hasAppFocus) {
        return;
    }
    // Buttons and keys released while the window is in the background are not reported, so the
    // held ones are released here.
    mouseButtons = 0;
    for (int key = 0; key < kKeyTableSize; ++key) {
        if (!keyDown[size_t(key)]) {
            continue;
        }
        keyDown[size_t(key)] = false;
        // Keys are cleared in ascending order. Tab (9) is therefore checked while Ctrl (17) is
        // still marked down, and with Ctrl held Tab gets no KeyUp.
        if (focusWidget && !(key == kTabKey && keyDown[kCtrlKey])) {
            focusWidget->KeyUp(key);
        }
    }
    // Cleared after the key-ups, so the focus widget gets its KeyUp calls before LostFocus.
    hasAppFocus = false;
    if (focusWidget) {
        focusWidget->LostFocus();
    }
}

void WidgetManager::SendMouseUps(Widget* widget, int buttonBits)
{
    static constexpr struct
    {
        int bit;
        int code;
    } kReleases[] = {{kLeftButtonBit, 1}, {kRightButtonBit, -1}, {kMiddleButtonBit, 3}};
    for (const auto& release : kReleases) {
        if (buttonBits & release.bit) {
            widget->isDown = false;
            widget->MouseUp(lastMouseX - widget->x, lastMouseY - widget->y, release.code);
        }
    }
}

void WidgetManager::DropPressed()
{
    Widget* widget = pressedWidget;
    int buttons = pressedButtons;
    // The capture is cleared before the callbacks, so a handler that presses or forgets widgets
    // finds none left.
    pressedWidget = nullptr;
    pressedButtons = 0;
    SendMouseUps(widget, buttons);
}

void WidgetManager::ReleasePressedWidget()
{
    if (pressedWidget && pressedButtons != 0) {
        DropPressed();
    }
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == focusWidget) {
        return;
    }
    Widget* old = focusWidget;
    if (old) {
        old->LostFocus();
    }
    // A widget outside this manager's tree cannot take the focus. The old focus has been told it
    // lost focus all the same, and none is left.
    if (widget && widget->manager == this) {
        focusWidget = widget;
        // Without application focus, GotFocus waits for GotAppFocus.
        if (hasAppFocus) {
            widget->GotFocus();
        }
        return;
    }
    focusWidget = nullptr;
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    if (widget == overWidget) {
        LeaveOver();
    }
    if (widget == pressedWidget) {
        DropPressed();
    }
    if (widget == focusWidget) {
        focusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == baseModalWidget) {
        baseModalWidget = nullptr;
    }
    // An overlay queued in this draw must not reach a widget that has gone.
    for (DeferredOverlay& overlay : deferredOverlays) {
        if (overlay.widget == widget) {
            overlay.widget = nullptr;
        }
    }
}

void WidgetManager::SetModalWidget(Widget* widget, const FlagsChange& below)
{
    baseModalWidget = widget;
    belowModalChange = below;
    // Without a modal widget nothing lies below it.
    if (!widget) {
        return;
    }
    // Hover and press on widgets drawn before the modal widget are ended only when the below
    // change removes mouse access.
    if (below.remove & WidgetFlagMouse) {
        if (overWidget && IsBelow(overWidget, widget)) {
            LeaveOver();
        }
        if (pressedWidget && IsBelow(pressedWidget, widget)) {
            DropPressed();
        }
    }
    // Likewise, focus leaves a lower widget only when the below change removes the focus flag.
    if ((below.remove & WidgetFlagFocus) && focusWidget && IsBelow(focusWidget, widget)) {
        Widget* old = focusWidget;
        focusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::PushModal(Widget* widget, const FlagsChange& below)
{
    // Each level keeps what this push replaces, for PopModal to restore.
    modalStack.push_back({widget, baseModalWidget, focusWidget, belowModalChange});
    SetModalWidget(widget, below);
}

void WidgetManager::PushModalDefault(Widget* widget)
{
    PushModal(widget, defaultBelowModalChange);
}

void WidgetManager::PopModal(Widget* widget)
{
    // Only the top level can be popped, and a call for any other widget does nothing.
    if (modalStack.empty() || modalStack.back().widget != widget) {
        return;
    }
    for (;;) {
        ModalLevel level = modalStack.back();
        SetModalWidget(level.previousBaseModal, level.previousBelowChange);
        // Focus is restored only when none is set, so a focus taken while the modal level was
        // active stays.
        if (!focusWidget) {
            focusWidget = level.previousFocus;
            if (focusWidget) {
                focusWidget->GotFocus();
            }
        }
        // previousBaseModal is null both when DetachFromManager cleared it and when no modal base
        // was active before the push. In either case the next level is popped as well while levels
        // remain.
        modalStack.pop_back();
        // A level whose widget left the tree goes with the level above it.
        if (level.previousBaseModal || modalStack.empty()) {
            return;
        }
    }
}

bool WidgetManager::UpdateFrame()
{
    ModalFlagState state;
    InitModalFlags(state);
    // updateCount numbers the frames, and lastUpdateFrame records the frame in which Update last
    // ran here.
    ++updateCount;
    lastUpdateFrame = updateCount;
    UpdateAll(&state);
    return dirty;
}

bool WidgetManager::UpdateFrameF(float fraction)
{
    ModalFlagState state;
    InitModalFlags(state);
    UpdateFractionAll(&state, fraction);
    return dirty;
}

bool WidgetManager::DrawScreen()
{
    ModalFlagState state;
    InitModalFlags(state);
    int dirtyCount = 0;
    // The count lets a frame with no dirty widget skip the walk but still flush, which then only
    // empties the queue.
    for (Widget* widget : widgets) {
        dirtyCount += widget->dirty ? 1 : 0;
    }
    // Reset at each draw so that overlays of an earlier frame never carry over.
    lowestPendingOverlayPriority = INT_MAX;
    deferredOverlays.clear();

    Graphics graphics(screenImage);
    screenGraphics = &graphics;
    // When the screen image is a DDImage, its surface stays locked around the whole draw, overlays
    // included.
    DDImage* surface = dynamic_cast<DDImage*>(screenImage);
    bool locked = surface && surface->LockSurface();
    bool drawn = false;
    if (dirtyCount > 0) {
        Graphics shown(graphics);
        shown.Translate(-mouseDestination.x, -mouseDestination.y);
        bool is3D = Is3D();
        for (Widget* widget : widgets) {
            // Top-level widgets from the base modal widget on are drawn with aboveFlags.
            if (widget == baseModalWidget) {
                state.pastBaseModal = true;
            }
            // A hidden top-level widget keeps its dirty flag.
            if (!widget->dirty || !widget->visible) {
                continue;
            }
            Graphics g = WidgetGraphics(shown, widget, is3D);
            widget->DrawAll(&state, &g);
            widget->dirty = false;
            drawn = true;
        }
    }
    // Every overlay queued during the walk is drawn after all the widgets.
    FlushDeferredOverlays(INT_MAX);
    if (locked) {
        surface->UnlockSurface();
    }
    screenGraphics = nullptr;
    return drawn;
}

void WidgetManager::FlushDeferredOverlays(int maxPriority)
{
    bool is3D = Is3D();
    for (;;) {
        // INT_MAX marks an empty queue.
        if (lowestPendingOverlayPriority == INT_MAX) {
            deferredOverlays.clear();
            return;
        }
        // Priorities at or above the limit wait for a later flush. Outside DrawScreen there are no
        // graphics to draw on.
        if (lowestPendingOverlayPriority >= maxPriority || !screenGraphics) {
            return;
        }
        // Example: with queued priorities 2, 5 and 2, the first pass draws both 2s and finds 5 as
        // next. The second pass draws the 5 and finds INT_MAX, which ends the loop.
        int next = INT_MAX;
        // By index: overlays queued while these draw join this pass.
        for (size_t i = 0; i < deferredOverlays.size(); ++i) {
            // The entry is copied because a DrawOverlay that queues more overlays can reallocate
            // the vector.
            DeferredOverlay overlay = deferredOverlays[i];
            if (!overlay.widget) {
                continue;
            }
            if (overlay.priority != lowestPendingOverlayPriority) {
                // The lowest other priority seen becomes the next pass.
                next = std::min(next, overlay.priority);
                continue;
            }
            Graphics shown(*screenGraphics);
            shown.Translate(-mouseDestination.x, -mouseDestination.y);
            Graphics g = WidgetGraphics(shown, overlay.widget, is3D);
            overlay.widget->DrawOverlay(&g, overlay.priority);
            // Drawn entries are nulled so that later passes skip them.
            deferredOverlays[i].widget = nullptr;
        }
        lowestPendingOverlayPriority = next;
    }
}

} // namespace Tolm
