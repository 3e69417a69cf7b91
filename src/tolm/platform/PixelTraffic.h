// For benchmarks and tests: the bytes of pixels that crossed between memory and the graphics card, and
// those the window surface handed to the desktop, since the last Reset. A transfer is counted once, as a
// whole, so counting costs nothing per pixel.
#pragma once

#include <cstdint>

namespace Platform::PixelTraffic {

enum class Transfer
{
    // Memory to the card: a render target's picture drawn into by the processor, a texture's picture, a
    // blit's source drawn onto a target held there, the window's picture in the presenter's texture.
    TargetUpload,
    TextureUpload,
    BlitUpload,
    PictureUpload,
    // The card to memory: a render target's picture read back.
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
