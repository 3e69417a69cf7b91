// The window's row kernels on AVX2, chosen at run time on the processors that have it. Every header is
// read before the switch to AVX2; the code after it has internal linkage and runs only when the processor
// has the instructions.
#include "platform/ScaleKernels.h"

#include <cstdint>

#if defined(__x86_64__)

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "platform/ScaleKernelsVector.h"

namespace Platform {

namespace {

struct Avx2
{
    using Reg = __m256i;
    static constexpr int Lanes = 8;

    static Reg LoadPixels(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Reg LoadColumns(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Reg Offset(Reg columns, int32_t first) { return _mm256_sub_epi32(columns, _mm256_set1_epi32(first)); }
    static Reg Permute(Reg pixels, Reg lanes) { return _mm256_permutevar8x32_epi32(pixels, lanes); }
    static Reg Gather(const uint32_t* source, Reg columns)
    {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(source), columns, 4);
    }
    static void Stream(uint32_t* p, Reg v) { _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v); }
    static void Store(uint32_t* p, Reg v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }

    using Count = __m128i;
    static Count CountOf(int count) { return _mm_cvtsi32_si128(count); }
    static Reg LoadHalves(const uint16_t* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static Reg Set1(int value) { return _mm256_set1_epi32(value); }
    static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static Reg ShiftLeft(Reg v, Count count) { return _mm256_sll_epi32(v, count); }
    static Reg ShiftRight(Reg v, Count count) { return _mm256_srl_epi32(v, count); }
};

ScaleKernels MakeAvx2Kernels()
{
    return KernelsOf<Avx2>("avx2");
}

} // namespace

} // namespace Platform

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace Platform {

const ScaleKernels* Avx2ScaleKernels()
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) {
        return nullptr;
    }
    static const ScaleKernels kernels = MakeAvx2Kernels();
    return &kernels;
}

} // namespace Platform

#else

namespace Platform {

const ScaleKernels* Avx2ScaleKernels()
{
    return nullptr;
}

} // namespace Platform

#endif
