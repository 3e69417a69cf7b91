/*
 * Describes each pixel layout by its depth and channel masks in one table, and converts between a
 * layout and a DirectDraw pixel format in both directions. It also reads pixels of any layout as
 * 0x00RRGGBB. PixelToRgb works one pixel at a time with the shared ExpandChannel, while
 * RgbRowReader works out each channel's shift once and then reads whole rows.
 */
#include "platform/SurfaceLayout.h"

#include <bit>
#include <cstring>

namespace Platform {

namespace {

struct LayoutEntry
{
    SurfaceLayout layout;
    SurfaceLayoutInfo info;
};

constexpr LayoutEntry kLayouts[] = {
    {SurfaceLayout::Rgb565, {16, 0xF800, 0x07E0, 0x001F}},
    {SurfaceLayout::Rgb555, {16, 0x7C00, 0x03E0, 0x001F}},
    {SurfaceLayout::Xrgb8888, {32, 0x00FF0000, 0x0000FF00, 0x000000FF}},
    {SurfaceLayout::Bgr565, {16, 0x001F, 0x07E0, 0xF800}},
    {SurfaceLayout::Xbgr8888, {32, 0x000000FF, 0x0000FF00, 0x00FF0000}},
    {SurfaceLayout::Xrgb4444, {16, 0x0F00, 0x00F0, 0x000F}},
    {SurfaceLayout::Rgb888, {24, 0xFF0000, 0x00FF00, 0x0000FF}},
    {SurfaceLayout::Palette8, {8, 0, 0, 0}},
    {SurfaceLayout::Argb8888, {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {SurfaceLayout::Argb4444, {16, 0x0F00, 0x00F0, 0x000F, 0xF000}},
    {SurfaceLayout::Argb1555, {16, 0x7C00, 0x03E0, 0x001F, 0x8000}},
};

// The channel's bits moved to the top of a byte, then repeated downwards.
uint32_t ExpandChannel(uint32_t value, uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = std::countr_zero(mask);
    // Channels are runs of bits: counting the run needs no population count, which is a library call
    // on processors the build does not assume.
    int bits = std::countr_one(mask >> shift);
    // Example for the green of Rgb565, mask 0x07E0: shift 5 and 6 bits, so a full value 0x3F
    // becomes top 0xFC, and the loop ORs in 0xFC >> 6 = 3, giving 0xFF.
    uint32_t top = ((value & mask) >> shift) << (8 - bits);
    uint32_t expanded = top;
    for (int filled = bits; filled < 8; filled += bits) {
        expanded |= top >> filled;
    }
    return expanded & 0xFF;
}

} // namespace

// A linear search of the table; a layout the table lacks gets the first entry's info.
const SurfaceLayoutInfo& InfoOf(SurfaceLayout layout)
{
    for (const LayoutEntry& entry : kLayouts) {
        if (entry.layout == layout) {
            return entry.info;
        }
    }
    return kLayouts[0].info;
}

DDPIXELFORMAT PixelFormatOf(SurfaceLayout layout)
{
    const SurfaceLayoutInfo& info = InfoOf(layout);
    DDPIXELFORMAT format;
    // A Palette8 format carries the RGB flag as well as the palette flag, with all masks zero.
    format.flags = layout == SurfaceLayout::Palette8 ? DDPF_RGB | DDPF_PALETTEINDEXED8 : DDPF_RGB;
    format.rgbBitCount = info.bitsPerPixel;
    format.redMask = info.redMask;
    format.greenMask = info.greenMask;
    format.blueMask = info.blueMask;
    format.alphaMask = info.alphaMask;
    if (info.alphaMask != 0) {
        format.flags |= DDPF_ALPHAPIXELS;
    }
    return format;
}

std::optional<SurfaceLayout> LayoutOf(const DDPIXELFORMAT& format)
{
    for (const LayoutEntry& entry : kLayouts) {
        const SurfaceLayoutInfo& info = entry.info;
        // A palette format matches only Palette8 and a non-palette one only the others, and the
        // depth must agree before masks are compared.
        bool palettized = (format.flags & DDPF_PALETTEINDEXED8) != 0;
        if (palettized != (entry.layout == SurfaceLayout::Palette8) || format.rgbBitCount != info.bitsPerPixel) {
            continue;
        }
        // The alpha mask counts only when the alpha flag is set, so Argb8888 and Xrgb8888, with
        // the same colour masks, are told apart by it; the first entry that matches is returned.
        uint32_t alphaMask = (format.flags & DDPF_ALPHAPIXELS) != 0 ? format.alphaMask : 0;
        // For a palette format the masks are not looked at.
        if (palettized || (format.redMask == info.redMask && format.greenMask == info.greenMask &&
                           format.blueMask == info.blueMask && alphaMask == info.alphaMask)) {
            return entry.layout;
        }
    }
    return std::nullopt;
}

uint32_t ReadPixelValue(const uint8_t* pixel, int bytesPerPixel)
{
    uint32_t value = 0;
    // Only bytesPerPixel bytes are copied, into the lowest-addressed bytes of a zeroed value, so
    // the rest stay zero.
    std::memcpy(&value, pixel, std::size_t(bytesPerPixel));
    return value;
}

void WritePixelValue(uint8_t* pixel, int bytesPerPixel, uint32_t value)
{
    std::memcpy(pixel, &value, std::size_t(bytesPerPixel));
}

uint32_t PixelToRgb(SurfaceLayout layout, const uint8_t* pixel, const PALETTEENTRY* palette)
{
    if (layout == SurfaceLayout::Palette8) {
        if (!palette) {
            // Without a palette every index reads as black.
            return 0;
        }
        const PALETTEENTRY& entry = palette[*pixel];
        return uint32_t(entry.red) << 16 | uint32_t(entry.green) << 8 | entry.blue;
    }
    const SurfaceLayoutInfo& info = InfoOf(layout);
    // Alpha is read with the pixel but never expanded, so it is dropped from the result.
    uint32_t value = ReadPixelValue(pixel, int(info.bitsPerPixel / 8));
    return ExpandChannel(value, info.redMask) << 16 | ExpandChannel(value, info.greenMask) << 8 |
           ExpandChannel(value, info.blueMask);
}

RgbRowReader::RgbRowReader(SurfaceLayout layout, const PALETTEENTRY* palette)
    : layout(layout), palette(palette), bytes(BytesPerPixel(layout))
{
    const SurfaceLayoutInfo& info = InfoOf(layout);
    auto channel = [](uint32_t mask) {
        Channel made;
        // A zero mask keeps the defaults: bits 0 makes Expand give 0, and repeat 8 keeps its loop
        // from running.
        if (mask == 0) {
            return made;
        }
        made.shift = std::countr_zero(mask);
        int width = std::countr_one(mask >> made.shift);
        made.bits = (uint32_t(1) << width) - 1;
        made.up = 8 - width;
        made.repeat = width;
        return made;
    };
    red = channel(info.redMask);
    green = channel(info.greenMask);
    blue = channel(info.blueMask);
}

uint32_t RgbRowReader::Channel::Expand(uint32_t value) const
{
    // The same arithmetic as ExpandChannel, with the shift applied before the precomputed width
    // mask.
    uint32_t top = ((value >> shift) & bits) << up;
    uint32_t expanded = top;
    for (int filled = repeat; filled < 8; filled += repeat) {
        expanded |= top >> filled;
    }
    return expanded & 0xFF;
}

void RgbRowReader::Read(const uint8_t* row, int count, uint32_t* out) const
{
    // Palette pixels go one by one through PixelToRgb, since they have no channels to expand.
    if (layout == SurfaceLayout::Palette8) {
        for (int x = 0; x < count; ++x) {
            out[x] = PixelToRgb(layout, row + x, palette);
        }
        return;
    }
    auto each = [this, row, count, out](auto pixel) {
        using Pixel = decltype(pixel);
        for (int x = 0; x < count; ++x) {
            // A copy of a fixed size compiles to one load; a counted one would be a call.
            std::memcpy(&pixel, row + std::size_t(x) * sizeof(Pixel), sizeof(Pixel));
            uint32_t value = uint32_t(pixel);
            out[x] = red.Expand(value) << 16 | green.Expand(value) << 8 | blue.Expand(value);
        }
    };
    if (bytes == 2) {
        each(uint16_t());
    } else if (bytes == 4) {
        each(uint32_t());
    } else {
        // The only layout left with neither 2 nor 4 bytes is the 3-byte Rgb888, read through
        // ReadPixelValue.
        for (int x = 0; x < count; ++x) {
            uint32_t value = ReadPixelValue(row + std::size_t(x) * std::size_t(bytes), bytes);
            out[x] = red.Expand(value) << 16 | green.Expand(value) << 8 | blue.Expand(value);
        }
    }
}

} // namespace Platform
