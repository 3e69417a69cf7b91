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

// Which spans run: none where QUENDARA_BLEND_KERNELS holds the drawing to the plain or the SSE2 version
// (which every processor with AVX2 runs), AVX2's where it names avx2, else the widest: the variable that
// picks the blend kernels, so that one variable measures or tests them all.
enum class SpanSet
{
    None,
    Avx2,
    Widest,
};

SpanSet ChosenSpans()
{
    static const SpanSet chosen = [] {
        const char* wanted = std::getenv("QUENDARA_BLEND_KERNELS");
        if (wanted && (std::strcmp(wanted, "scalar") == 0 || std::strcmp(wanted, "sse2") == 0)) {
            return SpanSet::None;
        }
        return wanted && std::strcmp(wanted, "avx2") == 0 ? SpanSet::Avx2 : SpanSet::Widest;
    }();
    return chosen;
}

template <typename Table>
const Table* Choose(const Table* avx2, const Table* avx512)
{
    switch (ChosenSpans()) {
    case SpanSet::None:
        return nullptr;
    case SpanSet::Avx2:
        return avx2;
    case SpanSet::Widest:
        break;
    }
    return avx512 ? avx512 : avx2;
}

} // namespace

const NearestSpanKernels* ActiveNearestSpans()
{
    return Choose(Avx2NearestSpans(), Avx512NearestSpans());
}

const NearestSpanKernels16* ActiveNearestSpans16()
{
    return Choose(Avx2NearestSpans16(), Avx512NearestSpans16());
}

} // namespace Tolm
