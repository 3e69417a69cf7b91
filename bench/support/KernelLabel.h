// Which version of the blend kernels drew a benchmark's operation: the one the program measured fastest
// on this processor, or the one QUENDARA_BLEND_KERNELS names.
#pragma once

#include "graphics/BlendKernelChoice.h"

#include <string>

inline std::string KernelLabel(const std::string& operation)
{
    const Tolm::BlendKernels& active = Tolm::ActiveBlendKernels();
    for (const Tolm::BlendKernelOperation& candidate : Tolm::BlendKernelOperations()) {
        if (operation == candidate.name) {
            const char* chosen = Tolm::ChosenSetName(active, candidate);
            return std::string(active.name) + " " + operation + ": " + (chosen ? chosen : "?");
        }
    }
    return std::string(active.name) + " " + operation;
}
