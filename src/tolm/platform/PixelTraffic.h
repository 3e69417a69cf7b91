// For benchmarks and tests: the bytes of pixels that crossed between memory and the graphics card, and
// those the window surface handed to the desktop, since the last Reset. A transfer is counted once, as a
// whole, so counting costs nothing per pixel.
#pragma once

#include <cstdint>

namespace Platform::PixelTraffic {

enum class Transfer
{
    // Memory to the card: a render target's picture drawn into by the processor, a texture's picture, the
    // kept texture of a blit's source (made when its pixels or key changed), the window's picture in the
    // presenter's texture (a frame that stays on the card sends none).
    TargetUpload,
    TextureUpload,
    BlitUpload,
    PictureUpload,
    // The card to memory: a render target's picture read back, when the memory is asked for.
    ReadBack,
    // The window surface's rectangles sent to the desktop.
    WindowUpdate,
};

void Note(Transfer transfer, int64_t bytes);
int64_t Bytes(Transfer transfer);
// Every transfer from memory to the card.
int64_t Uploaded();
void Reset();

} // namespace Platform::PixelTraffic
