// The heads-up panels: counters that land in a fixed time whatever the amount, and the progress bar that
// follows the raw progress, fills in a fixed time and never shows more than full.
#include "core/StringUtils.h"
#include "effects/ParticleConfigManager.h"
#include "effects/ParticleEmitter.h"
#include "graphics/Graphics.h"
#include "hud/TimerPanel.h"
#include "hud/TopPanel.h"
#include "platform/FileSystem.h"
#include "profile/UserProfile.h"
#include "quendara/windows/ScreensFixture.h"
#include "support/DrawLog.h"
#include "support/TempFolder.h"
#include "tolm/widgets/PlacedFont.h"
#include "widgets/WidgetManager.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

template <typename T>
void DeleteSingleton()
{
    delete T::RegisteredInstance();
}

} // namespace

class PanelsTest : public ScreensTest
{
protected:
    // The profile the top panel reads makes its folder in the current one.
    PanelsTest() : testsFolder(Platform::CurrentFolder())
    {
        Platform::SetCurrentFolder(temp.Path());
        topBack = Picture("PANEL_TOP_BACK", 600, 60);
        timerBack = Picture("PANEL_TIMER_BACK", 80, 400);
        timerFill = Picture("PANEL_TIMER_PROGRESS", 30, 300);
    }
    ~PanelsTest() override
    {
        DeleteSingleton<TopPanel>();
        DeleteSingleton<TimerPanel>();
        DeleteSingleton<UserProfile>();
        Platform::SetCurrentFolder(testsFolder);
    }

    TempFolder temp;
    std::string testsFolder;
    Tolm::Image* topBack = nullptr;
    Tolm::Image* timerBack = nullptr;
    Tolm::Image* timerFill = nullptr;

    // Advances a value by whole update periods; true when it has landed on its target.
    static bool Steps(LiveValue& value, int count)
    {
        for (int i = 0; i < count; ++i) {
            value.Update(1.0f);
        }
        return value.current == value.target;
    }
};

TEST_F(PanelsTest, AnyAmountLandsInFortyUnitsAndTheScoreInFifty)
{
    for (int amount : {1, 1000, -250}) {
        TopPanel* panel = TopPanel::Instance();
        panel->AddGold(amount);
        EXPECT_EQ(panel->GetGold(), amount) << "the getter gives the target at once";
        EXPECT_FALSE(Steps(panel->gold, 39)) << amount;
        EXPECT_NEAR(panel->gold.current, float(amount) * 39 / 40, 0.001f * std::abs(amount)) << amount;
        EXPECT_TRUE(Steps(panel->gold, 2)) << amount;
        panel->AddScore(amount);
        EXPECT_FALSE(Steps(panel->score, 49)) << amount;
        EXPECT_TRUE(Steps(panel->score, 2)) << amount;
        DeleteSingleton<TopPanel>();
    }
}

TEST_F(PanelsTest, ASecondAdditionRetimesFromTheDistanceLeft)
{
    TopPanel* panel = TopPanel::Instance();
    panel->AddFood(100);
    Steps(panel->food, 20);
    panel->AddFood(100);
    // 150 left, at 150 x 0.025 a unit.
    EXPECT_FLOAT_EQ(panel->food.speed, 3.75f);
    EXPECT_EQ(panel->GetFood(), 200);
}

TEST_F(PanelsTest, TheTopPanelIsOnScreenUntilFullyHidden)
{
    TopPanel* panel = TopPanel::Instance();
    EXPECT_FALSE(panel->IsOnScreen()) << "it starts hidden above the screen";
    panel->SetShown(true, true);
    panel->UpdateFraction(1.0f);
    EXPECT_TRUE(panel->IsOnScreen()) << "1.5 px below hidden";
    EXPECT_EQ(panel->y, -58) << "-58.5 truncated toward zero";
    panel->SetShown(true, false);
    EXPECT_EQ(panel->slide.current, 5.0f);
    EXPECT_EQ(panel->x, (app->width - 600) / 2);
}

TEST_F(PanelsTest, FromEmptyAnyGoalFillsTheBarInThreeHundredUnits)
{
    for (float goal : {1.0f, 84.0f, 5000.0f}) {
        TimerPanel* panel = TimerPanel::Instance();
        panel->Reset();
        panel->SetGoal(goal);
        panel->AddProgress(goal);
        panel->SyncDisplay();
        EXPECT_FALSE(Steps(panel->displayed, 299)) << goal;
        EXPECT_NEAR(panel->GetDisplayedFraction(), 299.0f / 300, 0.0001f) << goal;
        EXPECT_TRUE(Steps(panel->displayed, 2)) << goal;
        EXPECT_EQ(panel->GetDisplayedFraction(), 1.0f) << goal;
        DeleteSingleton<TimerPanel>();
    }
}

TEST_F(PanelsTest, TheDisplayFollowsTheProgressAndTheFractionsStopAtFull)
{
    TimerPanel* panel = TimerPanel::Instance();
    panel->SetGoal(10);
    panel->AddProgress(4);
    panel->AdvanceDisplay(6);
    EXPECT_EQ(panel->displayed.target, 4.0f) << "not past the progress";
    panel->AddProgress(20);
    panel->AdvanceDisplay(30);
    EXPECT_EQ(panel->displayed.target, 10.0f) << "not past the goal";
    panel->SyncDisplay();
    EXPECT_EQ(panel->displayed.target, 24.0f) << "syncing may pass the goal";
    panel->SetProgressFraction(0.5f);
    EXPECT_EQ(panel->displayed.current, 5.0f);
    panel->AddProgress(100);
    EXPECT_EQ(panel->GetProgressFraction(), 1.0f);
}

TEST_F(PanelsTest, AGoalOfZeroOrLessIsAFullBarFilledAtSpeedOne)
{
    for (float goal : {0.0f, -3.0f}) {
        TimerPanel* panel = TimerPanel::Instance();
        panel->SetGoal(goal);
        if (goal == 0.0f) {
            EXPECT_EQ(panel->displayed.speed, 1.0f);
        }
        EXPECT_EQ(panel->GetProgressFraction(), 1.0f) << goal;
        EXPECT_EQ(panel->GetDisplayedFraction(), 1.0f) << goal;
        DeleteSingleton<TimerPanel>();
    }
}

TEST_F(PanelsTest, TheBarPointAndTheParticleLineFollowTheFill)
{
    TimerPanel* panel = TimerPanel::Instance();
    panel->SetShown(true, false);
    panel->SetGoal(10);
    panel->UpdateFraction(1.0f);
    EXPECT_EQ(panel->GetBarX(), 8.0f + 48.0f);
    EXPECT_EQ(panel->GetBarLevelY(), 71.0f + 64.0f + 300.0f) << "an empty bar: the bottom of the slot";
    EXPECT_TRUE(panel->emitter->IsStopped()) << "nothing emits at 0";
    panel->SetProgressFraction(0.5f);
    panel->UpdateFraction(1.0f);
    EXPECT_EQ(panel->GetBarLevelY(), 71.0f + 64.0f + 150.0f);
    EXPECT_FALSE(panel->emitter->IsStopped());
    EXPECT_EQ(panel->emitter->currentY, 64.0f + 150.0f);
}

// Hidden above the screen, the top panel slides down to y 5 at 1.5 pixels an update period: 65 pixels take
// 43.3 periods, so it lands in the 44th.
TEST_F(PanelsTest, TheTopPanelSlidesInAtOneAndAHalfPixelsAPeriod)
{
    TopPanel* panel = TopPanel::Instance();
    panel->SetShown(true, true);
    for (int period = 0; period < 43; ++period) {
        panel->UpdateFraction(1.0f);
    }
    EXPECT_EQ(panel->y, 4) << "-60 + 64.5";
    panel->UpdateFraction(1.0f);
    EXPECT_EQ(panel->y, 5);
    panel->SetShown(false, true);
    panel->UpdateFraction(1.0f);
    EXPECT_EQ(panel->y, 3) << "5 - 1.5, truncated toward zero";
}

// The bar and its three icons, then in white the figures: each the profile's total plus what the level has
// earned as its counter shows it (truncated, not the target), the score behind its label and the level.
TEST_F(PanelsTest, TheTopPanelShowsTheProfilesTotalsPlusTheCountersAsTheyCount)
{
    Tolm::Image* goldIcon = Picture("PANEL_TOP_GOLD", 30, 30);
    Tolm::Image* foodIcon = Picture("PANEL_TOP_FOOD", 30, 30);
    Tolm::Image* suppliesIcon = Picture("PANEL_TOP_SUPPLIES", 30, 30);
    std::vector<RecordingFont::Draw> texts;
    PlacedFont font(texts);
    resources->DeclareFont("FONT_SCORE_PANEL", font);
    app->SetStringProperty("lab_top_score", Tolm::StringToWide("Score"));
    app->SetStringProperty("lab_top_level", Tolm::StringToWide("Level"));
    UserProfile::AddGold(100);
    UserProfile::AddFood(50);
    UserProfile::AddSupplies(20);
    UserProfile::AddScore(1000);
    UserProfile::AdvanceLevel();
    UserProfile::AdvanceLevel();
    UserProfile::SetSavedCounters(7, 8, 9, 40, 0.5f);
    TopPanel* panel = TopPanel::Instance();
    // 10 more gold at 0.25 a period, 2 more food at 0.05.
    panel->AddGold(10);
    panel->AddFood(2);
    for (int period = 0; period < 19; ++period) {
        panel->UpdateFraction(1.0f);
    }

    DrawLog log(800, 600);
    Tolm::Graphics g(&log);
    panel->Draw(&g);
    const struct
    {
        Tolm::Image* image;
        float x, y;
    } images[] = {{topBack, 0, 0}, {goldIcon, 125, 12}, {foodIcon, 225, 12}, {suppliesIcon, 325, 12}};
    ASSERT_EQ(log.draws.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(log.draws[i].source, images[i].image) << i;
        EXPECT_EQ(log.draws[i].x, images[i].x) << i;
        EXPECT_EQ(log.draws[i].y, images[i].y) << i;
    }
    const struct
    {
        const char* text;
        int x;
    } figures[] = {{"111", 166}, {"58", 265}, {"29", 370}, {"Score 1040", 435}, {"Level 3", 28}};
    ASSERT_EQ(texts.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i].text, figures[i].text) << i;
        EXPECT_EQ(texts[i].x, figures[i].x) << figures[i].text;
        EXPECT_EQ(texts[i].y, 34) << figures[i].text;
        EXPECT_EQ(texts[i].color, 0xFFFFFFFFu) << figures[i].text;
    }
    EXPECT_EQ(panel->GetGold(), 17) << "the getters give the targets";
    EXPECT_EQ(panel->GetFood(), 10);
    EXPECT_EQ(panel->GetSupplies(), 9);
    EXPECT_EQ(panel->GetScore(), 40);
}

// Hidden left of the screen, the progress panel slides to x 8 at 2.5 pixels a period: 88 pixels take 35.2.
TEST_F(PanelsTest, TheProgressPanelSlidesInAtTwoAndAHalfPixelsAPeriod)
{
    TimerPanel* panel = TimerPanel::Instance();
    panel->SetShown(false, false);
    panel->UpdateFraction(1.0f);
    EXPECT_EQ(panel->x, -80);
    panel->SetShown(true, true);
    for (int period = 0; period < 35; ++period) {
        panel->UpdateFraction(1.0f);
    }
    EXPECT_EQ(panel->x, 7) << "-80 + 87.5";
    panel->UpdateFraction(1.0f);
    EXPECT_EQ(panel->x, 8);
}

// The slot's top lies 64 pixels below the panel's: half a bar of a 300-pixel fill shows its lower 150
// pixels from y 214, tinted white at an alpha that pulses with the panel's updates (205 at the first,
// 205 + 23 after 30); the front lies over it. Fully hidden, nothing is drawn; one pixel short, all of it.
TEST_F(PanelsTest, TheProgressPanelDrawsTheFillRisingFromTheSlotsBottomUnderTheFront)
{
    Tolm::Image* front = Picture("PANEL_TIMER_FRONT", 80, 400);
    TimerPanel* panel = TimerPanel::Instance();
    panel->SetShown(true, false);
    panel->SetGoal(10);
    panel->SetProgressFraction(0.5f);
    panel->UpdateFraction(1.0f);
    for (int update : {0, 30}) {
        while (panel->updateCount < update) {
            panel->Update();
        }
        DrawLog log(800, 600);
        Tolm::Graphics g(&log);
        panel->Draw(&g);
        ASSERT_EQ(log.draws.size(), 3u) << update;
        EXPECT_EQ(log.draws[0].source, timerBack);
        EXPECT_EQ(log.draws[1].source, timerFill);
        EXPECT_EQ(log.draws[1].x, 33.0f);
        EXPECT_EQ(log.draws[1].y, 214.0f);
        EXPECT_EQ(log.draws[1].sourceRect, Tolm::Rect(0, 150, 30, 150));
        EXPECT_EQ(log.draws[1].color, update == 0 ? 0xCDFFFFFFu : 0xE4FFFFFFu) << update;
        EXPECT_EQ(log.draws[2].source, front);
    }

    panel->SetShown(false, false);
    panel->UpdateFraction(1.0f);
    DrawLog hidden(800, 600);
    Tolm::Graphics g(&hidden);
    panel->Draw(&g);
    EXPECT_TRUE(hidden.draws.empty());
    panel->slide.current = -79.0f;
    panel->Draw(&g);
    EXPECT_EQ(hidden.draws.size(), 3u);
}

// The progress panel on the screen, as the player sees it at a few levels of the bar: its back at (8, 71);
// the fill, when at least a pixel of it shows, rising from the foot of the slot 64 pixels below the
// panel's top; the particle line's sparks on the top of the fill, 48 pixels in, from the first sliver of
// progress on; the front over all of it at (8, 71). The fill's alpha
// pulses with the panel's updates: 205 - trunc(-50 sin(updates / 60)).
TEST_F(PanelsTest, TheProgressPanelShowsItsBackFillSparksAndFrontInPlaceFromTheFirstSliver)
{
    Tolm::Image* front = Picture("PANEL_TIMER_FRONT", 80, 400);
    Tolm::Image* spark = Picture("GFX_PARTICLE_SPARK", 4, 4);
    temp.Write("progress_line.xml", "<particles><image_id value=\"GFX_PARTICLE_SPARK\"/><emission value=\"1000\"/>"
                                    "<lifetime value=\"-1\"/><particle_life_min value=\"0.05\"/>"
                                    "<particle_life_max value=\"0.05\"/><size_start value=\"1\"/>"
                                    "<size_end value=\"1\"/><color_start value=\"FFFFFFFF\"/>"
                                    "<color_end value=\"FFFFFFFF\"/></particles>");
    ASSERT_TRUE(ParticleConfigManager::Instance()->LoadConfig(temp.Path() + "progress_line.xml", "progress_line"));
    TimerPanel* panel = TimerPanel::Instance();
    app->widgetManager->AddWidget(panel);
    panel->SetShown(true, false);
    panel->SetGoal(10);

    struct Case
    {
        const char* name;
        float progress;
        // Pixels of the 300-pixel fill that show, and the screen y of the particle line.
        int fill;
        float lineY;
    };
    const Case cases[] = {
        {"an empty bar", 0, 0, 435},   {"a quarter of the first of ten units", 0.25f, 7, 427.5f},
        {"half the bar", 5, 150, 285}, {"a full bar", 10, 300, 135},
        {"emptied again", 0, 0, 435},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetProgressFraction(c.progress / 10);
        app->Frames(20);
        std::vector<std::string> expected{"back (8, 71)"};
        if (c.fill > 0) {
            const int alpha = 205 - int(-50.0f * std::sin(float(panel->updateCount) * 0.016666668f));
            expected.push_back(Tolm::FormatString("fill (41, %d) from (0, %d) 30 x %d, alpha %d",
                                                  71 + 64 + 300 - c.fill, 300 - c.fill, c.fill, alpha));
        }
        if (c.progress > 0) {
            expected.push_back("sparks");
        }
        expected.push_back("front (8, 71)");

        DrawLog log(800, 600);
        app->widgetManager->screenImage = &log;
        panel->dirty = true;
        app->widgetManager->DrawScreen();
        app->widgetManager->screenImage = &app->screen;
        std::vector<std::string> drawn;
        for (const DrawLog::Draw& draw : log.draws) {
            std::string seen;
            if (draw.source == timerBack || draw.source == front) {
                seen = Tolm::FormatString("%s (%g, %g)", draw.source == front ? "front" : "back", double(draw.x),
                                          double(draw.y));
            } else if (draw.source == timerFill) {
                seen = Tolm::FormatString("fill (%g, %g) from (%d, %d) %d x %d, alpha %u", double(draw.x),
                                          double(draw.y), draw.sourceRect.x, draw.sourceRect.y, draw.sourceRect.width,
                                          draw.sourceRect.height, unsigned(draw.color >> 24));
            } else if (draw.source == spark) {
                // Each is born within a few pixels of the line's middle, and they have little time to move.
                ASSERT_EQ(draw.kind, DrawLog::Kind::Matrix);
                EXPECT_NEAR(draw.x, 56.0f, 3.0f);
                EXPECT_NEAR(draw.y, c.lineY, 3.0f);
                seen = "sparks";
            } else {
                seen = "something else";
            }
            if (drawn.empty() || drawn.back() != seen) {
                drawn.push_back(seen);
            }
        }
        EXPECT_EQ(drawn, expected);
    }
    app->widgetManager->RemoveWidget(panel);
    delete ParticleConfigManager::RegisteredInstance();
}
