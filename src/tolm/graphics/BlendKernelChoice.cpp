/*
 * Picks, per blend operation, the kernel version that runs fastest on this processor.
 * KernelWorkload holds synthetic source and destination rows and one Exercise overload per kernel
 * signature; Operation binds each BlendKernels field to copy, compare and run functions, collected
 * in one table. ComposeQuickest times every operation of every set in alternating rounds and
 * copies a winner into a copy of the widest set. MeasureQuickest supplies a steady-clock timer
 * with a deadline. ActiveBlendKernels makes the choice once, behind function-local statics, unless
 * the environment variable names a set.
 */
#include "graphics/BlendKernelChoice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace Tolm {

// What each operation is measured on: the rows of a round sprite 64 pixels wide (clear corners, a soft
// edge, an opaque middle) drawn 36, 64 and 800 pixels wide, the widths of a brick, a sprite and the
// screen, onto rows that are opaque and rows of every alpha, put back before every run.
struct KernelWorkload
{
    // Wide enough for the 800-pixel shape in one row.
    static constexpr int Stride = 808;
    // Shapes use rows 0..11, and the sampling kernels also read the row below each, so row 11
    // reads row 12, the thirteenth.
    static constexpr int Rows = 13;

    struct Shape
    {
        int x;
        int width;
        int rows;
    };
    static constexpr Shape Shapes[] = {{14, 36, 12}, {0, 64, 12}, {0, 800, 2}};

    // Four 16-bit lanes per pixel: the 800-column stretch fills 3200 of these 3232 entries.
    // Aligned to 64 bytes, one cache line.
    alignas(64) uint16_t sums[4 * Stride] = {};
    std::vector<uint32_t> source;
    std::vector<uint32_t> pristine;
    std::vector<uint32_t> dest;
    std::vector<int32_t> first, weights, bias;
    ShiftedSampling sampling{};
    const BlendTint tint{200, 200, 200, 220};

    KernelWorkload() : source(std::size_t(Stride) * Rows), pristine(source.size())
    {
        // A fixed seed, so every start measures the same pixels.
        std::minstd_rand random(5);
        for (int y = 0; y < Rows; ++y) {
            for (int x = 0; x < Stride; ++x) {
                // The pattern repeats every 64 columns. Rows step 5 down the circle: row 0 gives
                // dy -31.5, row 6 gives -1.5.
                double dx = (x % 64) - 31.5;
                double dy = (y * 5) % 64 - 31.5;
                double edge = 32 - std::sqrt(dx * dx + dy * dy);
                // Past radius 32 alpha is 0, within 28 it is 255, and across the 4-pixel edge edge
                // * 63, e.g. edge 2 gives 126.
                uint32_t alpha = edge <= 0 ? 0 : edge >= 4 ? 255 : uint32_t(edge * 63);
                source[std::size_t(y * Stride + x)] = alpha << 24 | (uint32_t(random()) & 0x00FFFFFF);
                // Even destination rows are opaque, odd ones take random alpha, so both kinds of
                // blend path run.
                uint32_t destAlpha = y % 2 == 0 ? 255 : uint32_t(random()) & 0xFF;
                pristine[std::size_t(y * Stride + x)] = destAlpha << 24 | (uint32_t(random()) & 0x00FFFFFF);
            }
        }
        dest = pristine;
        MakeStretchEntries();
        // Fractional offsets in units of 1/65536; each area is the product of two complements or
        // fractions, shifted back to 16 bits.
        uint32_t fu = 0x4CCD;
        uint32_t fv = 0x999B;
        sampling.area[0] = ((65536 - fu) * (65536 - fv)) >> 16;
        sampling.area[1] = (fu * (65536 - fv)) >> 16;
        sampling.area[2] = ((65536 - fu) * fv) >> 16;
        sampling.area[3] = (fu * fv) >> 16;
    }

    // Only the destination is put back; the stretch sums are not.
    void Restore() { std::memcpy(dest.data(), pristine.data(), dest.size() * sizeof(uint32_t)); }

    template <typename Row>
    void EachRow(Row row)
    {
        for (const Shape& shape : Shapes) {
            for (int y = 0; y < shape.rows; ++y) {
                // The offset of row y of the shape in every buffer.
                row(std::size_t(y * Stride + shape.x), shape.width);
            }
        }
    }

    // Each shape as one block of rows.
    void Exercise(BlendRows kernel)
    {
        for (const Shape& shape : Shapes) {
            std::size_t at = std::size_t(shape.x);
            // One call per shape; RowBlock carries its width, row count and strides.
            kernel(&dest[at], &source[at], RowBlock{shape.width, shape.rows, Stride, Stride}, tint);
        }
    }

    void Exercise(FillRow kernel)
    {
        EachRow([&](std::size_t at, int width) { kernel(&dest[at], width, 0x80406080); });
    }

    void Exercise(SurfaceFillRow<uint32_t> kernel)
    {
        EachRow([&](std::size_t at, int width) { kernel(&dest[at], width, 0x00203040, 128); });
    }

    void Exercise(SurfaceFillRow<uint16_t> kernel)
    {
        // The 32-bit destination is read as twice as many 16-bit pixels; 2 * width covers the same
        // bytes as the 32-bit fill.
        EachRow(
            [&](std::size_t at, int width) { kernel(reinterpret_cast<uint16_t*>(&dest[at]), 2 * width, 0x4208, 128); });
    }

    void Exercise(Surface16Row kernel)
    {
        const Surface16Rule rule{SurfacePixelRules::kSpread565, {0xF800, 0x07E0, 0x001F}, {25, 25, 25, 220}};
        EachRow([&](std::size_t at, int width) {
            kernel(reinterpret_cast<uint16_t*>(&dest[at]), &source[at], width, rule);
        });
    }

    void Exercise(CopyRow16 kernel)
    {
        EachRow([&](std::size_t at, int width) {
            kernel(reinterpret_cast<uint16_t*>(&dest[at]), &source[at], width, 0x01000000);
        });
    }

    void Exercise(SampleRow kernel)
    {
        // The texel rows are a source row and the one below it.
        EachRow(
            [&](std::size_t at, int width) { kernel(&dest[at], &source[at], &source[at + Stride], width, sampling); });
    }

    // The sums go into the destination's rows, the second half of each pair half a row on.
    void Exercise(SumShiftedRow kernel)
    {
        EachRow([&](std::size_t at, int width) {
            // Half a row on (404 pixels) keeps the two outputs of a row apart.
            kernel(&dest[at], &dest[at + Stride / 2], &source[at], &source[at + Stride], width, sampling);
        });
    }

    void Exercise(SampleSpreadRow kernel)
    {
        EachRow([&](std::size_t at, int width) {
            kernel(reinterpret_cast<uint16_t*>(&dest[at]), &source[at], &source[at + Stride], width,
                   SurfacePixelRules::kSpread565);
        });
    }

    // Four source rows summed across the screen's width.
    void Exercise(StretchColumnsRow kernel)
    {
        const uint32_t* rows[] = {&source[0], &source[Stride], &source[2 * Stride], &source[3 * Stride]};
        // They sum to 257, the most the column stretch allows per row.
        const uint16_t tapWeights[] = {64, 64, 64, 65};
        kernel(sums, rows, tapWeights, 4, 800);
    }

    void Exercise(StretchEntriesRow kernel)
    {
        // Two pairs per entry and 64 entries, a multiple of 16 as the entry weights require.
        StretchEntryWeights entries{first.data(), weights.data(), bias.data(), 2, 64};
        kernel(&dest[0], sums, entries);
    }

private:
    // 64 entries, each weighing four neighbouring columns of the sums, ten columns apart.
    void MakeStretchEntries()
    {
        for (int c = 0; c < 64; ++c) {
            // Entry 63 starts at column 630 and reads through 633, inside the 800 summed columns.
            first.push_back(10 * c);
            // Each entry's weights sum to 64 + 64 + 65 + 64 = 257, so the bias is 32768 x 257.
            bias.insert(bias.end(), 4, 257 * 32768);
        }
        for (int p = 0; p < 2; ++p) {
            for (int c = 0; c < 64; ++c) {
                // Pair 0 weighs 64 and 64, pair 1 weighs 65 in its low half and 64 in its high
                // half.
                weights.insert(weights.end(), 4, int32_t((64u << 16) | (p == 0 ? 64u : 65u)));
            }
        }
    }
};

namespace {

// Captureless lambdas turn into the plain function pointers BlendKernelOperation holds; Member
// names the field they copy, compare and run.
template <auto Member>
constexpr BlendKernelOperation Operation(const char* name)
{
    return {name, [](BlendKernels& into, const BlendKernels& from) { into.*Member = from.*Member; },
            [](const BlendKernels& one, const BlendKernels& other) { return one.*Member == other.*Member; },
            [](const BlendKernels& set, KernelWorkload& workload) { workload.Exercise(set.*Member); }};
}

// The order in which ComposeQuickest measures and BlendKernelOperations reports.
constexpr BlendKernelOperation operations[] = {
    Operation<&BlendKernels::blendWhite>("blendWhite"),
    Operation<&BlendKernels::blendGrey>("blendGrey"),
    Operation<&BlendKernels::blendTinted>("blendTinted"),
    Operation<&BlendKernels::blitOntoOpaque>("blitOntoOpaque"),
    Operation<&BlendKernels::addWhite>("addWhite"),
    Operation<&BlendKernels::addWhiteWeighted>("addWhiteWeighted"),
    Operation<&BlendKernels::addTinted>("addTinted"),
    Operation<&BlendKernels::addTintedWeighted>("addTintedWeighted"),
    Operation<&BlendKernels::overBlend>("overBlend"),
    Operation<&BlendKernels::stretchColumns>("stretchColumns"),
    Operation<&BlendKernels::stretchEntries>("stretchEntries"),
    Operation<&BlendKernels::stretchOver>("stretchOver"),
    Operation<&BlendKernels::sampleShifted>("sampleShifted"),
    Operation<&BlendKernels::blendPremultiplied>("blendPremultiplied"),
    Operation<&BlendKernels::blendPremultipliedTinted>("blendPremultipliedTinted"),
    Operation<&BlendKernels::addOntoSurface>("addOntoSurface"),
    Operation<&BlendKernels::blendSpread16>("blendSpread16"),
    Operation<&BlendKernels::blendSpreadGrey16>("blendSpreadGrey16"),
    Operation<&BlendKernels::blendMasked16>("blendMasked16"),
    Operation<&BlendKernels::blendMaskedTinted16>("blendMaskedTinted16"),
    Operation<&BlendKernels::copyWords16>("copyWords16"),
    Operation<&BlendKernels::fillSurface32>("fillSurface32"),
    Operation<&BlendKernels::fillSurface565>("fillSurface565"),
    Operation<&BlendKernels::sampleShiftedOntoSurface>("sampleShiftedOntoSurface"),
    Operation<&BlendKernels::sumShifted>("sumShifted"),
    Operation<&BlendKernels::sampleSpread16>("sampleSpread16"),
};

// Five rounds of every operation of every set take about two milliseconds; a machine so loaded that
// they take far longer gets the widest set for what is left.
constexpr int MeasuredRounds = 5;
constexpr auto MeasuringTime = std::chrono::milliseconds(40);

BlendKernels MeasureQuickest(std::span<const BlendKernels* const> sets)
{
    using Clock = std::chrono::steady_clock;
    KernelWorkload workload;
    const Clock::time_point deadline = Clock::now() + MeasuringTime;
    return ComposeQuickest(
        sets,
        [&](const BlendKernelOperation& operation, const BlendKernels& set) {
            // Restored before the clock starts, so the copy is not timed.
            workload.Restore();
            Clock::time_point start = Clock::now();
            // Past the deadline every timing is -1, which ComposeQuickest counts as failed,
            // keeping the last set for the rest.
            if (start > deadline) {
                return -1.0;
            }
            operation.run(set, workload);
            return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        },
        MeasuredRounds);
}

} // namespace

std::span<const BlendKernelOperation> BlendKernelOperations()
{
    return operations;
}

std::vector<const BlendKernels*> AvailableBlendKernels()
{
    // The scalar set is always present and first; missing vector sets are skipped, so the widest
    // present one is last.
    std::vector<const BlendKernels*> sets{&ScalarBlendKernels()};
    for (const BlendKernels* set : {Sse2BlendKernels(), Avx2BlendKernels(), Avx512BlendKernels()}) {
        if (set) {
            sets.push_back(set);
        }
    }
    return sets;
}

BlendKernels ComposeQuickest(std::span<const BlendKernels* const> sets, const KernelTimer& time, int rounds)
{
    // The start point: any operation not taken from another set keeps the last set's kernel.
    BlendKernels composed = *sets.back();
    composed.name = "measured";
    for (const BlendKernelOperation& operation : operations) {
        std::vector<double> least(sets.size(), std::numeric_limits<double>::infinity());
        bool failed = false;
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t i = 0; i < sets.size(); ++i) {
                double taken = time(operation, *sets[i]);
                // Catches zero, negative and NaN timings alike.
                failed |= !(taken > 0);
                // With a failed timing of -1, least becomes -1; failed then decides, not this
                // minimum.
                least[i] = std::min(least[i], taken);
            }
        }
        // On equal minima the earliest set wins.
        std::size_t quickest = std::size_t(std::min_element(least.begin(), least.end()) - least.begin());
        // If the last set takes 100, a rival at 96 is not enough (96 is not below 95); one at 94
        // is taken.
        if (!failed && least[quickest] < least.back() * 0.95) {
            operation.take(composed, *sets[quickest]);
        }
    }
    return composed;
}

const char* ChosenSetName(const BlendKernels& composed, const BlendKernelOperation& operation)
{
    for (const BlendKernels* set : AvailableBlendKernels()) {
        // Where several sets share one kernel, the earliest set's name is returned.
        if (operation.same(composed, *set)) {
            return set->name;
        }
    }
    return nullptr;
}

const BlendKernels& ActiveBlendKernels()
{
    // QUENDARA_BLEND_KERNELS names a version to use throughout instead (scalar, sse2, avx2, avx512), so
    // that the tests and the benchmarks can run each on one machine; a version the processor lacks is
    // not chosen.
    static const BlendKernels& active = []() -> const BlendKernels& {
        std::vector<const BlendKernels*> sets = AvailableBlendKernels();
        // When unset, no name matches and the loop falls through to measuring.
        const char* wanted = std::getenv("QUENDARA_BLEND_KERNELS");
        for (const BlendKernels* set : sets) {
            if (wanted && std::strcmp(set->name, wanted) == 0) {
                return *set;
            }
        }
        // Static, so the returned reference stays valid and the measurement runs once.
        static const BlendKernels measured = MeasureQuickest(sets);
        return measured;
    }();
    return active;
}

} // namespace Tolm
