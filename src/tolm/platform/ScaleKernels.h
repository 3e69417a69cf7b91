// The rows of a picture put into a window: 32-bit pixels copied as they are, or scaled by the nearest
// pixel, and 16-bit pixels widened to 32 bits, in one plain version and in vector versions for the
// processors that have them. Every version
// writes the same pixels bit for bit; the vector ones write the window's memory with streaming stores, so
// a frame goes to the window without first reading what the window held (call FinishScaledRows after the
// last row).
#pragma once

#include <cstdint>
#include <vector>

namespace Platform {

// dest[i] = source[columns[i]] for i below count. The columns lie in 0..sourceWidth - 1 and never fall
// from one destination pixel to the next; no source pixel at or past sourceWidth is read.
using ScaleRow = void (*)(uint32_t* dest, const uint32_t* source, int sourceWidth, const int32_t* columns, int count);
using CopyRow = void (*)(uint32_t* dest, const uint32_t* source, int count);

// Where a 16-bit layout keeps red, green and blue: each channel's lowest bit and its size, 4 to 6 bits.
struct Widening
{
    int shift[3];
    int bits[3];
};
// dest[i] = WidenPixel(source[i]) for i below count.
using WidenRow = void (*)(uint32_t* dest, const uint16_t* source, int count, const Widening& widening);

struct ScaleKernels
{
    const char* name;
    ScaleRow scaleRow;
    CopyRow copyRow;
    // Into the window, streamed as the rows above are.
    WidenRow widenRow;
    // Into a row that is read again straight away, so kept in the cache.
    WidenRow widenRowCached;
};

// The pixel as 0x00RRGGBB, each channel's top bits repeated into its low ones so that a full channel
// shows as 255.
inline uint32_t WidenPixel(uint16_t value, const Widening& widening)
{
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        int bits = widening.bits[c];
        uint32_t channel = uint32_t(value >> widening.shift[c]) & ((1u << bits) - 1);
        colour = colour << 8 | channel << (8 - bits) | channel >> (2 * bits - 8);
    }
    return colour;
}

const ScaleKernels& ScalarScaleKernels();
// Null when the processor lacks the instructions.
const ScaleKernels* Sse2ScaleKernels();
const ScaleKernels* Avx2ScaleKernels();
const ScaleKernels* Avx512ScaleKernels();
// The widest set the processor runs, unless QUENDARA_BLEND_KERNELS names another it runs (scalar, sse2,
// avx2, avx512): the same choice as the drawing's kernels, so that one variable measures or tests a set.
const ScaleKernels& ActiveScaleKernels();
// Every set the processor runs, the plain one first.
std::vector<const ScaleKernels*> RunnableScaleKernels();
// Makes the streaming stores of the rows written so far visible to whoever reads the window next.
void FinishScaledRows();

// The nearest source index of destination index i, when a span `from` long is shown `to` long, in 16.16
// fixed point as SDL's own nearest scaling steps: the step is (from << 16) / to, whole division, and i
// takes (step / 2 + i * step) >> 16. An i outside the span gives an index outside it, rounded down.
int32_t NearestIndex(int64_t i, int from, int to);
// The nearest source index of each of `to` destination indices.
std::vector<int32_t> NearestIndices(int from, int to);

} // namespace Platform
