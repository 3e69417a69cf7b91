// The display's software cursor: what lies under it is saved in the old cursor area, the cursor is
// composed in the new cursor area (or drawn straight into the screen image, by Direct3D in 3D), and a move
// between frames restores the old place and draws the new one without a full present.
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/Window.h"

namespace Tolm {

using namespace Platform;

namespace {

// Turns a Rect of origin and size into edges whose right and bottom lie one past the last pixel:
// Rect(10, 20, 64, 64) gives {10, 20, 74, 84}.
RECT ToRECT(const Rect& rect)
{
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

// x goes in the high 32 bits and y in the low ones; y passes through uint32_t so that a negative y
// cannot sign-extend into x's bits, and (-1, 5) packs to 0xFFFFFFFF00000005.
uint64_t PackPosition(int x, int y)
{
    return uint64_t(uint32_t(x)) << 32 | uint32_t(y);
}

} // namespace

bool DDInterface::SetCursorImage(MemoryImage* image)
{
    // DrawCursor and MoveCursor read cursorImage under this lock, so the pointer never changes
    // halfway through a draw.
    CriticalSectionGuard guard(displayLock);
    if (image == cursorImage) {
        return false;
    }
    cursorImage = image;
    return true;
}

void DDInterface::StoreCursorPosition(int x, int y)
{
    cursorPosition = PackPosition(x, y);
}

void DDInterface::GetCursorPosition(int& x, int& y) const
{
    // Both halves come from one load, so x and y always belong to the same stored move; the casts
    // back through int32_t bring negative values back.
    uint64_t packed = cursorPosition.load();
    x = int32_t(uint32_t(packed >> 32));
    y = int32_t(uint32_t(packed));
}

void DDInterface::SetDrawnPosition()
{
    GetCursorPosition(drawnCursorX, drawnCursorY);
}

void DDInterface::SetCursorPosition(int x, int y)
{
    // The position is stored before any early return, so a present that is running, or the next
    // one, still finds the latest place.
    StoreCursorPosition(x, y);
    // A 3D frame and its cursor are drawn on the card by the main thread alone: the next present moves it.
    if (presenting || is3D) {
        return;
    }
    CriticalSectionGuard guard(displayLock);
    // Before Init, or after ReleaseAll, the surfaces the cursor blits with may be missing.
    if (!initialised) {
        return;
    }
    // A shown cursor is moved, which restores its old place; otherwise nothing needs restoring and
    // it is drawn fresh.
    if (cursorShown) {
        MoveCursor(primarySurface, true, x, y);
    } else {
        drawnCursorX = x;
        drawnCursorY = y;
        DrawCursor(primarySurface, true);
    }
}

Rect DDInterface::CursorArea(int x, int y) const
{
    // The area is centred on the point: with a 64 by 64 area, (100, 50) gives Rect(68, 18, 64,
    // 64).
    return Rect(x - cursorAreaWidth / 2, y - cursorAreaHeight / 2, cursorAreaWidth, cursorAreaHeight);
}

RECT DDInterface::ScreenBounds() const
{
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    primarySurface->GetSurfaceDesc(&desc);
    return {0, 0, int32_t(desc.width), int32_t(desc.height)};
}

void DDInterface::CursorRects(int x, int y, const Rect& bounds, bool onScreen, RECT& onTarget, RECT& inArea) const
{
    // Only the part of the area inside bounds is used, and inArea is that same part in the area's
    // own coordinates: at (10, 10) with 64 by 64 against (0, 0, 640, 480), the area is (-22, -22,
    // 64, 64), onTarget is {0, 0, 42, 42} and inArea {22, 22, 64, 64}.
    Rect area = CursorArea(x, y);
    Rect visible = area.Intersection(bounds);
    inArea = ToRECT(Rect(visible.x - area.x, visible.y - area.y, visible.width, visible.height));
    onTarget = ToRECT(visible);
    if (onScreen) {
        POINT origin;
        ClientToScreen(window, &origin);
        OffsetRect(&onTarget, origin.x, origin.y);
    }
}

bool DDInterface::SaveUnderCursor(IDirectDrawSurface* area, IDirectDrawSurface* target, RECT onTarget, RECT inArea)
{
    if (!Failed(area->Blt(&inArea, target, &onTarget, DDBLT_WAIT, nullptr))) {
        return true;
    }
    // The retry cuts onTarget to the primary's size and moves inArea's edges by the same amounts,
    // so an onTarget left of -10 becomes 0 and inArea's left grows by 10.
    RECT screen = ScreenBounds();
    RECT cut{std::max(onTarget.left, screen.left), std::max(onTarget.top, screen.top),
             std::min(onTarget.right, screen.right), std::min(onTarget.bottom, screen.bottom)};
    RECT cutArea{inArea.left + (cut.left - onTarget.left), inArea.top + (cut.top - onTarget.top),
                 inArea.right - (onTarget.right - cut.right), inArea.bottom - (onTarget.bottom - cut.bottom)};
    return !Failed(area->Blt(&cutArea, target, &cut, DDBLT_WAIT, nullptr));
}

void DDInterface::DrawCursorImage(DDImage& image, int x, int y)
{
    Graphics graphics(&image);
    // The image is centred in the area: a 32-pixel-wide cursor in a 64-pixel area starts 16 pixels
    // in.
    graphics.DrawImage(cursorImage, x + (cursorAreaWidth - cursorImage->width) / 2,
                       y + (cursorAreaHeight - cursorImage->height) / 2);
}

void DDInterface::DrawCursor(IDirectDrawSurface* target, bool onScreen)
{
    // cursorShown turns false here, so a later RestoreCursorArea puts nothing back.
    if (!cursorImage || !primarySurface) {
        cursorShown = false;
        return;
    }
    RECT onTarget;
    RECT inArea;
    CursorRects(drawnCursorX, drawnCursorY, presentationRect, onScreen, onTarget, inArea);
    // cursorShown follows the save, so a background that was never saved is never blitted back.
    cursorShown = SaveUnderCursor(oldCursorArea, target, onTarget, inArea);
    // For other targets the cursor is composed off-target: the saved background is copied into the
    // new area, the cursor is drawn on it, and the result is blitted in one step; on the draw
    // surface it is drawn straight into the screen image.
    if (target != drawSurface) {
        newCursorArea->Blt(&inArea, oldCursorArea, &inArea, DDBLT_WAIT, nullptr);
        DrawCursorImage(*newCursorAreaImage, 0, 0);
        target->Blt(&onTarget, newCursorArea, &inArea, DDBLT_WAIT, nullptr);
        return;
    }
    Rect area = CursorArea(drawnCursorX, drawnCursorY);
    DrawCursorImage(*screenImage, area.x, area.y);
}

void DDInterface::RestoreCursorArea(IDirectDrawSurface* target, bool onScreen)
{
    if (!cursorShown || !primarySurface) {
        return;
    }
    RECT onTarget;
    RECT inArea;
    CursorRects(drawnCursorX, drawnCursorY, Rect(0, 0, drawWidth, drawHeight), onScreen, onTarget, inArea);
    target->Blt(&onTarget, oldCursorArea, &inArea, DDBLT_WAIT, nullptr);
    // Cleared so that a second restore, or a move, does not blit the same background again.
    cursorShown = false;
}

// Where the two areas overlap, the new background takes the clean pixels saved before, and the old area
// already shows the cursor at its new place, so restoring the old place never shows two cursors.
void DDInterface::MoveCursor(IDirectDrawSurface* target, bool onScreen, int x, int y)
{
    if (!cursorImage || !primarySurface) {
        cursorShown = false;
        return;
    }
    RECT oldOnTarget;
    RECT oldInArea;
    CursorRects(drawnCursorX, drawnCursorY, presentationRect, onScreen, oldOnTarget, oldInArea);
    RECT newOnTarget;
    RECT newInArea;
    CursorRects(x, y, presentationRect, onScreen, newOnTarget, newInArea);
    // The background under the new place is saved first, while the old cursor may still show in
    // part of it.
    SaveUnderCursor(newCursorArea, target, newOnTarget, newInArea);
    int dx = x - drawnCursorX;
    int dy = y - drawnCursorY;
    Rect whole(0, 0, cursorAreaWidth, cursorAreaHeight);
    // Example: a move of dx = 10, dy = 0 with a 64 by 64 area overlaps at (10, 0, 54, 64), which
    // is inNew {0, 0, 54, 64} and inOld {10, 0, 64, 64}.
    Rect overlap = Rect(dx, dy, cursorAreaWidth, cursorAreaHeight).Intersection(whole);
    if (overlap.width > 0 && overlap.height > 0) {
        RECT inNew = ToRECT(Rect(overlap.x - dx, overlap.y - dy, overlap.width, overlap.height));
        RECT inOld = ToRECT(overlap);
        newCursorArea->Blt(&inNew, oldCursorArea, &inOld, DDBLT_WAIT, nullptr);
        DrawCursorImage(*oldCursorAreaImage, dx, dy);
    }
    target->Blt(&oldOnTarget, oldCursorArea, &oldInArea, DDBLT_WAIT, nullptr);
    RECT all = ToRECT(whole);
    // The clean background of the new place becomes the saved one, ready for the next restore or
    // move.
    oldCursorArea->Blt(&all, newCursorArea, &all, DDBLT_WAIT, nullptr);
    DrawCursorImage(*newCursorAreaImage, 0, 0);
    target->Blt(&newOnTarget, newCursorArea, &newInArea, DDBLT_WAIT, nullptr);
    // Updated last, because the CursorRects calls above need the old place.
    drawnCursorX = x;
    drawnCursorY = y;
}

} // namespace Tolm
