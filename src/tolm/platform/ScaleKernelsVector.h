// The window's row kernels for a vector width, shared by the vector versions: included by each after its
// switch to its instructions, with a traits type V that has
//   Lanes (pixels per register), Reg, LoadPixels (unaligned), LoadColumns (unaligned), Permute (lane i takes
//   the lane given by index i), Gather (lane i takes source[columns[i]]), Stream (aligned, streaming store).
// A block of Lanes destination pixels whose columns lie within Lanes source pixels of its first one takes
// one load and one permute; other blocks (a picture made smaller, or the row's last pixels) gather.
#pragma once

#include <cstdint>

namespace Platform {

namespace {

template <typename V>
int PixelsToAlignment(const uint32_t* dest, int count)
{
    auto misaligned = int((reinterpret_cast<uintptr_t>(dest) / sizeof(uint32_t)) % V::Lanes);
    int head = misaligned == 0 ? 0 : V::Lanes - misaligned;
    return head < count ? head : count;
}

template <typename V>
void ScaleRowVector(uint32_t* dest, const uint32_t* source, int sourceWidth, const int32_t* columns, int count)
{
    int i = PixelsToAlignment<V>(dest, count);
    for (int k = 0; k < i; ++k) {
        dest[k] = source[columns[k]];
    }
    for (; i + V::Lanes <= count; i += V::Lanes) {
        int32_t first = columns[i];
        typename V::Reg wanted = V::LoadColumns(columns + i);
        bool near = columns[i + V::Lanes - 1] - first < V::Lanes && first + V::Lanes <= sourceWidth;
        typename V::Reg pixels =
            near ? V::Permute(V::LoadPixels(source + first), V::Offset(wanted, first)) : V::Gather(source, wanted);
        V::Stream(dest + i, pixels);
    }
    for (; i < count; ++i) {
        dest[i] = source[columns[i]];
    }
}

template <typename V>
void CopyRowVector(uint32_t* dest, const uint32_t* source, int count)
{
    int i = PixelsToAlignment<V>(dest, count);
    for (int k = 0; k < i; ++k) {
        dest[k] = source[k];
    }
    for (; i + V::Lanes <= count; i += V::Lanes) {
        V::Stream(dest + i, V::LoadPixels(source + i));
    }
    for (; i < count; ++i) {
        dest[i] = source[i];
    }
}

} // namespace

} // namespace Platform
