// Every benchmark program states, in the context of its report (the JSON's "context"), which kernels the
// game's drawing picked on this processor, so that a figure can be read with the set it was taken with:
// the blend kernels operation by operation, as the start-up measurement may take a different version for
// each, grouped by version ("avx512: blendWhite, ...; avx2: addWhite").
#include "graphics/BlendKernelChoice.h"
#include "rasterizer/NearestSpanKernels.h"

#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace {

std::string ChosenVersions()
{
    const Tolm::BlendKernels& active = Tolm::ActiveBlendKernels();
    std::map<std::string, std::string> operationsOf;
    for (const Tolm::BlendKernelOperation& operation : Tolm::BlendKernelOperations()) {
        const char* chosen = Tolm::ChosenSetName(active, operation);
        std::string& list = operationsOf[chosen ? chosen : "?"];
        list += (list.empty() ? "" : ", ") + std::string(operation.name);
    }
    std::string text = std::string(active.name) + " (";
    for (const auto& [version, operations] : operationsOf) {
        text += (text.back() == '(' ? "" : "; ") + version + ": " + operations;
    }
    return text + ")";
}

const char* NearestSpansName()
{
    const Tolm::NearestSpanKernels* active = Tolm::ActiveNearestSpans();
    if (!active) {
        return "pixel step";
    }
    return active == Tolm::Avx512NearestSpans() ? "avx2 with avx512 masked moves" : "avx2";
}

const bool stated = [] {
    benchmark::AddCustomContext("blend_kernels", ChosenVersions());
    benchmark::AddCustomContext("nearest_spans", NearestSpansName());
    return true;
}();

} // namespace
