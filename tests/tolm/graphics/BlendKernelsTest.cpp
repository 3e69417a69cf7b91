// Every version of the blend kernels (plain; SSE2, AVX2 and AVX-512 where the processor has them) against
// the formulas written out pixel by pixel, on sweeps of every alpha pair and on random rows of every length.
#include "graphics/BlendKernels.h"

#include "PixelReference.h"
#include "RotationReference.h"
#include "graphics/BlendKernelChoice.h"
#include "graphics/DrawnSpans.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Tolm;
namespace ref = PixelReference;

namespace {

// Fixture for tests run once per kernel set returned by AvailableBlendKernels(). Each test takes
// the set from GetParam(), runs one or more of its kernels on generated rows, and compares every
// output pixel with a PixelReference or RotationReference formula.
class KernelTest : public testing::TestWithParam<const BlendKernels*>
{
protected:
    // Fixed seed. Google Test builds a new fixture for each test and each parameter, so every
    // kernel set gets the same inputs, and a failure repeats on every run.
    std::mt19937 engine{12345};

    // mt19937 already yields 32-bit values, so the cast keeps every bit.
    uint32_t Next() { return uint32_t(engine()); }

    // Alphas of 0 and 255 come often, as in real images, so that both the easy and the looked-up lanes
    // of a vector mix.
    uint32_t RandomPixel()
    {
        // Colour bits come first, then a choice of four: 0 gives alpha 0, 1 gives alpha 255, and 2
        // or 3 give a random byte. About half the pixels are therefore at one of the two extremes.
        uint32_t rgb = Next() & 0x00FFFFFF;
        uint32_t pick = Next() % 4;
        uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : Next() & 0xFF;
        return (alpha << 24) | rgb;
    }

    // A row of count pixels from RandomPixel; a count of 0 gives an empty row.
    std::vector<uint32_t> RandomRow(std::size_t count)
    {
        std::vector<uint32_t> row(count);
        for (uint32_t& p : row) {
            p = RandomPixel();
        }
        return row;
    }

    // Every pair of source and destination alpha, with random colours, in one row.
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> AllAlphaPairs()
    {
        // 65536 entries with index sA × 256 + dA; for example, entry 300 has source alpha 1 and
        // destination alpha 44.
        std::vector<uint32_t> source, dest;
        for (uint32_t sA = 0; sA < 256; ++sA) {
            for (uint32_t dA = 0; dA < 256; ++dA) {
                source.push_back((sA << 24) | (Next() & 0x00FFFFFF));
                dest.push_back((dA << 24) | (Next() & 0x00FFFFFF));
            }
        }
        return {source, dest};
    }

    // Runs the kernel over the row and compares every pixel with the reference; the pixels after the row
    // keep their values.
    void Check(BlendRows kernel, const BlendTint& tint, const std::vector<uint32_t>& source,
               const std::vector<uint32_t>& dest, const std::function<uint32_t(uint32_t, uint32_t)>& expected,
               const char* what)
    {
        // Any pixel past the row that no longer holds this value shows that the kernel wrote
        // beyond its count.
        const uint32_t guard = 0x5A5A5A5A;
        std::vector<uint32_t> out = dest;
        // 40 guard pixels catch a vector kernel that finishes a partial block by writing whole
        // lanes, provided the overrun is no more than 40 pixels.
        out.resize(dest.size() + 40, guard);
        std::vector<uint32_t> in = source;
        // The source is padded with a fixed pixel so that reads past the row stay inside the
        // vector and give the same values on every run.
        in.resize(source.size() + 40, 0xFF123456);
        // RowBlock{n} is a single row of n pixels; the block form with several rows and strides is
        // tested in ABlockOfRowsGivesEachRowItsOwnPixels.
        kernel(out.data(), in.data(), RowBlock{int(dest.size())}, tint);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Pixels inside the row must equal the reference applied to the original source and
            // destination; pixels after it must still hold the guard.
            uint32_t wanted = i < dest.size() ? expected(source[i], dest[i]) : guard;
            ASSERT_EQ(out[i], wanted) << what << " pixel " << i << " of " << dest.size() << std::hex << " source "
                                      << in[i] << " dest " << (i < dest.size() ? dest[i] : guard) << " tint "
                                      << tint.red << "," << tint.green << "," << tint.blue << "," << tint.alpha;
        }
    }
};

// The default BlendTint goes to blendWhite, so the tint plays no part and only the 65536 alpha
// pairs vary.
TEST_P(KernelTest, UntintedBlendMatchesFormulaForEveryAlphaPair)
{
    auto [source, dest] = AllAlphaPairs();
    Check(GetParam()->blendWhite, BlendTint(), source, dest, ref::BlendWhite, "white");
}

TEST_P(KernelTest, GreyBlendMatchesFormulaForEveryAlphaPair)
{
    auto [source, dest] = AllAlphaPairs();
    // Grey levels and tint alphas at and next to the byte limits and the midpoint, where rounding
    // in the scaled products is most likely to differ.
    for (uint32_t grey : {0u, 1u, 127u, 128u, 200u, 254u, 255u}) {
        for (uint32_t alpha : {1u, 77u, 128u, 254u, 255u}) {
            // Full grey at full alpha is the only pair left out of the blendGrey checks; the other
            // 34 combinations all run.
            if (grey == 255 && alpha == 255) {
                continue;
            }
            BlendTint tint{grey, grey, grey, alpha};
            Check(
                GetParam()->blendGrey, tint, source, dest,
                [&](uint32_t s, uint32_t d) { return ref::BlendGrey(s, d, grey, alpha); }, "grey");
        }
    }
}

TEST_P(KernelTest, TintedBlendMatchesFormulaForEveryAlphaPair)
{
    auto [source, dest] = AllAlphaPairs();
    // Fixed tints cover a single primary colour, half alpha, tiny values and near-white; six
    // random tints follow.
    std::vector<BlendTint> tints{{255, 0, 0, 255}, {0, 255, 255, 128}, {1, 2, 3, 4}, {255, 254, 253, 255}};
    for (int i = 0; i < 6; ++i) {
        tints.push_back({Next() & 0xFFu, Next() & 0xFFu, Next() & 0xFFu, Next() & 0xFFu});
    }
    for (const BlendTint& tint : tints) {
        Check(
            GetParam()->blendTinted, tint, source, dest,
            [&](uint32_t s, uint32_t d) { return ref::BlendOther(s, d, tint.red, tint.green, tint.blue, tint.alpha); },
            "tinted");
    }
}

// 256 source alphas, each with a random destination, under every tint alpha from 0 to 255. Alpha 0
// appears only here among the tinted checks.
TEST_P(KernelTest, TintAlphaSweepMatchesFormula)
{
    std::vector<uint32_t> source, dest;
    for (uint32_t sA = 0; sA < 256; ++sA) {
        source.push_back((sA << 24) | (Next() & 0x00FFFFFF));
        dest.push_back(RandomPixel());
    }
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        BlendTint grey{90, 90, 90, alpha};
        Check(
            GetParam()->blendGrey, grey, source, dest,
            [&](uint32_t s, uint32_t d) { return ref::BlendGrey(s, d, 90, alpha); }, "grey alpha sweep");
        // The same sweep through blendTinted with a tint whose channels differ from one another.
        BlendTint other{250, 10, 128, alpha};
        Check(
            GetParam()->blendTinted, other, source, dest,
            [&](uint32_t s, uint32_t d) { return ref::BlendOther(s, d, 250, 10, 128, alpha); }, "tint alpha sweep");
    }
}

// blitOntoOpaque against its reference for every source and destination alpha pair.
TEST_P(KernelTest, OpaqueDestinationPathCopiesSkipsOrBlendsEachPixel)
{
    auto [source, dest] = AllAlphaPairs();
    Check(GetParam()->blitOntoOpaque, BlendTint(), source, dest, ref::BlitOntoOpaque, "onto opaque");
}

TEST_P(KernelTest, AdditionsMatchFormulas)
{
    auto [source, dest] = AllAlphaPairs();
    // The plain and weighted additions share a reference and differ only in its last flag.
    Check(
        GetParam()->addWhite, BlendTint(), source, dest,
        [](uint32_t s, uint32_t d) { return ref::AddWhite(s, d, false); }, "add");
    Check(
        GetParam()->addWhiteWeighted, BlendTint(), source, dest,
        [](uint32_t s, uint32_t d) { return ref::AddWhite(s, d, true); }, "add weighted");
    // Eight tints; the first has alpha 255, so its scaled channels equal the raw ones.
    for (int i = 0; i < 8; ++i) {
        uint32_t r = Next() & 0xFF, g = Next() & 0xFF, b = Next() & 0xFF, a = i == 0 ? 255 : Next() & 0xFF;
        // The kernel gets the colour premultiplied by alpha with truncation, while the reference
        // gets the raw channels and alpha. For example, r 200 at a 128 gives 25600 / 255 = 100.
        BlendTint scaled{(r * a) / 255, (g * a) / 255, (b * a) / 255, a};
        Check(
            GetParam()->addTinted, scaled, source, dest,
            [&](uint32_t s, uint32_t d) { return ref::AddTinted(s, d, r, g, b, a, false); }, "add tinted");
        Check(
            GetParam()->addTintedWeighted, scaled, source, dest,
            [&](uint32_t s, uint32_t d) { return ref::AddTinted(s, d, r, g, b, a, true); }, "add tinted weighted");
    }
}

// The colours are random, so the sources' channels often exceed their alpha, which carries from one
// channel into the next in the untinted sum.
TEST_P(KernelTest, PremultipliedSurfaceBlendsMatchFormulas)
{
    // The untinted premultiplied blend runs first over all alpha pairs, followed by the tinted
    // form under eight tints.
    auto [source, dest] = AllAlphaPairs();
    Check(GetParam()->blendPremultiplied, BlendTint(), source, dest, ref::BlendPremultiplied, "premultiplied");
    // Fixed tints are white, black, a warm colour and tiny values; four random ones follow.
    std::vector<BlendTint> tints{{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 200, 120, 220}, {1, 2, 3, 4}};
    for (int i = 0; i < 4; ++i) {
        tints.push_back({Next() & 0xFFu, Next() & 0xFFu, Next() & 0xFFu, Next() & 0xFFu});
    }
    for (const BlendTint& tint : tints) {
        Check(
            GetParam()->blendPremultipliedTinted, tint, source, dest,
            [&](uint32_t s, uint32_t d) {
                return ref::BlendPremultipliedTinted(s, d, tint.red, tint.green, tint.blue, tint.alpha);
            },
            "premultiplied tinted");
    }
}

// Every third source black in its colour, with any alpha; destinations with every top byte.
TEST_P(KernelTest, SurfaceAdditionLeavesBlackSourcesAloneAndClearsTheTopByteOfTheOthers)
{
    auto [source, dest] = AllAlphaPairs();
    for (std::size_t i = 0; i < source.size(); i += 3) {
        // Keeps only the alpha byte, so indices 0, 3, 6, … have black colour with whatever alpha
        // their pair gave them.
        source[i] &= 0xFF000000;
    }
    Check(GetParam()->addOntoSurface, BlendTint(), source, dest, ref::AddOntoSurface, "add onto surface");
}

TEST_P(KernelTest, OverBlendMatchesFormulaForEveryWeightAndDestinationAlpha)
{
    // 768 destinations, three for each destination alpha.
    std::vector<uint32_t> dest;
    for (uint32_t dA = 0; dA < 256; ++dA) {
        for (int i = 0; i < 3; ++i) {
            dest.push_back((dA << 24) | (Next() & 0x00FFFFFF));
        }
    }
    // Weight 0 is not tested; each weight from 1 to 255 becomes the top byte of a colour with
    // random low bits.
    for (uint32_t w = 1; w < 256; ++w) {
        uint32_t color = (w << 24) | (Next() & 0x00FFFFFF);
        // A fresh copy for each weight, so each call starts from the same destinations.
        std::vector<uint32_t> out = dest;
        GetParam()->overBlend(out.data(), int(out.size()), color);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The reference gets the weight separately, although it equals the colour's top byte.
            ASSERT_EQ(out[i], ref::OverBlend(color, dest[i], w)) << std::hex << color << " over " << dest[i];
        }
    }
}

TEST_P(KernelTest, StretchBlendMatchesFormulaForEveryAlphaPair)
{
    auto [source, dest] = AllAlphaPairs();
    // stretchOver over every alpha pair with the untinted default.
    Check(GetParam()->stretchOver, BlendTint(), source, dest, ref::StretchOver, "stretch over");
}

// The column sums of source rows: sum(weight x channel) per channel of every pixel, offset by 0x8000. The
// weights of a row add up to at most 257, the largest whose sums fit 16 bits.
TEST_P(KernelTest, StretchColumnSumsMatchFormula)
{
    // 300 random cases of 1 to 6 source rows and 0 to 69 pixels each; count 0 checks that nothing
    // is written.
    for (int n = 0; n < 300; ++n) {
        int taps = 1 + int(Next() % 6);
        int count = int(Next() % 70);
        // The outer vector is sized before any row.data() is taken and is never resized
        // afterwards, so the pointers stay valid.
        std::vector<std::vector<uint32_t>> rows(static_cast<std::size_t>(taps));
        std::vector<const uint32_t*> pointers;
        std::vector<uint16_t> weights;
        // Weight budget: every fifth case uses exactly 257, and the others use 0 to 257.
        uint32_t left = n % 5 == 0 ? 257 : Next() % 258;
        for (auto& row : rows) {
            row = RandomRow(std::size_t(count));
            pointers.push_back(row.data());
            // Each row but the last takes a random share of what is left, and the last takes the
            // remainder, so the weights add up to exactly the budget. For example, with budget 257
            // and two rows, the first may take 100 and the last 157.
            uint32_t weight = &row == &rows.back() ? left : Next() % (left + 1);
            weights.push_back(uint16_t(weight));
            left -= weight;
        }
        // Four 16-bit lanes per pixel plus one guard lane at the end, prefilled with 0x1234.
        std::vector<uint16_t> sums(std::size_t(count) * 4 + 1, 0x1234);
        GetParam()->stretchColumns(sums.data(), pointers.data(), weights.data(), taps, count);
        for (int x = 0; x < count; ++x) {
            for (int channel = 0; channel < 4; ++channel) {
                uint32_t sum = 0;
                for (int t = 0; t < taps; ++t) {
                    // Lane c of pixel x holds byte c (bits 8c…8c+7). The largest sum is 255 × 257
                    // = 65535, which fits in the lane.
                    sum += ref::Channel(rows[std::size_t(t)][std::size_t(x)], 8 * channel) * weights[std::size_t(t)];
                }
                // XOR flips bit 15, so a sum of 0 is stored as 0x8000 and 65535 as 0x7FFF.
                ASSERT_EQ(sums[std::size_t(4 * x + channel)], sum ^ 0x8000) << "case " << n << " column " << x;
            }
        }
        EXPECT_EQ(sums.back(), 0x1234) << "wrote past the row, case " << n;
    }
}

// Destination entries from column sums: sum(w x column sum) per channel, >> 16 and kept to 0..255, with
// weights of either sign, several pairs of columns per entry, and every column sum from 0 to 65535.
TEST_P(KernelTest, StretchEntriesMatchFormula)
{
    for (int n = 0; n < 300; ++n) {
        // 1 to 4 pairs, so 2, 4, 6 or 8 taps per entry.
        int pairs = 1 + int(Next() % 4);
        // The entry count is always a multiple of 16: 16, 32, 48 or 64.
        int count = 16 * (1 + int(Next() % 4));
        // There are enough columns for the last tap of any entry, plus up to 8 spare.
        int columns = count + 2 * pairs + int(Next() % 9);
        std::vector<uint16_t> sums(std::size_t(columns) * 4);
        for (uint16_t& lane : sums) {
            // Lanes are 0x0000, 0xFFFF or random, which covers both ends of the stored range.
            uint32_t pick = Next() % 4;
            lane = uint16_t(pick == 0 ? 0 : pick == 1 ? 0xFFFF : Next());
        }
        std::vector<int32_t> first(static_cast<std::size_t>(count)), bias(static_cast<std::size_t>(count) * 4);
        std::vector<int32_t> weights(std::size_t(pairs * count) * 4);
        std::vector<std::vector<int32_t>> taps(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c) {
            // first is at most columns − 2·pairs, so the entry's last tap column, first + 2·pairs
            // − 1, is still inside the sums.
            first[std::size_t(c)] = int32_t(Next() % uint32_t(columns - 2 * pairs + 1));
            int32_t total = 0;
            for (int t = 0; t < 2 * pairs; ++t) {
                // One weight in three is zero; the rest range from −514 to 514.
                int32_t weight = Next() % 3 == 0 ? 0 : int32_t(Next() % 1029) - 514;
                taps[std::size_t(c)].push_back(weight);
                total += weight;
            }
            for (int p = 0; p < pairs; ++p) {
                // Each pair of signed taps is packed into one word, with tap 2p in the low half
                // and tap 2p+1 in the high half, each as its 16-bit two's complement (so −1
                // becomes 0xFFFF). The word fills four lanes, one per channel. Layout is
                // pair-major: all entries of pair 0 come first, then pair 1, and so on.
                uint32_t low = uint16_t(taps[std::size_t(c)][std::size_t(2 * p)]);
                uint32_t high = uint16_t(taps[std::size_t(c)][std::size_t(2 * p + 1)]);
                std::fill_n(weights.begin() + 4 * (p * count + c), 4, int32_t((high << 16) | low));
            }
            // Read as a signed 16-bit number, a stored lane is the column sum minus 32768. Across
            // all taps, the products therefore fall short of the reference by total × 32768, which
            // is the bias, repeated for each channel.
            std::fill_n(bias.begin() + 4 * c, 4, total * 32768);
        }
        StretchEntryWeights table{first.data(), weights.data(), bias.data(), pairs, count};
        // One guard entry after count pixels.
        std::vector<uint32_t> pixels(std::size_t(count) + 1, 0xDEADBEEF);
        GetParam()->stretchEntries(pixels.data(), sums.data(), table);
        for (int c = 0; c < count; ++c) {
            uint32_t expected = 0;
            for (int channel = 0; channel < 4; ++channel) {
                int64_t total = 0;
                for (int t = 0; t < 2 * pairs; ++t) {
                    // Taps of entry c read columns first, first+1, …, first+2·pairs−1 in order.
                    uint32_t column = uint32_t(first[std::size_t(c)] + t);
                    total +=
                        int64_t(taps[std::size_t(c)][std::size_t(t)]) * (sums[4 * column + uint32_t(channel)] ^ 0x8000);
                }
                // The arithmetic shift keeps negative totals negative, and the clamp then sends
                // them to 0. For example, weights 300 and 214 on two sums of 256 give 131584 >> 16
                // = 2.
                expected |= uint32_t(std::clamp<int64_t>(total >> 16, 0, 255)) << (8 * channel);
            }
            ASSERT_EQ(pixels[std::size_t(c)], expected) << "case " << n << " entry " << c;
        }
        EXPECT_EQ(pixels.back(), 0xDEADBEEF) << "wrote past the row, case " << n;
    }
}

// The samples of a draw moved by a fraction of a pixel, for every rule, over destinations of any alpha
// (clear, opaque and in between, where the cover divides), in rows long enough for whole vector blocks
// and their tails, against the rotation reference pixel by pixel.
TEST_P(KernelTest, ShiftedSamplesMatchTheRotationReference)
{
    // Mode 0 or 1, with the tint given to the reference in raw form.
    struct Case
    {
        int mode;
        RotationReference::Tint tint;
    };
    const Case cases[] = {{0, {255, 255, 255, 255}}, {0, {200, 100, 30, 180}},  {0, {255, 255, 255, 3}},
                          {0, {0, 0, 0, 255}},       {1, {255, 255, 255, 255}}, {1, {90, 255, 0, 200}}};
    // 600 cases, each of the six tint cases once per six.
    for (int n = 0; n < 600; ++n) {
        const Case& c = cases[n % 6];
        int count = int(Next() % 110);
        // top and bottom get one more texel than the row, because pixel k reads texels k and k+1
        // of each.
        std::vector<uint32_t> top = RandomRow(std::size_t(count) + 1);
        std::vector<uint32_t> bottom = RandomRow(std::size_t(count) + 1);
        std::vector<uint32_t> dest = RandomRow(std::size_t(count));
        // Every third case has fully opaque destinations; the others keep RandomPixel's mix of
        // clear, opaque and partial.
        if (n % 3 == 0) {
            for (uint32_t& p : dest) {
                p |= 0xFF000000;
            }
        }
        // One case in four at a whole-pixel position, where only the first texel has any area weight.
        bool whole = n % 4 == 3;
        // fu and fv are odd values from 1 to 65535 (an odd random, 1, or 65535), never 0 or 65536,
        // so (65536 − f) × f products all fit in 32 bits.
        uint32_t fu = whole || n % 7 == 0 ? 1 : n % 7 == 1 ? 65535 : (Next() & 0xFFFE) | 1;
        uint32_t fv = whole || n % 5 == 0 ? 1 : (Next() & 0xFFFE) | 1;
        // Bilinear area weights in 1/65536 units. For fu = fv = 1 they are 65534, 0, 0, 0, so only
        // the first texel counts. The rule carries the mode, a white flag and the tint.
        ShiftedSampling sampling{
            {((65536 - fu) * (65536 - fv)) >> 16, (fu * (65536 - fv)) >> 16, ((65536 - fu) * fv) >> 16,
             (fu * fv) >> 16},
            SampleRule{c.mode != 0, c.tint.IsWhite(), {c.tint.red, c.tint.green, c.tint.blue, c.tint.alpha}}};
        // In mode 1 the kernel's tint colour is premultiplied by alpha while the reference keeps
        // the raw tint; for example, {90, 255, 0, 200} becomes red 70, green 200 and blue 0.
        if (c.mode != 0) {
            sampling.rule.tint.red = c.tint.red * c.tint.alpha / 255;
            sampling.rule.tint.green = c.tint.green * c.tint.alpha / 255;
            sampling.rule.tint.blue = c.tint.blue * c.tint.alpha / 255;
        }
        std::vector<uint32_t> out = dest;
        GetParam()->sampleShifted(out.data(), top.data(), bottom.data(), count, sampling);
        for (int k = 0; k < count; ++k) {
            std::size_t i = std::size_t(k);
            // The 2×2 neighbourhood of pixel k, in the same order as the four area weights.
            const uint32_t texels[4] = {top[i], top[i + 1], bottom[i], bottom[i + 1]};
            ASSERT_EQ(out[i], RotationReference::Pixel(dest[i], texels, fu, fv, c.tint, c.mode))
                << "case " << n << " pixel " << k << " of " << count << std::hex << " dest " << dest[i];
        }
    }
}

// Every 5-6-5 value and random 32-bit pixels (top bytes too) under every k, with random colour words,
// whose sums may carry from one channel into the next.
TEST_P(KernelTest, SurfaceFillsMatchTheSurfaceRuleForEveryWeight)
{
    // Channel masks for the 5-6-5 layout and for the low 24 bits of the 32-bit layout.
    const std::initializer_list<uint32_t> masks565{0xF800, 0x07E0, 0x001F};
    const std::initializer_list<uint32_t> masks32{0xFF0000, 0xFF00, 0xFF};
    std::vector<uint16_t> every565(65536);
    // Every 16-bit value once, so each 5-6-5 destination is tried under every weight.
    std::iota(every565.begin(), every565.end(), uint16_t(0));
    // 4099 = 4096 + 3 leaves a three-pixel tail after any power-of-two block size up to 4096.
    std::vector<uint32_t> pixels(4099);
    for (uint32_t& p : pixels) {
        p = Next();
    }
    // k runs from 1 to 256 inclusive, with a fresh random colour for each k and each width.
    for (uint32_t k = 1; k <= 256; ++k) {
        uint32_t colour16 = Next() & 0xFFFF;
        std::vector<uint16_t> out16 = every565;
        // The reference's last argument is true for the 16-bit fill and false for the 32-bit one.
        GetParam()->fillSurface565(out16.data(), int(out16.size()), colour16, k);
        for (std::size_t i = 0; i < out16.size(); ++i) {
            ASSERT_EQ(out16[i], ref::FillSurface(colour16, every565[i], k, masks565, true))
                << "k " << k << std::hex << " colour " << colour16 << " over " << every565[i];
        }
        uint32_t colour32 = Next();
        std::vector<uint32_t> out32 = pixels;
        GetParam()->fillSurface32(out32.data(), int(out32.size()), colour32, k);
        for (std::size_t i = 0; i < out32.size(); ++i) {
            ASSERT_EQ(out32[i], ref::FillSurface(colour32, pixels[i], k, masks32, false))
                << "k " << k << std::hex << " colour " << colour32 << " over " << pixels[i];
        }
    }
}

// Rows of every length, the 5-6-5 ones also starting half a 32-bit word in; the pixels around a row keep
// their values.
TEST_P(KernelTest, SurfaceFillsOfEveryRowLengthStopAtTheRowsEnds)
{
    // A generic lambda; pixel is passed only so that its type picks uint16_t or uint32_t storage.
    auto check = [&](auto fill, auto pixel, int offset, int length, std::initializer_list<uint32_t> masks) {
        using Pixel = decltype(pixel);
        // Every pixel, including those before the offset and the 40 after the row, is random, so
        // an untouched pixel must keep its own random value.
        std::vector<Pixel> before(std::size_t(offset + length + 40));
        for (Pixel& p : before) {
            p = Pixel(Next());
        }
        std::vector<Pixel> out = before;
        // For 16-bit pixels the colour is truncated to 16 bits before the call.
        uint32_t colour = Pixel(Next());
        // Weight 100 for every length.
        fill(out.data() + offset, length, colour, 100);
        for (int i = 0; i < int(out.size()); ++i) {
            bool inside = i >= offset && i < offset + length;
            uint32_t expected = inside
                                    ? ref::FillSurface(colour, before[std::size_t(i)], 100, masks, sizeof(Pixel) == 2)
                                    : before[std::size_t(i)];
            ASSERT_EQ(out[std::size_t(i)], expected) << "pixel " << i << " of " << length << " from " << offset;
        }
    };
    for (int length = 0; length <= 140; ++length) {
        // The 5-6-5 fill starts at offset 0 and at offset 1; the 32-bit fill starts only at 0.
        for (int offset : {0, 1}) {
            check(GetParam()->fillSurface565, uint16_t(), offset, length, {0xF800, 0x07E0, 0x001F});
        }
        check(GetParam()->fillSurface32, uint32_t(), 0, length, {0xFF0000, 0xFF00, 0xFF});
    }
}

// The same samples onto a 32-bit surface, whose top bytes are anything (premultiplied blends leave the
// source's alpha there), against the surface's rules pixel by pixel; the pixels after the row stay.
TEST_P(KernelTest, ShiftedSamplesOntoASurfaceFollowTheSurfaceRules)
{
    // Seven cases, including a near-white tint {255, 255, 254, 255} in mode 0.
    const std::pair<int, RotationReference::Tint> cases[] = {
        {0, {255, 255, 255, 255}}, {0, {200, 100, 30, 180}},  {0, {255, 255, 255, 3}}, {0, {0, 0, 0, 255}},
        {0, {255, 255, 254, 255}}, {1, {255, 255, 255, 255}}, {1, {90, 255, 0, 200}}};
    for (int n = 0; n < 700; ++n) {
        const auto& [mode, tint] = cases[n % 7];
        int count = int(Next() % 110);
        std::vector<uint32_t> top = RandomRow(std::size_t(count) + 1);
        std::vector<uint32_t> bottom = RandomRow(std::size_t(count) + 1);
        // Eight destination pixels after the row must stay unchanged.
        std::vector<uint32_t> dest = RandomRow(std::size_t(count) + 8);
        bool whole = n % 4 == 3;
        // As in the earlier sampling test, fu and fv stay odd in 1..65535; here 65535 comes every
        // ninth case.
        uint32_t fu = whole || n % 9 == 0 ? 1 : n % 9 == 1 ? 65535 : (Next() & 0xFFFE) | 1;
        uint32_t fv = whole || n % 5 == 0 ? 1 : (Next() & 0xFFFE) | 1;
        ShiftedSampling sampling{
            {((65536 - fu) * (65536 - fv)) >> 16, (fu * (65536 - fv)) >> 16, ((65536 - fu) * fv) >> 16,
             (fu * fv) >> 16},
            SampleRule{mode != 0, mode == 0 && tint.IsWhite(), {tint.red, tint.green, tint.blue, tint.alpha}}};
        if (mode != 0) {
            // In mode 1 the kernel again gets colour premultiplied by alpha, with alpha itself
            // unchanged.
            sampling.rule.tint = {tint.red * tint.alpha / 255, tint.green * tint.alpha / 255,
                                  tint.blue * tint.alpha / 255, tint.alpha};
        }
        std::vector<uint32_t> out = dest;
        GetParam()->sampleShiftedOntoSurface(out.data(), top.data(), bottom.data(), count, sampling);
        for (std::size_t i = 0; i < out.size(); ++i) {
            uint32_t wanted = dest[i];
            if (i < std::size_t(count)) {
                const uint32_t texels[4] = {top[i], top[i + 1], bottom[i], bottom[i + 1]};
                // SurfacePixel gets the raw tint and mode, not the premultiplied tint sent to the
                // kernel.
                wanted = RotationReference::SurfacePixel(dest[i], texels, fu, fv, tint, mode);
            }
            ASSERT_EQ(out[i], wanted) << "case " << n << " pixel " << i << " of " << count << std::hex << " dest "
                                      << dest[i];
        }
    }
}

// The normal-mode blends onto 16-bit surfaces, each rule against its formula: sources of every alpha with
// any bits below it, random destinations, in rows of every length with guards after them.
TEST_P(KernelTest, SixteenBitSurfaceBlendsMatchTheirRules)
{
    // Spread masks for the two 16-bit layouts, also used by the spread references below.
    const uint32_t k565 = 0x07E0F81F;
    const uint32_t k555 = 0x03E07C1F;
    // One row rule: a display name, the kernel, the Surface16Rule it takes, and the reference it
    // must equal.
    struct Rule16
    {
        std::string name;
        Surface16Row kernel;
        Surface16Rule rule;
        std::function<uint32_t(uint32_t, uint32_t)> expected;
    };
    const BlendKernels& set = *GetParam();
    // Two kernels, each tried with two layouts; the masked rule also takes a 4-4-4 mask set.
    std::vector<Rule16> rules = {
        {"spread 5-6-5",
         set.blendSpread16,
         {k565, {}, {}},
         [=](uint32_t s, uint32_t d) { return ref::Spread16White(s, d, k565); }},
        {"spread 5-5-5",
         set.blendSpread16,
         {k555, {}, {}},
         [=](uint32_t s, uint32_t d) { return ref::Spread16White(s, d, k555); }},
        {"masked 5-6-5",
         set.blendMasked16,
         {0, {0xF800, 0x07E0, 0x001F}, {}},
         [](uint32_t s, uint32_t d) {
             return ref::Masked16White(s, d, {0xF800, 0x07E0, 0x001F});
         }},
        {"masked 4-4-4",
         set.blendMasked16,
         {0, {0x0F00, 0x00F0, 0x000F}, {}},
         [](uint32_t s, uint32_t d) {
             return ref::Masked16White(s, d, {0x0F00, 0x00F0, 0x000F});
         }},
    };
    // 3 grey levels × 3 alphas × 2 layouts gives 18 grey rules, with f passed as all three tint
    // channels.
    for (uint32_t f : {0u, 12u, 31u}) {
        for (uint32_t alpha : {1u, 100u, 255u}) {
            for (uint32_t k : {k565, k555}) {
                rules.push_back({"grey " + std::to_string(f) + "/" + std::to_string(alpha),
                                 set.blendSpreadGrey16,
                                 {k, {}, {f, f, f, alpha}},
                                 [=](uint32_t s, uint32_t d) { return ref::Spread16Grey(s, d, k, f, alpha); }});
            }
        }
    }
    for (int i = 0; i < 6; ++i) {
        // The first tinted rule has alpha 255; the other five have random alpha.
        uint32_t alpha = i == 0 ? 255 : Next() % 256;
        // Channels are premultiplied by alpha before being stored in the rule, and the reference
        // gets those same premultiplied values.
        uint32_t r = (Next() % 256) * alpha / 255, g = (Next() % 256) * alpha / 255, b = (Next() % 256) * alpha / 255;
        rules.push_back({"tinted " + std::to_string(i),
                         set.blendMaskedTinted16,
                         {0, {0x001F, 0x07E0, 0xF800}, {r, g, b, alpha}},
                         [=](uint32_t s, uint32_t d) {
                             // Each mask is paired with the tint value the reference applies to
                             // that field; 0x001F is paired with r.
                             return ref::Masked16Tinted(s, d, {{0x001F, r}, {0x07E0, g}, {0xF800, b}}, alpha);
                         }});
    }
    // Runs a rule on one row and checks every pixel, including 20 guard pixels (0x5A5A) after it.
    auto check = [&](const Rule16& rule, const std::vector<uint32_t>& source, const std::vector<uint16_t>& dest) {
        std::vector<uint16_t> out = dest;
        out.resize(dest.size() + 20, 0x5A5A);
        // The 16-bit kernels take a plain count instead of a RowBlock.
        rule.kernel(out.data(), source.data(), int(dest.size()), rule.rule);
        for (std::size_t i = 0; i < out.size(); ++i) {
            uint32_t wanted = i < dest.size() ? rule.expected(source[i], dest[i]) : 0x5A5A;
            ASSERT_EQ(out[i], wanted) << rule.name << " pixel " << i << " of " << dest.size() << std::hex << " source "
                                      << source[i] << " dest " << (i < dest.size() ? dest[i] : 0);
        }
    };
    for (const Rule16& rule : rules) {
        std::vector<uint32_t> source;
        std::vector<uint16_t> dest;
        // 4096 pixels, 16 for each source alpha, with random colour bits below the alpha and
        // random 16-bit destinations.
        for (uint32_t a = 0; a < 256; ++a) {
            for (int n = 0; n < 16; ++n) {
                source.push_back((a << 24) | (Next() & 0x00FFFFFF));
                dest.push_back(uint16_t(Next()));
            }
        }
        check(rule, source, dest);
        // Lengths 0 to 40; the source row is 20 pixels longer than the destination.
        for (int length = 0; length <= 40; ++length) {
            std::vector<uint32_t> row = RandomRow(std::size_t(length) + 20);
            std::vector<uint16_t> under(static_cast<std::size_t>(length));
            for (uint16_t& d : under) {
                d = uint16_t(Next());
            }
            check(rule, row, under);
        }
    }
}

// Opaque words onto 16 bits: every word, or only those of at least the least word, clear ones left out,
// in rows of every length with guards after them.
TEST_P(KernelTest, WordsCopiedOntoSixteenBitsKeepTheirLowHalves)
{
    // least 0 copies every word; 0x01000000 leaves out words whose top byte is zero; 0x80000000
    // copies only words with the top bit set. The comparison is unsigned.
    for (uint32_t least : {0u, 0x01000000u, 0x80000000u}) {
        for (int length = 0; length <= 70; ++length) {
            std::vector<uint32_t> source = RandomRow(std::size_t(length));
            // The destination is 20 pixels longer than the source, and those extra pixels must
            // keep their random values.
            std::vector<uint16_t> dest(std::size_t(length) + 20);
            for (uint16_t& d : dest) {
                d = uint16_t(Next());
            }
            std::vector<uint16_t> out = dest;
            GetParam()->copyWords16(out.data(), source.data(), length, least);
            for (std::size_t i = 0; i < out.size(); ++i) {
                // Only the low 16 bits are stored; for example, 0xFF12ABCD with least 0x01000000
                // writes 0xABCD.
                uint32_t wanted = i < source.size() && source[i] >= least ? source[i] & 0xFFFF : dest[i];
                ASSERT_EQ(out[i], wanted) << "pixel " << i << " of " << length << std::hex << " least " << least;
            }
        }
    }
}

// The sums of the same samples, for a surface's own rules to combine: total weight and channel sums per
// sample, the weights scaled by the tint's alpha in normal mode under a tint, worked out here pixel by pixel.
TEST_P(KernelTest, ShiftedSumsMatchTheirFormulas)
{
    // Three mode-0 cases (white, tinted, faint white) and one mode-1 case.
    const std::pair<int, RotationReference::Tint> cases[] = {
        {0, {255, 255, 255, 255}}, {0, {200, 100, 30, 180}}, {0, {255, 255, 255, 3}}, {1, {90, 255, 0, 200}}};
    for (int n = 0; n < 400; ++n) {
        const auto& [mode, tint] = cases[n % 4];
        int count = int(Next() % 110);
        std::vector<uint32_t> top = RandomRow(std::size_t(count) + 1);
        std::vector<uint32_t> bottom = RandomRow(std::size_t(count) + 1);
        // Every fifth case uses whole-pixel position fu = fv = 1.
        bool whole = n % 5 == 4;
        uint32_t fu = whole ? 1 : (Next() & 0xFFFE) | 1;
        uint32_t fv = whole ? 1 : (Next() & 0xFFFE) | 1;
        const uint32_t area[4] = {((65536 - fu) * (65536 - fv)) >> 16, (fu * (65536 - fv)) >> 16,
                                  ((65536 - fu) * fv) >> 16, (fu * fv) >> 16};
        // Weights are scaled by tint alpha only in mode 0 with a non-white tint.
        bool scaled = mode == 0 && !tint.IsWhite();
        ShiftedSampling sampling{
            {area[0], area[1], area[2], area[3]},
            SampleRule{mode != 0, mode == 0 && tint.IsWhite(), {tint.red, tint.green, tint.blue, tint.alpha}}};
        // Both outputs carry four guard words after the row, which must keep 0xABCDABCD.
        std::vector<uint32_t> totalRed(std::size_t(count) + 4, 0xABCDABCD);
        std::vector<uint32_t> greenBlue(std::size_t(count) + 4, 0xABCDABCD);
        GetParam()->sumShifted(totalRed.data(), greenBlue.data(), top.data(), bottom.data(), count, sampling);
        for (std::size_t k = 0; k < totalRed.size(); ++k) {
            uint32_t wantedTotalRed = 0xABCDABCD;
            uint32_t wantedGreenBlue = 0xABCDABCD;
            if (k < std::size_t(count)) {
                const uint32_t texels[4] = {top[k], top[k + 1], bottom[k], bottom[k + 1]};
                uint32_t total = 0, red = 0, green = 0, blue = 0;
                for (int t = 0; t < 4; ++t) {
                    // Weight = area × texel alpha >> 16. For example, area 65534 and alpha 255
                    // give 254; a tint alpha of 180 then gives 254 × 180 >> 8 = 178.
                    uint32_t w = (area[t] * (texels[t] >> 24)) >> 16;
                    w = scaled ? (w * tint.alpha) >> 8 : w;
                    total += w;
                    red += ref::Channel(texels[t], 16) * w;
                    green += ref::Channel(texels[t], 8) * w;
                    blue += ref::Channel(texels[t], 0) * w;
                }
                // The four areas add up to at most 65536, so the weights add up to at most 255 and
                // each channel sum stays within 255 × 255 = 65025. Each sum therefore fits in the
                // 16-bit half it is packed into.
                wantedTotalRed = total | red << 16;
                wantedGreenBlue = green | blue << 16;
            }
            ASSERT_EQ(totalRed[k], wantedTotalRed) << "case " << n << " sample " << k << " of " << count;
            ASSERT_EQ(greenBlue[k], wantedGreenBlue) << "case " << n << " sample " << k << " of " << count;
        }
    }
}

// Those sums onto 5-6-5 and 5-5-5 by the untinted spread rule: e = ((d << 16) | d) & K, scaled by
// ((256 - total) >> 3) over 32 and kept to K, the 8-bit channels (sum >> 8) added at the layout's widths and
// places, folded back as the low 16 bits of e | e >> 16; rows of every length with guards after them.
TEST_P(KernelTest, SpreadSamplesMatchTheSpreadRule)
{
    // Both spread layouts, each over lengths 0 to 40 with 20 guard pixels after the row.
    for (uint32_t spread : {0x07E0F81Fu, 0x03E07C1Fu}) {
        for (int length = 0; length <= 40; ++length) {
            std::vector<uint32_t> totalRed, greenBlue;
            std::vector<uint16_t> dest(std::size_t(length) + 20);
            for (int k = 0; k < length; ++k) {
                // Random total weight 0..255; each channel sum is that total times one random
                // byte, so sum >> 8 is at most 254.
                uint32_t total = Next() % 256;
                auto channelSum = [&] { return total * (Next() % 256); };
                uint32_t red = channelSum();
                totalRed.push_back(total | red << 16);
                uint32_t green = channelSum();
                greenBlue.push_back(green | channelSum() << 16);
            }
            for (uint16_t& d : dest) {
                d = uint16_t(Next());
            }
            std::vector<uint16_t> out = dest;
            GetParam()->sampleSpread16(out.data(), totalRed.data(), greenBlue.data(), length, spread);
            for (std::size_t k = 0; k < out.size(); ++k) {
                uint32_t wanted = dest[k];
                if (k < std::size_t(length)) {
                    // The destination is copied into both 16-bit halves and masked, so the fields
                    // the mask keeps are spaced apart in one word.
                    uint32_t e = ((dest[k] << 16) | dest[k]) & spread;
                    // Scale factor (256 − total) >> 3 ranges over 0..32. A total of 0 gives 32 and
                    // leaves e unchanged (×32 >> 5); a total of 255 gives 0 and clears e. The
                    // final mask drops bits shifted down from a neighbouring field.
                    e = ((((256 - (totalRed[k] & 0xFFFF)) >> 3) * e) >> 5) & spread;
                    // Each channel's 8-bit value is its sum >> 8: red and blue come from the top
                    // bytes of their words, and green from the high byte of the low half.
                    uint32_t r8 = totalRed[k] >> 24, g8 = (greenBlue[k] & 0xFFFF) >> 8, b8 = greenBlue[k] >> 24;
                    // The layouts differ in green width (>> 2 versus >> 3) and red position (<< 11
                    // versus << 10); blue sits at the bottom in both.
                    e += spread == 0x07E0F81F ? ((g8 >> 2) << 21) + ((r8 >> 3) << 11) + (b8 >> 3)
                                              : ((g8 >> 3) << 21) + ((r8 >> 3) << 10) + (b8 >> 3);
                    // The two halves are ORed back into one 16-bit pixel.
                    wanted = (e | (e >> 16)) & 0xFFFF;
                }
                ASSERT_EQ(out[k], wanted) << "pixel " << k << " of " << length << std::hex << " spread " << spread;
            }
        }
    }
}

TEST_P(KernelTest, EveryRowLengthGivesTheSamePixels)
{
    BlendTint grey{100, 100, 100, 200};
    BlendTint other{30, 200, 99, 180};
    // Lengths 0 to 70 cover rows shorter than a vector block, exact multiples of one, and tails of
    // every size.
    for (int length = 0; length <= 70; ++length) {
        std::vector<uint32_t> source = RandomRow(std::size_t(length));
        std::vector<uint32_t> dest = RandomRow(std::size_t(length));
        Check(GetParam()->blendWhite, BlendTint(), source, dest, ref::BlendWhite, "white");
        Check(
            GetParam()->blendGrey, grey, source, dest,
            [&](uint32_t s, uint32_t d) { return ref::BlendGrey(s, d, 100, 200); }, "grey");
        Check(
            GetParam()->blendTinted, other, source, dest,
            [&](uint32_t s, uint32_t d) { return ref::BlendOther(s, d, 30, 200, 99, 180); }, "tinted");
        Check(GetParam()->blitOntoOpaque, BlendTint(), source, dest, ref::BlitOntoOpaque, "onto opaque");
        Check(
            GetParam()->addWhiteWeighted, BlendTint(), source, dest,
            [](uint32_t s, uint32_t d) { return ref::AddWhite(s, d, true); }, "add weighted");
        Check(GetParam()->stretchOver, BlendTint(), source, dest, ref::StretchOver, "stretch over");
        Check(GetParam()->blendPremultiplied, BlendTint(), source, dest, ref::BlendPremultiplied, "premultiplied");
        Check(GetParam()->addOntoSurface, BlendTint(), source, dest, ref::AddOntoSurface, "add onto surface");
        Check(
            GetParam()->blendPremultipliedTinted, other, source, dest,
            [&](uint32_t s, uint32_t d) { return ref::BlendPremultipliedTinted(s, d, 30, 200, 99, 180); },
            "premultiplied tinted");
    }
}

// A block of rows, the destination's and the source's rows apart by strides of their own, gives each row the
// pixels a call of its own gives it, and leaves the pixels between the rows as they were.
TEST_P(KernelTest, ABlockOfRowsGivesEachRowItsOwnPixels)
{
    // The twelve kernels that take a BlendRows signature, each tried on a block of rows.
    const BlendKernels& set = *GetParam();
    const std::pair<const char*, BlendRows> kernels[] = {{"white", set.blendWhite},
                                                         {"grey", set.blendGrey},
                                                         {"tinted", set.blendTinted},
                                                         {"onto opaque", set.blitOntoOpaque},
                                                         {"add", set.addWhite},
                                                         {"add weighted", set.addWhiteWeighted},
                                                         {"add tinted", set.addTinted},
                                                         {"add tinted weighted", set.addTintedWeighted},
                                                         {"stretch over", set.stretchOver},
                                                         {"premultiplied", set.blendPremultiplied},
                                                         {"premultiplied tinted", set.blendPremultipliedTinted},
                                                         {"add onto surface", set.addOntoSurface}};
    const BlendTint tint{90, 90, 90, 200};
    for (const auto& [name, kernel] : kernels) {
        // Row widths below, at and between likely block sizes.
        for (int count : {1, 7, 36, 64, 77}) {
            const int rows = 5;
            // Both strides exceed the width, by different margins, so gaps lie between rows in
            // both buffers.
            const std::ptrdiff_t destStride = count + 9;
            const std::ptrdiff_t sourceStride = count + 3;
            std::vector<uint32_t> source = RandomRow(std::size_t(sourceStride * rows));
            std::vector<uint32_t> dest = RandomRow(std::size_t(destStride * rows));
            std::vector<uint32_t> expected = dest;
            // The expected result comes from one single-row call per row at the stride offsets;
            // the gap pixels in expected keep their destination values.
            for (int row = 0; row < rows; ++row) {
                kernel(expected.data() + row * destStride, source.data() + row * sourceStride, RowBlock{count}, tint);
            }
            std::vector<uint32_t> out = dest;
            // The whole block goes in one call, with strides counted in pixels; comparing whole
            // vectors also checks the gaps.
            kernel(out.data(), source.data(), RowBlock{count, rows, destStride, sourceStride}, tint);
            ASSERT_EQ(out, expected) << name << ", rows of " << count;
        }
    }
}

// Runs of one alpha class each (0 clear, 1 opaque, 2 partial), of the given lengths, and the drawn spans of
// the whole row.
struct RunRowFixture
{
    // The row's pixels, and its spans once MakeSpans has run.
    std::vector<uint32_t> pixels;
    // Optional so that the spans can be built only after every run has been added.
    std::optional<DrawnSpans> spans;

    void AddRun(int alphaClass, int length, std::mt19937& engine)
    {
        for (int i = 0; i < length; ++i) {
            // Class 2 draws alpha from 1 to 254, never 0 or 255, so every run keeps its class.
            uint32_t alpha = alphaClass == 0 ? 0 : alphaClass == 1 ? 255 : 1 + uint32_t(engine()) % 254;
            pixels.push_back((alpha << 24) | (uint32_t(engine()) & 0x00FFFFFF));
        }
    }

    void MakeSpans()
    {
        // Spans are built over the whole row from each pixel's alpha byte; AddRun should not be
        // called after this.
        spans.emplace(int(pixels.size()), 1, [this](std::size_t i) { return pixels[i] >> 24; });
    }
};

// Draws pixels [first, first + count) of the fixture's row along its spans onto a copy of `dest` and checks
// every pixel of it, those after the drawn ones included.
void CheckRuns(const BlendKernels& kernels, const RunRowFixture& row, const std::vector<uint32_t>& dest,
               std::size_t first, int count, const std::string& what)
{
    std::vector<uint32_t> out = dest;
    // Draws count pixels starting at pixel first of the row, with the source pointer already
    // advanced to first; row.spans must already hold spans.
    BlitSpansOntoOpaque(kernels, *row.spans, 0, int(first), count, 1, out.data(), 0, row.pixels.data() + first, 0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The first count destination pixels must match the pixel-by-pixel blit of the matching
        // row pixels; the rest must be unchanged.
        uint32_t expected = i < std::size_t(count) ? ref::BlitOntoOpaque(row.pixels[first + i], dest[i]) : dest[i];
        ASSERT_EQ(out[i], expected) << what << " pixel " << i << " of " << count << " from " << first;
    }
}

TEST_P(KernelTest, SpansOntoOpaqueMatchThePixelByPixelBlit)
{
    // 1500 random rows.
    for (int n = 0; n < 1500; ++n) {
        RunRowFixture row;
        // The bound is drawn anew on each test, so rows end at 20 or more pixels; half the row is
        // then at least 10, and the modulo below never divides by zero.
        while (row.pixels.size() < 20 + Next() % 600) {
            int pick = int(Next() % 9);
            // Runs of every length about the spans' limits, and long ones.
            int length = pick < 4   ? 1 + int(Next() % 4)
                         : pick < 7 ? 1 + int(Next() % 70)
                         : pick < 8 ? 254 + int(Next() % 3)
                                    : 257 + int(Next() % 60);
            // The fixture's own engine is passed, so the runs draw from the same seeded sequence
            // as Next().
            row.AddRun(int(Next() % 3), length, engine);
        }
        row.MakeSpans();
        // The drawn part may start inside a run and end inside one: a blit clipped on either side.
        std::size_t first = Next() % (row.pixels.size() / 2);
        int count = 1 + int(Next() % (row.pixels.size() - first));
        // The destination has eight pixels after count, which must stay unchanged.
        CheckRuns(*GetParam(), row, RandomRow(std::size_t(count) + 8), first, count, "random runs");
    }
}

TEST_P(KernelTest, SpansOfEveryKindEndRowsOfEveryLength)
{
    std::vector<int> counts;
    // Every width from 1 to 80, then wider ones.
    for (int count = 1; count <= 80; ++count) {
        counts.push_back(count);
    }
    // Rows wide enough for long runs to be skipped or copied whole.
    counts.insert(counts.end(), {127, 128, 129, 160, 200, 333, 800});
    for (int lastClass : {0, 1, 2}) {
        for (int count : counts) {
            for (int lastLength : {1, 2, 3, 5, 8, 16, 17, 31, 32, 33, 63, 64, 65, 100, 255, 256, 300}) {
                // Skips cases where the last run would not fit inside the row.
                if (lastLength > count) {
                    continue;
                }
                RunRowFixture row;
                // Filler runs of 1..12 pixels, each trimmed so the filler ends exactly at count −
                // lastLength. For example, count 10 with lastLength 3 fills 7 pixels.
                while (int(row.pixels.size()) < count - lastLength) {
                    int length = std::min(1 + int(Next() % 12), count - lastLength - int(row.pixels.size()));
                    row.AddRun(int(Next() % 3), length, engine);
                }
                // The last run goes on past the drawn part, as in a source wider than the blit.
                row.AddRun(lastClass, lastLength + 4, engine);
                row.MakeSpans();
                CheckRuns(*GetParam(), row, RandomRow(std::size_t(count) + 8), 0, count,
                          "last run of class " + std::to_string(lastClass) + " and length " +
                              std::to_string(lastLength));
            }
        }
    }
}

TEST_P(KernelTest, ZeroLengthRowTouchesNothing)
{
    // One pixel serves as source and destination for every call; each call has zero pixels or zero
    // rows.
    uint32_t guard = 0x12345678;
    // A one-pixel opaque row for the zero-count span blit.
    DrawnSpans spans(1, 1, [](std::size_t) { return 255u; });
    BlitSpansOntoOpaque(*GetParam(), spans, 0, 0, 0, 1, &guard, 0, &guard, 0);
    GetParam()->blendWhite(&guard, &guard, RowBlock{0}, BlendTint());
    // Five pixels per row but zero rows.
    GetParam()->blendWhite(&guard, &guard, RowBlock{5, 0, 1, 1}, BlendTint());
    // overBlend with a count of 0.
    GetParam()->overBlend(&guard, 0, 0x80FFFFFF);
    GetParam()->addTinted(&guard, &guard, RowBlock{0}, BlendTint{9, 9, 9, 9});
    GetParam()->stretchOver(&guard, &guard, RowBlock{0}, BlendTint());
    EXPECT_EQ(guard, 0x12345678u);
}

// One instantiation per available kernel set; each test name ends with the set's name field.
INSTANTIATE_TEST_SUITE_P(Versions, KernelTest, testing::ValuesIn(AvailableBlendKernels()),
                         [](const testing::TestParamInfo<const BlendKernels*>& param) { return param.param->name; });

// A version named by QUENDARA_BLEND_KERNELS serves every operation (the suite runs under each version
// that way); otherwise each operation takes the kernel of one of the versions the processor runs.
TEST(BlendKernelsTest, NamedVersionOrAKernelOfEveryOperationFromAVersionThatRunsHere)
{
    // Null when the variable is unset.
    const char* wanted = std::getenv("QUENDARA_BLEND_KERNELS");
    std::vector<const BlendKernels*> sets = AvailableBlendKernels();
    for (const BlendKernels* set : sets) {
        // When the variable names an available set, that set must be the active one and the test
        // ends there.
        if (wanted && std::string(wanted) == set->name) {
            EXPECT_EQ(&ActiveBlendKernels(), set);
            return;
        }
    }
    // Otherwise, including when the name matches no available set, the active set must be the one
    // named "measured".
    EXPECT_STREQ(ActiveBlendKernels().name, "measured");
    for (const BlendKernelOperation& operation : BlendKernelOperations()) {
        bool found = false;
        for (const BlendKernels* set : sets) {
            // Each operation's `same` compares the active set's kernel with the same operation of
            // every available set; at least one must match.
            found |= operation.same(ActiveBlendKernels(), *set);
        }
        EXPECT_TRUE(found) << operation.name;
    }
}

} // namespace
