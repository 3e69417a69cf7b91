// The rows a picture is put into a window with: SDL's nearest indices worked out by hand, every kernel
// set the processor runs against a plain loop written here, at every alignment of the window's row, the
// whole scaled picture against SDL_BlitScaled itself, and 16-bit rows widened against colours worked out
// here.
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

TEST(ScaleKernelsTest, EverySetWidensEverySixteenBitValueAsWorkedOutByHand)
{
    struct Case
    {
        const char* name;
        Widening widening;
        // Each value and the colour it shows.
        std::vector<std::pair<uint16_t, uint32_t>> colours;
    };
    // 5 bits v show as v << 3 | v >> 2, 6 bits as v << 2 | v >> 4, 4 bits as v << 4 | v.
    const Case cases[] = {
        {"5-6-5",
         {{11, 5, 0}, {5, 6, 5}},
         {{0xFFFF, 0xFFFFFF}, {0x8410, 0x848284}, {0xF800, 0xFF0000}, {0x07E0, 0x00FF00}, {0x0001, 0x000008}}},
        {"5-5-5",
         {{10, 5, 0}, {5, 5, 5}},
         {{0x7FFF, 0xFFFFFF}, {0xFFFF, 0xFFFFFF}, {0x4210, 0x848484}, {0x0020, 0x000800}}},
        {"blue-first 5-6-5", {{0, 5, 11}, {5, 6, 5}}, {{0x001F, 0xFF0000}, {0x0820, 0x000408}}},
        {"4-4-4", {{8, 4, 0}, {4, 4, 4}}, {{0x0FFF, 0xFFFFFF}, {0x0123, 0x112233}, {0xF000, 0x000000}}},
    };
    for (const Case& c : cases) {
        // The values by hand, then every value in turn; at the other alignments of the window's row, the first
        // 257 of them, so that each leaves a different tail.
        std::vector<uint16_t> values(65536 + 2 * c.colours.size());
        std::vector<uint32_t> expected(values.size());
        for (std::size_t i = 0; i < c.colours.size(); ++i) {
            values[2 * i] = values[2 * i + 1] = c.colours[i].first;
            expected[2 * i] = expected[2 * i + 1] = c.colours[i].second;
        }
        std::size_t handWorked = 2 * c.colours.size();
        for (uint32_t value = 0; value < 65536; ++value) {
            values[handWorked + value] = uint16_t(value);
        }
        for (const ScaleKernels* set : RunnableScaleKernels()) {
            for (WidenRow widen : {set->widenRow, set->widenRowCached}) {
                for (int shift = 0; shift < 16; ++shift) {
                    SCOPED_TRACE(std::string(set->name) + " " + c.name + " shifted " + std::to_string(shift));
                    uint32_t count = shift == 0 ? 65536 : 257;
                    std::vector<uint32_t> row(handWorked + count + std::size_t(shift) + 1, 0xDEADBEEFu);
                    widen(row.data() + shift, values.data(), int(handWorked + count), c.widening);
                    FinishScaledRows();
                    for (std::size_t i = 0; i < handWorked; ++i) {
                        ASSERT_EQ(row[std::size_t(shift) + i], expected[i]) << std::hex << values[i];
                    }
                    // Every other value: each channel's top bits repeat, so a channel's byte shifted down by the
                    // channel's size gives back its top bits.
                    int wrong = 0;
                    for (uint32_t value = 0; value < count; ++value) {
                        uint32_t colour = row[std::size_t(shift) + handWorked + value];
                        for (int channel = 0; channel < 3; ++channel) {
                            int bits = c.widening.bits[channel];
                            uint32_t held = (value >> c.widening.shift[channel]) & ((1u << bits) - 1);
                            uint32_t byte = colour >> (16 - 8 * channel) & 0xFF;
                            wrong += byte >> (8 - bits) != held ||
                                     (byte & ((1u << (8 - bits)) - 1)) != held >> (2 * bits - 8);
                        }
                        wrong += colour >> 24 != 0;
                    }
                    EXPECT_EQ(wrong, 0);
                    EXPECT_EQ(row.back(), 0xDEADBEEFu) << "nothing past the row";
                    if (shift > 0) {
                        EXPECT_EQ(row[std::size_t(shift) - 1], 0xDEADBEEFu);
                    }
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
