#include "rasterizer/NearestSpanKernels.h"

#include "graphics/BlendKernels.h"
#include "rasterizer/FixedPoint.h"

#include <cstring>

namespace Tolm {

NearestSpanSetup::NearestSpanSetup(const InterpolantValues& steps, const TriangleTexture& texture,
                                   const TriangleColor& color)
    : texture(texture), color(color)
{
    for (int q = 0; q < kInterpolantCount; ++q) {
        for (int k = 0; k < kSpanLanes; ++k) {
            laneSteps[q][k] = FixedPoint::Advance(0, steps[q], k);
        }
        blockSteps[q] = FixedPoint::Advance(0, steps[q], kSpanLanes);
    }
}

namespace {

// The AVX2 spans run unless the blend kernels are held to the plain or the SSE2 version.
bool SpansRun()
{
    const char* blends = ActiveBlendKernels().name;
    return std::strcmp(blends, "scalar") != 0 && std::strcmp(blends, "sse2") != 0;
}

} // namespace

const NearestSpanKernels* ActiveNearestSpans()
{
    return SpansRun() ? Avx2NearestSpans() : nullptr;
}

const NearestSpanKernels16* ActiveNearestSpans16()
{
    return SpansRun() ? Avx2NearestSpans16() : nullptr;
}

} // namespace Tolm
