// The nearest-texel blended spans (NearestSpanVector.h) with the AVX-512 moves of a block: the lanes are
// AVX2's, but the last pixels of a span, 32-bit or 16-bit, move under a mask of their own, in one load and
// one store. Short spans are most of the lightning's thin streams, and a 16-bit one through AVX2 takes a
// read a pixel at a time. Chosen at run time on the processors with AVX-512's byte-and-word and
// vector-length parts; as in the AVX2 file, every header is read before the switch.
#include "rasterizer/NearestSpanKernels.h"
#include "rasterizer/PixelFormats.h"
#include "rasterizer/TrianglePixelStep.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__)

#include <immintrin.h>

// GCC 12's AVX-512 header makes its "undefined" registers by initialising them from themselves, which the
// uninitialised-use warning reports in every function that inlines them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))), apply_to = function)
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl")
#endif

#include "rasterizer/NearestSpanVector.h"

namespace Tolm {
namespace {

struct Avx512Moves
{
    static __mmask8 Mask(int32_t left) { return left >= kSpanLanes ? __mmask8(0xFF) : __mmask8((1u << left) - 1); }

    static __m256i Load(const uint32_t* row, int32_t left, __m256i)
    {
        return _mm256_maskz_loadu_epi32(Mask(left), row);
    }

    static void Store(uint32_t* row, int32_t left, __m256i, __m256i pixels)
    {
        _mm256_mask_storeu_epi32(row, Mask(left), pixels);
    }

    static __m256i Load(const uint16_t* row, int32_t left, __m256i)
    {
        return _mm256_cvtepu16_epi32(_mm_maskz_loadu_epi16(Mask(left), row));
    }

    static void Store(uint16_t* row, int32_t left, __m256i, __m256i pixels)
    {
        _mm_mask_storeu_epi16(row, Mask(left), _mm256_cvtepi32_epi16(pixels));
    }
};

} // namespace
} // namespace Tolm

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#pragma GCC diagnostic pop
#endif

namespace Tolm {

namespace {

bool HasAvx512Moves()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
}

} // namespace

const NearestSpanKernels* Avx512NearestSpans()
{
    if (!HasAvx512Moves()) {
        return nullptr;
    }
    static const NearestSpanKernels kernels = Kernels32<Avx512Moves>();
    return &kernels;
}

const NearestSpanKernels16* Avx512NearestSpans16()
{
    if (!HasAvx512Moves()) {
        return nullptr;
    }
    static const NearestSpanKernels16 kernels = Kernels16<Avx512Moves>();
    return &kernels;
}

} // namespace Tolm

#else

namespace Tolm {

const NearestSpanKernels* Avx512NearestSpans()
{
    return nullptr;
}

const NearestSpanKernels16* Avx512NearestSpans16()
{
    return nullptr;
}

} // namespace Tolm

#endif
