// The game's frame covers its whole screen first (the backdrop or the board picture), so a frame's draws
// land on pixels just written, never on what the frame before drew over them. A benchmark that measures
// what a frame draws after that puts the screen's pixels back before each measured frame, outside the
// timing, for ours and the references alike.
#pragma once

#include "graphics/MemoryImage.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

inline void RewriteUntimed(benchmark::State& state, uint32_t* into, const std::vector<uint32_t>& from)
{
    state.PauseTiming();
    std::memcpy(into, from.data(), from.size() * sizeof(uint32_t));
    state.ResumeTiming();
}

inline void RewriteUntimed(benchmark::State& state, Tolm::MemoryImage& screen, const std::vector<uint32_t>& from)
{
    RewriteUntimed(state, screen.GetBits(), from);
    screen.NoteBitsChanged();
}

// A screen of opaque noise, as a backdrop leaves it: no pixel a blend can skip or copy over.
inline std::vector<uint32_t> OpaqueNoise(int width, int height)
{
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (uint32_t& p : pixels) {
        p = 0xFF000000 | (uint32_t(random()) & 0x00FFFFFF);
    }
    return pixels;
}
