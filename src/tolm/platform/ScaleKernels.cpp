// The plain versions of the window's row kernels, the choice of a version, and the nearest indices.
#include "platform/ScaleKernels.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Platform {

namespace {

// sourceWidth is unused; every column must already be in range.
void ScaleRowScalar(uint32_t* dest, const uint32_t* source, int, const int32_t* columns, int count)
{
    for (int i = 0; i < count; ++i) {
        dest[i] = source[columns[i]];
    }
}

void CopyRowScalar(uint32_t* dest, const uint32_t* source, int count)
{
    std::memcpy(dest, source, std::size_t(count) * sizeof(uint32_t));
}

void WidenRowScalar(uint32_t* dest, const uint16_t* source, int count, const Widening& widening)
{
    for (int i = 0; i < count; ++i) {
        dest[i] = WidenPixel(source[i], widening);
    }
}

} // namespace

const ScaleKernels& ScalarScaleKernels()
{
    // The plain widening fills both the streamed slot and the cached slot, since it uses ordinary
    // stores either way.
    static const ScaleKernels kernels{"scalar", ScaleRowScalar, CopyRowScalar, WidenRowScalar, WidenRowScalar};
    return kernels;
}

std::vector<const ScaleKernels*> RunnableScaleKernels()
{
    std::vector<const ScaleKernels*> sets{&ScalarScaleKernels()};
    // Appended in order of width, so the last entry is the widest set that runs.
    for (const ScaleKernels* vector : {Sse2ScaleKernels(), Avx2ScaleKernels(), Avx512ScaleKernels()}) {
        if (vector) {
            sets.push_back(vector);
        }
    }
    return sets;
}

const ScaleKernels& ActiveScaleKernels()
{
    // The set is chosen once, on the first call, so a later change to the variable has no effect.
    // A name that is unknown, or not among the sets that run, falls back to the widest.
    static const ScaleKernels& active = []() -> const ScaleKernels& {
        std::vector<const ScaleKernels*> sets = RunnableScaleKernels();
        if (const char* wanted = std::getenv("QUENDARA_BLEND_KERNELS")) {
            for (const ScaleKernels* set : sets) {
                if (std::strcmp(set->name, wanted) == 0) {
                    return *set;
                }
            }
        }
        return *sets.back();
    }();
    return active;
}

void FinishScaledRows()
{
#if defined(__x86_64__)
    // Orders the earlier streaming stores before any later store. On other processors this does
    // nothing.
    _mm_sfence();
#endif
}

int32_t NearestIndex(int64_t i, int from, int to)
{
    // An empty or negative span maps every index to 0.
    if (from <= 0 || to <= 0) {
        return 0;
    }
    // For example, from 320 and to 640: the step is (320 << 16) / 640 = 32768, and i = 3 gives
    // (16384 + 98304) >> 16 = 1.
    int64_t step = int64_t((uint64_t(from) << 16) / uint64_t(to));
    // A shift of a negative value rounds down.
    return int32_t((step / 2 + i * step) >> 16);
}

std::vector<int32_t> NearestIndices(int from, int to)
{
    // A negative `to` gives an empty vector.
    std::vector<int32_t> indices(std::size_t(to > 0 ? to : 0));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = NearestIndex(int64_t(i), from, to);
    }
    return indices;
}

} // namespace Platform
