// The nearest-texel blended spans eight pixels at a time, shared by the AVX2 and the AVX-512 versions:
// included by each after its switch to its instructions, with a traits type Moves whose Load and Store move
// a block of 32-bit or 16-bit pixels (the first `left` of them when fewer than eight are left, an active
// lane's mask given) between the row and the lanes. Each pixel keeps to a 32-bit lane (a 16-bit pixel
// widened to one), where the 16-bit multiplies give the exact products of the pixel step and the blend's
// quotients are taken in single precision, exact as in BilinearSpan.h.
#pragma once

#include "rasterizer/NearestSpanKernels.h"
#include "rasterizer/PixelFormats.h"
#include "rasterizer/TrianglePixelStep.h"

#include <array>
#include <cstdint>
#include <immintrin.h>

namespace Tolm {
namespace {

[[gnu::always_inline]] inline __m256i Set(uint32_t value)
{
    return _mm256_set1_epi32(static_cast<int>(value));
}

[[gnu::always_inline]] inline __m256i Channel(__m256i pixels, int shift)
{
    return _mm256_and_si256(_mm256_srli_epi32(pixels, shift), Set(0xFF));
}

// x y for lanes below 2^15, as the 16-bit multiply-add gives it with the high halves zero.
[[gnu::always_inline]] inline __m256i Multiply(__m256i x, __m256i y)
{
    return _mm256_madd_epi16(x, y);
}

// Argb8888Pixels::BlendStraight: the source weighted, composited over the destination by its own alpha,
// the quotients kept to their low 8 bits. A lane with nothing combined keeps its destination.
[[gnu::always_inline]] inline __m256i BlendStraight(Argb8888Pixels, __m256i destination, __m256i color, __m256i weight,
                                                    __m256i clear)
{
    const __m256i destinationAlpha = _mm256_srli_epi32(destination, 24);
    const __m256i keep = _mm256_sub_epi32(Set(256), weight);
    const __m256i combined =
        _mm256_sub_epi32(Set(256), _mm256_srli_epi32(Multiply(_mm256_sub_epi32(Set(256), destinationAlpha), keep), 8));
    // Over opaque pixels every lane with some weight combines to 256 and divides by shifting; a weight of 0
    // combines to 255 even there. Lanes whose sample is clear keep their pixel whatever they divide by.
    const bool byShift = _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi32(combined, Set(256)), clear)) == -1;
    const __m256 divisor = _mm256_cvtepi32_ps(_mm256_max_epi16(combined, Set(1)));
    auto channel = [&](int shift) {
        const __m256i weighted = _mm256_srli_epi32(Multiply(Channel(color, shift), weight), 8);
        const __m256i kept =
            Multiply(_mm256_srli_epi32(Multiply(Channel(destination, shift), destinationAlpha), 8), keep);
        const __m256i dividend = _mm256_add_epi32(_mm256_slli_epi32(weighted, 8), kept);
        const __m256i quotient = byShift ? _mm256_srli_epi32(dividend, 8)
                                         : _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(dividend), divisor));
        return _mm256_and_si256(quotient, Set(0xFF));
    };
    const __m256i blended = _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(combined, Set(1)), 24), _mm256_slli_epi32(channel(16), 16)),
        _mm256_or_si256(_mm256_slli_epi32(channel(8), 8), channel(0)));
    return _mm256_blendv_epi8(blended, destination, _mm256_cmpeq_epi32(combined, _mm256_setzero_si256()));
}

// Each channel (c x w) >> 8, red and blue side by side in one multiply, green in another.
[[gnu::always_inline]] inline __m256i Weigh(__m256i color, __m256i weight)
{
    const __m256i pairs = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(color, Set(0x00FF00FF)),
                                                               _mm256_or_si256(weight, _mm256_slli_epi32(weight, 16))),
                                            8);
    const __m256i middle = _mm256_and_si256(_mm256_mullo_epi16(Channel(color, 8), weight), Set(0xFF00));
    return _mm256_or_si256(pairs, middle);
}

// Rgb888Pixels::BlendStraight: the source and the destination weighted by A and 255 - A, each channel's
// sum kept to its own 8 bits.
[[gnu::always_inline]] inline __m256i BlendStraight(Rgb888Pixels, __m256i destination, __m256i color, __m256i weight,
                                                    __m256i)
{
    const __m256i source = Weigh(color, weight);
    const __m256i kept = Weigh(destination, _mm256_sub_epi32(Set(255), weight));
    const __m256i pairs = _mm256_and_si256(_mm256_add_epi16(source, kept), Set(0x00FF00FF));
    const __m256i middle = _mm256_and_si256(_mm256_add_epi32(source, kept), Set(0xFF00));
    return _mm256_or_si256(Set(0xFF000000), _mm256_or_si256(pairs, middle));
}

// The 16-bit packs of the colours: the top bits of red, green and blue at the layout's places.
[[gnu::always_inline]] inline __m256i Pack(Rgb565Pixels, __m256i color)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(color, 8), Set(0xF800)),
                                           _mm256_and_si256(_mm256_srli_epi32(color, 5), Set(0x07E0))),
                           _mm256_and_si256(_mm256_srli_epi32(color, 3), Set(0x001F)));
}

[[gnu::always_inline]] inline __m256i Pack(Rgb555Pixels, __m256i color)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(color, 9), Set(0x7C00)),
                                           _mm256_and_si256(_mm256_srli_epi32(color, 6), Set(0x03E0))),
                           _mm256_and_si256(_mm256_srli_epi32(color, 3), Set(0x001F)));
}

// The field (d & mask) x k >> 5 of the 16-bit mixes: every product fits 32 bits.
[[gnu::always_inline]] inline __m256i Scale(__m256i destination, uint32_t mask, __m256i k)
{
    return _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(destination, Set(mask)), k), 5);
}

// Mix565 over Weigh: the destination's fields weighted by (255 - A) >> 3 over 32, red and blue in one
// product and green in another, plus the weighted source packed.
[[gnu::always_inline]] inline __m256i BlendStraight(Rgb565Pixels format, __m256i destination, __m256i color,
                                                    __m256i weight, __m256i)
{
    const __m256i k = _mm256_srli_epi32(_mm256_sub_epi32(Set(255), weight), 3);
    const __m256i redBlue = Scale(destination, 0xF81F, k);
    const __m256i green = Scale(destination, 0x07E0, k);
    const __m256i kept = _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(green, redBlue), Set(0x07E0)), redBlue);
    return _mm256_add_epi32(kept, Pack(format, Weigh(color, weight)));
}

// Mix555 over Weigh: each field kept to its own bits, bit 15 of the destination dropped.
[[gnu::always_inline]] inline __m256i BlendStraight(Rgb555Pixels format, __m256i destination, __m256i color,
                                                    __m256i weight, __m256i)
{
    const __m256i k = _mm256_srli_epi32(_mm256_sub_epi32(Set(255), weight), 3);
    const __m256i kept = _mm256_or_si256(_mm256_and_si256(Scale(destination, 0x7C1F, k), Set(0x7C1F)),
                                         _mm256_and_si256(Scale(destination, 0x03E0, k), Set(0x03E0)));
    return _mm256_add_epi32(kept, Pack(format, Weigh(color, weight)));
}

// What a store writes: the colour made opaque, or packed to 16 bits.
[[gnu::always_inline]] inline __m256i Stored(Argb8888Pixels, __m256i color)
{
    return _mm256_or_si256(Set(0xFF000000), color);
}

[[gnu::always_inline]] inline __m256i Stored(Rgb888Pixels, __m256i color)
{
    return _mm256_or_si256(Set(0xFF000000), color);
}

template <class Format>
requires(sizeof(typename Format::Pixel) == 2) [[gnu::always_inline]] inline __m256i Stored(Format format, __m256i color)
{
    return Pack(format, color);
}

// Each channel of the samples' colours (c x f) >> 8 kept to 8 bits, red and blue against the factors
// paired in redBlue (red's in the high half), green against green's: the bits kept lie in the low 16 bits
// of each product, which the 16-bit multiplies give for factors up to 65535.
[[gnu::always_inline]] inline __m256i ModulateColor(__m256i samples, __m256i redBlue, __m256i green)
{
    const __m256i pairs = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(samples, Set(0x00FF00FF)), redBlue), 8);
    const __m256i middle = _mm256_and_si256(_mm256_mullo_epi16(Channel(samples, 8), green), Set(0xFF00));
    return _mm256_or_si256(pairs, middle);
}

// One interpolant's values in the eight lanes of the block starting at value.
[[gnu::always_inline]] inline __m256i Lanes(int32_t value, const std::array<int32_t, kSpanLanes>& laneSteps)
{
    return _mm256_add_epi32(Set(uint32_t(value)),
                            _mm256_load_si256(reinterpret_cast<const __m256i*>(laneSteps.data())));
}

// Texels are read where NearestTexel reads them: row (v >> 16) times the width plus column (u >> 16), in 32
// bits, an index at or past the texture's size reading 0. A sample of alpha 8 or less leaves its pixel; from
// kOpaqueWeight up it is stored; between, it blends. Vertex colours give each pixel its own factors, the
// 16 bits above the interpolated channel's fraction.
template <class Moves, class Format, SpanModulation Modulation>
void DrawSpan(typename Format::Pixel* pixel, int32_t count, const InterpolantValues& values,
              const NearestSpanSetup& setup)
{
    const TriangleTexture& texture = setup.texture;
    // Without texels every sample is clear and leaves its pixel.
    if (texture.size <= 0 || !texture.texels) {
        return;
    }
    constexpr bool kVertex = Modulation == SpanModulation::Vertex;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i us = Lanes(values[kU], setup.laneSteps[kU]);
    __m256i vs = Lanes(values[kV], setup.laneSteps[kV]);
    __m256i alphas, reds, greens, blues;
    if constexpr (kVertex) {
        alphas = Lanes(values[kAlpha], setup.laneSteps[kAlpha]);
        reds = Lanes(values[kRed], setup.laneSteps[kRed]);
        greens = Lanes(values[kGreen], setup.laneSteps[kGreen]);
        blues = Lanes(values[kBlue], setup.laneSteps[kBlue]);
    }
    const TriangleColor& color = setup.color;
    const __m256i width = Set(uint32_t(texture.width));
    const __m256i biasedSize = Set(uint32_t(texture.size) ^ 0x80000000u);
    const __m256i redBlue = Set(uint32_t(color.red) << 16 | uint32_t(color.blue));
    const __m256i green = Set(uint32_t(color.green));
    const __m256i alphaFactor = Set(uint32_t(color.alpha));
    const int* texels = reinterpret_cast<const int*>(texture.texels);
    for (int32_t drawn = 0; drawn < count; drawn += kSpanLanes) {
        const __m256i active = _mm256_cmpgt_epi32(Set(uint32_t(count - drawn)), lane);
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vs, 16), width), _mm256_srli_epi32(us, 16));
        const __m256i inside =
            _mm256_and_si256(active, _mm256_cmpgt_epi32(biasedSize, _mm256_xor_si256(index, Set(0x80000000u))));
        // Read one by one: the gather instruction is slower on many processors. Lanes outside read texel
        // 0 and are cleared after.
        alignas(32) uint32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_and_si256(index, inside));
        const __m128i low = _mm_setr_epi32(texels[at[0]], texels[at[1]], texels[at[2]], texels[at[3]]);
        const __m128i high = _mm_setr_epi32(texels[at[4]], texels[at[5]], texels[at[6]], texels[at[7]]);
        const __m256i samples = _mm256_and_si256(_mm256_set_m128i(high, low), inside);
        us = _mm256_add_epi32(us, Set(uint32_t(setup.blockSteps[kU])));
        vs = _mm256_add_epi32(vs, Set(uint32_t(setup.blockSteps[kV])));
        __m256i alphaFactors, redBlueFactors, greenFactors;
        if constexpr (kVertex) {
            alphaFactors = _mm256_srli_epi32(alphas, 16);
            redBlueFactors = _mm256_or_si256(_mm256_and_si256(reds, Set(0xFFFF0000u)), _mm256_srli_epi32(blues, 16));
            greenFactors = _mm256_srli_epi32(greens, 16);
            alphas = _mm256_add_epi32(alphas, Set(uint32_t(setup.blockSteps[kAlpha])));
            reds = _mm256_add_epi32(reds, Set(uint32_t(setup.blockSteps[kRed])));
            greens = _mm256_add_epi32(greens, Set(uint32_t(setup.blockSteps[kGreen])));
            blues = _mm256_add_epi32(blues, Set(uint32_t(setup.blockSteps[kBlue])));
        }
        // Lanes past the span read nothing, so they are clear too.
        const __m256i alpha = _mm256_srli_epi32(samples, 24);
        const __m256i clear = _mm256_cmpgt_epi32(Set(kTransparentSampleAlpha + 1), alpha);
        if (_mm256_movemask_epi8(clear) == -1) {
            continue;
        }
        __m256i colour = _mm256_and_si256(samples, Set(0x00FFFFFF));
        __m256i weight = alpha;
        if constexpr (Modulation == SpanModulation::Global) {
            colour = ModulateColor(samples, redBlue, green);
            weight = _mm256_srli_epi32(_mm256_mullo_epi16(alpha, alphaFactor), 8);
        } else if constexpr (kVertex) {
            colour = ModulateColor(samples, redBlueFactors, greenFactors);
            // A factor above 255 can weigh past 255; every such weight stores, so it is held at 255, where
            // the blends' arithmetic stays in range for the lanes that use it.
            weight = _mm256_min_epu32(_mm256_srli_epi32(_mm256_mullo_epi32(alphaFactors, alpha), 8), Set(255));
        }
        const int32_t left = count - drawn;
        const __m256i destination = Moves::Load(pixel + drawn, left, active);
        const __m256i opaque = _mm256_cmpgt_epi32(weight, Set(kOpaqueWeight - 1));
        const __m256i stored = Stored(Format(), colour);
        const __m256i blended =
            _mm256_movemask_epi8(opaque) == -1 ? stored : BlendStraight(Format(), destination, colour, weight, clear);
        const __m256i result = _mm256_blendv_epi8(_mm256_blendv_epi8(blended, stored, opaque), destination, clear);
        Moves::Store(pixel + drawn, left, active, result);
    }
}

// The format's three kernels at their places: `index` gives a modulation's.
template <class Moves, class Format, typename Table, typename Index>
void Fill(Table& table, Index index)
{
    table[index(SpanModulation::None)] = &DrawSpan<Moves, Format, SpanModulation::None>;
    table[index(SpanModulation::Global)] = &DrawSpan<Moves, Format, SpanModulation::Global>;
    table[index(SpanModulation::Vertex)] = &DrawSpan<Moves, Format, SpanModulation::Vertex>;
}

// Both tables, the 32-bit and the 16-bit one, with one set of moves.
template <class Moves>
NearestSpanKernels Kernels32()
{
    NearestSpanKernels table{};
    Fill<Moves, Argb8888Pixels>(table, [](SpanModulation m) { return NearestSpanIndex(true, m); });
    Fill<Moves, Rgb888Pixels>(table, [](SpanModulation m) { return NearestSpanIndex(false, m); });
    return table;
}

template <class Moves>
NearestSpanKernels16 Kernels16()
{
    NearestSpanKernels16 table{};
    Fill<Moves, Rgb565Pixels>(table, [](SpanModulation m) { return NearestSpanIndex16(true, m); });
    Fill<Moves, Rgb555Pixels>(table, [](SpanModulation m) { return NearestSpanIndex16(false, m); });
    return table;
}

} // namespace
} // namespace Tolm
