// The window's row kernels on SSE2, which every x86-64 processor has. SSE2 cannot pick lanes by an index
// held in a register, so every block of four is gathered from the row; its gain is the streaming stores.
#include "platform/ScaleKernels.h"

#include <cstdint>

#if defined(__x86_64__)

#include "platform/ScaleKernelsVector.h"

#include <emmintrin.h>

namespace Platform {

namespace {

struct Sse2
{
    using Reg = __m128i;
    static constexpr int Lanes = 4;

    static Reg LoadPixels(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Reg LoadColumns(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Reg Offset(Reg columns, int32_t first) { return _mm_sub_epi32(columns, _mm_set1_epi32(first)); }
    static Reg Permute(Reg pixels, Reg lanes)
    {
        alignas(16) uint32_t from[4];
        alignas(16) int32_t picks[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(from), pixels);
        _mm_store_si128(reinterpret_cast<__m128i*>(picks), lanes);
        return _mm_setr_epi32(int(from[picks[0]]), int(from[picks[1]]), int(from[picks[2]]), int(from[picks[3]]));
    }
    static Reg Gather(const uint32_t* source, Reg columns)
    {
        alignas(16) int32_t picks[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(picks), columns);
        return _mm_setr_epi32(int(source[picks[0]]), int(source[picks[1]]), int(source[picks[2]]),
                              int(source[picks[3]]));
    }
    static void Stream(uint32_t* p, Reg v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }
};

} // namespace

const ScaleKernels* Sse2ScaleKernels()
{
    static const ScaleKernels kernels{"sse2", ScaleRowVector<Sse2>, CopyRowVector<Sse2>};
    return &kernels;
}

} // namespace Platform

#else

namespace Platform {

const ScaleKernels* Sse2ScaleKernels()
{
    return nullptr;
}

} // namespace Platform

#endif
