/*
 * Implements a single-line text field. Keys and characters both pass through ProcessKey. It edits
 * the text or moves the cursor and selection, trims to maxChars and the pixel limits, scrolls,
 * lets the listener veto the result, and stores one undo step. cursor and highlight are character
 * indices; the selection lies between them, and highlight is set to -1 to drop it. leftPosition is
 * the first visible character, moved by ScrollToCursor so the cursor stays in view. With a
 * passwordChar, measuring, word moves, copying and drawing use DisplayText, a run of that
 * character as long as the text.
 */
#include "widgets/EditWidget.h"

#include "graphics/FontHost.h"
#include "graphics/Graphics.h"
#include "graphics/SysFont.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Tolm {

namespace {

// Virtual-key codes.
constexpr int kBackspaceKey = 8;
constexpr int kEnterKey = 13;
constexpr int kShiftKey = 16;
constexpr int kCtrlKey = 17;
constexpr int kEndKey = 35;
constexpr int kHomeKey = 36;
constexpr int kLeftKey = 37;
constexpr int kRightKey = 39;
constexpr int kDeleteKey = 46;

// The characters that Ctrl with a letter types.
constexpr char kCopyChar = 3;
constexpr char kCutChar = 24;
constexpr char kPasteChar = 22;
constexpr char kUndoChar = 26;

// Cursor ids for SetAppCursor: the text cursor over the field, the arrow after it leaves.
constexpr int kTextCursor = 3;
constexpr int kArrowCursor = 0;

// The text is drawn this far inside the field on the left, and clipped as far inside on the right.
constexpr int kTextInset = 4;

const int kDefaultColors[EditWidget::ColorCount][3] = {
    {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
};

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : id(id), listener(listener)
{
    // Asks for keyboard focus so KeyDown and KeyChar reach the field.
    wantsFocus = true;
    SetColorsRGB(kDefaultColors, ColorCount);
}

EditWidget::~EditWidget() = default;

const std::string& EditWidget::DisplayText()
{
    // Without a password character the text itself is returned. Otherwise a cached mask is rebuilt
    // when the length or the character changes. The reference stays valid until the next change.
    if (passwordChar == 0) {
        return text;
    }
    if (passwordText.size() != text.size() || (!passwordText.empty() && passwordText[0] != passwordChar)) {
        passwordText.assign(text.size(), passwordChar);
    }
    return passwordText;
}

bool EditWidget::IsWordChar(char c)
{
    // Only ASCII letters, digits and underscore count; any other byte ends a word.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool EditWidget::KeyHeld(int keyCode) const
{
    // Without a manager, no key counts as held.
    return manager && manager->keyDown[size_t(keyCode)];
}

int EditWidget::TextWidth(int start, int end)
{
    const std::string& shown = DisplayText();
    // Both ends are clamped into the shown text. An empty or reversed range, or no font, measures
    // 0.
    start = std::clamp(start, 0, int(shown.size()));
    end = std::clamp(end, 0, int(shown.size()));
    if (!font || end <= start) {
        return 0;
    }
    return font->StringWidth(shown.substr(size_t(start), size_t(end - start)));
}

int EditWidget::SelectionStart() const
{
    // Clamped into the text, so a stale cursor or highlight can't index past it.
    return std::clamp(std::min(cursor, highlight), 0, int(text.size()));
}

int EditWidget::SelectionEnd() const
{
    return std::clamp(std::max(cursor, highlight), 0, int(text.size()));
}

void EditWidget::SetFont(Font* newFont, Font* widthCheckFont)
{
    // The edit font is cloned. The width-check list is replaced by this one font alone, with limit
    // -1, so TrimToPixelLimit checks it against maxPixels.
    font = newFont ? newFont->Clone() : nullptr;
    ClearWidthCheckFonts();
    if (widthCheckFont) {
        AddWidthCheckFont(widthCheckFont, -1);
    }
}

void EditWidget::AddWidthCheckFont(Font* checkFont, int pixelLimit)
{
    // The check font is cloned. A pixelLimit of 0 or less falls back to maxPixels when trimming.
    widthCheckFonts.push_back({checkFont->Clone(), pixelLimit});
}

void EditWidget::ClearWidthCheckFonts()
{
    widthCheckFonts.clear();
}

void EditWidget::SetText(const std::string& newText, bool leftToStart)
{
    text = newText;
    cursor = int(text.size());
    highlight = 0;
    // leftToStart shows the beginning; otherwise the view scrolls to the end, where the cursor now
    // is.
    if (leftToStart) {
        leftPosition = 0;
    } else {
        ScrollToCursor(true);
    }
    Invalidate();
}

void EditWidget::ProcessKey(int keyCode, char ch)
{
    // A bare Shift or Ctrl press does nothing. Their state is read from the manager's key table
    // when another key arrives.
    if (keyCode == kShiftKey || keyCode == kCtrlKey) {
        return;
    }
    bool shift = KeyHeld(kShiftKey);
    bool ctrl = KeyHeld(kCtrlKey);
    bool dropHighlight = !shift;
    bool recordUndo = false;
    // With Shift a selection starts at the cursor.
    if (shift && !HasSelection()) {
        highlight = cursor;
    }
    // Snapshot taken before the edit: restored if the listener rejects the result, or kept as the
    // undo step.
    EditState previous{text, cursor, highlight};

    switch (ch) {
    case kCopyChar:
        CopySelection();
        // Copying keeps the selection shown.
        dropHighlight = false;
        break;
    case kCutChar:
        if (HasSelection()) {
            CopySelection();
            DeleteSelection();
            recordUndo = true;
        }
        break;
    case kPasteChar:
        // Takes the clipboard up to its first line break, dropping characters the font gives no
        // width or the listener refuses. For example, "ab\ncd" inserts "ab".
        if (std::string clipboard = gWidgetHost ? gWidgetHost->GetClipboardText() : std::string(); !clipboard.empty()) {
            std::string taken;
            for (char c : clipboard) {
                if (c == '\r' || c == '\n') {
                    break;
                }
                if ((!font || font->CharWidth(c) > 0) && (!listener || listener->AllowChar(id, c))) {
                    taken += c;
                }
            }
            Insert(taken);
            recordUndo = true;
        }
        break;
    case kUndoChar:
        // Swapping makes a second undo redo.
        std::swap(text, undoText);
        std::swap(cursor, undoCursor);
        std::swap(highlight, undoHighlight);
        lastEditPosition = -1;
        dropHighlight = false;
        break;
    default:
        // Without a control character the key code decides. KeyChar passes code 0, so a typed
        // character falls through to TypeCharacter.
        switch (keyCode) {
        case kBackspaceKey:
            if (!text.empty()) {
                Backspace(recordUndo);
            }
            break;
        case kEnterKey:
            if (listener) {
                // Enter only hands the current text to the listener; the field is unchanged.
                listener->TextSubmitted(id, text);
            }
            break;
        case kEndKey:
            cursor = int(text.size());
            break;
        case kHomeKey:
            cursor = 0;
            break;
        case kLeftKey:
            MoveLeft(ctrl, shift);
            break;
        case kRightKey:
            MoveRight(ctrl, shift);
            break;
        case kDeleteKey:
            if (!text.empty()) {
                Delete(recordUndo);
            }
            break;
        default:
            // A refused character leaves any selection as it was.
            if (!TypeCharacter(ch, recordUndo)) {
                dropHighlight = false;
            }
            break;
        }
        break;
    }

    // A negative maxChars means no limit; longer text loses its tail.
    if (maxChars >= 0 && int(text.size()) > maxChars) {
        text.resize(size_t(maxChars));
    }
    TrimToPixelLimit();
    int length = int(text.size());
    // MoveLeft and MoveRight may leave the cursor at -1 or one past the end; it is clamped back
    // here.
    cursor = std::clamp(cursor, 0, length);
    // A selection end cut off with the text ends at the text's end.
    highlight = std::min(highlight, length);
    // Moving the cursor restarts the blink with the caret visible.
    if (cursor != previous.cursor) {
        blinkCounter = 0;
        caretShown = true;
    }
    ScrollToCursor(true);
    // Without Shift the selection goes, and so does an empty one whose highlight equals the
    // cursor.
    if (dropHighlight || highlight == cursor) {
        highlight = -1;
    }
    if (listener && !listener->AllowText(id, text)) {
        text = std::move(previous.text);
        cursor = previous.cursor;
        highlight = previous.highlight;
    } else if (recordUndo) {
        undoText = std::move(previous.text);
        undoCursor = previous.cursor;
        undoHighlight = previous.highlight;
    }
    Invalidate();
}

void EditWidget::CopySelection()
{
    if (HasSelection() && gWidgetHost) {
        int start = SelectionStart();
        // Copies from DisplayText, so with a passwordChar the copied string is the mask
        // characters.
        gWidgetHost->CopyToClipboard(DisplayText().substr(size_t(start), size_t(SelectionEnd() - start)));
    }
}

void EditWidget::DeleteSelection()
{
    int start = SelectionStart();
    text.erase(size_t(start), size_t(SelectionEnd() - start));
    cursor = start;
    highlight = -1;
}

void EditWidget::Insert(const std::string& insertion)
{
    // Inserting over a selection replaces it.
    if (HasSelection()) {
        DeleteSelection();
    }
    cursor = std::clamp(cursor, 0, int(text.size()));
    text.insert(size_t(cursor), insertion);
    cursor += int(insertion.size());
}

void EditWidget::Backspace(bool& recordUndo)
{
    if (HasSelection()) {
        DeleteSelection();
        recordUndo = true;
        return;
    }
    int before = cursor;
    // The cursor must lie in 1..size for a character before it to exist.
    if (cursor > 0 && cursor <= int(text.size())) {
        text.erase(size_t(cursor - 1), 1);
        --cursor;
    }
    highlight = -1;
    // A run of backspaces is one undo step.
    if (before != lastEditPosition + 1) {
        recordUndo = true;
    }
    lastEditPosition = cursor - 1;
}

void EditWidget::Delete(bool& recordUndo)
{
    if (HasSelection()) {
        DeleteSelection();
        recordUndo = true;
        return;
    }
    if (cursor >= 0 && cursor < int(text.size())) {
        text.erase(size_t(cursor), 1);
    }
    // Delete keeps the cursor in place, so repeated deletes at one spot form a single step.
    if (cursor != lastEditPosition) {
        recordUndo = true;
    }
    lastEditPosition = cursor;
}

void EditWidget::MoveLeft(bool ctrl, bool shift)
{
    if (ctrl) {
        // To the start of the word, or of the previous one from a word's start.
        const std::string& shown = DisplayText();
        // The first loop skips non-word characters left of the cursor, and the second skips the
        // word. In "foo bar", from 7 the cursor goes to 4, and from 4 to 0.
        auto wordCharBefore = [&](int at) { return at <= int(shown.size()) && IsWordChar(shown[size_t(at - 1)]); };
        while (cursor > 0 && !wordCharBefore(cursor)) {
            --cursor;
        }
        while (cursor > 0 && wordCharBefore(cursor)) {
            --cursor;
        }
        return;
    }
    // Without Shift a selection collapses to its left end; otherwise the cursor steps one left,
    // possibly to -1.
    if (shift || !HasSelection()) {
        --cursor;
    } else {
        cursor = SelectionStart();
    }
}

void EditWidget::MoveRight(bool ctrl, bool shift)
{
    if (ctrl) {
        // Over the rest of the word and the gap after it, to just before the next word; the step below
        // then lands on its start.
        const std::string& shown = DisplayText();
        int last = int(shown.size()) - 1;
        // In "foo bar" from 0 (last 6), the first loop stops at 3 before the space and the second
        // stays at 3 before "b". The step below then gives 4.
        auto wordCharAfter = [&](int at) { return at >= -1 && IsWordChar(shown[size_t(at + 1)]); };
        while (cursor < last && wordCharAfter(cursor)) {
            ++cursor;
        }
        while (cursor < last && !wordCharAfter(cursor)) {
            ++cursor;
        }
    }
    // Without Shift a selection collapses to its right end; otherwise the cursor steps one right.
    if (shift || !HasSelection()) {
        ++cursor;
    } else {
        cursor = SelectionEnd();
    }
}

bool EditWidget::Accepts(char ch)
{
    int code = static_cast<unsigned char>(ch);
    // Printable ASCII 32..127 is allowed, or up to 255 when the host allows extended characters.
    // The font and the listener must then also accept it.
    int highest = gWidgetHost && gWidgetHost->AllowsExtendedChars() ? 255 : 127;
    if (code < 32 || code > highest) {
        return false;
    }
    if (font && font->CharWidth(ch) <= 0) {
        return false;
    }
    return !listener || listener->AllowChar(id, ch);
}

bool EditWidget::TypeCharacter(char ch, bool& recordUndo)
{
    if (!Accepts(ch)) {
        return false;
    }
    // Typing over a selection replaces it and always starts an undo step.
    if (HasSelection()) {
        DeleteSelection();
        recordUndo = true;
    } else {
        // A run of typing is one undo step.
        if (cursor != lastEditPosition + 1) {
            recordUndo = true;
        }
        // Records the pre-insert position, so the next character at cursor + 1 continues the run.
        lastEditPosition = cursor;
    }
    Insert(std::string(1, ch));
    highlight = -1;
    // A one-character step keeps the scroll smooth while typing.
    ScrollToCursor(false);
    return true;
}

void EditWidget::TrimToPixelLimit()
{
    // Nothing is checked without maxPixels or any check fonts.
    if (maxPixels <= 0 && widthCheckFonts.empty()) {
        return;
    }
    // With no check fonts, the edit font is checked against maxPixels, dropping the last character
    // until the text fits.
    if (widthCheckFonts.empty()) {
        while (font && !text.empty() && font->StringWidth(DisplayText()) > maxPixels) {
            text.pop_back();
        }
        return;
    }
    for (WidthCheckFont& check : widthCheckFonts) {
        // Each check font trims in turn against its own limit or maxPixels; a result of 0 or less
        // skips that font.
        int limit = check.pixelLimit > 0 ? check.pixelLimit : maxPixels;
        while (limit > 0 && !text.empty() && check.font->StringWidth(DisplayText()) > limit) {
            text.pop_back();
        }
    }
}

int EditWidget::CharIndexAt(int x, int /*y*/)
{
    // A point right of a character's middle (the text starts kTextInset pixels in) lies after it; left of
    // the first visible character's middle gives 0, even when the text is scrolled.
    int length = int(DisplayText().size());
    // For example, with "abc" at 6 pixels a character and no scroll, the thresholds are 8, 14 and
    // 20, so x = 10 gives index 1.
    int start = std::min(leftPosition, length);
    int index = 0;
    for (int i = start; i < length; ++i) {
        int before = TextWidth(start, i);
        int through = TextWidth(start, i + 1);
        if (x >= (before + through) / 2 + kTextInset + 1) {
            index = i + 1;
        }
    }
    return index;
}

void EditWidget::SelectWord()
{
    const std::string& shown = DisplayText();
    int length = int(shown.size());
    // Nothing is selected when the cursor is outside the text, for example at its end.
    if (cursor < 0 || cursor >= length) {
        return;
    }
    // On a word character the selection widens to the whole word, ending one past its last
    // character. On any other character just that one is selected.
    highlight = cursor;
    if (IsWordChar(shown[size_t(cursor)])) {
        while (highlight > 0 && IsWordChar(shown[size_t(highlight - 1)])) {
            --highlight;
        }
        while (cursor < length - 1 && IsWordChar(shown[size_t(cursor + 1)])) {
            ++cursor;
        }
    }
    ++cursor;
}

void EditWidget::ScrollToCursor(bool bigStep)
{
    // Keys scroll 10 characters per step, while typing and the mouse scroll 1.
    int step = bigStep ? 10 : 1;
    while (cursor < leftPosition && leftPosition > 0) {
        leftPosition = std::max(leftPosition - step, 0);
        Invalidate();
    }
    if (!font) {
        return;
    }
    int lastPosition = int(DisplayText().size()) - 1;
    // Scrolls right while the text from leftPosition to the cursor is at least width - 8 pixels
    // wide. A field narrower than 9 never scrolls right.
    while (width >= 9 && TextWidth(leftPosition, cursor) >= width - 8) {
        // Never past the cursor, and never stuck: a character about as wide as the field ends the scroll.
        int next = std::min({leftPosition + step, lastPosition, cursor});
        if (next <= leftPosition) {
            break;
        }
        leftPosition = next;
        Invalidate();
    }
}

void EditWidget::Update()
{
    Widget::Update();
    if (!hasFocus) {
        return;
    }
    // While focused, the caret toggles once every blinkDelay + 1 updates.
    if (++blinkCounter > blinkDelay) {
        blinkCounter = 0;
        caretShown = !caretShown;
        Invalidate();
    }
}

void EditWidget::Invalidate()
{
    // Without a parent the field is only flagged dirty.
    if (!parent) {
        dirty = true;
        return;
    }
    // An opaque background repaints only the field; a translucent one needs what lies below it
    // redrawn too.
    if (GetColorRef(ColorBackground).alpha == 255) {
        parent->InvalidateChild(this);
    } else {
        parent->InvalidateChildWithBelow(this);
    }
}

void EditWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    // A new width can push the cursor out of view, so the scroll is redone.
    ScrollToCursor(false);
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    caretShown = true;
    blinkCounter = 0;
    Invalidate();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    // Update blinks only while focused, so the caret stays hidden until focus returns.
    caretShown = false;
    Invalidate();
}

void EditWidget::KeyChar(char ch)
{
    // Code 0 routes the character through ProcessKey's character cases.
    ProcessKey(0, ch);
}

void EditWidget::KeyDown(int keyCode)
{
    // The letters arrive as characters.
    bool letter = keyCode >= 'A' && keyCode <= 'Z';
    // The listener may block non-letter keys, but the base KeyDown always runs.
    if (!letter && (!listener || listener->AllowKey(id, keyCode))) {
        ProcessKey(keyCode, 0);
    }
    Widget::KeyDown(keyCode);
}

void EditWidget::MouseEnter()
{
    SetAppCursor(kTextCursor);
}

void EditWidget::MouseLeave()
{
    SetAppCursor(kArrowCursor);
}

void EditWidget::MouseDown(int x, int y, int /*button*/, int clickCount)
{
    highlight = -1;
    // A click drops the selection and puts the cursor at the click. A double click selects the
    // word and marks doubleClicked for MouseUp.
    cursor = CharIndexAt(x, y);
    if (clickCount > 1) {
        doubleClicked = true;
        SelectWord();
    }
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag step anchors the selection at the press position.
    if (!HasSelection()) {
        highlight = cursor;
    }
    cursor = CharIndexAt(x, y);
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::MouseUp(int x, int y, int /*button*/, int /*clickCount*/)
{
    // A click without a drag leaves no selection. After a double click the word is reselected at
    // the release point.
    if (highlight == cursor) {
        highlight = -1;
    }
    if (doubleClicked) {
        highlight = -1;
        cursor = CharIndexAt(x, y);
        doubleClicked = false;
        SelectWord();
    }
    Invalidate();
}

void EditWidget::EnsureFont()
{
    if (!font) {
        font = SysFont::SysFontForApp(gFontHost, "Arial Unicode MS", 10, 0, false, false, false);
    }
}

void EditWidget::Draw(Graphics* g)
{
    // The font must exist, because everything below dereferences it.
    EnsureFont();
    g->SetColor(GetColorRef(ColorBackground));
    g->FillRect(0, 0, width, height);
    const std::string& shown = DisplayText();
    int start = std::min(leftPosition, int(shown.size()));
    std::string visible = shown.substr(size_t(start));
    int fontHeight = font->GetHeight();
    // The text is centred vertically, with its baseline one ascent below the top.
    int top = (height - fontHeight) / 2;
    int baseline = top + font->GetAscent();

    // Copies of the Graphics carry the clips, so g keeps its own clip for the outline.
    Graphics textPass(*g);
    textPass.SetFont(font.get());
    textPass.IntersectClip(kTextInset, 0, width - 2 * kTextInset, height);
    textPass.SetColor(GetColorRef(ColorText));
    textPass.DrawString(visible, kTextInset, baseline);

    // The selection, or the caret: two pixels at the cursor, none while the blink hides it.
    int caretX = TextWidth(start, cursor);
    // Without a selection the marked strip is 2 pixels wide at the cursor. A hidden caret shifts
    // caretX by 2, making the width 0.
    int otherX = HasSelection() ? TextWidth(start, highlight) : caretX + 2;
    if (!caretShown) {
        caretX += 2;
    }
    int limit = std::max(width - 2 * kTextInset, 0);
    // Both edges are kept inside the text area between the insets.
    caretX = std::clamp(caretX, 0, limit);
    otherX = std::clamp(otherX, 0, limit);
    Rect marked(std::min(caretX, otherX) + kTextInset, top, std::abs(otherX - caretX), fontHeight);
    Graphics markPass(*g);
    markPass.SetFont(font.get());
    markPass.IntersectClip(marked.x, marked.y, marked.width, marked.height);
    // With focus or alwaysActive, the strip is filled and the text redrawn inside it in the
    // highlight text colour. Otherwise it is redrawn in the normal colour, so nothing shows.
    if (hasFocus || alwaysActive) {
        markPass.SetColor(GetColorRef(ColorHilite));
        markPass.FillRect(marked.x, marked.y, marked.width, marked.height);
        markPass.SetColor(GetColorRef(ColorHiliteText));
    } else {
        markPass.SetColor(GetColorRef(ColorText));
    }
    markPass.DrawString(visible, kTextInset, baseline);

    // The outline is drawn last, over the text and the marks.
    g->SetColor(GetColorRef(ColorOutline));
    g->DrawRect(0, 0, width - 1, height - 1);
}

} // namespace Tolm
