// The window's row kernels for a vector width, shared by the vector versions: included by each after its
// switch to its instructions, with a traits type V that has
//   Lanes (pixels per register), Reg, LoadPixels (unaligned), LoadColumns (unaligned), Permute (lane i takes
//   the lane given by index i), Gather (lane i takes source[columns[i]]), Stream (aligned, streaming store), Store
//   (aligned), LoadHalves (Lanes 16-bit values, unaligned, each widened to a lane), Set1, And, Or, and Count with
//   CountOf, ShiftLeft and ShiftRight (every lane by one count).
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

// A channel of a 16-bit layout as the shifts that move it into its byte of 0x00RRGGBB: its bits to the
// top of the byte, and again to the bottom of what they leave free.
template <typename V>
struct WideChannel
{
    WideChannel(int shift, int bits, int byte)
        : mask(V::Set1((1 << bits) - 1)), down(V::CountOf(shift)), top(V::CountOf(byte + 8 - bits)),
          repeat(V::CountOf(2 * bits - 8)), place(V::CountOf(byte))
    {}

    typename V::Reg Widen(typename V::Reg values) const
    {
        typename V::Reg channel = V::And(V::ShiftRight(values, down), mask);
        return V::Or(V::ShiftLeft(channel, top), V::ShiftLeft(V::ShiftRight(channel, repeat), place));
    }

    typename V::Reg mask;
    typename V::Count down, top, repeat, place;
};

template <typename V, bool Streamed>
void WidenRowVector(uint32_t* dest, const uint16_t* source, int count, const Widening& widening)
{
    int i = PixelsToAlignment<V>(dest, count);
    for (int k = 0; k < i; ++k) {
        dest[k] = WidenPixel(source[k], widening);
    }
    const WideChannel<V> red(widening.shift[0], widening.bits[0], 16);
    const WideChannel<V> green(widening.shift[1], widening.bits[1], 8);
    const WideChannel<V> blue(widening.shift[2], widening.bits[2], 0);
    for (; i + V::Lanes <= count; i += V::Lanes) {
        typename V::Reg values = V::LoadHalves(source + i);
        typename V::Reg pixels = V::Or(V::Or(red.Widen(values), green.Widen(values)), blue.Widen(values));
        if constexpr (Streamed) {
            V::Stream(dest + i, pixels);
        } else {
            V::Store(dest + i, pixels);
        }
    }
    for (; i < count; ++i) {
        dest[i] = WidenPixel(source[i], widening);
    }
}

template <typename V>
ScaleKernels KernelsOf(const char* name)
{
    return {name, ScaleRowVector<V>, CopyRowVector<V>, WidenRowVector<V, true>, WidenRowVector<V, false>};
}

} // namespace

} // namespace Platform
