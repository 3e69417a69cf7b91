// The eight board and panel effects: what each draws after chosen numbers of updates and frames, when
// each ends, their random draws, and their callbacks run once or deleted unrun. Expected values are
// the effects' formulas worked out by hand in single precision.
#include "EffectResourcesTest.h"
#include "bricks/BrickBase.h"
#include "bricks/GfxBrickEffects.h"
#include "core/Random.h"
#include "effects/GfxDelay.h"
#include "effects/GfxManager.h"
#include "gameeffects/GfxCellExplode.h"
#include "gameeffects/GfxFlareFlash.h"
#include "gameeffects/GfxFlyText.h"
#include "gameeffects/GfxFlyingBrick.h"
#include "resources/ResourceLookups.h"
#include "support/CountedCallback.h"
#include "support/WatchedEffect.h"

#include <cmath>
#include <functional>

using EffectFixtures::GridImage;
using EffectFixtures::RecordingFont;

namespace {

// Fixture that keeps one effect list and drives it as the main loop does: Frames advances it,
// Drawn reads back one draw pass from the recording screen, and PassesUntilEmpty counts how many
// more passes the list survives.
class BoardEffectsTest : public EffectFixtures::EffectResourcesTest
{
protected:
    // One update, then one frame of one update period, as the main loop runs them.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The update runs before the tick in each pass, so an effect whose values reach their
            // end in a tick is only removed by the next pass's update; the expected pass counts
            // below rely on that order.
            list.UpdateEffects();
            list.TickEffects(1.0f);
        }
    }
    std::vector<std::string> Drawn()
    {
        // Cleared first so the result holds only this pass's draws and none left from earlier
        // calls.
        screen.draws.clear();
        list.DrawEffects(g);
        return screen.draws;
    }
    // The pass in which the list becomes empty, counting from the next one.
    int PassesUntilEmpty(int limit)
    {
        // Counting starts at 1 for the first pass run here: an effect that ends in the very next
        // update gives 1, and a list still holding effects after `limit` passes gives -1.
        for (int pass = 1; pass <= limit; ++pass) {
            Frames(1);
            if (list.IsEmpty()) {
                return pass;
            }
        }
        return -1;
    }

    // A 36 x 36 picture recorded under the name "brick", as the flying brick's expected draws
    // show.
    std::unique_ptr<Tolm::MemoryImage> brick = GridImage("brick", 36, 36, 2, 1);
    GfxManager list;
};

using Draws = std::vector<std::string>;

} // namespace

// The first gold brick's picture, centred on (100, 80): its 36 x 36 frame 0 stretched to 36 x the scale
// about its centre.
TEST_F(BoardEffectsTest, BrickEffectsFadeAndScaleAndEndAfterFortyOneUpdates)
{
    // `expand` picks the swell over the burst, and `updates` is how many passes run before the
    // draw is read.
    struct Case
    {
        const char* name;
        bool expand;
        int updates;
        Draws expected;
    } cases[] = {
        {"a queued swell would have a negative alpha: nothing", true, 0, {}},
        {"swell after 1 update: value 1.22",
         true,
         1,
         {"stretch gfx/brick.png 78,58 43x43 from 0,0 36x36 rgba 255,255,255,7"}},
        {"swell peaks at 1.6 with a float sine",
         true,
         20,
         {"stretch gfx/brick.png 71,51 57x57 from 0,0 36x36 rgba 255,255,255,100"}},
        {"swell at 1.9999993 has faded out", true, 40, {}},
        {"a queued burst is at value 1: sin 1",
         false,
         0,
         {"stretch gfx/brick.png 84,64 30x30 from 0,0 36x36 rgba 255,255,255,255"}},
        {"burst after 1 update: value 0.975",
         false,
         1,
         {"stretch gfx/brick.png 85,65 29x29 from 0,0 36x36 rgba 255,255,255,248"}},
        {"burst halfway", false, 20, {"stretch gfx/brick.png 91,71 17x17 from 0,0 36x36 rgba 255,255,255,127"}},
        {"burst at 0.0000004 has faded out", false, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps a failed case's leftover effect out of the next case.
        list.Clear();
        const BrickBase gold(kBrickGoldFirst);
        if (c.expand) {
            list.AddEffect(std::make_unique<GfxBrickExpand>(100, 80, gold), false);
        } else {
            list.AddEffect(std::make_unique<GfxBrickExplode>(100, 80, gold), false);
        }
        Frames(c.updates);
        EXPECT_EQ(Drawn(), c.expected);
        // The per-update step summed in float leaves the value just short of its end after 40
        // updates (1.9999993 for the swell, 0.0000004 for the burst), so a 41st update is needed:
        // queued with 0 updates the list empties after 41 passes, after 20 updates after 21.
        EXPECT_EQ(PassesUntilEmpty(50), 41 - c.updates) << "41 updates in float, not 40";
    }
    // Only the first gold brick has a picture in the loaded resources, so a food brick's swell
    // finds none.
    list.AddEffect(std::make_unique<GfxBrickExpand>(100, 80, BrickBase(kBrickFoodFirst)), false);
    Frames(20);
    EXPECT_EQ(Drawn(), Draws{}) << "a kind without a picture draws nothing";
}

// Four 11 x 9 frames of two updates each, centred on (50, 40) by whole-pixel halves (5, 4); the effect
// ends in the update after the last frame came up.
TEST_F(BoardEffectsTest, CellExplosionPlaysItsFramesOnceCentredOnTheCell)
{
    // Kind 0 plays the single lock plate; its 11 x 9 frame centred on (50, 40) by integer halves 5
    // and 4 is drawn at (45, 36).
    list.AddEffect(std::make_unique<GfxCellExplode>(0, 50, 40), false);
    // Two updates per frame, so update k shows frame k / 2, and the last frame is shown after six
    // updates.
    const int expectedFrame[] = {0, 0, 1, 1, 2, 2, 3};
    for (int updates = 0; updates < 7; ++updates) {
        SCOPED_TRACE(updates);
        // Frames sit side by side in the 44-pixel-wide sheet, so frame 3 starts at x 33.
        const std::string frame = std::to_string(11 * expectedFrame[updates]);
        ASSERT_EQ(Drawn(), Draws{"blit gfx/cell1.png 45,36 from " + frame + ",0 11x9 rgba 255,255,255,255"});
        Frames(1);
    }
    EXPECT_TRUE(list.IsEmpty()) << "seven updates: three frame changes of two, then one";

    struct Case
    {
        const char* name;
        int kind;
        Draws queued;
    } ends[] = {
        {"the one-frame double plate ends at once", 1, {"blit gfx/cell2.png 57,57 from 0,0 7x7 rgba 255,255,255,255"}},
        {"a kind without a plate draws nothing and ends at once", 2, {}},
    };
    for (const Case& c : ends) {
        SCOPED_TRACE(c.name);
        // The double plate is 7 x 7, so at (60, 60) it is drawn at 57, 57 by integer halves of 3.
        list.AddEffect(std::make_unique<GfxCellExplode>(c.kind, 60, 60), false);
        EXPECT_EQ(Drawn(), c.queued);
        // With one frame or none there is nothing left to play, so the first update ends the
        // effect.
        EXPECT_EQ(PassesUntilEmpty(5), 1);
    }
}

TEST_F(BoardEffectsTest, DelayRunsItsCallbackOnceWhenItsTimeHasRunOut)
{
    struct Case
    {
        const char* name;
        float seconds;
        float dt;
        // How many update-and-tick passes run before the update that should fire the callback.
        int framesBeforeDue;
    } cases[] = {
        {"no delay runs it from the start, with no update", 0.0f, 1.0f, 0},
        {"a negative delay too", -1.0f, 1.0f, 0},
        {"0.05 s is five frames of one update", 0.05f, 1.0f, 5},
        {"0.05 s is three frames of two and a half", 0.05f, 2.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int invoked = 0;
        int deleted = 0;
        list.AddEffect(std::make_unique<GfxDelay>(c.seconds, std::make_unique<CountedCallback>(invoked, deleted)),
                       false);
        // Each pass advances the delay by `dt` update periods; one update period is a hundredth of
        // a second, as the 0.05 s, five-frame case shows.
        for (int frame = 0; frame < c.framesBeforeDue; ++frame) {
            list.UpdateEffects();
            list.TickEffects(c.dt);
        }
        EXPECT_EQ(invoked, 0);
        // The callback fires in an update, not in a tick: this lone update must run it, delete it
        // and remove the effect together.
        list.UpdateEffects();
        EXPECT_EQ(invoked, 1);
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(list.IsEmpty());
    }
    // A null callback is allowed; the delay then just ends in its first update.
    list.AddEffect(std::make_unique<GfxDelay>(0, nullptr), false);
    list.UpdateEffects();
    EXPECT_TRUE(list.IsEmpty()) << "without a callback it only ends";
}

TEST_F(BoardEffectsTest, CallbacksOfEffectsClearedBeforeTheyFinishAreDeletedUnrun)
{
    int invoked = 0;
    int deleted = 0;
    list.AddEffect(std::make_unique<GfxDelay>(1.0f, std::make_unique<CountedCallback>(invoked, deleted)), false);
    list.AddEffect(std::make_unique<GfxFlyingBrick>(brick.get(), 0, 0, 300, 0,
                                                    std::make_unique<CountedCallback>(invoked, deleted)),
                   false);
    list.AddEffect(std::make_unique<GfxDelay>(1.0f, std::make_unique<CountedCallback>(invoked, deleted)), false);
    // Ten frames fall short of each effect's end (the 1 s delays need 100 update periods), so all
    // three callbacks are still pending when the list is cleared.
    Frames(10);
    list.Clear();
    EXPECT_EQ(invoked, 0);
    EXPECT_EQ(deleted, 3);
}

// Seed 12345 draws the sign -1; scale 2 at (200, 150) in an orange tint, added.
TEST_F(BoardEffectsTest, FlareSwellsAndTurnsHalfATurnInFortyUpdatePeriods)
{
    // The seed decides the sign of the turn drawn in the constructor.
    SeedRandom(12345);
    auto flare = WatchedEffect<GfxFlareFlash>::Make(200, 150, 2.0f, Tolm::Color(255, 200, 100, 255));
    list.AddEffect(flare.Give(), false);
    ASSERT_NE(flare->image, nullptr);
    Frames(20);
    // Halfway through, the rotation's target is the full half turn times the drawn sign.
    EXPECT_FLOAT_EQ(flare->rotation.target, -std::numbers::pi_v<float>);
    ASSERT_EQ(Drawn(), Draws{"matrix gfx/flare.png 0,0 from 0,0 8x8 rgba 255,200,100,255 add"});
    // Scale 2 sin(pi / 2), then a quarter turn back, then the move.
    const Tolm::Matrix3& m = screen.matrices.back();
    // The third column holds the move to (200, 150); the 1e-5 tolerance absorbs float sine and
    // cosine residue in the zeros.
    const float expected[6] = {0, -2, 200, 2, 0, 150};
    const float actual[6] = {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
    }
    Frames(20);
    EXPECT_FALSE(list.IsEmpty()) << "its values reach their ends in the 40th frame's tick";
    // The 40th frame's tick brought the values to their ends, so only this 41st update removes the
    // flare.
    list.UpdateEffects();
    EXPECT_TRUE(list.IsEmpty());

    SeedRandom(1);
    flare = WatchedEffect<GfxFlareFlash>::Make(0, 0, 1.0f, Tolm::Color::White);
    list.AddEffect(flare.Give(), false);
    list.UpdateEffects();
    EXPECT_FLOAT_EQ(flare->rotation.target, std::numbers::pi_v<float>) << "seed 1 draws +1";
    // One tick of forty update periods carries every value to its end at once, so a single further
    // update ends it.
    list.TickEffects(40.0f);
    list.UpdateEffects();
    EXPECT_TRUE(list.IsEmpty()) << "one frame of forty update periods";
}

// Seed 12345 makes the flight 112.31464 update periods; from (0, 0) to (200, 100) both axes land in
// the 113th frame's tick, the glow fades out from 1 in 50 ticks and the callback runs in update 165.
TEST_F(BoardEffectsTest, FlyingBrickLandsFadesItsGlowAndRunsItsCallback)
{
    // The seed fixes the flight time at 112.31464 update periods, and each axis's speed is its
    // distance divided by that time.
    SeedRandom(12345);
    int invoked = 0;
    int deleted = 0;
    auto owned = std::make_unique<GfxFlyingBrick>(brick.get(), 0, 0, 200, 100,
                                                  std::make_unique<CountedCallback>(invoked, deleted));
    // Kept so the effect can still be read after the list takes ownership.
    GfxFlyingBrick* flying = owned.get();
    EXPECT_FLOAT_EQ(flying->x.speed, 200 / 112.31464385986328f);
    EXPECT_FLOAT_EQ(flying->y.speed, 100 / 112.31464385986328f);
    list.AddEffect(std::move(owned), false);
    Frames(56);
    // Brick at (99.72, 49.86) untouched by the effect's state; the 12 x 12 glow's frame 56 / 8 mod 3,
    // 12 pixels further by the integer half of 12 - 36.
    EXPECT_EQ(Drawn(), (Draws{"blit brick 99,49 from 0,0 36x36 rgba 255,255,255,255",
                              "blit gfx/ball.png 111,61 from 12,0 12x12 rgba 255,255,255,255 add"}));
    // Brings the total to 164 passes, one short of the update that runs the callback.
    Frames(164 - 56);
    EXPECT_EQ(invoked, 0);
    EXPECT_FALSE(list.IsEmpty());
    list.UpdateEffects();
    EXPECT_EQ(invoked, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(BoardEffectsTest, FlyingBrickWithNothingToFlyArrivesInItsFirstUpdate)
{
    struct Case
    {
        const char* name;
        float toX;
        float toY;
    } cases[] = {
        {"equal ends", 40, 40},
        {"an axis half a pixel away has no speed and counts as arrived", 40.5f, 40},
        {"both axes under a pixel away", 40.9f, 39.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int invoked = 0;
        int deleted = 0;
        list.AddEffect(std::make_unique<GfxFlyingBrick>(brick.get(), 40, 40, c.toX, c.toY,
                                                        std::make_unique<CountedCallback>(invoked, deleted)),
                       false);
        list.UpdateEffects();
        EXPECT_EQ(invoked, 1);
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(list.IsEmpty());
    }
    // No brick picture, and the glow picture cleared after construction, so neither of the
    // effect's two blits has a source.
    auto bare = std::make_unique<GfxFlyingBrick>(nullptr, 10, 10, 10, 10, nullptr);
    bare->glowImage = nullptr;
    list.AddEffect(std::move(bare), false);
    EXPECT_EQ(Drawn(), Draws{}) << "no pictures, nothing drawn";
    list.UpdateEffects();
    EXPECT_TRUE(list.IsEmpty());
}

// "Combo!" is 60 pixels wide in the recording font: centred on x 300 it starts at 300 + (-1 - 60) / 2.
TEST_F(BoardEffectsTest, FlyTextRisesWhileItFadesInAndOut)
{
    // Records each string drawn as "text at x,y rgba ...", which the expected lines below match.
    RecordingFont font;
    struct Case
    {
        const char* name;
        float rise;
        int frames;
        const char* expected;
    } cases[] = {
        {"queued: alpha 0", 36, 0, "Combo! at 270,200 rgba 255,255,255,0"},
        {"a quarter up: alpha sin(pi / 4)", 36, 1, "Combo! at 270,191 rgba 255,255,255,180"},
        {"half way: full alpha", 36, 2, "Combo! at 270,182 rgba 255,255,255,255"},
        {"half way with a rise of 100", 100, 2, "Combo! at 270,150 rgba 255,255,255,255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = std::make_unique<GfxFlyText>("Combo!", 300, 200, &font);
        text->SetRiseDistance(c.rise);
        // Progress rises 0.25 per update period, so it is 0.5 after two frames and 1 after four;
        // alpha is 255 sin(pi progress), so at 0.25 that is 180.3, truncated to 180.
        text->SetProgressSpeed(0.25f);
        list.AddEffect(std::move(text), false);
        Frames(c.frames);
        font.lines.clear();
        list.DrawEffects(g);
        EXPECT_EQ(font.lines, std::vector<std::string>{c.expected});
        // Progress reaches 1 in the fourth tick, and the next update removes the text: five passes
        // from a fresh text, three after two frames.
        EXPECT_EQ(PassesUntilEmpty(10), 4 - c.frames + 1) << "ends in the update after progress reached 1";
    }
    auto slow = WatchedEffect<GfxFlyText>::Make("slow", 0, 0, &font);
    list.AddEffect(slow.Give(), false);
    list.UpdateEffects();
    // Without SetProgressSpeed the text moves 0.006 per update period.
    EXPECT_FLOAT_EQ(slow->progress.speed, 0.006f);
    list.Clear();
    // A text with no font draws nothing at all.
    list.AddEffect(std::make_unique<GfxFlyText>("no font", 0, 0, nullptr), false);
    EXPECT_EQ(Drawn(), Draws{});
}

TEST_F(BoardEffectsTest, FlyScoreShowsPositiveScoresOnly)
{
    RecordingFont font;
    struct Case
    {
        int score;
        bool shown;
    } cases[] = {{250, true}, {1, true}, {0, false}, {-5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        auto score = std::make_unique<GfxFlyScore>(c.score, 300, 200);
        EXPECT_EQ(score->text, std::to_string(c.score));
        EXPECT_EQ(score->font, GetFontById("FONT_FLY_SCORE"));
        ASSERT_NE(score->font, nullptr);
        // The score looks up the FONT_FLY_SCORE font itself; swapping in the recording font makes
        // its output readable.
        score->font = &font;
        list.AddEffect(std::move(score), false);
        Frames(100);
        font.lines.clear();
        list.DrawEffects(g);
        EXPECT_EQ(font.lines.size(), c.shown ? 1u : 0u);
        // Cleared between cases so each draw pass holds one score at most.
        list.Clear();
    }
}
