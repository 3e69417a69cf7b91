#include "rasterizer/NearestSpanKernels.h"

#include "rasterizer/FixedPoint.h"

#include <cstdlib>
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

// The AVX2 spans run unless QUENDARA_BLEND_KERNELS holds the drawing to the plain or the SSE2 version (which
// every processor with AVX2 runs): the variable that picks the blend kernels, so that one variable measures
// or tests both.
bool SpansRun()
{
    static const bool run = [] {
        const char* wanted = std::getenv("QUENDARA_BLEND_KERNELS");
        return !wanted || (std::strcmp(wanted, "scalar") != 0 && std::strcmp(wanted, "sse2") != 0);
    }();
    return run;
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
