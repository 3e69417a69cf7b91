/*
 * Checks the game's linear congruential generator and the Mersenne Twister against generators
 * written out again here and against std::mt19937. ReferenceGenerator repeats the step state x
 * 214013 + 2531011 modulo 2^32. The integer draws take Mixed of the new state, while the float
 * draws take its top 16 bits. SeedBefore picks seeds that make the next state a chosen value, so
 * the float tests can reach exact ends. The draws share one process-wide state, so each test seeds
 * before it draws.
 */
#include "core/Random.h"

#include "core/CoreTimer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace {

// The game generator's rule written out again, apart from the code under test.
struct ReferenceGenerator
{
    // Holds the state after the last step; each Step overwrites it and returns it.
    uint32_t state;

    uint32_t Step() { return state = state * 214013u + 2531011u; }
    static uint32_t Mixed(uint32_t x) { return x ^ (x >> 15); }
};

// 65535 times this rounds to exactly 1.0f, as FloatRangesReachBothEnds asserts, so a top half of
// 0xFFFF gives the top of a range.
constexpr float kUnitStep = 1.5259021893143654e-05f;

// The seed whose next step gives the state x: the step inverted modulo 2^32.
uint32_t SeedBefore(uint32_t x)
{
    // 214013 is odd, so it is its own inverse modulo 8. Each Newton step, inverse x (2 - a x
    // inverse), doubles the correct low bits from 3 to 6, 12, 24 and 48, so five steps cover all
    // 32.
    uint32_t inverse = 214013u;
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 214013u * inverse;
    }
    // This undoes the step: x = s x 214013 + 2531011, so s = (x - 2531011) x inverse modulo 2^32.
    return (x - 2531011u) * inverse;
}

} // namespace

TEST(GameRandomTest, FirstDrawAfterSeedOneMatchesTheWorkedExample)
{
    SeedRandom(1);
    // State 1 x 214013 + 2531011 = 2745024; 2745024 ^ (2745024 >> 15) = 2744979.
    EXPECT_EQ(RandomBelow(10), 9u);
    ReferenceGenerator reference{2745024};
    EXPECT_EQ(RandomBelow(1000), ReferenceGenerator::Mixed(reference.Step()) % 1000);
}

TEST(GameRandomTest, RandomBelowZeroTakesNoStep)
{
    SeedRandom(1);
    // A zero range returns 0 without stepping, so the next draw still gives the first step's 9.
    EXPECT_EQ(RandomBelow(0), 0u);
    EXPECT_EQ(RandomBelow(10), 9u);
}

TEST(GameRandomTest, EveryDrawTakesExactlyOneStep)
{
    ReferenceGenerator reference{12345};
    SeedRandom(12345);
    for (int i = 0; i < 2000; ++i) {
        switch (i % 6) {
        case 0:
            // RandomRange(3, 17) covers 15 values, so the mixed state is taken modulo 15 and then
            // offset by 3.
            EXPECT_EQ(RandomRange(3, 17), int(3 + ReferenceGenerator::Mixed(reference.Step()) % 15)) << i;
            break;
        case 1:
            // A range of one value still takes its step.
            EXPECT_EQ(RandomRange(5, 5), 5) << i;
            reference.Step();
            break;
        case 2:
            EXPECT_EQ(RandomSign(), (ReferenceGenerator::Mixed(reference.Step()) & 1) ? 1 : -1) << i;
            break;
        case 3: {
            // Float draws use the unmixed state's top 16 bits, scaled by the span 7.0 and offset
            // by the low end.
            float expected = -2.0f + 7.0f * float(reference.Step() >> 16) * kUnitStep;
            EXPECT_EQ(RandomFloat(-2.0f, 5.0f), expected) << i;
            break;
        }
        case 4: {
            // RandomFloatSpan(7.0f) is expected to scale by 6, one less than its argument, so its
            // draws fall in 0 to 6.
            float expected = 6.0f * float(reference.Step() >> 16) * kUnitStep;
            EXPECT_EQ(RandomFloatSpan(7.0f), expected) << i;
            break;
        }
        default:
            EXPECT_EQ(RandomBelow(52), ReferenceGenerator::Mixed(reference.Step()) % 52) << i;
            break;
        }
    }
}

TEST(GameRandomTest, DrawsStayInsideTheirRanges)
{
    SeedRandom(777);
    for (int i = 0; i < 5000; ++i) {
        int range = RandomRange(10, 20);
        EXPECT_GE(range, 10);
        EXPECT_LE(range, 20);
        EXPECT_LT(RandomBelow(7), 7u);
        int sign = RandomSign();
        EXPECT_TRUE(sign == 1 || sign == -1);
        float span = RandomFloatSpan(7.0f);
        EXPECT_GE(span, 0.0f);
        EXPECT_LE(span, 6.0f);
    }
}

TEST(GameRandomTest, FloatRangesReachBothEnds)
{
    ASSERT_EQ(65535.0f * kUnitStep, 1.0f);
    // A next state of 0xFFFF0000 has a top half of 0xFFFF and gives the top of the range;
    // 0x0000FFFF has a top half of 0 and gives the low end.
    SeedRandom(SeedBefore(0xFFFF0000u));
    EXPECT_EQ(RandomFloat(0.0f, 1.0f), 1.0f);
    SeedRandom(SeedBefore(0xFFFF1234u));
    EXPECT_EQ(RandomFloatSpan(2.0f), 1.0f);
    SeedRandom(SeedBefore(0x0000FFFFu));
    EXPECT_EQ(RandomFloat(3.0f, 9.0f), 3.0f);
}

TEST(GameRandomTest, FullRangeDrawsTheMixedStateUnchanged)
{
    ReferenceGenerator reference{99};
    SeedRandom(99);
    // The range covers every 32-bit value, and the test expects the mixed state with no reduction.
    EXPECT_EQ(uint32_t(RandomRange(0, 0xFFFFFFFFu)), ReferenceGenerator::Mixed(reference.Step()));
}

TEST(GameRandomTest, SeedZeroTakesTheCoreTotalMilliseconds)
{
    class SevenUpdates : public CoreTimeSource
    {
    public:
        int GetUpdateCount() const override { return 7; }
        double GetCoreTime() const override { return 7.0; }
    } application;
    // The time source answers 7 updates and 7.0 seconds; with it installed, seed 0 is expected to
    // give the same draws as state 70.
    SetCoreTimeSource(&application);
    InstallCoreTimeCallbacks();

    SeedRandom(0);
    ReferenceGenerator reference{70};
    EXPECT_EQ(RandomBelow(100000), ReferenceGenerator::Mixed(reference.Step()) % 100000);

    // Clearing the source afterwards keeps the local object from being used after it goes out of
    // scope.
    ShutdownCore();
    SetCoreTimeSource(nullptr);
}

TEST(MersenneTwisterTest, FirstOutputForSeed5489IsTheStandardOneWithoutItsTopBit)
{
    Tolm::MersenneTwister twister(5489);
    // MT19937's first output for 5489 is 3499211612; clearing bit 31 leaves 1351727964.
    EXPECT_EQ(twister.Next(), 1351727964u);

    Tolm::MersenneTwister tenThousand(5489);
    uint32_t output = 0;
    for (int i = 0; i < 10000; ++i) {
        output = tenThousand.Next();
    }
    // The 10000th output of MT19937 for 5489 is 4123659995.
    EXPECT_EQ(output, 4123659995u & 0x7FFFFFFFu);
}

TEST(MersenneTwisterTest, MatchesTheStandardGeneratorMaskedForManySeeds)
{
    for (uint32_t seed : {1u, 4357u, 5489u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        Tolm::MersenneTwister twister(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i) {
            // Every output must be std::mt19937's output with bit 31 cleared, for seeds across the
            // range up to 0xFFFFFFFF.
            ASSERT_EQ(twister.Next(), uint32_t(reference()) & 0x7FFFFFFFu) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(MersenneTwisterTest, SeedZeroAndTheDefaultAreSeed4357)
{
    // Seed 0, a reseed to 4357 after a draw, and the default constructor must all give the 4357
    // sequence for 700 draws, past the 624-word state, so a refill is covered.
    Tolm::MersenneTwister zero(0);
    Tolm::MersenneTwister standard;
    standard.Next();
    standard.Seed(4357);
    Tolm::MersenneTwister byDefault;
    std::mt19937 reference(4357);
    for (int i = 0; i < 700; ++i) {
        uint32_t expected = uint32_t(reference()) & 0x7FFFFFFFu;
        ASSERT_EQ(zero.Next(), expected) << i;
        ASSERT_EQ(standard.Next(), expected) << i;
        ASSERT_EQ(byDefault.Next(), expected) << i;
    }
}

TEST(MersenneTwisterTest, FrameworkGeneratorStartsAt4357AndReseeds)
{
    std::mt19937 startUp(4357);
    // This assumes nothing earlier in the process has drawn from the framework generator.
    EXPECT_EQ(Tolm::RandomMT(), uint32_t(startUp()) & 0x7FFFFFFFu);
    Tolm::SeedRandomMT(5489);
    EXPECT_EQ(Tolm::RandomMT(), 1351727964u);
}
