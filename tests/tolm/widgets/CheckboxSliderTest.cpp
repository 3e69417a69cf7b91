// The checkbox and the slider: what their clicks and drags report, the cursor over the thumb, and how
// both are drawn from their images or without them.
#include "ShowsColor.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/SteppedApp.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Tolm;

namespace {

// One recorder serves as both listeners, so checkbox and slider events are kept in one ordered
// list.
struct Recorder : CheckboxListener, SliderListener
{
    void CheckboxToggled(int id, bool on) override
    {
        events.push_back("box " + std::to_string(id) + (on ? " on" : " off"));
    }
    void SliderMoved(int id, double value) override
    {
        events.push_back("slider " + std::to_string(id) + " " + std::to_string(value));
    }
    // Returns what was recorded and leaves the list empty for the next step.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// std::to_string prints six decimals, so Moved(0.25) is "slider 7 0.250000", and a reported value
// must round to the same text.
std::string Moved(double value)
{
    return "slider 7 " + std::to_string(value);
}

// An image of solid blocks side by side, one colour each.
void FillBlocks(MemoryImage& image, int blockWidth, int height, const std::vector<uint32_t>& colors)
{
    // The image is one block wide per colour; column x takes colour x / blockWidth.
    image.Create(blockWidth * int(colors.size()), height);
    uint32_t* bits = image.GetBits();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            bits[y * image.width + x] = colors[size_t(x / blockWidth)];
        }
    }
    image.NoteBitsChanged();
}

class CheckboxSliderTest : public testing::Test
{
protected:
    // The slider is 220 x 10 at (100, 50) with a 20 x 10 thumb, leaving 200 to travel. The
    // checkbox is 16 x 16 at (10, 10).
    CheckboxSliderTest()
    {
        thumb.Create(20, 10);
        slider.Resize(100, 50, 220, 10);
        app.widgetManager->AddWidget(&slider);
        app.widgetManager->AddWidget(&box);
        box.Resize(10, 10, 16, 16);
    }
    // Both widgets are removed before the members are destroyed, so the app's manager keeps no
    // pointers to them.
    ~CheckboxSliderTest() override
    {
        app.widgetManager->RemoveWidget(&slider);
        app.widgetManager->RemoveWidget(&box);
    }

    // Presses, drags through the points and releases, in screen coordinates.
    void Drag(std::vector<Point> points)
    {
        WidgetManager& manager = *app.widgetManager;
        // The move before the press puts the widget under the mouse. The moves between press and
        // release then count as drags.
        manager.MouseMove(points.front().x, points.front().y);
        manager.MouseDown(points.front().x, points.front().y, 1);
        for (size_t i = 1; i < points.size(); ++i) {
            manager.MouseMove(points[i].x, points[i].y);
        }
        manager.MouseUp(points.back().x, points.back().y, 1);
    }

    SteppedApp app;
    Recorder recorder;
    MemoryImage thumb;
    Slider slider{nullptr, &thumb, 7, &recorder};
    Checkbox box{nullptr, nullptr, 3, &recorder};
};

} // namespace

TEST_F(CheckboxSliderTest, ClicksToggleAndAlwaysReportWhileSetCheckedReportsOnlyWhenTold)
{
    // The second argument decides whether the listener is told; clicks always tell it.
    box.SetChecked(true, false);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(recorder.Take(), Events{});
    box.SetChecked(true, true);
    EXPECT_EQ(recorder.Take(), Events{"box 3 on"}) << "told even when nothing changed";
    app.widgetManager->MouseDown(12, 12, -1);
    app.widgetManager->MouseUp(12, 12, -1);
    app.widgetManager->MouseDown(12, 12, 1);
    app.widgetManager->MouseUp(12, 12, 1);
    EXPECT_EQ(recorder.Take(), (Events{"box 3 off", "box 3 on"})) << "any button toggles";
    EXPECT_TRUE(box.wantsHandCursor);
}

// The value changes on the press itself, but the listener waits for the release.
TEST_F(CheckboxSliderTest, TrackClickJumpsAtOnceAndReportsOnlyOnRelease)
{
    // The track is 220 long and the thumb 20: a press at a quarter of the track puts the thumb's left
    // edge at 55 (x 155 on the screen).
    app.widgetManager->MouseDown(155, 55, 1);
    EXPECT_DOUBLE_EQ(slider.value, 0.25);
    EXPECT_EQ(recorder.Take(), Events{});
    app.widgetManager->MouseUp(155, 55, 1);
    EXPECT_EQ(recorder.Take(), Events{Moved(0.25)});
    EXPECT_FALSE(slider.dragging);
}

TEST_F(CheckboxSliderTest, DraggingTheThumbReportsEachChangeOnceAndStopsAtTheEnds)
{
    // The thumb at 0 spans x 100..119; taken at 5 from its edge. Each drag point moves the edge to
    // (x - 100 - 5) of the 200 it can travel.
    Drag({{105, 55}, {125, 55}, {125, 56}, {145, 55}, {500, 55}, {600, 55}, {-50, 55}});
    EXPECT_EQ(recorder.Take(), (Events{Moved(0.1), Moved(0.2), Moved(1.0), Moved(0.0), Moved(0.0)}))
        << "no report while the value stays; the release reports the last value again";

    slider.SetValue(0.5);
    // The thumb at 0.5 spans x 200..219.
    Drag({{210, 55}, {210, 58}});
    EXPECT_EQ(recorder.Take(), Events{Moved(0.5)}) << "a drag without a change reports only on the release";
}

TEST_F(CheckboxSliderTest, SetValueClampsWithoutReporting)
{
    // Values above 1 and below 0 are clamped to the ends; values in range are kept.
    for (const auto& [given, kept] : {std::pair{1.5, 1.0}, {-1.0, 0.0}, {0.3, 0.3}}) {
        slider.SetValue(given);
        EXPECT_DOUBLE_EQ(slider.value, kept) << given;
    }
    EXPECT_EQ(recorder.Take(), Events{});
}

TEST_F(CheckboxSliderTest, CursorOpensOverTheThumbAndWhileDragging)
{
    slider.SetValue(0.5);
    app.widgetManager->MouseMove(150, 55);
    // The cursor numbers are the ones SteppedApp records for the manager's cursor requests.
    EXPECT_EQ(app.cursorNumber, 0) << "over the track";
    app.widgetManager->MouseMove(205, 55);
    EXPECT_EQ(app.cursorNumber, 2) << "over the thumb";
    app.widgetManager->MouseDown(205, 55, 1);
    app.widgetManager->MouseMove(700, 200);
    EXPECT_EQ(app.cursorNumber, 2) << "leaving while dragging keeps it";
    app.widgetManager->MouseUp(700, 200, 1);
    EXPECT_EQ(app.cursorNumber, 0);
}

TEST_F(CheckboxSliderTest, SlidersWithoutThumbOrRoomToTravelStayCalm)
{
    Slider bare(nullptr, nullptr, 7, &recorder);
    // A zero-length slider with no thumb must not change its value when dragged.
    bare.Resize(0, 0, 0, 10);
    bare.MouseDown(0, 5, 1);
    bare.MouseDrag(40, 5);
    EXPECT_DOUBLE_EQ(bare.value, 0.0) << "no length: no fraction";
    MemoryImage wide;
    wide.Create(50, 10);
    Slider full(nullptr, &wide, 7, &recorder);
    full.Resize(0, 0, 50, 10);
    full.MouseDown(10, 5, 1);
    ASSERT_TRUE(full.dragging);
    full.MouseDrag(30, 5);
    EXPECT_DOUBLE_EQ(full.value, 0.0) << "a thumb as long as the track cannot travel";
    MemoryImage narrowTrack;
    narrowTrack.Create(2, 10);
    // A 2-wide track image on a 40-long slider, with no thumb and no listener; the test only
    // requires that drawing finishes.
    Slider thin(&narrowTrack, nullptr, 7, nullptr);
    thin.Resize(0, 0, 40, 10);
    MemoryImage screen;
    screen.Create(40, 10);
    Graphics g(&screen);
    thin.Draw(&g);
}

TEST(SliderDrawTest, TrackCapsOnceAndMiddleCellsClippedBetweenThem)
{
    // A 90 x 10 track: a red start cap, a green middle and a clear end cap, 30 each. On a 200 slider
    // the middle is drawn 5 times from x 30, clipped to x 30..169, so nothing green shows under the clear
    // end cap.
    MemoryImage track;
    // The third block is fully transparent, so any green drawn under the end cap would show
    // through it.
    FillBlocks(track, 30, 10, {0xFFFF0000, 0xFF00FF00, 0x00000000});
    Slider slider(&track, nullptr, 1, nullptr);
    // The slider is 14 high and the track 10, so the track sits at rows 2..11.
    slider.Resize(0, 0, 200, 14);
    MemoryImage screen;
    screen.Create(220, 14);
    Graphics g(&screen);
    slider.Draw(&g);
    auto pixel = [&](int x, int y) { return screen.GetBits()[y * screen.width + x]; };
    EXPECT_TRUE(Shows(pixel(0, 2), 0xFFFF0000));
    EXPECT_TRUE(Shows(pixel(29, 11), 0xFFFF0000));
    EXPECT_EQ(pixel(0, 1), 0u) << "centred across: (14 - 10) / 2 = 2";
    EXPECT_TRUE(Shows(pixel(30, 2), 0xFF00FF00));
    EXPECT_TRUE(Shows(pixel(169, 2), 0xFF00FF00));
    // The end cap starts at 200 - 30 = 170, so x 170..179 lies under the clear cap and must stay
    // empty.
    EXPECT_EQ(pixel(170, 2), 0u);
    EXPECT_EQ(pixel(179, 2), 0u);
}

TEST(SliderDrawTest, ThumbAlongTheTrackCentredAcrossIt)
{
    MemoryImage thumb;
    // A solid 6 x 4 blue thumb.
    FillBlocks(thumb, 6, 4, {0xFF0000FF});
    MemoryImage screen;
    screen.Create(20, 40);
    Graphics g(&screen);
    auto pixel = [&](int x, int y) { return screen.GetBits()[y * screen.width + x]; };

    Slider vertical(nullptr, &thumb, 1, nullptr);
    vertical.horizontal = false;
    vertical.Resize(0, 0, 10, 40);
    vertical.Draw(&g);
    // At value 0 the thumb covers x 2..7 and y 0..3, which the next three checks probe at its
    // corners and just outside.
    EXPECT_TRUE(Shows(pixel(2, 0), 0xFF0000FF)) << "at value 0 the thumb sits at the top, (10 - 6) / 2 across";
    EXPECT_TRUE(Shows(pixel(7, 3), 0xFF0000FF));
    EXPECT_EQ(pixel(1, 0), 0u);
    EXPECT_EQ(pixel(2, 4), 0u);

    // Cleared so the second draw is not mixed with the first.
    screen.Clear();
    vertical.SetValue(0.5);
    vertical.Draw(&g);
    EXPECT_TRUE(Shows(pixel(2, 18), 0xFF0000FF)) << "(40 - 4) x 0.5 = 18";
    EXPECT_EQ(pixel(2, 17), 0u);
}

TEST(CheckboxDrawTest, ImagesSheetOrAPlainBoxWithACross)
{
    MemoryImage unticked;
    FillBlocks(unticked, 4, 4, {0xFF111111});
    MemoryImage ticked;
    FillBlocks(ticked, 4, 4, {0xFF222222});
    MemoryImage sheet;
    FillBlocks(sheet, 4, 4, {0xFF333333, 0xFF444444});
    MemoryImage screen;
    screen.Create(6, 6);
    Graphics g(&screen);
    // Clears the screen, sets the state without telling any listener, draws, and returns the
    // top-left pixel.
    auto drawn = [&](Checkbox& box, bool on) {
        screen.Clear();
        box.SetChecked(on, false);
        box.Draw(&g);
        return screen.GetBits()[0];
    };

    Checkbox images(&unticked, &ticked, 1, nullptr);
    EXPECT_TRUE(Shows(drawn(images, false), 0xFF111111));
    EXPECT_TRUE(Shows(drawn(images, true), 0xFF222222));
    // A single sheet image plus source rectangles: each state is cut from its own half.
    Checkbox cut(&sheet, nullptr, 1, nullptr);
    cut.untickedSource = Rect(0, 0, 4, 4);
    cut.tickedSource = Rect(4, 0, 4, 4);
    EXPECT_TRUE(Shows(drawn(cut, false), 0xFF333333));
    EXPECT_TRUE(Shows(drawn(cut, true), 0xFF444444));
    Checkbox onlyTicked(nullptr, &ticked, 1, nullptr);
    EXPECT_EQ(drawn(onlyTicked, true), 0u) << "one image without source rectangles draws nothing";

    // With no images the box is drawn: a white frame, a grey fill, and a yellow cross when
    // checked.
    Checkbox plain(nullptr, nullptr, 1, nullptr);
    plain.Resize(0, 0, 6, 6);
    drawn(plain, true);
    auto pixel = [&](int x, int y) { return screen.GetBits()[y * screen.width + x]; };
    // Lines draw a full channel as 254.
    const uint32_t check = 0xFFFEFE00;
    EXPECT_TRUE(Shows(pixel(0, 0), 0xFFFFFFFF)) << "the frame";
    EXPECT_TRUE(Shows(pixel(5, 5), 0xFFFFFFFF));
    EXPECT_TRUE(Shows(pixel(2, 1), 0xFF505050)) << "the fill";
    // The first stroke covers the diagonal (1, 1) to (4, 4) inside the frame.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(pixel(i, i), check) << "the first stroke, " << i;
    }
    EXPECT_EQ(pixel(5, 1), check) << "the second stroke starts on the frame";
    EXPECT_EQ(pixel(1, 4), check);
    // Unchecked keeps the grey fill where the cross was.
    drawn(plain, false);
    EXPECT_TRUE(Shows(pixel(2, 2), 0xFF505050));
}
