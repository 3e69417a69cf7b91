/*
 * Implements the base widget's state changes and helpers. Each change of visibility, colour,
 * disabled state or geometry ends in an invalidation. Visibility, size and disabled changes also
 * have the manager recheck which widget is under the pointer. The three-argument mouse calls turn
 * the signed click count into the button forms, and Tab moves the focus along the tabPrev/tabNext
 * chain. DetachFromManager clears every reference the manager and its modal stack hold to the
 * widget and its subtree before the manager pointer is dropped.
 */
#include "widgets/Widget.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace Tolm {

namespace {

constexpr int kTabKey = 9;
constexpr int kShiftKey = 16;

const Color kOpaqueBlack(0, 0, 0, 255);

} // namespace

Widget::Widget() = default;

Widget::~Widget()
{
    if (parent) {
        parent->RemoveWidget(this);
    }
}

void Widget::SetVisible(bool isVisible)
{
    if (visible == isVisible) {
        return;
    }
    visible = isVisible;
    if (visible) {
        InvalidateAnew();
    } else {
        // Hiding redraws what lay under the widget, since the widget no longer paints that area.
        InvalidateWithBelow();
    }
    // Showing or hiding can change which widget is under the pointer.
    if (manager) {
        manager->RefreshMouseOver();
    }
}

void Widget::InvalidateAnew()
{
    // A widget that is dirty already stops the invalidation at once, but the widgets that overlap its
    // new area have not been told yet.
    dirty = false;
    Invalidate();
}

void Widget::SetColorsRGBA(const int values[][4], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i) {
        SetColor(i, Color(values[i][0], values[i][1], values[i][2], values[i][3]));
    }
    Invalidate();
}

void Widget::SetColorsRGB(const int values[][3], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i) {
        SetColor(i, Color(values[i][0], values[i][1], values[i][2]));
    }
    Invalidate();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0) {
        return;
    }
    if (size_t(index) >= colors.size()) {
        // Example: a list of 2 colours set at index 4 grows to 5 entries, and entries 2 and 3 are
        // opaque black.
        colors.resize(size_t(index) + 1, kOpaqueBlack);
    }
    colors[size_t(index)] = color;
    Invalidate();
}

Color Widget::GetColor(int index, const Color& fallback)
{
    if (index < 0 || size_t(index) >= colors.size()) {
        return fallback;
    }
    return colors[size_t(index)];
}

const Color& Widget::GetColorRef(int index)
{
    if (index < 0 || size_t(index) >= colors.size()) {
        // The fallback is a reference to a namespace-level constant, so the result stays valid for
        // an out-of-range index.
        return kOpaqueBlack;
    }
    return colors[size_t(index)];
}

void Widget::SetDisabled(bool isDisabled)
{
    if (disabled == isDisabled) {
        return;
    }
    disabled = isDisabled;
    if (disabled && manager) {
        // ForgetWidget ends hover, press and focus first, so a disabled widget keeps no pressed or
        // focused state in the manager.
        manager->ForgetWidget(this);
    }
    Invalidate();
    // On re-enabling, a widget under the last pointer position is entered at once rather than on
    // the next mouse move; GetWidgetAt skipped it while it was disabled.
    if (!disabled && manager && Contains(manager->lastMouseX, manager->lastMouseY)) {
        manager->MousePosition(manager->lastMouseX, manager->lastMouseY);
    }
}

void Widget::ShowHandCursor(bool on)
{
    SetAppCursor(on ? 1 : 0);
}

void Widget::SetAppCursor(int number)
{
    if (manager && manager->app) {
        manager->app->SetCursor(number);
    }
}

void Widget::ResizeRect(const Rect& rect)
{
    Resize(rect.x, rect.y, rect.width, rect.height);
}

void Widget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    if (x == newX && y == newY && width == newWidth && height == newHeight) {
        return;
    }
    // The old area first, then the new one.
    InvalidateWithBelow();
    x = newX;
    y = newY;
    if (newWidth >= 0) {
        width = newWidth;
    }
    if (newHeight >= 0) {
        height = newHeight;
    }
    InvalidateAnew();
    if (manager) {
        manager->RefreshMouseOver();
    }
}

void Widget::Move(int newX, int newY)
{
    Resize(newX, newY, width, height);
}

void Widget::DrawOverlay(Graphics* g, int /*overlayPriority*/)
{
    DrawOverlay(g);
}

void Widget::GotFocus()
{
    hasFocus = true;
}

void Widget::LostFocus()
{
    hasFocus = false;
}

void Widget::KeyDown(int keyCode)
{
    if (keyCode != kTabKey || !manager) {
        return;
    }
    // keyDown is the manager's table of held keys, so Shift held when Tab goes down picks tabPrev.
    Widget* next = manager->keyDown[kShiftKey] ? tabPrev : tabNext;
    if (next) {
        manager->SetFocus(next);
    }
}

void Widget::MouseDown(int x, int y, int signedCount)
{
    // Example: 3 becomes button 2 with count 1, -2 becomes button 1 with count 2, and 1 becomes
    // button 0 with count 1.
    if (signedCount == 3) {
        MouseDown(x, y, 2, 1);
    } else if (signedCount < 0) {
        MouseDown(x, y, 1, -signedCount);
    } else {
        MouseDown(x, y, 0, signedCount);
    }
}

void Widget::MouseUp(int x, int y, int signedCount)
{
    MouseUp(x, y);
    if (signedCount == 3) {
        MouseUp(x, y, 2, 1);
    } else if (signedCount < 0) {
        MouseUp(x, y, 1, -signedCount);
    } else {
        MouseUp(x, y, 0, signedCount);
    }
}

int Widget::CountDigits(int number)
{
    int digits = 1;
    // In 64 bits: the power past the largest int must not wrap.
    for (int64_t power = 10; power <= number; power *= 10) {
        ++digits;
    }
    return digits;
}

void Widget::DrawNumberStrip(Graphics* g, int number, int stripX, int stripY, Image* strip, int spacing)
{
    if (!strip) {
        return;
    }
    // Each of the ten digit cells is a tenth of the strip's width.
    int cellWidth = strip->GetWidth() / 10;
    int digits = CountDigits(number);
    int64_t divisor = 1;
    // divisor becomes 10 to the power digits and is divided by ten before each digit, so digits
    // come out most significant first. For 305 the divisors 100, 10 and 1 give 3, 0 and 5.
    for (int i = 0; i < digits; ++i) {
        divisor *= 10;
    }
    int advance = 0;
    for (int i = 0; i < digits; ++i) {
        divisor /= 10;
        int digit = int((number / divisor) % 10);
        std::unique_ptr<Graphics> cell = g->Clone();
        // The clip exposes one cell, and the strip is shifted left by digit cells so that the
        // wanted digit lands in it.
        cell->IntersectClip(stripX + advance, stripY, cellWidth, strip->GetHeight());
        cell->DrawImage(strip, stripX + advance - digit * cellWidth, stripY);
        advance += cellWidth + spacing;
    }
}

bool Widget::Contains(int pointX, int pointY)
{
    return pointX >= x && pointX < x + width && pointY >= y && pointY < y + height;
}

Rect Widget::GetInsetRect()
{
    return Rect(x + insetLeft, y + insetTop, width - insetLeft - insetRight, height - insetTop - insetBottom);
}

void Widget::DetachFromManager()
{
    WidgetManager* oldManager = manager;
    if (!oldManager) {
        return;
    }
    // Children go first, while each of them still has a manager to forget them.
    for (Widget* child : widgets) {
        child->DetachFromManager();
    }
    oldManager->ForgetWidget(this);
    // Saved modal levels must not hand focus or the modal base back to a widget that has left the
    // tree. A nulled previousBaseModal also makes PopModal pop the level after it.
    for (WidgetManager::ModalLevel& level : oldManager->modalStack) {
        if (level.previousBaseModal == this) {
            level.previousBaseModal = nullptr;
        }
        if (level.previousFocus == this) {
            level.previousFocus = nullptr;
        }
    }
    RemovedFromManager(oldManager);
    // The area it covered is redrawn while the parent is still known.
    InvalidateWithBelow();
    manager = nullptr;
}

void Widget::DeferOverlay(int overlayPriority)
{
    // Outside a manager there is no draw pass to join, so the request is dropped.
    if (!manager) {
        return;
    }
    manager->deferredOverlays.push_back({this, overlayPriority});
    // The lowest queued priority tells FlushDeferredOverlays which priority to draw next.
    manager->lowestPendingOverlayPriority = std::min(manager->lowestPendingOverlayPriority, overlayPriority);
}

} // namespace Tolm
