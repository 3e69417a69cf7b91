// The nearest-texel blended spans eight pixels at a time in AVX2 (NearestSpanVector.h), chosen at run time
// on the processors that have it. The last pixels of a span are read and written under a mask; AVX2 moves
// no 16-bit lanes under a mask, so a short block of 16-bit pixels is read a pixel to a lane and written in
// pieces of four, two and one, each wider than the stores a later read of the row may overlap. Every header
// is read before the switch to AVX2, so that no inline function shared with other files is compiled for it;
// the code after the switch has internal linkage and runs only when the processor has the instructions.
#include "rasterizer/NearestSpanKernels.h"
#include "rasterizer/PixelFormats.h"
#include "rasterizer/TrianglePixelStep.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__)

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "rasterizer/NearestSpanVector.h"

namespace Tolm {
namespace {

// Whole blocks move with plain loads and stores, cheaper than the masked ones.
struct Avx2Moves
{
    static __m256i Load(const uint32_t* row, int32_t left, __m256i active)
    {
        const int* words = reinterpret_cast<const int*>(row);
        return left >= kSpanLanes ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words))
                                  : _mm256_maskload_epi32(words, active);
    }

    static void Store(uint32_t* row, int32_t left, __m256i active, __m256i pixels)
    {
        if (left >= kSpanLanes) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), pixels);
        } else {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row), active, pixels);
        }
    }

    // A lane past the span reads the span's first pixel, cleared after.
    static __m256i Load(const uint16_t* row, int32_t left, __m256i active)
    {
        if (left >= kSpanLanes) {
            return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
        }
        auto at = [&](int lane) { return short(row[lane < left ? lane : 0]); };
        const __m128i words = _mm_setr_epi16(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
        return _mm256_and_si256(_mm256_cvtepu16_epi32(words), active);
    }

    static void Store(uint16_t* row, int32_t left, __m256i, __m256i pixels)
    {
        const __m256i low =
            _mm256_shuffle_epi8(pixels, _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1,
                                                         4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1));
        __m128i words = _mm256_castsi256_si128(_mm256_permute4x64_epi64(low, 0x08));
        if (left >= kSpanLanes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), words);
            return;
        }
        if (left & 4) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row), words);
            words = _mm_srli_si128(words, 8);
            row += 4;
        }
        if (left & 2) {
            _mm_storeu_si32(row, words);
            words = _mm_srli_si128(words, 4);
            row += 2;
        }
        if (left & 1) {
            *row = uint16_t(_mm_cvtsi128_si32(words));
        }
    }
};

} // namespace
} // namespace Tolm

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace Tolm {

const NearestSpanKernels* Avx2NearestSpans()
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) {
        return nullptr;
    }
    static const NearestSpanKernels kernels = Kernels32<Avx2Moves>();
    return &kernels;
}

const NearestSpanKernels16* Avx2NearestSpans16()
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) {
        return nullptr;
    }
    static const NearestSpanKernels16 kernels = Kernels16<Avx2Moves>();
    return &kernels;
}

} // namespace Tolm

#else

namespace Tolm {

const NearestSpanKernels* Avx2NearestSpans()
{
    return nullptr;
}

const NearestSpanKernels16* Avx2NearestSpans16()
{
    return nullptr;
}

} // namespace Tolm

#endif
