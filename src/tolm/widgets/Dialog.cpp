/*
 * Builds a movable dialog: a tiled or plain framed box holding a centred header, word-wrapped
 * lines, an optional footer, and zero, one or two DialogButtons chosen by buttonMode. The buttons
 * take the dialog as their listener. It passes presses and clicks with the two known ids on to
 * dialogListener and records a click as result. GetPreferredHeight and DrawTexts walk the same
 * blocks in the same order, so a layout change in one needs the matching change in the other.
 * Fonts are made on first measure or draw by EnsureFonts. A drag runs from MouseDown through
 * MouseDrag to MouseUp on the dragging flag, and WaitForResult pumps the host's main loop until
 * ResultReady or the dialog is destroyed.
 */
#include "widgets/Dialog.h"

#include "graphics/FontHost.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/SysFont.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Tolm {

namespace {

// Cursor ids for SetAppCursor: the arrow when a drag ends, the open hand while dragging.
constexpr int kArrowCursor = 0;
constexpr int kOpenHandCursor = 2;

// How far a dragged dialog may leave the screen, and how far inside it the grab point stays.
constexpr int kDragMargin = 8;

// Space between the blocks of text and above and below the buttons.
constexpr int kBlockGap = 8;

// One RGB triple per Dialog colour index in enum order, handed with ColorCount to SetColorsRGB.
const int kDefaultColors[Dialog::ColorCount][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {80, 80, 80}, {255, 255, 255},
};

} // namespace

// buttonHeight is the button image's height, or 24 without an image. Dialog events go to the
// global host until dialogListener is changed.
Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool modal, std::string header,
               std::string lines, std::string footer, int buttonMode)
    : dialogListener(gWidgetHost), componentImage(componentImage), header(std::move(header)), footer(std::move(footer)),
      lines(std::move(lines)), buttonMode(buttonMode),
      buttonHeight(buttonComponentImage ? buttonComponentImage->GetHeight() : 24), id(id), modal(modal)
{
    // Each button gets the dialog as its ButtonListener, so its presses and clicks come back to
    // ButtonPressed and ButtonClicked.
    auto makeButton = [&](int buttonId, const std::string& label) {
        auto button = std::make_unique<DialogButton>(buttonComponentImage, buttonId, this);
        button->label = label;
        return button;
    };
    // Mode 1 gives YES and NO, mode 2 OK and CANCEL, and mode 3 one button labelled with the
    // footer. Any other mode makes no buttons and leaves firstButton null.
    if (buttonMode == 1) {
        firstButton = makeButton(kFirstButtonId, "YES");
        secondButton = makeButton(kSecondButtonId, "NO");
    } else if (buttonMode == 2) {
        firstButton = makeButton(kFirstButtonId, "OK");
        secondButton = makeButton(kSecondButtonId, "CANCEL");
    } else if (buttonMode == 3) {
        // this->footer, because the footer parameter was already moved from in the initializer
        // list.
        firstButton = makeButton(kFirstButtonId, this->footer);
    }
    hasTransparencies = true;
    hasAlpha = true;
    // Overlays of priority 0 pending when the dialog is drawn go below it.
    priority = 1;
    // Through the virtual SetColor, which hands the label colours to the buttons made above. The labels
    // are white on a button image and black on the framed buttons.
    SetColorsRGB(kDefaultColors, ColorCount);
    if (!buttonComponentImage) {
        SetColor(ColorButtonText, Color(0, 0, 0));
        SetColor(ColorButtonTextHilite, Color(0, 0, 0));
    }
    // The dialog keeps ownership through the unique_ptrs; AddWidget only makes the buttons
    // children.
    for (DialogButton* button : {firstButton.get(), secondButton.get()}) {
        if (button) {
            AddWidget(button);
        }
    }
}

Dialog::~Dialog()
{
    // A WaitForResult still running on this dialog learns through its stack WaitState that the
    // dialog is gone, and takes the last result from there instead of from this object.
    if (wait) {
        wait->destroyed = true;
        wait->result = result;
    }
    // The destructor body runs before the unique_ptr members free the buttons, so they leave the
    // child list while still alive.
    for (DialogButton* button : {firstButton.get(), secondButton.get()}) {
        if (button) {
            RemoveWidget(button);
        }
    }
}

void Dialog::SetButtonFont(Font* newFont)
{
    for (DialogButton* button : {firstButton.get(), secondButton.get()}) {
        if (button) {
            button->SetFont(newFont);
        }
    }
}

void Dialog::SetHeaderFont(Font* newFont)
{
    // The font is cloned, so the caller keeps its own. Null clears it, and EnsureFonts supplies a
    // default at the next measure or draw.
    headerFont = newFont ? newFont->Clone() : nullptr;
}

void Dialog::SetLinesFont(Font* newFont)
{
    linesFont = newFont ? newFont->Clone() : nullptr;
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    // Only the two button-text colours are copied to the buttons, as their label and hover-label
    // colours; every other index stays with the dialog.
    int buttonIndex = index == ColorButtonText         ? ButtonWidget::ColorLabel
                      : index == ColorButtonTextHilite ? ButtonWidget::ColorLabelHilite
                                                       : -1;
    if (buttonIndex < 0) {
        return;
    }
    for (DialogButton* button : {firstButton.get(), secondButton.get()}) {
        if (button) {
            button->SetColor(buttonIndex, color);
        }
    }
}

void Dialog::EnsureFonts()
{
    // Default system fonts, size 14 for the header and 12 for the lines. The header font also
    // measures and draws the footer.
    if (!headerFont) {
        headerFont = SysFont::SysFontForApp(gFontHost, "Arial Unicode MS", 14, 0, false, false, false);
    }
    if (!linesFont) {
        linesFont = SysFont::SysFontForApp(gFontHost, "Arial Unicode MS", 12, 0, false, false, false);
    }
}

int Dialog::ContentWidth(int dialogWidth) const
{
    // The width left for text inside both pairs of horizontal insets. For example, a 300-wide
    // dialog with 10 on each of the four insets gives 260.
    return dialogWidth - contentInsets.left - contentInsets.right - backgroundInsets.left - backgroundInsets.right;
}

int Dialog::GetPreferredHeight(int forWidth)
{
    EnsureFonts();
    // Adds each present block with a gap only between present ones. For example, insets summing to
    // 40, a header 16 high with 2 of ascent padding, and buttonHeight 24 give 40 + 14 + 8 + 24 + 8
    // = 94.
    int preferred = backgroundInsets.top + backgroundInsets.bottom + contentInsets.top + contentInsets.bottom;
    bool content = false;
    if (!header.empty()) {
        preferred += headerFont->GetHeight() - headerFont->GetAscentPadding();
        content = true;
    }
    if (!lines.empty()) {
        if (content) {
            preferred += headerSpacing;
        }
        // The scratch Graphics only carries the font for measuring. The width is 4 narrower to
        // match the 2-pixel indent DrawTexts keeps on each side.
        Graphics measure;
        measure.SetFont(linesFont.get());
        preferred += MeasureWrappedText(&measure, ContentWidth(forWidth) - 4, lines,
                                        linesFont->GetLineSpacing() + extraLineSpacing);
        content = true;
    }
    // In mode 3 the footer is the button's label.
    if (!footer.empty() && buttonMode != 3) {
        if (content) {
            preferred += kBlockGap;
        }
        preferred += headerFont->GetLineSpacing();
        content = true;
    }
    if (firstButton) {
        if (content) {
            preferred += kBlockGap;
        }
        preferred += buttonHeight + kBlockGap;
    }
    return preferred;
}

void Dialog::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    // The buttons rest on the bottom content edge.
    int buttonY = height - contentInsets.bottom - backgroundInsets.bottom - buttonHeight;
    int left = backgroundInsets.left + contentInsets.left;
    if (secondButton) {
        // Two buttons split the content width less both side margins and the gap between them.
        // Content 260, margin 10 and spacing 20 give (260 - 20 - 20) / 2 = 110 each. The second is
        // placed from the first's new x, so the first must be resized first.
        int buttonWidth = (ContentWidth(width) - 2 * buttonSideMargin - buttonSpacing) / 2;
        firstButton->Resize(left + buttonSideMargin, buttonY, buttonWidth, buttonHeight);
        secondButton->Resize(firstButton->x + buttonWidth + buttonSpacing, buttonY, buttonWidth, buttonHeight);
    } else if (firstButton) {
        // A single button spans the whole content width, without side margins.
        firstButton->Resize(left, buttonY, ContentWidth(width), buttonHeight);
    }
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    // With a component image the background is tiled inside the background insets; otherwise a
    // drawn box with a shadow is used.
    if (componentImage) {
        g->DrawTiledBox(Rect(backgroundInsets.left, backgroundInsets.top,
                             width - backgroundInsets.right - backgroundInsets.left,
                             height - backgroundInsets.bottom - backgroundInsets.top),
                        componentImage);
    } else {
        DrawPlainBox(g);
    }
    DrawTexts(g);
}

void Dialog::DrawTexts(Graphics* g)
{
    int lineY = contentInsets.top + backgroundInsets.top;
    if (!header.empty()) {
        // lineY is a baseline: it steps down by the ascent to draw, then by the rest of the height
        // plus headerSpacing to the next block.
        lineY += headerFont->GetAscent() - headerFont->GetAscentPadding();
        g->SetFont(headerFont.get());
        g->SetColor(GetColorRef(ColorHeader));
        DrawCenteredLine(g, lineY, header);
        lineY += headerFont->GetHeight() - headerFont->GetAscent() + headerSpacing;
    }
    // An empty block draws nothing.
    g->SetFont(linesFont.get());
    g->SetColor(GetColorRef(ColorLines));
    // DrawWrappedText returns the height it used, which moves lineY past the lines block.
    lineY += DrawWrappedText(g, Rect(backgroundInsets.left + contentInsets.left + 2, lineY, ContentWidth(width) - 4, 0),
                             lines, linesFont->GetLineSpacing() + extraLineSpacing, linesJustification);
    if (!footer.empty() && buttonMode != 3) {
        // The footer baseline sits one header line plus kBlockGap below the end of the lines.
        lineY += headerFont->GetLineSpacing() + kBlockGap;
        g->SetFont(headerFont.get());
        g->SetColor(GetColorRef(ColorFooter));
        DrawCenteredLine(g, lineY, footer);
    }
}

void Dialog::DrawPlainBox(Graphics* g)
{
    g->SetColor(GetColor(ColorOutline, Color(255, 255, 255)));
    // The outline is inset 12 from the top left, and the fill starts one pixel inside it. The
    // 12-pixel margin on the right and bottom holds the shadow.
    g->DrawRect(12, 12, width - 25, height - 25);
    g->SetColor(GetColor(ColorBackground, Color(80, 80, 80)));
    g->FillRect(13, 13, width - 26, height - 26);
    // A translucent shadow along the right and bottom edges.
    g->SetColor(Color(0, 0, 0, 128));
    // The right strip starts 24 down and the bottom strip 24 across, so the shadow appears offset
    // from the box.
    g->FillRect(width - 12, 24, 12, height - 36);
    g->FillRect(24, height - 12, width - 24, 12);
}

void Dialog::MouseDown(int x, int y, int /*button*/, int clickCount)
{
    // Only a single click starts a drag. The anchor is the grab point in the dialog's own
    // coordinates.
    if (clickCount != 1) {
        return;
    }
    SetAppCursor(kOpenHandCursor);
    dragging = true;
    dragAnchorX = x;
    dragAnchorY = y;
}

void Dialog::MouseDrag(int x, int y)
{
    if (!dragging || !manager) {
        return;
    }
    // At most kDragMargin pixels of the dialog leave the screen on any side.
    auto keepOnScreen = [](int position, int size, int screenSize) {
        if (position < -kDragMargin) {
            return -kDragMargin;
        }
        if (position + size > screenSize + kDragMargin) {
            return screenSize - size + kDragMargin;
        }
        return position;
    };
    // x and y are relative to the dialog, so this->x + x - dragAnchorX is where the dialog goes to
    // keep the grab point under the mouse.
    int newX = keepOnScreen(this->x + x - dragAnchorX, width, manager->width);
    int newY = keepOnScreen(this->y + y - dragAnchorY, height, manager->height);
    // The grab point moves by what the clamping took off, and stays inside the dialog.
    auto keepInside = [](int anchor, int size) {
        if (anchor < kDragMargin) {
            return kDragMargin;
        }
        return anchor > size - kDragMargin - 1 ? size - kDragMargin - 1 : anchor;
    };
    // x + this->x - newX is the mouse relative to the moved dialog. When clamping held the dialog
    // back, the anchor follows the mouse, so the next move does not jump. For a width of 300 it
    // stays within 8..291.
    dragAnchorX = keepInside(x + this->x - newX, width);
    dragAnchorY = keepInside(y + this->y - newY, height);
    Move(newX, newY);
}

void Dialog::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    // A release that ended no drag leaves the cursor alone.
    if (!dragging) {
        return;
    }
    SetAppCursor(kArrowCursor);
    dragging = false;
}

void Dialog::ButtonPressed(int buttonId)
{
    // Presses of other ids are ignored, as are all presses when there is no listener.
    if ((buttonId == kFirstButtonId || buttonId == kSecondButtonId) && dialogListener) {
        dialogListener->DialogButtonPressed(id, buttonId);
    }
}

void Dialog::ButtonClicked(int buttonId)
{
    if (buttonId != kFirstButtonId && buttonId != kSecondButtonId) {
        return;
    }
    // result is recorded even without a listener, so a waiting WaitForResult can see it.
    result = buttonId;
    if (dialogListener) {
        dialogListener->DialogButtonClicked(id, buttonId);
    }
}

int Dialog::WaitForResult(bool autoKill)
{
    WidgetHost* app = gWidgetHost;
    if (!app) {
        // Without a host there is no loop to run; the current result comes back at once.
        return result;
    }
    // Waits nest: each call saves the outer WaitState and puts its own on the dialog, so the
    // destructor reaches only the innermost one.
    WaitState state;
    WaitState* outer = wait;
    wait = &state;
    bool running = true;
    do {
        // Stops when the main loop reports it has ended, the dialog is destroyed, it has left its
        // manager, or ResultReady holds.
        running = app->StepMainLoop(nullptr);
    } while (running && !state.destroyed && manager && !ResultReady());
    // Once destroyed, the dialog's members are not touched again. The result comes from the stack
    // state, and an outer wait gets a copy so it stops too.
    if (state.destroyed) {
        if (outer) {
            *outer = state;
        }
        return state.result;
    }
    wait = outer;
    // autoKill asks the host to remove the dialog by id after a normal finish.
    if (autoKill) {
        app->KillDialogId(id);
    }
    return result;
}

} // namespace Tolm
