// A gallery of the dialogs and their controls, drawn by the widget manager from the built data set's
// dialog art and image fonts and written as "dialog_gallery.png" to look at: the settings dialog in the
// framework's art, a plain registry dialog, and the dialog buttons, checkboxes, sliders and edit fields in
// their states.
#include "graphics/FontData.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "support/ControlsShowcase.h"
#include "support/PngFile.h"
#include "support/SteppedApp.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Tolm;

namespace {

// Every data path in the test is this prefix plus a relative name, so the trailing slash lets
// "gfx/..." and "fonts/..." be appended directly.
const std::string kData = std::string(QUENDARA_BUILD_DATA) + "/";

// One size serves the backdrop, the mouse mapping, the screen image and the PNG's dimensions, so
// they always agree.
constexpr int kWidth = 1000;
constexpr int kHeight = 640;

// A deep evening backdrop with a caption over every state.
class Backdrop : public Widget
{
public:
    explicit Backdrop(Font* font) : font(font) { Resize(0, 0, kWidth, kHeight); }

    void Draw(Graphics* g) override
    {
        // Horizontal bands two rows tall whose colour grows with y. At y 0 the colour is (29, 63,
        // 96); at the last band, y 638, integer division gives (29 + 26, 63 + 31, 96 + 35) = (55,
        // 94, 131).
        for (int y = 0; y < height; y += 2) {
            g->SetColor(Color(29 + y / 24, 63 + y / 20, 96 + y / 18));
            g->FillRect(0, y, width, 2);
        }
        g->SetFont(font);
        g->SetColor(Color(255, 244, 220));
        // The captions are drawn after the bands, so they lie on top of the gradient, each at its
        // own screen position.
        for (const auto& [x, y, text] : captions) {
            g->DrawString(text, x, y);
        }
    }

    // A label in screen coordinates. The add helper in the test places it 8 pixels above the top
    // of the widget it names.
    struct Caption
    {
        int x;
        int y;
        std::string text;
    };
    std::vector<Caption> captions;
    Font* font;
};

class DialogGalleryTest : public testing::Test
{
protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void; the test asserts each picture afterwards.
    std::unique_ptr<MemoryImage> Picture(const std::string& name)
    {
        auto image = app.GetImage(kData + "gfx/dialogs/" + name + ".png", true);
        EXPECT_TRUE(image) << name;
        return image;
    }
    // With the default of 0 points, the font keeps the size its data file gives; only a positive
    // value resizes it.
    std::unique_ptr<ImageFont> LoadFont(const std::string& name, int points = 0)
    {
        auto font = std::make_unique<ImageFont>(&app, kData + "fonts/" + name + ".txt");
        EXPECT_TRUE(font->fontData->loaded) << name;
        if (points > 0) {
            font->SetPointSize(points);
        }
        return font;
    }

    SteppedApp app;
};

} // namespace

TEST_F(DialogGalleryTest, DialogsAndControlsInTheirStatesAreDrawnAndWrittenAsPng)
{
    // The order here is the order ShowcaseArt takes its images in below, so the indices 0 to 6
    // must stay in step with that initializer.
    std::unique_ptr<MemoryImage> pictures[] = {
        Picture("frame"),        Picture("button"),       Picture("checkbox"),  Picture("checkbox_ticked"),
        Picture("slider_track"), Picture("slider_thumb"), Picture("edit_field")};
    // Stops the test before a missing image can reach any widget that draws it.
    for (auto& picture : pictures) {
        ASSERT_TRUE(picture);
    }
    auto title = LoadFont("window_title");
    auto text = LoadFont("window_text_dark");
    auto buttonLabel = LoadFont("button");
    auto ui = LoadFont("ui", 14);
    auto small = LoadFont("ui", 12);
    // An aggregate filled by position: seven images, then the title, text, button-label and ui
    // fonts.
    ShowcaseArt art{pictures[0].get(), pictures[1].get(), pictures[2].get(), pictures[3].get(),
                    pictures[4].get(), pictures[5].get(), pictures[6].get(), title.get(),
                    text.get(),        buttonLabel.get(), ui.get()};

    WidgetManager& manager = *app.widgetManager;
    // Maps screen space one to one onto the picture, so widget coordinates are pixel coordinates
    // in the PNG.
    manager.SetMouseMapping(Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight));
    MemoryImage screen;
    screen.Create(kWidth, kHeight);
    // The manager borrows this local image; the pointer is cleared at the end before the image
    // goes out of scope.
    manager.screenImage = &screen;
    Backdrop backdrop(small.get());
    manager.AddWidget(&backdrop);
    // Owns every widget handed to the manager, which only holds raw pointers; all of them are
    // removed before this vector is destroyed.
    std::vector<std::unique_ptr<Widget>> shown;
    // Reads the widget's x and y for the caption before ownership moves, so each widget must
    // already be moved or resized when it is added. A null caption adds no label.
    auto add = [&](std::unique_ptr<Widget> widget, const char* caption) {
        if (caption) {
            backdrop.captions.push_back({widget->x, widget->y - 8, caption});
        }
        manager.AddWidget(widget.get());
        shown.push_back(std::move(widget));
    };

    // The settings dialog with a selection in its focused edit field and its first button hovered.
    auto settings = std::make_unique<ShowcaseDialog>(art, 1);
    // Positioned before the add call so its caption lands 8 pixels above y 28.
    settings->Move(20, 28);
    settings->edit.SetText("Harbour Town", true);
    // In "Harbour Town" the cursor at 8 and the selection end at 12 select the four characters
    // "Town".
    settings->edit.cursor = 8;
    settings->edit.highlight = 12;
    settings->slider.SetValue(0.7);
    settings->checkbox.SetChecked(true, false);
    settings->firstButton->isOver = true;
    // Raw pointer kept so focus can be set once ownership has moved into the vector.
    ShowcaseDialog* settingsDialog = settings.get();
    add(std::move(settings), "Dialog art: field focused, OK hovered");
    // Focus goes to the edit field only after its dialog has been added to the manager.
    manager.SetFocus(&settingsDialog->edit);

    // What the application's registry makes: no pictures, the framed look.
    auto plain = std::make_unique<Dialog>(nullptr, nullptr, 2, false, "Leave the game?",
                                          "Your town and your progress are kept.", "", 1);
    // The height comes from the dialog's own preferred height for a width of 440, so the box fits
    // its header, text and button row.
    plain->Resize(20, 400, 440, plain->GetPreferredHeight(440));
    add(std::move(plain), "A registry dialog: no pictures");

    const char* buttonStates[] = {"normal", "hovered", "pressed", "disabled"};
    // Four buttons 120 pixels apart from x 500. State 1 is hovered, state 2 is hovered and
    // pressed, and state 3 is disabled.
    for (int i = 0; i < 4; ++i) {
        auto button = std::make_unique<DialogButton>(art.button, 1000, nullptr);
        ShowcaseDialog::UseButtonSheet(*button, art.buttonLabel);
        button->label = "OK";
        button->Resize(500 + i * 120, 40, 108, 34);
        button->isOver = i == 1 || i == 2;
        button->isDown = i == 2;
        button->disabled = i == 3;
        add(std::move(button), buttonStates[i]);
    }

    const char* boxStates[] = {"unticked", "ticked", "plain", "plain, ticked"};
    for (int i = 0; i < 4; ++i) {
        // The first two boxes use the checkbox pictures at 30 x 30; the last two have no images
        // and are 18 x 18. Odd indices (1 and 3) are ticked.
        bool pictured = i < 2;
        auto box = std::make_unique<Checkbox>(pictured ? art.checkbox : nullptr,
                                              pictured ? art.checkboxTicked : nullptr, i, nullptr);
        box->Resize(500 + i * 120, 118, pictured ? 30 : 18, pictured ? 30 : 18);
        box->SetChecked(i % 2 == 1, false);
        add(std::move(box), boxStates[i]);
    }

    const double values[] = {0.0, 0.5, 1.0};
    const char* sliderStates[] = {"slider at 0", "at 0.5", "at 1"};
    // Three sliders 160 pixels apart, showing the two ends and the middle of the value range 0 to
    // 1.
    for (int i = 0; i < 3; ++i) {
        auto slider = std::make_unique<Slider>(art.sliderTrack, art.sliderThumb, i, nullptr);
        slider->Resize(500 + i * 160, 200, 140, 30);
        slider->SetValue(values[i]);
        add(std::move(slider), sliderStates[i]);
    }

    struct EditState
    {
        const char* caption;
        const char* text;
        int cursor;
        int highlight;
        bool active;
        bool caret;
        char password;
    };
    // Each row sets the field's text, cursor, selection end (-1 for none), whether it draws as
    // active, whether the caret is in its shown phase, and the password character (0 for none).
    const EditState editStates[] = {
        {"empty, caret shown", "", 0, -1, true, true, 0},
        {"text, not active", "Mira", 4, -1, false, false, 0},
        {"a word selected", "Mira of the Hills", 5, 7, true, false, 0},
        {"password", "secret", 6, -1, true, true, '*'},
        {"long text scrolled to the caret", "A very long name for a small town", 33, -1, true, true, 0},
    };
    for (int i = 0; i < 5; ++i) {
        const EditState& state = editStates[i];
        // Two columns 240 apart and rows 70 apart: field 4 goes to x 500, y 290 + 2 * 70 = 430.
        int x = 500 + (i % 2) * 240;
        int y = 290 + (i / 2) * 70;
        auto edit = std::make_unique<EditWidget>(i, nullptr);
        edit->SetFont(art.edit);
        // The fill and outline are fully transparent, so the well picture drawn underneath shows
        // through.
        edit->SetColor(EditWidget::ColorBackground, Color(0, 0, 0, 0));
        edit->SetColor(EditWidget::ColorOutline, Color(0, 0, 0, 0));
        edit->SetColor(EditWidget::ColorText, Color(58, 34, 24));
        edit->SetColor(EditWidget::ColorHilite, Color(46, 140, 140));
        edit->passwordChar = state.password;
        // Inset 6 across and 4 down inside its 220 x 34 well.
        edit->Resize(x + 6, y + 4, 208, 26);
        edit->SetText(state.text, false);
        edit->cursor = state.cursor;
        edit->highlight = state.highlight;
        edit->alwaysActive = state.active;
        edit->caretShown = state.caret;
        // Runs after the cursor is placed, so the long text is scrolled until its end at 33 is in
        // view.
        edit->ScrollToCursor(false);
        backdrop.captions.push_back({x, y - 8, state.caption});
        // Tiles the edit-field art over the widget's whole box to make the sunken well behind each
        // field.
        class Well : public Widget
        {
        public:
            explicit Well(Image* image) : image(image) {}
            void Draw(Graphics* g) override { g->DrawTiledBox(Rect(0, 0, width, height), image); }
            Image* image;
        };
        auto wellPicture = std::make_unique<Well>(art.editField);
        wellPicture->Resize(x, y, 220, 34);
        // The well is added just before its field and gets no caption of its own, because the
        // caption was pushed directly above.
        add(std::move(wellPicture), nullptr);
        add(std::move(edit), nullptr);
    }

    // The draw must succeed before its pixels are written out as the PNG.
    ASSERT_TRUE(manager.DrawScreen());
    EXPECT_TRUE(PngFile::Write("dialog_gallery.png", kWidth, kHeight, screen.GetBits()));

    // Focus is cleared before the edit fields are removed, so the manager keeps no pointer to a
    // removed widget.
    manager.SetFocus(nullptr);
    for (auto& widget : shown) {
        manager.RemoveWidget(widget.get());
    }
    manager.RemoveWidget(&backdrop);
    manager.screenImage = nullptr;
}
