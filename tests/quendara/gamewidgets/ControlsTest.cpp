// The game's checkbox, slider and name field on the framework's controls: their pictures and sizes, the
// checkbox's label, the slider's caption and its reports, and the field's upper case and length.
#include "core/StringUtils.h"
#include "gamewidgets/BaseCheckbox.h"
#include "gamewidgets/BaseSlider.h"
#include "gamewidgets/CustomEdit.h"
#include "graphics/Graphics.h"
#include "quendara/windows/ScreensFixture.h"
#include "support/DrawLog.h"
#include "widgets/WidgetManager.h"

#include <utility>
#include <vector>

namespace {

// Collects every slider and checkbox report in arrival order as (id, value) pairs, so a test can
// compare a whole sequence in one expectation.
struct Reports : Tolm::SliderListener, Tolm::CheckboxListener
{
    void SliderMoved(int id, double value) override { moved.emplace_back(id, value); }
    void CheckboxToggled(int id, bool on) override { toggled.emplace_back(id, on); }

    std::vector<std::pair<int, double>> moved;
    std::vector<std::pair<int, bool>> toggled;
};

class ControlsTest : public ScreensTest
{
protected:
    // A 240-pixel track with a 20-pixel thumb, at (100, 100) on the screen.
    BaseSlider& Slider()
    {
        Picture("UI_SLIDER", 240, 20);
        Picture("UI_SLIDER_THUMB", 20, 24);
        // The id 4 is what each of this slider's reports carries. The slider is kept in the
        // fixture so it outlives this call while the widget manager holds it.
        slider = std::make_unique<BaseSlider>(4, &reports);
        slider->Move(100, 100);
        // Added to the widget manager so that presses and moves sent through the manager at screen
        // coordinates reach it.
        app->widgetManager->AddWidget(slider.get());
        return *slider;
    }

    Reports reports;
    std::unique_ptr<BaseSlider> slider;
};

} // namespace

TEST_F(ControlsTest, CheckboxIsItsBoxWithTheLabelRightAlignedTenPixelsBefore)
{
    Tolm::MemoryImage* box = Picture("UI_CHECKBOX", 30, 30);
    Tolm::MemoryImage* ticked = Picture("UI_CHECKBOX_CHECKED", 30, 32);
    Font("FONT_WINDOW_TEXT", 10, 14, 18);
    BaseCheckbox checkbox(5, &reports);
    // The rect takes the checked picture's 30 x 32, not the unchecked picture's 30 x 30.
    EXPECT_EQ(checkbox.GetRect(), Tolm::Rect(0, 0, 30, 32)) << "the checked picture's size";
    EXPECT_FALSE(checkbox.wantsHandCursor);
    EXPECT_FALSE(checkbox.clip);

    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    // Drawing under a translation of (200, 100) puts the box's origin at (200, 100), so the
    // label's place is checked in screen terms.
    g.Translate(200, 100);
    checkbox.Draw(&g);
    ASSERT_EQ(log.draws.size(), 1u) << "no label, only the box";
    EXPECT_EQ(log.draws[0].source, box);

    checkbox.SetLabel("Full screen");
    // The label is eleven characters at the font's 10 pixels each.
    EXPECT_EQ(checkbox.labelWidth, 110);
    // A press inside the box turns it on and reports (5, true) at once, on the press rather than
    // on the release.
    checkbox.MouseDown(3, 3, 1);
    EXPECT_EQ(reports.toggled, (std::vector<std::pair<int, bool>>{{5, true}}));
    log.draws.clear();
    checkbox.Draw(&g);
    ASSERT_EQ(log.draws.size(), 2u);
    EXPECT_EQ(log.draws[0].source, ticked);
    // Ending 10 pixels before the box at 200, the baseline at 32 - 14 + 5 = 23 below its top at 100.
    EXPECT_EQ(log.draws[1].x, 80.0f);
    // The x is 200 - 10 - 110. The y is the text cell's top: the baseline 123 less the ascent 14.
    EXPECT_EQ(log.draws[1].y, 109.0f);
    EXPECT_EQ(log.draws[1].color, 0xFFFFFFFFu);
}

TEST_F(ControlsTest, TrackPressJumpsAtOnceAndIsReportedOnRelease)
{
    BaseSlider& slider = Slider();
    EXPECT_EQ(slider.GetRect(), Tolm::Rect(100, 100, 240, 20));
    app->widgetManager->MouseDown(160, 110, 1);
    // The press at 160 is 60 pixels into the 240-pixel track, so the value jumps to 60 / 240 =
    // 0.25.
    EXPECT_EQ(slider.value, 0.25) << "a quarter of the width";
    // Nothing is reported until the button is released.
    EXPECT_TRUE(reports.moved.empty());
    app->widgetManager->MouseUp(160, 110, 1);
    EXPECT_EQ(reports.moved, (std::vector<std::pair<int, double>>{{4, 0.25}}));
    EXPECT_FALSE(slider.dragging);
}

TEST_F(ControlsTest, DragReportsEachChangeAndTheValueOnceMoreOnRelease)
{
    BaseSlider& slider = Slider();
    // The thumb at 0 covers 100 to 119; taken at 110 it travels 220 pixels.
    app->widgetManager->MouseDown(110, 110, 1);
    // Grabbing the thumb starts a drag without changing the value or reporting.
    EXPECT_TRUE(slider.dragging);
    EXPECT_TRUE(reports.moved.empty());
    // The thumb is held 10 pixels in, so the mouse at 165 puts the thumb at 155. That is 55 of the
    // 220 pixels of travel, giving 0.25, which is reported at once.
    app->widgetManager->MouseMove(165, 110);
    // Only y changes, so the value stays at 0.25 and no second report follows.
    app->widgetManager->MouseMove(165, 130);
    // Far past the track's end, the value stops at 1.0.
    app->widgetManager->MouseMove(500, 110);
    // The release reports the final 1.0 once more, which is why the list holds two 1.0 entries.
    app->widgetManager->MouseUp(500, 110, 1);
    EXPECT_EQ(reports.moved, (std::vector<std::pair<int, double>>{{4, 0.25}, {4, 1.0}, {4, 1.0}}));
}

TEST_F(ControlsTest, SliderCaptionSitsOnItsPlateAbove)
{
    BaseSlider& slider = Slider();
    Tolm::MemoryImage* plate = Picture("UI_SLIDER_LABEL", 210, 34);
    Font("FONT_WINDOW_TEXT", 10, 14, 18);
    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    g.Translate(200, 100);
    slider.Draw(&g);
    // log.Of picks out the draws from one source picture. Without a caption, no plate is drawn at
    // all.
    EXPECT_TRUE(log.Of(plate).empty()) << "no caption, no plate";

    slider.label = "Music";
    log.draws.clear();
    slider.Draw(&g);
    ASSERT_EQ(log.Of(plate).size(), 1u);
    // The 210-pixel plate is centred over the 240-pixel track: 200 + (240 - 210) / 2 = 215. It
    // sits 40 pixels above the slider's top.
    EXPECT_EQ(log.Of(plate)[0].x, 215.0f);
    EXPECT_EQ(log.Of(plate)[0].y, 60.0f);
    const DrawLog::Draw& caption = log.draws.back();
    EXPECT_EQ(caption.kind, DrawLog::Kind::Fill);
    // Centred on 120, the baseline at 14 - 35, the slider at (200, 100).
    EXPECT_EQ(caption.x, 295.0f);
    // "Music" is 5 x 10 = 50 pixels wide, so x = 200 + 120 - 25 = 295. The baseline is 100 + 14 -
    // 35 = 79, and subtracting the ascent 14 gives the cell top 65.
    EXPECT_EQ(caption.y, 65.0f);
}

TEST_F(ControlsTest, NameFieldStoresUpperCaseAndAtMostFifteenCharacters)
{
    Font("FONT_PROFILE_EDIT", 10);
    Tolm::MemoryImage* slot = Picture("UI_PROFILE_EDIT_SLOT", 300, 40);
    app->allowExtendedChars = true;
    CustomEdit edit(6, nullptr);
    // The field takes the slot picture's size.
    EXPECT_EQ(edit.GetRect(), Tolm::Rect(0, 0, 300, 40));
    EXPECT_EQ(edit.maxChars, 15);
    struct Case
    {
        const char* name;
        std::string typed;
        std::string stored;
    };
    const Case cases[] = {
        {"letters become capitals", "abc", "ABC"},
        {"capitals, digits and signs stay", "Ab1 -z", "AB1 -Z"},
        {"characters above 127 are no letters", "\xE9\xFF", "\xE9\xFF"},
        {"the sixteenth is refused", "abcdefghijklmnop", "ABCDEFGHIJKLMNO"},
    };
    for (const Case& c : cases) {
        // The field is cleared before each case so the cases don't add up. Each character then
        // goes through KeyChar one at a time, as if typed.
        edit.SetText("");
        for (char ch : c.typed) {
            edit.KeyChar(ch);
        }
        // In the last case, the sixteenth character is dropped and the first 15 remain.
        EXPECT_EQ(edit.text, c.stored) << c.name;
    }
    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    // The field is drawn with no translation, so the slot lands at x 0.
    edit.Draw(&g);
    ASSERT_FALSE(log.draws.empty());
    EXPECT_EQ(log.draws[0].source, slot);
    EXPECT_EQ(log.draws[0].x, 0.0f);
    std::vector<DrawLog::Draw> text;
    for (const DrawLog::Draw& draw : log.draws) {
        // Opaque white fills are the text's draws; every other draw is filtered out.
        if (draw.kind == DrawLog::Kind::Fill && draw.color == 0xFFFFFFFFu) {
            text.push_back(draw);
        }
    }
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text[0].x, 20.0f) << "the text starts 20 pixels in";
}

// A selected name on the focused field: the text in white, then the selection's band and the text over it
// both in black at alpha 80, the band exactly over the text's cells.
TEST_F(ControlsTest, NameFieldShadesItsSelectionInTranslucentBlack)
{
    Font("FONT_PROFILE_EDIT", 10);
    Picture("UI_PROFILE_EDIT_SLOT", 300, 40);
    CustomEdit edit(6, nullptr);
    // The field is added and focused so it draws its selection. It is removed again before the
    // stack-held field goes out of scope.
    app->widgetManager->AddWidget(&edit);
    app->widgetManager->SetFocus(&edit);
    edit.SetText("ABC");
    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    edit.Draw(&g);
    app->widgetManager->RemoveWidget(&edit);
    std::vector<std::string> seen;
    for (const DrawLog::Draw& draw : log.draws) {
        // Fills with zero alpha are skipped, keeping only the visible ones.
        if (draw.kind == DrawLog::Kind::Fill && (draw.color >> 24) != 0) {
            seen.push_back(
                Tolm::FormatString("%d,%d %dx%d #%08X", int(draw.x), int(draw.y), draw.width, draw.height, draw.color));
        }
    }
    ASSERT_FALSE(seen.empty());
    // Three 10-pixel characters, their 16-high cells in the middle of the 40-pixel slot, wherever the
    // field's inset puts them.
    const std::string text = seen[0].substr(0, seen[0].find(" #"));
    // The cells are 3 x 10 = 30 wide and 16 high, placed (40 - 16) / 2 = 12 from the slot's top.
    EXPECT_EQ(text.substr(text.find(',')), ",12 30x16");
    // The prefix 0x50 is alpha 80.
    const std::vector<std::string> expected = {text + " #FFFFFFFF", text + " #50000000", text + " #50000000"};
    EXPECT_EQ(seen, expected);
}
