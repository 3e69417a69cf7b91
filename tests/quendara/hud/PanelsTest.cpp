// The heads-up panels: counters that land in a fixed time whatever the amount, and the progress bar that
// follows the raw progress, fills in a fixed time and never shows more than full.
#include "core/StringUtils.h"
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
