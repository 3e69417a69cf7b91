// The rows a picture is put into a window with: SDL's nearest indices worked out by hand, every kernel
// set the processor runs against a plain loop written here, at every alignment of the window's row, and the
// whole scaled picture against SDL_BlitScaled itself.
#include "platform/ScaleKernels.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace Platform;

namespace {

// The test's own nearest index: SDL's 16.16 steps, written out apart from the code under test.
int ReferenceIndex(int i, int from, int to)
{
    long long step = ((long long)from * 65536) / to;
    long long position = step / 2 + (long long)i * step;
    return int(position / 65536);
}

std::vector<uint32_t> Noise(std::size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(count);
    for (uint32_t& pixel : pixels) {
        pixel = random();
    }
    return pixels;
}

} // namespace

TEST(ScaleKernelsTest, NearestIndicesStepAsSdlDoesWorkedOutByHand)
{
    struct Case
    {
        int from;
        int to;
        std::vector<int32_t> indices;
    };
    // 5 to 7: step 327680 / 7 = 46811, positions 23405, 70216, 117027, 163838, 210649, 257460, 304271.
    // 5 to 3: step 109226, positions 54613, 163839, 273065. 3 to 5: step 39321, positions 19660, 58981,
    // 98302, 137623, 176944. 2 to 4: step 32768, positions 16384, 49152, 81920, 114688.
    const Case cases[] = {
        {5, 7, {0, 1, 1, 2, 3, 3, 4}}, {5, 3, {0, 2, 4}},    {3, 5, {0, 0, 1, 2, 2}},
        {2, 4, {0, 0, 1, 1}},          {4, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearestIndices(c.from, c.to), c.indices) << c.from << " to " << c.to;
    }
    // 800 to 2400: step 21845, so 2399 takes 10922 + 2399 x 21845 = 52417077, >> 16 = 799; 3 takes 76457: 1.
    EXPECT_EQ(NearestIndex(2399, 800, 2400), 799);
    EXPECT_EQ(NearestIndex(3, 800, 2400), 1);
    EXPECT_EQ(NearestIndex(2, 800, 2400), 0);
    // Before the span (a band beside the picture): 800 over 960, step 54613: 27306 - 60 x 54613 = -3249474,
    // rounded down -49.58 = -50.
    EXPECT_EQ(NearestIndex(-60, 800, 960), -50);
}

TEST(ScaleKernelsTest, EverySetWritesThePlainLoopsPixelsAtEveryAlignment)
{
    struct Case
    {
        int from;
        int to;
    };
    // Enlarged by whole and broken factors, the same size, made smaller, and short rows.
    const Case cases[] = {{800, 1440}, {800, 2400}, {800, 1600}, {800, 800}, {800, 600},
                          {800, 333},  {7, 13},     {16, 17},    {3, 2},     {1, 40}};
    const std::vector<const ScaleKernels*> sets = RunnableScaleKernels();
    ASSERT_EQ(sets.front()->name, std::string("scalar"));
    for (const Case& c : cases) {
        std::vector<uint32_t> source = Noise(std::size_t(c.from), uint32_t(c.from * 31 + c.to));
        std::vector<int32_t> columns = NearestIndices(c.from, c.to);
        std::vector<uint32_t> expected(std::size_t(c.to));
        for (int i = 0; i < c.to; ++i) {
            expected[std::size_t(i)] = source[std::size_t(ReferenceIndex(i, c.from, c.to))];
        }
        for (const ScaleKernels* set : sets) {
            for (int shift = 0; shift < 16; ++shift) {
                SCOPED_TRACE(std::string(set->name) + " " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                             " shifted " + std::to_string(shift));
                // Guards either side: nothing outside the row is written.
                std::vector<uint32_t> row(std::size_t(c.to + shift + 16), 0xDEADBEEFu);
                set->scaleRow(row.data() + shift, source.data(), c.from, columns.data(), c.to);
                FinishScaledRows();
                EXPECT_EQ(std::vector<uint32_t>(row.begin() + shift, row.begin() + shift + c.to), expected);
                EXPECT_EQ(row[std::size_t(shift + c.to)], 0xDEADBEEFu);
                if (shift > 0) {
                    EXPECT_EQ(row[std::size_t(shift - 1)], 0xDEADBEEFu);
                }
                if (c.from == c.to) {
                    std::vector<uint32_t> copied(std::size_t(c.to + shift + 16), 0xDEADBEEFu);
                    set->copyRow(copied.data() + shift, source.data(), c.from);
                    FinishScaledRows();
                    EXPECT_EQ(std::vector<uint32_t>(copied.begin() + shift, copied.begin() + shift + c.to), source);
                    EXPECT_EQ(copied[std::size_t(shift + c.to)], 0xDEADBEEFu);
                }
            }
        }
    }
}

TEST(ScaleKernelsTest, ScaledPicturesMatchSdlBlitScaledUnderEverySet)
{
    struct Case
    {
        int width;
        int height;
    };
    // Full screen on 1920 x 1080 and 1024 x 768, windows at 2 and 3 times, one smaller.
    const Case cases[] = {{1440, 1080}, {1024, 768}, {1600, 1200}, {2400, 1800}, {600, 450}};
    const int fromWidth = 800;
    const int fromHeight = 600;
    std::vector<uint32_t> picture = Noise(std::size_t(fromWidth * fromHeight), 56);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), fromWidth, fromHeight, 32, fromWidth * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(source, nullptr);
    for (const Case& c : cases) {
        std::vector<uint32_t> bySdl(std::size_t(c.width * c.height));
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(bySdl.data(), c.width, c.height, 32, c.width * 4,
                                                                 SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(target, nullptr);
        SDL_Rect into{0, 0, c.width, c.height};
        ASSERT_EQ(SDL_BlitScaled(source, nullptr, target, &into), 0) << SDL_GetError();
        SDL_FreeSurface(target);
        std::vector<int32_t> columns = NearestIndices(fromWidth, c.width);
        std::vector<int32_t> rows = NearestIndices(fromHeight, c.height);
        for (const ScaleKernels* set : RunnableScaleKernels()) {
            std::vector<uint32_t> ours(bySdl.size());
            for (int y = 0; y < c.height; ++y) {
                set->scaleRow(ours.data() + std::size_t(y) * std::size_t(c.width),
                              picture.data() + std::size_t(rows[std::size_t(y)]) * std::size_t(fromWidth), fromWidth,
                              columns.data(), c.width);
            }
            FinishScaledRows();
            EXPECT_TRUE(ours == bySdl) << set->name << " at " << c.width << " x " << c.height;
        }
    }
    SDL_FreeSurface(source);
}
