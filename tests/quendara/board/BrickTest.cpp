// Bricks on the core time: slides and jumps queued in order, barriers and delays, fades, hiding and
// showing, the press pulse, the live bonus's frames and wildcard, and what each kind pays.
#include "BoardFixture.h"
#include "board/BoardFactory.h"
#include "board/BrickBonusLive.h"
#include "board/BrickGold.h"
#include "bricks/BrickHelper.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

#include <memory>

namespace {

class BrickTest : public BoardFixture
{
protected:
    // One frame: the core time moves on by one update and the brick takes its step.
    void Step(BrickBase& brick)
    {
        // The core time moves before the brick updates, so each Step is one 10 ms update as the
        // brick's moves and fades see it.
        Frame();
        brick.Update(1.0f);
    }

    // Each test gets a fresh brick of type 5; the fade and pulse tests reach its fields through a
    // static cast to BrickLiveGfx.
    std::unique_ptr<BrickBase> brick = CreateBrick(5);
};

TEST_F(BrickTest, AThirtySixPixelSlideTakesTwelveUpdatesAndGetOffsetGivesTheTarget)
{
    brick->SetOffsetX(36, true);
    // GetOffsetX gives the target at once, while offsetX is the drawn offset and stays 0 until
    // updates move it: 36 pixels at 3 per update take 12 updates.
    EXPECT_EQ(brick->GetOffsetX(), 36);
    EXPECT_EQ(brick->offsetX, 0);
    EXPECT_TRUE(brick->IsAnimating());
    // 300 pixels a second: 3 pixels per 10 ms update.
    for (int update = 1; update <= 12; ++update) {
        EXPECT_TRUE(brick->IsAnimating()) << update;
        Step(*brick);
        EXPECT_FLOAT_EQ(brick->offsetX, 3.0f * float(update)) << update;
    }
    EXPECT_FALSE(brick->IsAnimating());
}

TEST_F(BrickTest, MovesRunInTheOrderAskedWhenABarrierSeparatesThem)
{
    brick->SetOffsetX(36, true);
    // Visual state 6 is the barrier; the jump after it, asked with false, lands in a single update
    // once released, as the test without a barrier shows.
    brick->SetVisualState(6, false);
    brick->SetOffsetY(-36, false);
    // The jump waits behind the barrier while the slide runs, then lands within the slide's last update.
    const float expectedY[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -36};
    for (int update = 1; update <= 12; ++update) {
        Step(*brick);
        EXPECT_FLOAT_EQ(brick->offsetX, 3.0f * float(update)) << update;
        EXPECT_FLOAT_EQ(brick->offsetY, expectedY[update - 1]) << update;
    }
    EXPECT_FALSE(brick->IsAnimating());
}

TEST_F(BrickTest, WithoutABarrierMovesRunSideBySideAndAJumpLandsInOneUpdate)
{
    brick->SetOffsetX(36, true);
    // With nothing between them, the slide takes its first 3-pixel step and the 300-pixel jump
    // lands whole in the same update.
    brick->SetOffsetY(300, false);
    Step(*brick);
    EXPECT_FLOAT_EQ(brick->offsetX, 3);
    EXPECT_FLOAT_EQ(brick->offsetY, 300);
}

TEST_F(BrickTest, ADelayHoldsTheMovesBehindIt)
{
    // Five and a half updates: the slides start in the sixth.
    brick->StartEffect(6, 0.055f, false);
    // AddOffsetX adds to the target, so 0 - 36 shows as -36 at once though the slide is still
    // held.
    brick->AddOffsetX(-36);
    EXPECT_EQ(brick->GetOffsetX(), -36);
    for (int update = 1; update <= 6; ++update) {
        Step(*brick);
        // Once the delay runs out the slide moves 3 pixels per update, so the sixth update leaves
        // -3.
        EXPECT_FLOAT_EQ(brick->offsetX, update < 6 ? 0.0f : -3.0f) << update;
    }
}

TEST_F(BrickTest, AHiddenBrickStaysAnimatingAndDrawsNothingUntilShown)
{
    brick->SetVisualState(4, false);
    Tolm::MemoryImage canvas;
    canvas.Create(800, 600);
    canvas.Clear();
    Tolm::Graphics g(&canvas);
    // Cell (0, 0) puts the brick at pixel (112, 70); the probe reads the centre of its 36-pixel
    // square on the 800-wide canvas.
    brick->SetCell(0, 0);
    // Hidden by state 4, the brick still counts as animating through a whole second of updates.
    for (int update = 0; update < 100; ++update) {
        Step(*brick);
        EXPECT_TRUE(brick->IsAnimating());
    }
    EXPECT_TRUE(brick->Draw(g));
    EXPECT_EQ(canvas.GetBits()[(70 + 18) * 800 + 112 + 18], 0u);

    // State 5 shows it: IsAnimating is already false while the fade mode is kFadingIn, and a
    // single step ends the fade.
    brick->SetVisualState(5, false);
    EXPECT_FALSE(brick->IsAnimating());
    auto* gfx = static_cast<BrickLiveGfx*>(brick.get());
    EXPECT_EQ(gfx->fadeMode, BrickLiveGfx::kFadingIn);
    Step(*brick);
    EXPECT_EQ(gfx->fadeMode, BrickLiveGfx::kFadeNone);
}

TEST_F(BrickTest, AFadeQueuedBehindADelayStartsFromTheAlphaItFinds)
{
    auto* gfx = static_cast<BrickLiveGfx*>(brick.get());
    // Hidden, then a 0.1 s delay, then a 0.5 s fade in: after the delay's 10 updates alpha is
    // still near 0, 25 updates into the fade it is near half, and 30 more pass the fade's end.
    brick->SetVisualState(4, false);
    brick->StartEffect(6, 0.1f, false);
    brick->StartEffect(1, 0.5f, false);
    for (int update = 0; update < 10; ++update) {
        Step(*brick);
    }
    EXPECT_LE(gfx->alpha, 0.021f);
    for (int update = 0; update < 25; ++update) {
        Step(*brick);
    }
    EXPECT_NEAR(gfx->alpha, 0.5f, 0.03f);
    for (int update = 0; update < 30; ++update) {
        Step(*brick);
    }
    EXPECT_EQ(gfx->alpha, 1.0f);
    EXPECT_EQ(gfx->fadeMode, BrickLiveGfx::kFadeNone);
    EXPECT_FALSE(brick->IsAnimating());
}

TEST_F(BrickTest, SetCellStopsAFadeWhereItIs)
{
    auto* gfx = static_cast<BrickLiveGfx*>(brick.get());
    // Effect 2 over 0.2 s: 10 updates are half its length, so alpha sits near 0.5.
    brick->StartEffect(2, 0.2f, false);
    for (int update = 0; update < 10; ++update) {
        Step(*brick);
    }
    const float halfway = gfx->alpha;
    EXPECT_NEAR(halfway, 0.5f, 0.03f);
    // Moving the brick freezes alpha where it was and leaves it faded out; the pixel position is
    // 112 + 36 per column and 70 + 36 per row.
    brick->SetCell(3, 4);
    Step(*brick);
    EXPECT_EQ(gfx->alpha, halfway);
    EXPECT_EQ(gfx->fadeMode, BrickLiveGfx::kFadedOut);
    EXPECT_EQ(brick->pixelX, 112 + 3 * 36);
    EXPECT_EQ(brick->pixelY, 70 + 4 * 36);
}

TEST_F(BrickTest, ThePressPulseLastsTwentyUpdatesAndAnotherPressShortensIt)
{
    auto* gfx = static_cast<BrickLiveGfx*>(brick.get());
    // State 3 is the press; the loop counts updates until the pulse falls back to 0, capped at
    // 100.
    brick->SetVisualState(3, false);
    int updates = 0;
    while (gfx->pulse > 0 && updates < 100) {
        Step(*brick);
        ++updates;
    }
    // From 0.05 to 1.0 in steps of 0.05, the press itself counting as the first.
    EXPECT_GE(updates, 19);
    EXPECT_LE(updates, 20);
    // Press, step, press again: shorter starts at 1 to count that step, and the whole still ends
    // sooner than one pulse.
    brick->SetVisualState(3, false);
    Step(*brick);
    brick->SetVisualState(3, false);
    int shorter = 1;
    while (gfx->pulse > 0 && shorter < 100) {
        Step(*brick);
        ++shorter;
    }
    EXPECT_LT(shorter, updates);
}

TEST_F(BrickTest, TheLiveBonusIsAWildcardThatPlaysItsCelsAndWraps)
{
    BrickBonusLive plus;
    EXPECT_TRUE(plus.HasFlag(kBrickWildcard));
    // The frame moves once every 8 Animate calls; sampling each eighth of 72 ticks gives frames 1
    // to 7, a wrap to 0, then 1.
    EXPECT_EQ(plus.ticksPerFrame, 8);
    std::vector<int> frames;
    for (int tick = 1; tick <= 8 * 9; ++tick) {
        plus.Animate();
        if (tick % 8 == 0) {
            frames.push_back(plus.frame);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    EXPECT_FALSE(CreateBrick(27)->HasFlag(kBrickWildcard));
}

// An animation record without a delay would divide by zero on every update.
TEST_F(BrickTest, ALiveBonusWithoutAFrameDelayStepsEveryUpdate)
{
    Tolm::Image* image = nullptr;
    ASSERT_TRUE(GetBrickImage(kBrickLiveBonus, image));
    // The frame delay is read when the brick is made: 0 gives one tick per frame, and putting 8
    // back afterwards does not change this brick.
    image->animation->frameDelay = 0;
    BrickBonusLive plus;
    image->animation->frameDelay = 8;
    EXPECT_EQ(plus.ticksPerFrame, 1);
    plus.Animate();
    plus.Animate();
    EXPECT_EQ(plus.frame, 2);
}

TEST_F(BrickTest, EachKindPaysItsOwnResourceAsTheValueStoodAtItsMaking)
{
    // Types 1 to 10 pay gold, 11 to 18 food and 19 to 26 supplies, each range starting at 2; types
    // 0, 27 and 32 pay nothing.
    const struct
    {
        int type;
        int gold;
        int food;
        int supplies;
    } cases[] = {{0, 0, 0, 0},  {1, 2, 0, 0},  {10, 8, 0, 0}, {11, 0, 2, 0}, {18, 0, 6, 0},
                 {19, 0, 0, 2}, {26, 0, 0, 6}, {27, 0, 0, 0}, {32, 0, 0, 0}};
    for (const auto& c : cases) {
        auto made = CreateBrick(c.type);
        EXPECT_EQ(made->GetType(), c.type);
        EXPECT_EQ(made->GetGoldValue(), c.gold) << c.type;
        EXPECT_EQ(made->GetFoodValue(), c.food) << c.type;
        EXPECT_EQ(made->GetSuppliesValue(), c.supplies) << c.type;
    }
    auto before = CreateBrick(3);
    // The cost is read when a brick is made: the brick made before keeps 3, the one made after
    // pays 40, and so does its clone.
    app.SetIntProperty("set_cost_gold3", 40);
    auto after = CreateBrick(3);
    EXPECT_EQ(before->GetGoldValue(), 3);
    EXPECT_EQ(after->GetGoldValue(), 40);
    EXPECT_EQ(after->Clone()->GetGoldValue(), 40);
}

TEST_F(BrickTest, UnknownTypesAndTheEmptyPlaceNeverMoveOrDraw)
{
    // Out-of-range types come back as type 0 like 0 itself: the target offset is stored, but
    // nothing animates and Draw returns false.
    for (int type : {-1, 0, 33, 64}) {
        auto empty = CreateBrick(type);
        EXPECT_EQ(empty->GetType(), 0);
        empty->SetOffsetX(10, true);
        EXPECT_FALSE(empty->IsAnimating());
        EXPECT_EQ(empty->GetOffsetX(), 10);
        Tolm::MemoryImage canvas;
        canvas.Create(8, 8);
        Tolm::Graphics g(&canvas);
        EXPECT_FALSE(empty->Draw(g));
    }
}

TEST_F(BrickTest, AClonedBrickKeepsItsFieldsButNotItsModules)
{
    // Flags, pixel position and target offset carry over to the clone, but its drawn offsetX is 0
    // and it has no modules, so the slide does not go with it.
    brick->SetFlag(1);
    brick->SetCell(2, 3);
    brick->SetOffsetX(18, true);
    auto copy = brick->Clone();
    EXPECT_EQ(copy->GetType(), 5);
    EXPECT_EQ(copy->flags, 1u);
    EXPECT_EQ(copy->pixelX, brick->pixelX);
    EXPECT_EQ(copy->GetOffsetX(), 18);
    EXPECT_EQ(copy->offsetX, 0);
    EXPECT_EQ(dynamic_cast<BrickLive*>(copy.get())->FirstModule(), nullptr);
    EXPECT_NE(dynamic_cast<BrickGold*>(copy.get()), nullptr);
}

} // namespace
