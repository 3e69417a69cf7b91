// Every benchmark program states, in the context of its report (the JSON's "context"), which kernels the
// game's drawing picked on this processor, so that a figure can be read with the set it was taken with.
#include "graphics/BlendKernels.h"
#include "rasterizer/NearestSpanKernels.h"

#include <benchmark/benchmark.h>

namespace {

const bool stated = [] {
    benchmark::AddCustomContext("blend_kernels", Tolm::ActiveBlendKernels().name);
    benchmark::AddCustomContext("nearest_spans", Tolm::ActiveNearestSpans() ? "avx2" : "pixel step");
    return true;
}();

} // namespace
