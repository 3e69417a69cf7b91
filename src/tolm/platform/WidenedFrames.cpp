/*
 * Widens 16-bit pictures through a 65536-entry colour table built once per layout, into two frame
 * buffers used in turn.
 */
#include "platform/WidenedFrames.h"

namespace Platform {

bool WidenedFrames::Takes(SurfaceLayout layout)
{
    // Only non-palette 16-bit layouts fit a table indexed by the raw pixel value.
    return layout != SurfaceLayout::Palette8 && InfoOf(layout).bitsPerPixel == 16;
}

void WidenedFrames::MakeTable(SurfaceLayout layout)
{
    if (!table.empty() && tableLayout == layout) {
        return;
    }
    table.resize(65536);
    for (uint32_t value = 0; value < 65536; ++value) {
        // Low byte first, the order ReadPixelValue reads, so each index maps to its own pixel
        // value.
        const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
        table[value] = PixelToRgb(layout, bytes, nullptr);
    }
    tableLayout = layout;
    // Colours from the old table may differ, so the previous frame cannot count as shown.
    lastShown = false;
}

PresentedPicture WidenedFrames::Widen(const PresentedPicture& picture, const ScreenRect& area)
{
    MakeTable(picture.layout);
    if (area.width != width || area.height != height) {
        width = area.width;
        height = area.height;
        // A frame of another size cannot serve as what is shown.
        lastShown = false;
    }
    // Flips between buffers 0 and 1, so the frame before stays intact as the shown one.
    current = 1 - current;
    std::vector<uint32_t>& frame = frames[current];
    frame.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* from =
            reinterpret_cast<const uint16_t*>(picture.pixels + std::size_t(area.y + y) * std::size_t(picture.pitch)) +
            area.x;
        uint32_t* into = frame.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            into[x] = table[from[x]];
        }
    }
    PresentedPicture widened{
        reinterpret_cast<const uint8_t*>(frame.data()), width * 4, width, height, SurfaceLayout::Xrgb8888, nullptr};
    if (lastShown) {
        widened.shown = reinterpret_cast<const uint8_t*>(frames[1 - current].data());
        widened.shownPitch = width * 4;
    }
    lastShown = true;
    return widened;
}

} // namespace Platform
