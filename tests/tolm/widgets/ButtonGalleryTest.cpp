// A gallery of buttons in their states, drawn by the widget manager onto a screen image and written as
// "button_gallery.png" to look at: framed buttons in the default colours, and buttons cut from one sheet
// of four state images.
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "support/PngFile.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Tolm;

namespace {

// Each sheet cell is 120 x 36, and the sheet buttons are sized to exactly one cell, so each source
// rectangle fills its button. Framed buttons use 110 x 30 instead.
constexpr int kCellWidth = 120;
constexpr int kCellHeight = 36;

// Channels are kept as doubles on the 0..255 scale so that gradients and blends can be mixed
// several times before Pack rounds them once.
struct Rgb
{
    double red;
    double green;
    double blue;
};

// Linear blend channel by channel: t = 0 gives a and t = 1 gives b. For example, red 246 toward
// 214 at t = 0.5 gives 230. t is not clamped, so callers keep it within 0..1 themselves.
Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// Builds an ARGB word with alpha in the top byte. Each channel is clamped to 0..255 and rounded by
// adding 0.5 before truncating, so alpha 1 packs as 0xFF and alpha 0.5 packs as 128 (127.5 + 0.5).
uint32_t Pack(const Rgb& c, double alpha)
{
    auto byte = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0) + 0.5); };
    return byte(alpha * 255) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

// One state of the sheet: a rounded pill with a vertical gradient, a darker rim and a soft highlight,
// anti-aliased against transparency.
void DrawPill(MemoryImage& sheet, int cell, Rgb top, Rgb bottom, Rgb rim)
{
    // The pixel centre is clamped into a rectangle inset by radius + 1, and its distance from that
    // clamped point gives the signed depth inside the pill. For column 0, px 0.5 clamps to cx 13,
    // giving distance 12.5 and inside -0.5, so that column is fully clear. Column 1 gets inside
    // 0.5 and full coverage.
    const double radius = 12;
    uint32_t* bits = sheet.GetBits();
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            double px = x + 0.5;
            double py = y + 0.5;
            double cx = std::clamp(px, radius + 1, kCellWidth - radius - 1);
            double cy = std::clamp(py, radius + 1, kCellHeight - radius - 1);
            double inside = radius - std::hypot(px - cx, py - cy);
            // Adding 0.5 spreads the edge over one pixel: a centre exactly on the outline (inside
            // 0) gets half alpha.
            double coverage = std::clamp(inside + 0.5, 0.0, 1.0);
            // The vertical gradient runs from top at py 0 to almost bottom at py 35.5 of 36.
            Rgb face = Mix(top, bottom, py / kCellHeight);
            // The upper 45% (py below 16.2) is pulled toward white. The pull is 25% at the top
            // edge and falls linearly to nothing at the 45% line.
            if (py < kCellHeight * 0.45) {
                face = Mix(face, Rgb{255, 255, 255}, 0.25 * (1 - py / (kCellHeight * 0.45)));
            }
            // Pixels within one pixel of the outline (inside up to 1) take the rim colour fully.
            // At 2 or more they take none, with a linear blend between, which gives a two-pixel
            // darker rim.
            double rimWeight = std::clamp(2.0 - inside, 0.0, 1.0);
            // sheet.width is the row stride of the whole four-cell sheet, and cell * kCellWidth
            // shifts into the cell's columns, so cell 2 writes columns 240..359.
            bits[y * sheet.width + cell * kCellWidth + x] = Pack(Mix(face, rim, rimWeight), coverage);
        }
    }
}

// A warm backdrop with a title and a caption under every button.
class Backdrop : public Widget
{
public:
    // The backdrop covers the whole screen, and both fonts are made once here and owned by the
    // widget.
    Backdrop(int w, int h)
    {
        Resize(0, 0, w, h);
        font = SysFont::SysFontForApp(nullptr, "Arial Unicode MS", 9, 0, false, false, false);
        titleFont = SysFont::SysFontForApp(nullptr, "Arial Unicode MS", 13, 0, true, false, false);
    }

    void Draw(Graphics* g) override
    {
        // Drawn one row at a time, with each channel darkening at its own rate. Row 0 is (250,
        // 236, 210) and row 249 is (230, 205, 169).
        for (int y = 0; y < height; ++y) {
            g->SetColor(Color(250 - y / 12, 236 - y / 8, 210 - y / 6));
            g->FillRect(0, y, width, 1);
        }
        // Text is drawn after the gradient, so it lies over it. Each group sets its own font and
        // colour before its strings.
        g->SetFont(titleFont.get());
        g->SetColor(Color(90, 50, 25));
        for (const auto& [x, y, text] : titles) {
            g->DrawString(text, x, y);
        }
        g->SetFont(font.get());
        g->SetColor(Color(110, 80, 55));
        for (const auto& [x, y, text] : captions) {
            g->DrawString(text, x, y);
        }
    }

    // A string with the position it is drawn at, as given by the test.
    struct Text
    {
        int x;
        int y;
        std::string text;
    };
    // Filled by the test while it places buttons, before DrawScreen; Draw only reads them.
    std::vector<Text> titles;
    std::vector<Text> captions;
    std::unique_ptr<Font> font;
    std::unique_ptr<Font> titleFont;
};

// One button to show: the caption written under it, its label, and values copied straight onto the
// ButtonWidget's public state fields by the place lambda.
struct Shown
{
    const char* caption;
    const char* label;
    bool over;
    bool down;
    bool disabled;
    bool inverted;
    // Hover highlight level copied as is, so a button can be shown partway through a fade without
    // any frames being run.
    double overAlpha;
    bool frameNoDraw;
};

} // namespace

TEST(ButtonGalleryTest, ButtonsInTheirStatesAreDrawnAndWrittenAsPng)
{
    const int width = 860;
    const int height = 250;
    // The mouse mapping is identity, screen to screen, at the full 860 x 250.
    WidgetManager manager(nullptr);
    manager.SetMouseMapping(Rect(0, 0, width, height), Rect(0, 0, width, height));
    MemoryImage screen;
    screen.Create(width, height);
    // The manager draws into this local image. It is set back to nullptr at the end of the test,
    // before screen is destroyed.
    manager.screenImage = &screen;
    Backdrop backdrop(width, height);
    manager.AddWidget(&backdrop);

    MemoryImage sheet;
    // Four cells side by side, used in this order by the rectangles below: normal, over, down and
    // disabled.
    sheet.Create(4 * kCellWidth, kCellHeight);
    DrawPill(sheet, 0, {246, 160, 60}, {214, 104, 28}, {150, 66, 16});
    DrawPill(sheet, 1, {255, 196, 98}, {236, 134, 44}, {166, 80, 22});
    DrawPill(sheet, 2, {198, 104, 30}, {232, 146, 62}, {126, 54, 12});
    DrawPill(sheet, 3, {206, 200, 192}, {172, 166, 158}, {128, 122, 116});
    // Called after the pixels were written directly through GetBits, as the other tests do after
    // direct writes.
    sheet.NoteBitsChanged();

    // Down without over stands for a press dragged off the button.
    const Shown framed[] = {
        {"normal", "Play", false, false, false, false, 0, false},
        {"hovered", "Play", true, false, false, false, 0, false},
        {"pressed", "Play", true, true, false, false, 0, false},
        {"held, dragged off", "Play", false, true, false, false, 0, false},
        {"inverted", "Play", false, false, false, true, 0, false},
        {"label only", "Play", false, false, false, false, 0, true},
    };
    const Shown sheetButtons[] = {
        {"normal", "Options", false, false, false, false, 0, false},
        {"hovered", "Options", true, false, false, false, 0, false},
        {"highlight half faded", "Options", false, false, false, false, 0.5, false},
        {"pressed", "Options", true, true, false, false, 0, false},
        {"disabled", "Options", false, false, true, false, 0, false},
        {"inverted", "Options", false, false, false, true, 0, false},
    };
    // unique_ptr keeps each button at a fixed address while the vector grows, because the manager
    // holds raw pointers to them.
    std::vector<std::unique_ptr<ButtonWidget>> buttons;
    auto place = [&](const Shown& shown, int x, int y, bool fromSheet) {
        // The id is the button's index, 0..11, and no listener is attached.
        auto button = std::make_unique<ButtonWidget>(int(buttons.size()), nullptr);
        button->label = shown.label;
        button->Resize(x, y, fromSheet ? kCellWidth : 110, fromSheet ? kCellHeight : 30);
        button->isOver = shown.over;
        button->isDown = shown.down;
        button->disabled = shown.disabled;
        button->inverted = shown.inverted;
        button->overAlpha = shown.overAlpha;
        button->frameNoDraw = shown.frameNoDraw;
        // Every button gets a blue highlight label colour; sheet buttons then replace it with pale
        // yellow below.
        button->SetColor(ButtonWidget::ColorLabelHilite, Color(20, 60, 160));
        if (fromSheet) {
            button->buttonImage = &sheet;
            button->normalRect = Rect(0, 0, kCellWidth, kCellHeight);
            button->overRect = Rect(kCellWidth, 0, kCellWidth, kCellHeight);
            button->downRect = Rect(2 * kCellWidth, 0, kCellWidth, kCellHeight);
            button->disabledRect = Rect(3 * kCellWidth, 0, kCellWidth, kCellHeight);
            button->SetColor(ButtonWidget::ColorLabel, Color(255, 255, 255));
            button->SetColor(ButtonWidget::ColorLabelHilite, Color(255, 244, 170));
            button->font = SysFont::SysFontForApp(nullptr, "Arial Unicode MS", 11, 0, true, false, false);
        }
        // The caption sits 16 pixels below the button's bottom edge: y 94 for framed buttons (48 +
        // 30 + 16) and y 210 for sheet buttons (158 + 36 + 16).
        backdrop.captions.push_back({x, y + (fromSheet ? kCellHeight : 30) + 16, shown.caption});
        manager.AddWidget(button.get());
        buttons.push_back(std::move(button));
    };
    backdrop.titles.push_back({20, 30, "Framed buttons, default colours"});
    // Six columns 140 apart at x 20, 160, ... 720. The last sheet button ends at 840, inside the
    // 860-wide screen.
    for (int i = 0; i < 6; ++i) {
        place(framed[i], 20 + i * 140, 48, false);
    }
    backdrop.titles.push_back({20, 140, "Buttons cut from one sheet of four states"});
    for (int i = 0; i < 6; ++i) {
        place(sheetButtons[i], 20 + i * 140, 158, true);
    }

    ASSERT_TRUE(manager.DrawScreen());
    const uint32_t* pixels = screen.GetBits();
    // Pixels are row-major (y * width + x). This reads (20, 48), the first framed button's corner.
    // Adding 2 * 140 moves to the third, pressed, button, and (25, 63) lies inside the first
    // button's face.
    EXPECT_EQ(pixels[48 * width + 20], 0xFFFFFFFFu) << "a framed button at rest has a white top-left edge";
    EXPECT_EQ(pixels[48 * width + 20 + 2 * 140], 0xFF000000u) << "a pressed one a black top-left edge";
    EXPECT_EQ(pixels[(48 + 15) * width + 20 + 5], 0xFFD4D4D4u) << "the face is light grey";
    // The file is written relative to the working directory the test runs in.
    EXPECT_TRUE(PngFile::Write("button_gallery.png", width, height, pixels));

    // The manager was declared first, so it is destroyed last. Each widget is removed first so the
    // manager keeps no pointer to a destroyed button or backdrop.
    for (auto& button : buttons) {
        manager.RemoveWidget(button.get());
    }
    manager.RemoveWidget(&backdrop);
    manager.screenImage = nullptr;
}
