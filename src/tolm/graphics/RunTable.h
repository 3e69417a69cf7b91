// The run tables of the blits: per pixel of an image, how far its run of pixels of one class reaches.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace Tolm {

// Each byte holds the number of pixels from its pixel to the end of its run of one class within the row,
// capped at 255, so that a reader may start at any pixel. `classOf(i)` gives the class of pixel i, row by
// row. Null when the memory cannot be had.
template <typename ClassOf>
std::unique_ptr<uint8_t[]> BuildRuns(int width, int height, ClassOf classOf)
{
    std::unique_ptr<uint8_t[]> runs(new (std::nothrow) uint8_t[std::size_t(width) * std::size_t(height)]);
    if (!runs) {
        return runs;
    }
    for (int y = 0; y < height; ++y) {
        std::size_t rowStart = std::size_t(y) * std::size_t(width);
        int runLength = 0;
        int runClass = -1;
        for (int x = width - 1; x >= 0; --x) {
            int pixelClass = classOf(rowStart + std::size_t(x));
            runLength = pixelClass == runClass ? runLength + 1 : 1;
            runClass = pixelClass;
            runs[rowStart + std::size_t(x)] = uint8_t(std::min(runLength, 255));
        }
    }
    return runs;
}

} // namespace Tolm
