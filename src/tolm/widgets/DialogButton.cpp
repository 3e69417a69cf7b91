/*
 * Draws a dialog button from a tiled component image. Either one box serves every state, or, when
 * normalRect has a width, separate disabled, down, over and normal boxes are cut from the sheet,
 * with the over box faded in by overAlpha. Without a component image the plain ButtonWidget
 * drawing is used. The label is centred, and while the button is down it is shifted by
 * pressOffsetX and pressOffsetY.
 */
#include "widgets/DialogButton.h"

#include "graphics/FontHost.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/SysFont.h"

namespace Tolm {

namespace {

// One RGB triple per ButtonWidget colour index: label, hover label, then the three outlines and
// the background.
const int kDefaultColors[ButtonWidget::ColorCount][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

} // namespace

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), componentImage(componentImage)
{
    wantsHandCursor = true;
    SetColorsRGB(kDefaultColors, ColorCount);
}

void DialogButton::Draw(Graphics* g)
{
    if (noDraw) {
        return;
    }
    if (!componentImage) {
        ButtonWidget::Draw(g);
        return;
    }
    // A default size-12 system font is made only when there is a label to draw.
    if (!font && !label.empty()) {
        font = SysFont::SysFontForApp(gFontHost, "Arial Unicode MS", 12, 1, false, false, false);
    }
    bool down = IsButtonDown();
    if (normalRect.width == 0) {
        // One box for every state: it moves with the label while pressed.
        if (down) {
            g->Translate(pressOffsetX, pressOffsetY);
        }
        g->DrawTiledBox(Rect(0, 0, width, height), componentImage);
    } else {
        // The pressed box of the sheet is drawn in place; only the label moves.
        DrawStateBox(g, down);
        if (down) {
            g->Translate(pressOffsetX, pressOffsetY);
        }
    }
    if (font) {
        g->SetFont(font.get());
        g->SetColor(GetColorRef(isOver ? ColorLabelHilite : ColorLabel));
        int ascent = font->GetAscent();
        int labelX = (width - font->StringWidth(label)) / 2 + labelOffsetX;
        // Places the baseline near the vertical middle. For example, height 24, ascent 12 and no
        // padding give (24 - 2 - 0 + 12 - 1) / 2 = 16.
        int labelY = (height - ascent / 6 - font->GetAscentPadding() + ascent - 1) / 2 + labelOffsetY;
        g->DrawString(label, labelX, labelY);
    }
    // Undoing the shift leaves the Graphics translation as it came in.
    if (down) {
        g->Translate(-pressOffsetX, -pressOffsetY);
    }
}

void DialogButton::DrawStateBox(Graphics* g, bool down)
{
    Rect box(0, 0, width, height);
    // Order of choice: a disabled box with a real size, then down, then a fading over, then over
    // or normal by the hover flag.
    if (disabled && disabledRect.width > 0 && disabledRect.height > 0) {
        g->DrawTiledBoxPart(disabledRect, box, componentImage);
    } else if (down) {
        g->DrawTiledBoxPart(downRect, box, componentImage);
    } else if (overAlpha > 0.0) {
        // While fading, the normal box is drawn first and the over box is tinted on top at
        // overAlpha; 0.5 gives alpha 127. At full alpha only the over box is drawn.
        if (overAlpha < 1.0) {
            g->DrawTiledBoxPart(normalRect, box, componentImage);
        }
        g->SetTintImages(true);
        g->SetColor(Color(255, 255, 255, int(overAlpha * 255)));
        g->DrawTiledBoxPart(overRect, box, componentImage);
        g->SetTintImages(false);
    } else {
        g->DrawTiledBoxPart(isOver ? overRect : normalRect, box, componentImage);
    }
}

} // namespace Tolm
