// Which blend kernels the program draws with. The widest instructions are not the fastest for every
// operation on every processor (wide registers may slow the clock, or run as two halves, and a short
// row leaves a wide block mostly idle), so each operation takes the version that ran a small workload
// of the game's own sizes fastest, measured once when the kernels are first asked for.
#pragma once

#include "graphics/BlendKernels.h"

#include <functional>
#include <span>
#include <vector>

namespace Tolm {

struct KernelWorkload;

// One field of BlendKernels: its name, how to copy it from one set into another, whether two sets hold
// the same kernel there, and a run of it over the workload.
struct BlendKernelOperation
{
    const char* name;
    void (*take)(BlendKernels& into, const BlendKernels& from);
    bool (*same)(const BlendKernels& one, const BlendKernels& other);
    void (*run)(const BlendKernels& set, KernelWorkload& workload);
};

// Every field of BlendKernels but its name.
std::span<const BlendKernelOperation> BlendKernelOperations();

// Every version this processor runs, the plain one first and the widest last.
std::vector<const BlendKernels*> AvailableBlendKernels();

// How long one run of an operation of a set takes, in any unit; zero or less when it cannot tell.
using KernelTimer = std::function<double(const BlendKernelOperation&, const BlendKernels&)>;

// Per operation, the quickest of `sets` (none empty) by the least of `rounds` timings of each, taken in
// turn so that a change of clock or load falls on every set alike. The last set keeps an operation
// unless another beats it by more than a twentieth, or when any of its timings fails: ties and failed
// measurements give the same choice every time. The result is named "measured".
BlendKernels ComposeQuickest(std::span<const BlendKernels* const> sets, const KernelTimer& time, int rounds);

// The name of the version this processor runs whose kernel `composed` holds for the operation; null when
// none does.
const char* ChosenSetName(const BlendKernels& composed, const BlendKernelOperation& operation);

} // namespace Tolm
