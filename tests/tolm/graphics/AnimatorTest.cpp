// The sprite animator, update by update: delays, per-frame delays, direction, ranges, ping-pong, loop and
// update limits, random order, the settings that restart it, and drawing the current frame.
#include "graphics/Animator.h"

#include "core/Random.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

using namespace Tolm;

namespace {

// The current frame after each of the next updates, space separated.
std::string Frames(Animator& animator, int updates)
{
    std::ostringstream frames;
    for (int i = 0; i < updates; ++i) {
        // Update runs before the frame is read, so the starting frame is never listed and each
        // string begins with the frame after the first update.
        animator.Update();
        frames << (i ? " " : "") << animator.currentFrame;
    }
    return frames.str();
}

// An image of frameCount frames in one row, with an animation description of the given type and delay.
struct AnimatedImage
{
    MemoryImage image;

    AnimatedImage(int frameCount, int type, int delay, std::vector<int> perFrameDelays = {})
    {
        // Each frame is a 4 x 4 cell in a single row, so a three-frame image is 12 x 4 and the
        // column count equals the frame count.
        image.Create(frameCount * 4, 4);
        image.numCols = frameCount;
        image.numFrames = frameCount;
        // SetImage reads the type, the delay and the per-frame delays from this description, as
        // the image test below checks.
        image.animation = std::make_unique<ImageAnimation>();
        image.animation->type = type;
        image.animation->frameDelay = delay;
        image.animation->perFrameDelays = std::move(perFrameDelays);
    }
};

// A new animator has one frame, delay one, no update limit, is going forward, starts with
// goingBack set, and has a pending frame change.
TEST(AnimatorTest, FreshAnimatorHasTheDefaults)
{
    Animator animator;
    EXPECT_EQ(animator.tickCount, 0);
    EXPECT_EQ(animator.currentFrame, 0);
    EXPECT_EQ(animator.frameCount, 1);
    EXPECT_EQ(animator.defaultDelay, 1);
    EXPECT_EQ(animator.maxUpdates, -1);
    EXPECT_EQ(animator.updateCount, -1);
    EXPECT_EQ(animator.GetDirection(), 1);
    EXPECT_TRUE(animator.goingBack);
    EXPECT_TRUE(animator.frameChanged);
    EXPECT_EQ(animator.image, nullptr);
}

// Each case sets up a fresh animator; the expected string also sets how many updates are run.
struct PlayCase
{
    const char* name;
    std::function<void(Animator&)> setUp;
    std::string frames;
};

TEST(AnimatorTest, FramesUpdateByUpdate)
{
    const std::vector<PlayCase> cases = {
        {"DelayThreeChangesOnMultiplesOfThree",
         [](Animator& a) {
             a.SetFrameCount(4);
             // The frame advances when the tick count is a multiple of the delay: ticks 1 and 2
             // show 0, tick 3 shows 1, and tick 12 wraps to 0.
             a.SetAllFrameDelays(3);
         },
         "0 0 1 1 1 2 2 2 3 3 3 0"},
        {"PerFrameDelaysFollowTheGlobalTick",
         [](Animator& a) {
             a.SetFrameCount(2);
             a.SetFrameDelay(2, 0);
             // The current frame's delay is tested against the shared tick: tick 2 is even and
             // leaves 0, then 1 holds until tick 5, tick 6 is even and leaves 0, and tick 10
             // leaves 1.
             a.SetFrameDelay(5, 1);
         },
         "0 1 1 1 0 1 1 1 1 0"},
        {"ReverseFromTheLastFrame",
         [](Animator& a) {
             a.SetFrameCount(4);
             // Passing true restarts at the far end, frame 3, so the first update shows 2.
             a.SetDirection(-1, true);
         },
         "2 1 0 3 2 1"},
        {"RangeTwoToFive",
         [](Animator& a) {
             a.SetFrameCount(10);
             // The range end is exclusive: frames 2, 3 and 4 cycle, starting from 2, where
             // SetFrameRange places the frame.
             a.SetFrameRange(2, 5);
         },
         "3 4 2 3 4 2"},
        {"ReverseInARange",
         [](Animator& a) {
             a.SetFrameCount(10);
             a.SetFrameRange(2, 5);
             a.SetDirection(-1, true);
         },
         "3 2 4 3 2 4"},
        {"PingPongShowsEachEndOnce",
         [](Animator& a) {
             a.SetFrameCount(4);
             a.pingPong = true;
         },
         "1 2 3 2 1 0 1 2 3 2"},
        {"PingPongUsesTheWholeStripForItsFirstTwoLoops",
         [](Animator& a) {
             a.SetFrameCount(6);
             a.pingPong = true;
             // Range 0 to 3 covers frames 0 to 2, which only the tail 1 2 1 0 1 keeps to.
             a.SetFrameRange(0, 3);
         },
         "1 2 3 4 5 4 3 2 1 0 1 2 1 0 1"},
        {"OnceStopsOnTheFirstFrame",
         [](Animator& a) {
             a.SetFrameCount(4);
             // Wrapping past the last frame ends the single loop on frame 0, which then holds.
             a.SetMaxLoops(1);
         },
         "1 2 3 0 0 0"},
        {"PingPongWithTwoLoopsStopsAtTheFarEnd",
         [](Animator& a) {
             a.SetFrameCount(4);
             a.pingPong = true;
             a.SetMaxLoops(2);
         },
         "1 2 3 2 2 2"},
        {"PingPongWithOneLoopStopsAtTheStart",
         [](Animator& a) {
             a.SetFrameCount(4);
             a.pingPong = true;
             a.SetMaxLoops(1);
         },
         "0 0 0"},
        {"UpdateLimitFreezesTheFrame",
         [](Animator& a) {
             a.SetFrameCount(4);
             // With a limit of three the frame advances twice and then stays at 2.
             a.SetMaxUpdates(3);
         },
         "1 2 2 2"},
        {"StoppedHoldsTheFrame",
         [](Animator& a) {
             a.SetFrameCount(4);
             a.SetStopped(true);
         },
         "0 0 0"},
        {"SingleFrameStaysOnFrameZero", [](Animator&) {}, "0 0 0"},
        {"DelayBelowOneActsAsOne",
         [](Animator& a) {
             a.SetFrameCount(3);
             a.SetAllFrameDelays(0);
             // A delay of zero or below behaves as one, so every update advances.
             a.SetFrameDelay(-4, 1);
         },
         "1 2 0 1"},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Animator animator;
        c.setUp(animator);
        // Updates are one more than the spaces in the expected string.
        int updates = int(std::count(c.frames.begin(), c.frames.end(), ' ')) + 1;
        EXPECT_EQ(Frames(animator, updates), c.frames);
    }
}

TEST(AnimatorTest, LoopsAreCountedAtTheTurns)
{
    Animator animator;
    animator.SetFrameCount(4);
    animator.pingPong = true;
    std::string loops;
    // The frames go 1 2 3 2 1 0 1 2, and the count rises on the step that leaves an end: 3 to 2 at
    // step four, 0 to 1 at step seven.
    for (int i = 0; i < 8; ++i) {
        animator.Update();
        loops += std::to_string(animator.loopCount);
    }
    // Going back starts on, so the first step turns at frame 0 and counts a loop.
    EXPECT_EQ(loops, "11122233");
}

TEST(AnimatorTest, OnceAnimationReportsStoppedAndFinished)
{
    Animator animator;
    animator.SetFrameCount(3);
    animator.SetMaxLoops(1);
    // Two updates reach frame 2 of three; the third wraps to 0 and ends the only loop.
    Frames(animator, 2);
    EXPECT_FALSE(animator.stopped);
    Frames(animator, 1);
    EXPECT_TRUE(animator.stopped);
    EXPECT_TRUE(animator.finished);
    // Clearing stopped alone does not resume play: the frame stays 0.
    animator.SetStopped(false);
    EXPECT_EQ(Frames(animator, 2), "0 0");
    // Restart keeps the loop count at one yet plays a full loop again before stopping; Reset below
    // also clears the count and finished.
    animator.Restart();
    EXPECT_EQ(animator.loopCount, 1);
    EXPECT_EQ(Frames(animator, 3), "1 2 0");
    EXPECT_TRUE(animator.stopped);
    animator.Reset();
    EXPECT_EQ(animator.loopCount, 0);
    EXPECT_FALSE(animator.finished);
    EXPECT_EQ(Frames(animator, 3), "1 2 0");
}

TEST(AnimatorTest, RandomOrderShowsEveryFrameOncePerLoop)
{
    // The fixed seed makes the shuffled order repeat from run to run.
    SeedRandomMT(1234);
    Animator animator;
    animator.SetFrameCount(4);
    animator.SetRandomOrder(true);
    for (int loop = 0; loop < 5; ++loop) {
        std::set<int> shown;
        for (int i = 0; i < 4; ++i) {
            animator.Update();
            shown.insert(animator.currentFrame);
            // The loop count stays at the group's index for all four steps, so it changes only
            // when a new pool is drawn.
            EXPECT_EQ(animator.loopCount, loop) << "step " << i;
        }
        EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3}));
        EXPECT_TRUE(animator.randomPool.empty());
    }
}

TEST(AnimatorTest, RandomOrderStopsAfterItsLoops)
{
    Animator animator;
    animator.SetFrameCount(3);
    animator.SetRandomOrder(true);
    animator.SetMaxLoops(1);
    Frames(animator, 3);
    EXPECT_FALSE(animator.stopped);
    // The fourth update stops play and leaves two of the three frames in the pool.
    animator.Update();
    EXPECT_TRUE(animator.stopped);
    EXPECT_EQ(animator.randomPool.size(), 2u);
}

TEST(AnimatorTest, FrameChangedIsTakenOnce)
{
    Animator animator;
    animator.SetFrameCount(2);
    // The pending change set at construction is reported once and then cleared.
    EXPECT_TRUE(animator.TakeFrameChanged());
    EXPECT_FALSE(animator.TakeFrameChanged());
    animator.SetAllFrameDelays(2);
    animator.Update();
    // With delay two, the first update leaves frame 0 and reports nothing; the second moves to 1.
    EXPECT_FALSE(animator.TakeFrameChanged());
    animator.Update();
    EXPECT_TRUE(animator.TakeFrameChanged());
    EXPECT_FALSE(animator.TakeFrameChanged());
    Animator single;
    // A single-frame animator never reports a change on update.
    single.Update();
    EXPECT_FALSE(single.TakeFrameChanged());
}

TEST(AnimatorTest, ImageGivesFramesDelaysAndPlayMode)
{
    AnimatedImage once(4, ImageAnimation::TypeOnce, 2);
    Animator animator;
    animator.SetImage(&once.image);
    EXPECT_EQ(animator.image, &once.image);
    EXPECT_EQ(animator.frameCount, 4);
    EXPECT_EQ(animator.defaultDelay, 2);
    EXPECT_EQ(animator.maxLoops, 1);
    // The once type sets one loop, and delay two moves on even ticks: 0 at tick 1, 1 at tick 2,
    // back to 0 at tick 8, where it stops.
    EXPECT_EQ(Frames(animator, 10), "0 1 1 2 2 3 3 0 0 0");

    AnimatedImage pingPong(3, ImageAnimation::TypePingPong, 1, {4, 1, 2});
    Animator bouncing;
    bouncing.SetImage(&pingPong.image);
    EXPECT_TRUE(bouncing.pingPong);
    EXPECT_EQ(bouncing.frameDelays, (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(bouncing.defaultDelay, 2);
    // Frame 0 lasts until tick 4, frame 1 one tick, frame 2 until the next even tick.
    EXPECT_EQ(Frames(bouncing, 9), "0 0 0 1 2 1 0 1 2");

    AnimatedImage loop(2, ImageAnimation::TypeLoop, 3);
    Animator looping;
    looping.SetImage(&loop.image);
    EXPECT_FALSE(looping.pingPong);
    // The loop type leaves ping-pong off and sets no loop limit.
    EXPECT_EQ(looping.maxLoops, 0);
    looping.SetImage(nullptr);
    EXPECT_EQ(looping.image, nullptr);
}

TEST(AnimatorTest, SettersThatChooseTheFrame)
{
    Animator animator;
    animator.SetFrameCount(5);
    animator.SetFrame(3);
    // Passing false changes direction without moving the frame.
    animator.SetDirection(-1, false);
    EXPECT_EQ(animator.currentFrame, 3);
    animator.SetFrameCount(6);
    // Growing to six frames while going backward puts the frame on the new last frame, 5.
    EXPECT_EQ(animator.currentFrame, 5);
    animator.SetFrameRange(1, 4);
    // Setting a range moves the frame to its start even when going backward.
    EXPECT_EQ(animator.currentFrame, 1);
    animator.Restart();
    // Restart going backward begins at the last frame inside the range, 3.
    EXPECT_EQ(animator.currentFrame, 3);
    animator.SetDirection(1, true);
    EXPECT_EQ(animator.currentFrame, 1);
    animator.Reset();
    EXPECT_FALSE(animator.rangeActive);
    // Reset drops the range and sets its end back to the frame count, six.
    EXPECT_EQ(animator.rangeEnd, 6);
    EXPECT_EQ(animator.currentFrame, 0);
    animator.SetDirection(-1, true);
    EXPECT_EQ(animator.currentFrame, 5);
}

TEST(AnimatorTest, BackwardRestartWithoutARangeStartsOnTheLastFrame)
{
    Animator animator;
    animator.SetFrameCount(4);
    animator.SetDirection(-1, false);
    animator.Restart();
    EXPECT_EQ(animator.currentFrame, 3);
}

TEST(AnimatorTest, OutOfRangeSettingsAreHarmless)
{
    Animator animator;
    // A count of zero is raised to one.
    animator.SetFrameCount(0);
    EXPECT_EQ(animator.frameCount, 1);
    animator.SetFrameDelay(7, 5);
    animator.SetFrameDelay(7, -1);
    // Delays set for indices outside the frames are ignored and leave the default delay at one.
    EXPECT_EQ(animator.defaultDelay, 1);
    animator.SetRandomOrder(true);
    animator.SetRandomFrame();
    EXPECT_EQ(animator.currentFrame, 0);
    animator.SetFrameCount(4);
    // An empty range of 2 to 2 still yields frame 2 from SetRandomFrame.
    animator.SetFrameRange(2, 2);
    animator.SetRandomFrame();
    EXPECT_EQ(animator.currentFrame, 2);
    animator.SetFrameRange(1, 3);
    for (int i = 0; i < 20; ++i) {
        animator.SetRandomFrame();
        // Range 1 to 3 excludes its end, so only 1 or 2 can come up.
        EXPECT_TRUE(animator.currentFrame == 1 || animator.currentFrame == 2);
    }
    // A frame past the count and a delays list shorter than it are run for three updates; the test
    // has no check beyond completing them.
    animator.SetFrame(17);
    animator.frameDelays = {1, 2};
    Frames(animator, 3);
}

TEST(AnimatorTest, AssignTakesTheSettingsButNotTheFrame)
{
    AnimatedImage strip(5, ImageAnimation::TypeNone, 1);
    strip.image.animation.reset();
    Animator source;
    source.SetImage(&strip.image);
    source.SetAllFrameDelays(4);
    source.SetFrameRange(1, 4);
    source.SetDirection(-1, true);
    source.SetMaxLoops(3);
    source.SetTint(1, 2, 3, 4);
    source.drawOffsetX = 2.5f;
    source.drawOffsetY = -1;
    source.Update();
    source.Update();
    // Random order is turned on after the two updates, and the copy still has it off and its pool
    // empty.
    source.SetRandomOrder(true);
    Animator copy;
    copy.Assign(source);
    EXPECT_EQ(copy.image, &strip.image);
    // The tick count of the source, two after its updates, is copied along with the settings.
    EXPECT_EQ(copy.tickCount, 2);
    EXPECT_EQ(copy.defaultDelay, 4);
    EXPECT_EQ(copy.frameCount, 5);
    EXPECT_TRUE(copy.rangeActive);
    EXPECT_EQ(copy.rangeStart, 1);
    EXPECT_EQ(copy.rangeEnd, 4);
    EXPECT_EQ(copy.GetDirection(), -1);
    EXPECT_EQ(copy.maxLoops, 3);
    EXPECT_TRUE(copy.tintOn);
    EXPECT_TRUE(ColorEquals(copy.tintColor, Color(1, 2, 3, 4)));
    EXPECT_EQ(copy.drawOffsetX, 2.5f);
    EXPECT_EQ(copy.drawOffsetY, -1);
    // The copy's frame stays 0 although the source has moved.
    EXPECT_EQ(copy.currentFrame, 0);
    EXPECT_FALSE(copy.randomOrder);
    EXPECT_TRUE(copy.randomPool.empty());
    // Assigning an animator to itself keeps its image.
    copy.Assign(copy);
    EXPECT_EQ(copy.image, &strip.image);
}

// A 2 x 2 grid of 3 x 3 frames in four colours, drawn frame by frame onto a clear canvas.
class AnimatorDrawTest : public ::testing::Test
{
protected:
    MemoryImage sheet;
    MemoryImage canvas;
    Graphics g{&canvas};
    // Frames are numbered row by row, so frame i is drawn in kColours[i]: red, green, blue and
    // white.
    static constexpr uint32_t kColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

    void SetUp() override
    {
        std::vector<uint32_t> pixels(36);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                // The pixel at (4, 1) lies in row 0 and column 1 of the cells, giving index 0 * 2
                // + 1 = 1, green.
                pixels[std::size_t(y * 6 + x)] = kColours[(y / 3) * 2 + x / 3];
            }
        }
        sheet.SetBits(pixels.data(), 6, 6, true);
        sheet.numCols = 2;
        sheet.numRows = 2;
        sheet.numFrames = 4;
        canvas.Create(20, 20);
        canvas.GetBits();
        g.ResetClip();
    }

    // The canvas is 20 pixels wide, so rows are 20 apart.
    uint32_t Pixel(int x, int y) { return canvas.GetBits()[y * 20 + x]; }

    // The blend may take one level off a full channel; the frames' colours are far apart.
    static bool Shows(uint32_t pixel, uint32_t colour)
    {
        // Shifts 0, 8 and 16 compare the three colour bytes within two levels; the top byte only
        // has to be non-zero.
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 2) {
                return false;
            }
        }
        return pixel >> 24 != 0;
    }
};

TEST_F(AnimatorDrawTest, DrawShowsTheCurrentGridCellAtThePositionPlusTheOffset)
{
    Animator animator;
    animator.SetImage(&sheet);
    animator.SetFrame(2);
    animator.drawOffsetX = 1.9f;
    animator.drawOffsetY = 3;
    animator.Draw(g, 5, 6);
    // Frame 2 is column 0 of row 1, drawn at (trunc(5 + 1.9), 6 + 3) = (6, 9).
    EXPECT_EQ(Pixel(5, 9), 0u);
    EXPECT_EQ(Pixel(6, 8), 0u);
    EXPECT_EQ(Pixel(9, 11), 0u);
    EXPECT_EQ(Pixel(6, 12), 0u);
    EXPECT_TRUE(Shows(Pixel(6, 9), kColours[2]));
    EXPECT_TRUE(Shows(Pixel(8, 11), kColours[2]));
}

TEST_F(AnimatorDrawTest, SingleFrameAnimatorDrawsFrameZero)
{
    Animator animator;
    // Setting the image directly leaves the frame count at one, so the draw shows frame 0 in red
    // despite SetFrame(3).
    animator.image = &sheet;
    animator.SetFrame(3);
    animator.Draw(g, 0, 0);
    EXPECT_TRUE(Shows(Pixel(1, 1), kColours[0]));
}

TEST_F(AnimatorDrawTest, WithoutAnImageNothingIsDrawn)
{
    Animator animator;
    animator.SetTint(255, 0, 0, 255);
    g.SetDrawMode(DrawModeAdditive);
    animator.Draw(g, 0, 0);
    animator.DrawAtF(g, 0, 0, true);
    animator.DrawStretched(g, 0, 0, 5, 5);
    animator.DrawScaled(g, 0, 0, 2);
    animator.DrawRotated(g, 0, 0, 1, true, 0, 0);
    animator.DrawMirrored(g, 0, 0, true);
    animator.DrawTransformed(g, 0, 0, 1, 0, 0, 1, 1);
    // With no image, every draw call leaves the canvas empty and the draw mode as the caller set
    // it, even with a tint on.
    EXPECT_EQ(g.drawMode, DrawModeAdditive);
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(canvas.GetBits()[i], 0u);
    }
}

TEST_F(AnimatorDrawTest, TintLeavesNormalModeAndTintingOff)
{
    Animator animator;
    animator.SetImage(&sheet);
    animator.SetTint(10, 20, 30, 40);
    g.SetDrawMode(DrawModeAdditive);
    g.SetTintImages(true);
    animator.Draw(g, 0, 0);
    // A tinted draw leaves normal mode, tinting off and the tint as the colour.
    EXPECT_EQ(g.drawMode, DrawModeNormal);
    EXPECT_FALSE(g.tintImages);
    EXPECT_TRUE(ColorEquals(g.GetColor(), Color(10, 20, 30, 40)));
    animator.ClearTint();
    g.SetDrawMode(DrawModeAdditive);
    animator.Draw(g, 0, 0);
    // Once the tint is cleared, the caller's draw mode is kept.
    EXPECT_EQ(g.drawMode, DrawModeAdditive);
}

TEST_F(AnimatorDrawTest, ScaledDrawStretchesTheFrame)
{
    Animator animator;
    animator.SetImage(&sheet);
    animator.SetFrame(1);
    // Green frame 1 at scale two from (2, 2) covers x and y 2 to 7, so (7, 7) is painted and (8,
    // 8) is not.
    animator.DrawScaled(g, 2, 2, 2.0f);
    uint32_t inside = Pixel(4, 4);
    // Green sits in bits 8 to 15, so the inside pixel must be high there and low in the red and
    // blue bytes.
    EXPECT_GT(inside >> 8 & 0xFF, 200u);
    EXPECT_LT(inside >> 16 & 0xFF, 50u);
    EXPECT_LT(inside & 0xFF, 50u);
    EXPECT_NE(Pixel(7, 7), 0u);
    EXPECT_EQ(Pixel(8, 8), 0u);
}

} // namespace
