/*
 * A clickable widget that draws itself from images, either whole images or parts cut from
 * buttonImage by source rects, or, with no images, as a filled rectangle with a bevelled frame,
 * plus a text label. Mouse events reach an optional listener together with the button's id, and a
 * click is reported on release only while the pointer is over the button and the application has
 * focus. A hover highlight can fade through overAlpha: MouseEnter and MouseLeave set its start and
 * Update steps it at the fade speeds. Draw places the label, then hands off to DrawWithImages or
 * DrawFrame.
 */
#include "widgets/ButtonWidget.h"

#include "graphics/FontHost.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/SysFont.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Tolm {

namespace {

// Default RGB values, one row for each of the ColorCount colour slots, set by the constructor.
const int kDefaultColors[ButtonWidget::ColorCount][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

} // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : id(id), listener(listener)
{
    hasAlpha = true;
    SetColorsRGB(kDefaultColors, ColorCount);
}

ButtonWidget::~ButtonWidget() = default;

bool ButtonWidget::HasImage(Image* image, const Rect& source)
{
    // A nonzero source width means the part is cut from buttonImage, so it counts even when the
    // image pointer is null.
    return image || source.width != 0;
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& source, int drawX, int drawY)
{
    // With a source rect the part is always cut from buttonImage, whatever image was passed;
    // otherwise the whole given image is drawn.
    if (source.width != 0) {
        g->DrawImagePart(buttonImage, drawX, drawY, source);
    } else {
        g->DrawImage(image, drawX, drawY);
    }
}

void ButtonWidget::SetFont(Font* newFont)
{
    // The button owns a clone rather than the font it was given; a null font clears it.
    font = newFont ? newFont->Clone() : nullptr;
}

bool ButtonWidget::IsButtonDown()
{
    // The pressed look holds only while the button is held with the pointer over it and is
    // enabled.
    return isDown && isOver && !disabled;
}

void ButtonWidget::Update()
{
    Widget::Update();
    // While the button is held over it, ButtonHeld is reported on every update.
    if (isDown && isOver && listener) {
        listener->ButtonHeld(id);
    }
    if (!isDown && !isOver && overAlpha > 0) {
        // A zero fade-out speed drops the highlight at once; otherwise it steps down and stops at
        // 0.
        overAlpha = overAlphaFadeOutSpeed > 0 ? std::max(overAlpha - overAlphaFadeOutSpeed, 0.0) : 0.0;
        Invalidate();
    }
    // Steps the highlight up while hovering, for example 0.25 per update reaches full in four
    // updates.
    if (isOver && overAlphaFadeInSpeed > 0 && overAlpha < 1.0) {
        overAlpha = std::min(overAlpha + overAlphaFadeInSpeed, 1.0);
        Invalidate();
    }
}

bool ButtonWidget::HoverChangesLook()
{
    // A redraw is needed only if hovering changes the look: the button is held, an over image
    // exists, or the two label colours differ.
    return isDown || HasImage(overImage, overRect) ||
           ColorDiffers(GetColorRef(ColorLabel), GetColorRef(ColorLabelHilite));
}

void ButtonWidget::MouseEnter()
{
    // With no fade-in the highlight starts from nothing, so the plain over image is drawn rather
    // than a tinted one.
    if (overAlphaFadeInSpeed == 0 && overAlpha > 0) {
        overAlpha = 0;
    }
    if (HoverChangesLook()) {
        Invalidate();
    }
    if (listener) {
        listener->ButtonMouseEnter(id);
    }
}

void ButtonWidget::MouseLeave()
{
    if (overAlphaFadeOutSpeed == 0 && overAlpha > 0) {
        overAlpha = 0;
    }
    // The highlight fades out from full.
    if (overAlphaFadeOutSpeed > 0 && overAlpha == 0) {
        overAlpha = 1.0;
    }
    if (HoverChangesLook()) {
        Invalidate();
    }
    if (listener) {
        listener->ButtonMouseLeave(id);
    }
}

void ButtonWidget::MouseMove(int x, int y)
{
    if (listener) {
        listener->ButtonMouseMove(id, x, y);
    }
}

void ButtonWidget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int clickCount)
{
    if (listener) {
        listener->ButtonPressed(id, clickCount);
    }
    Invalidate();
}

void ButtonWidget::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    // A release while the application is in the background clicks nothing.
    if (isOver && manager && manager->hasAppFocus && listener) {
        listener->ButtonClicked(id);
    }
    Invalidate();
}

void ButtonWidget::SetDisabled(bool isDisabled)
{
    Widget::SetDisabled(isDisabled);
    if (HasImage(disabledImage, disabledRect)) {
        Invalidate();
    }
}

void ButtonWidget::Draw(Graphics* g)
{
    if (noDraw) {
        return;
    }
    if (!font && !label.empty()) {
        // A default system font is made only when a label needs one.
        font = SysFont::SysFontForApp(gFontHost, "Arial Unicode MS", 10, 0, false, false, false);
    }
    // inverted swaps which state gets the pressed look.
    bool pressedLook = IsButtonDown() != inverted;
    int labelX = 0;
    int labelY = 0;
    if (font) {
        int labelWidth = font->StringWidth(label);
        if (labelJustify == kCentered) {
            // Example: width 100 and a label 40 wide give labelX 30.
            labelX = (width - labelWidth) / 2;
        } else if (labelJustify == kRight) {
            labelX = width - labelWidth;
        }
        int ascent = font->GetAscent();
        // Centres the label vertically from its ascent: ascent 12 and height 20 give (12 - 2 + 19)
        // / 2 = 14.
        labelY = (ascent - ascent / 6 + height - 1) / 2;
        g->SetFont(font.get());
    }
    // Having either image replaces the drawn frame, and the image path draws its own label.
    if (buttonImage || downImage) {
        DrawWithImages(g, pressedLook, labelX, labelY);
        return;
    }
    if (!frameNoDraw) {
        DrawFrame(g, pressedLook);
    }
    // Pressed, the label moves one pixel down and right, in step with the frame.
    int offset = pressedLook ? 1 : 0;
    DrawLabel(g, isOver ? ColorLabelHilite : ColorLabel, labelX + offset, labelY + offset);
}

void ButtonWidget::DrawWithImages(Graphics* g, bool pressedLook, int labelX, int labelY)
{
    if (pressedLook) {
        // Pressed, the down image is drawn in place; without it the over image, and failing that
        // the normal image, is drawn one pixel down and right to look pressed.
        if (HasImage(downImage, downRect)) {
            DrawButtonImage(g, downImage, downRect, 0, 0);
        } else if (HasImage(overImage, overRect)) {
            DrawButtonImage(g, overImage, overRect, 1, 1);
        } else {
            DrawButtonImage(g, buttonImage, normalRect, 1, 1);
        }
        DrawLabel(g, ColorLabelHilite, labelX + 1, labelY + 1);
        return;
    }
    if (disabled && HasImage(disabledImage, disabledRect)) {
        DrawButtonImage(g, disabledImage, disabledRect, 0, 0);
    } else if (overAlpha > 0 && HasImage(overImage, overRect)) {
        // During a partial fade the normal image goes underneath and the over image is tinted
        // white at overAlpha on top; overAlpha 0.5 gives alpha 127.
        if (HasImage(buttonImage, normalRect) && overAlpha < 1.0) {
            DrawButtonImage(g, buttonImage, normalRect, 0, 0);
        }
        g->SetTintImages(true);
        g->SetColor(Color(255, 255, 255, int(overAlpha * 255)));
        DrawButtonImage(g, overImage, overRect, 0, 0);
        g->SetTintImages(false);
    } else if ((isOver || isDown) && HasImage(overImage, overRect)) {
        DrawButtonImage(g, overImage, overRect, 0, 0);
    } else if (HasImage(buttonImage, normalRect)) {
        DrawButtonImage(g, buttonImage, normalRect, 0, 0);
    }
    DrawLabel(g, isOver ? ColorLabelHilite : ColorLabel, labelX, labelY);
}

void ButtonWidget::DrawFrame(Graphics* g, bool pressedLook)
{
    // Fills the background, then draws one-pixel outer edges and a medium inner line that sits
    // along the bottom-right at rest and the top-left when pressed.
    g->SetColor(GetColorRef(ColorBackground));
    g->FillRect(0, 0, width, height);
    // The top-left edge is light and the bottom-right edge dark at rest; pressed, they swap.
    int topLeft = pressedLook ? ColorDarkOutline : ColorLightOutline;
    int bottomRight = pressedLook ? ColorLightOutline : ColorDarkOutline;
    g->SetColor(GetColorRef(topLeft));
    g->FillRect(0, 0, width - 1, 1);
    g->FillRect(0, 0, 1, height - 1);
    g->SetColor(GetColorRef(bottomRight));
    g->FillRect(0, height - 1, width, 1);
    g->FillRect(width - 1, 0, 1, height);
    g->SetColor(GetColorRef(ColorMediumOutline));
    if (pressedLook) {
        g->FillRect(1, 1, width - 3, 1);
        g->FillRect(1, 1, 1, height - 3);
    } else {
        g->FillRect(1, height - 2, width - 2, 1);
        g->FillRect(width - 2, 1, 1, height - 2);
    }
}

void ButtonWidget::DrawLabel(Graphics* g, int colorIndex, int labelX, int labelY)
{
    g->SetColor(GetColorRef(colorIndex));
    g->DrawString(label, labelX, labelY);
}

} // namespace Tolm
