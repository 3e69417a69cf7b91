// The spans of the nearest-texel blended routines (turned and scaled sprites such as particles, and the
// vertex-coloured meshes of the lightning's streams), onto 32-bit and 16-bit pixels, eight pixels at a time
// in AVX2 where the processor has it, their short blocks moved under AVX-512's masks where it has those.
// They run where the blend kernels run in AVX2 or wider; QUENDARA_BLEND_KERNELS=sse2 or scalar leaves every
// pixel to the routines' pixel step, and =avx2 keeps to the AVX2 moves, for measuring.
#pragma once

#include "rasterizer/TriangleFeatures.h"
#include "rasterizer/TriangleTypes.h"

#include <array>
#include <cstdint>

namespace Tolm {

// How a span's texels are modulated before they are stored or blended: not at all, by the global colour,
// or by the interpolated vertex colours (into which the global colour was folded at set-up).
enum class SpanModulation
{
    None,
    Global,
    Vertex,
};

inline constexpr int kSpanLanes = 8;

// What every span of one triangle shares, made once per triangle: its texture and colour, and each
// interpolant's step across the lanes of a block (lane k holds k steps) and from one block to the next.
struct NearestSpanSetup
{
    alignas(32) std::array<std::array<int32_t, kSpanLanes>, kInterpolantCount> laneSteps{};
    InterpolantValues blockSteps{};
    TriangleTexture texture;
    TriangleColor color;

    NearestSpanSetup() = default;
    NearestSpanSetup(const InterpolantValues& steps, const TriangleTexture& texture, const TriangleColor& color);
};

// Draws every pixel of a span of count pixels whose interpolants start at values, reading and writing
// nothing else.
using NearestSpanKernel = void (*)(uint32_t* pixel, int32_t count, const InterpolantValues& values,
                                   const NearestSpanSetup& setup);
using NearestSpanKernels = std::array<NearestSpanKernel, 6>;

// The kernel for a destination with alpha (else without) and a modulation.
constexpr std::size_t NearestSpanIndex(bool argb, SpanModulation modulation)
{
    return (argb ? 0 : 3) + static_cast<std::size_t>(modulation);
}

// The same onto 16-bit pixels.
using NearestSpanKernel16 = void (*)(uint16_t* pixel, int32_t count, const InterpolantValues& values,
                                     const NearestSpanSetup& setup);
using NearestSpanKernels16 = std::array<NearestSpanKernel16, 6>;

// The 16-bit kernel for 5-6-5 (else 5-5-5) and a modulation.
constexpr std::size_t NearestSpanIndex16(bool rgb565, SpanModulation modulation)
{
    return (rgb565 ? 0 : 3) + static_cast<std::size_t>(modulation);
}

// The AVX2 kernels by NearestSpanIndex and NearestSpanIndex16; null when the processor lacks AVX2.
const NearestSpanKernels* Avx2NearestSpans();
const NearestSpanKernels16* Avx2NearestSpans16();
// The same with AVX-512's masked moves; null when the processor lacks AVX-512 BW and VL.
const NearestSpanKernels* Avx512NearestSpans();
const NearestSpanKernels16* Avx512NearestSpans16();

// The kernels the routines draw their spans with; null when the pixel step draws every pixel.
const NearestSpanKernels* ActiveNearestSpans();
const NearestSpanKernels16* ActiveNearestSpans16();

} // namespace Tolm
