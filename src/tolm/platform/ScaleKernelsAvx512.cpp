// The window's row kernels on AVX-512 (foundation instructions), chosen at run time on the processors that
// have them. As in the AVX2 file, every header is read before the switch.
#include "platform/ScaleKernels.h"

#include <cstdint>

#if defined(__x86_64__)

#include <immintrin.h>

// GCC 12's AVX-512 header makes its "undefined" registers by initialising them from themselves, which the
// uninitialised-use warning reports in every function that inlines them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

#include "platform/ScaleKernelsVector.h"

namespace Platform {

namespace {

struct Avx512
{
    using Reg = __m512i;
    static constexpr int Lanes = 16;

    static Reg LoadPixels(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static Reg LoadColumns(const int32_t* p) { return _mm512_loadu_si512(p); }
    static Reg Offset(Reg columns, int32_t first) { return _mm512_sub_epi32(columns, _mm512_set1_epi32(first)); }
    static Reg Permute(Reg pixels, Reg lanes) { return _mm512_permutexvar_epi32(lanes, pixels); }
    static Reg Gather(const uint32_t* source, Reg columns) { return _mm512_i32gather_epi32(columns, source, 4); }
    static void Stream(uint32_t* p, Reg v) { _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v); }
    static void Store(uint32_t* p, Reg v) { _mm512_store_si512(reinterpret_cast<__m512i*>(p), v); }

    using Count = __m128i;
    static Count CountOf(int count) { return _mm_cvtsi32_si128(count); }
    static Reg LoadHalves(const uint16_t* p)
    {
        return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }
    static Reg Set1(int value) { return _mm512_set1_epi32(value); }
    static Reg And(Reg a, Reg b) { return _mm512_and_si512(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm512_or_si512(a, b); }
    static Reg ShiftLeft(Reg v, Count count) { return _mm512_sll_epi32(v, count); }
    static Reg ShiftRight(Reg v, Count count) { return _mm512_srl_epi32(v, count); }
};

ScaleKernels MakeAvx512Kernels()
{
    return KernelsOf<Avx512>("avx512");
}

} // namespace

} // namespace Platform

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#pragma GCC diagnostic pop
#endif

namespace Platform {

const ScaleKernels* Avx512ScaleKernels()
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f")) {
        return nullptr;
    }
    static const ScaleKernels kernels = MakeAvx512Kernels();
    return &kernels;
}

} // namespace Platform

#else

namespace Platform {

const ScaleKernels* Avx512ScaleKernels()
{
    return nullptr;
}

} // namespace Platform

#endif
