// The black fade of a screen change: on top of everything for 0.2 seconds, then out of the tree, its
// callback run once and the fader deleted after the update.
#include "widgets/FullscreenFadder.h"

#include "display/DDImage.h"
#include "graphics/Graphics.h"
#include "support/CountedCallback.h"
#include "support/SteppedApp.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;

// A plain widget that paints its rectangle, and its overlay, in one colour and counts its clicks.
class Panel : public Tolm::Widget
{
public:
    Panel(Tolm::Rect rect, uint32_t color) : color(color) { ResizeRect(rect); }

    void Draw(Tolm::Graphics* g) override
    {
        if (overlayPriority > 0) {
            DeferOverlay(overlayPriority);
            return;
        }
        DrawOverlay(g);
    }
    using Widget::DrawOverlay;
    void DrawOverlay(Tolm::Graphics* g) override
    {
        g->SetColor(Tolm::Color::FromPacked(color, true));
        g->FillRect(0, 0, width, height);
    }
    using Widget::MouseDown;
    void MouseDown(int, int, int, int) override { ++clicks; }

    uint32_t color;
    int overlayPriority = 0;
    int clicks = 0;
};

class FullscreenFadderTest : public testing::Test
{
protected:
    FullscreenFadderTest()
    {
        screen.Create(800, 600);
        app.widgetManager->screenImage = &screen;
        app.widgetManager->AddWidget(&background);
    }
    ~FullscreenFadderTest() override
    {
        app.widgetManager->RemoveAllWidgets(false, false);
        app.widgetManager->screenImage = nullptr;
    }

    uint32_t Pixel(int x, int y) { return screen.GetBits()[y * screen.width + x]; }

    SteppedApp app;
    Tolm::DDImage screen;
    Panel background{Tolm::Rect(0, 0, 800, 600), kWhite};
};

} // namespace

TEST_F(FullscreenFadderTest, FadeOutRunsItsCallbackOnceAfterLeavingTheTreeAndIsDeletedAfterTheUpdate)
{
    int invoked = 0;
    int deleted = 0;
    bool inTreeWhenRun = true;
    // The fader is declared before it is built so that the callback's lambda can capture it by
    // reference and, when run, ask the manager whether the fader is still in the tree.
    FullscreenFadder* fader = nullptr;
    // Alpha rises by 0.05 a frame: 10 frames give 0.5, 19 frames stay below 1, and the 20th frame
    // ends the fade, running the callback once and deleting it.
    fader = new FullscreenFadder(false, std::make_unique<CountedCallback>(invoked, deleted, [&] {
                                     inTreeWhenRun = app.widgetManager->HasWidget(fader);
                                 }));
    EXPECT_EQ(fader->alpha, 0.0f);
    EXPECT_EQ(fader->GetRect(), Tolm::Rect(0, 0, 800, 600));
    app.Frames(10);
    EXPECT_NEAR(fader->alpha, 0.5f, 1e-5f);
    app.Frames(9);
    EXPECT_EQ(invoked, 0);
    EXPECT_LT(fader->alpha, 1.0f);
    app.Frame();
    EXPECT_EQ(invoked, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(inTreeWhenRun);
    // Only the background remains, because the fader added itself to the tree and removed itself
    // again without any call from the test.
    EXPECT_EQ(app.widgetManager->GetChildren().size(), 1u);
    EXPECT_TRUE(app.safeDeleteList.empty()) << "deleted at the end of the update";
}

TEST_F(FullscreenFadderTest, FaderComesOnTopAndTakesEveryClickWhileItLives)
{
    Panel button(Tolm::Rect(100, 100, 50, 50), kRed);
    app.widgetManager->AddWidget(&button);
    // Constructed with true, the fader covers the screen in black from its first draw (see the
    // cursor test). Constructed with false, it starts at alpha 0. The test never deletes it: it
    // leaves the tree and is deleted at the end of its fade.
    new FullscreenFadder(true);
    // The press lands on the fader, the widget added last, so the button beneath it counts
    // nothing.
    app.widgetManager->MouseDown(120, 120, 1);
    app.widgetManager->MouseUp(120, 120, 1);
    EXPECT_EQ(button.clicks, 0) << "the button was there first and lies below the fader";
    // After the 20 frames the fader is gone, so the same press now reaches the button.
    app.Frames(20);
    app.widgetManager->MouseDown(120, 120, 1);
    EXPECT_EQ(button.clicks, 1);
    app.widgetManager->MouseUp(120, 120, 1);
    app.widgetManager->RemoveWidget(&button);
}

TEST_F(FullscreenFadderTest, BlackCoverIsAnOverlayBelowTheCursor)
{
    Panel cursor(Tolm::Rect(10, 10, 4, 4), kRed);
    cursor.overlayPriority = 10;
    app.widgetManager->AddWidget(&cursor);
    new FullscreenFadder(true);
    // The cursor was added before the fader, but its overlay of priority 10 is drawn after the
    // fader's black cover, so its red stays visible.
    app.widgetManager->DrawScreen();
    EXPECT_EQ(Pixel(300, 300), kBlack);
    EXPECT_EQ(Pixel(10, 10), kRed);
    app.Frames(20);
    // DrawScreen draws only dirty widgets, so the whole screen must be invalidated for the white
    // background to replace the black.
    app.widgetManager->InvalidateAll();
    app.widgetManager->DrawScreen();
    EXPECT_EQ(Pixel(300, 300), kWhite);
    app.widgetManager->RemoveWidget(&cursor);
}

TEST_F(FullscreenFadderTest, FaderDeletedBeforeItsEndDeletesItsCallbackWithoutRunningIt)
{
    int invoked = 0;
    int deleted = 0;
    auto* fader = new FullscreenFadder(true, std::make_unique<CountedCallback>(invoked, deleted));
    app.Frames(5);
    // Removing and deleting the fader before its 20 frames must destroy the callback (deleted
    // becomes 1) without ever invoking it.
    app.widgetManager->RemoveWidget(fader);
    delete fader;
    EXPECT_EQ(invoked, 0);
    EXPECT_EQ(deleted, 1);
}
