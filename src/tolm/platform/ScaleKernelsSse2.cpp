// The window's row kernels on SSE2, which every x86-64 processor has. SSE2 cannot pick lanes by an index
// held in a register, so every block of four is gathered from the row; its gain is the streaming stores.
#include "platform/ScaleKernels.h"

#include <cstdint>

#if defined(__x86_64__)

#include "platform/ScaleKernelsVector.h"

#include <emmintrin.h>

namespace Platform {

namespace {

// The SSE2 operations that KernelsOf works through, with four 32-bit lanes to a register.
struct Sse2
{
    using Reg = __m128i;
    static constexpr int Lanes = 4;

    static Reg LoadPixels(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Reg LoadColumns(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Reg Offset(Reg columns, int32_t first) { return _mm_sub_epi32(columns, _mm_set1_epi32(first)); }
    // SSE2 has no lane shuffle driven by a register, so the pixels and the picks pass through
    // memory. Each pick must lie in 0 to 3, or the read leaves the array.
    static Reg Permute(Reg pixels, Reg lanes)
    {
        alignas(16) uint32_t from[4];
        alignas(16) int32_t picks[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(from), pixels);
        _mm_store_si128(reinterpret_cast<__m128i*>(picks), lanes);
        return _mm_setr_epi32(int(from[picks[0]]), int(from[picks[1]]), int(from[picks[2]]), int(from[picks[3]]));
    }
    // Four scalar loads by index. Each index must lie within the source row.
    static Reg Gather(const uint32_t* source, Reg columns)
    {
        alignas(16) int32_t picks[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(picks), columns);
        return _mm_setr_epi32(int(source[picks[0]]), int(source[picks[1]]), int(source[picks[2]]),
                              int(source[picks[3]]));
    }
    // A non-temporal store, which bypasses the cache. Like Store, it needs p aligned to 16 bytes.
    static void Stream(uint32_t* p, Reg v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }
    static void Store(uint32_t* p, Reg v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }

    using Count = __m128i;
    // The shifts take their count from the low 64 bits of this register. A count of 32 or more
    // clears every lane.
    static Count CountOf(int count) { return _mm_cvtsi32_si128(count); }
    static Reg LoadHalves(const uint16_t* p)
    {
        // Loads 8 bytes, four 16-bit pixels, and zero-extends each to 32 bits by interleaving it
        // with zeros.
        return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    }
    static Reg Set1(int value) { return _mm_set1_epi32(value); }
    static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg ShiftLeft(Reg v, Count count) { return _mm_sll_epi32(v, count); }
    static Reg ShiftRight(Reg v, Count count) { return _mm_srl_epi32(v, count); }
};

} // namespace

// Every x86-64 processor has SSE2, so there is no processor check. The set is built once, on the
// first call.
const ScaleKernels* Sse2ScaleKernels()
{
    static const ScaleKernels kernels = KernelsOf<Sse2>("sse2");
    return &kernels;
}

} // namespace Platform

#else

namespace Platform {

// Other architectures have no SSE2 set, and RunnableScaleKernels skips the null.
const ScaleKernels* Sse2ScaleKernels()
{
    return nullptr;
}

} // namespace Platform

#endif
