// The normal-mode blends of one pixel of a display surface, in the surface's own layout, as the blend
// kernels and the display's drawing routines both take them. A source value s is the source image's
// display-format word: its colour premultiplied by its alpha and cut to the display's channels, the alpha
// a in bits 24 to 31. Every product is unsigned 32-bit.
#pragma once

#include <cstdint>

namespace Tolm::SurfacePixelRules {

inline constexpr uint32_t kSpread565 = 0x07E0F81F;
inline constexpr uint32_t kSpread555 = 0x03E07C1F;

// A 16-bit pixel over 32 bits: green in the high half, red and blue in the low one, with room above each
// field for a product by up to 32. A source value passes its low 16 bits: its alpha would land in green.
[[gnu::always_inline]] inline uint32_t Spread(uint32_t pixel, uint32_t spread)
{
    return (pixel | pixel << 16) & spread;
}

[[gnu::always_inline]] inline uint32_t Fold(uint32_t spread)
{
    return spread | spread >> 16;
}

// (d & M) x k >> 8, kept to M.
[[gnu::always_inline]] inline uint32_t Keep(uint32_t d, uint32_t mask, uint32_t k)
{
    return ((d & mask) * k >> 8) & mask;
}

// Opaque white on 5-6-5 and 5-5-5: the destination scaled by a 5-bit alpha on the spread word, the
// source added as one 16-bit value.
[[gnu::always_inline]] inline uint16_t SpreadWhite(uint16_t d, uint32_t s, uint32_t spread)
{
    uint32_t f = (256 - (s >> 24)) >> 3;
    return uint16_t(Fold((Spread(d, spread) * f) >> 5 & spread) + s);
}

// A grey tint on 5-6-5 and 5-5-5: the source scaled by the tint's top 5 bits (f) on the spread word, and
// the destination by the 5-bit share the alpha, times the tint's, leaves it.
[[gnu::always_inline]] inline uint16_t SpreadGrey(uint16_t d, uint32_t s, uint32_t spread, uint32_t f, uint32_t alpha)
{
    uint32_t q = 256 - (s >> 24) * alpha / 255;
    return uint16_t(Fold((Spread(uint16_t(s), spread) * f + Spread(d, spread) * (q >> 3)) >> 5 & spread));
}

// A bilinear sample (total weight and channel sums, as RotationSampling sums them) onto 5-6-5 or 5-5-5 in
// RGB order, untinted: the destination scaled by the 5-bit share (256 - total) >> 3 on the spread word, the
// sample's 8-bit channels (sums >> 8) cut to the layout's widths and added there.
[[gnu::always_inline]] inline uint16_t SampleSpreadWhite(uint16_t d, uint32_t total, uint32_t red, uint32_t green,
                                                         uint32_t blue, uint32_t spread)
{
    uint32_t e = ((((256 - total) >> 3) * Spread(d, spread)) >> 5) & spread;
    uint32_t r = red >> 8;
    uint32_t g = green >> 8;
    uint32_t b = blue >> 8;
    e += spread == kSpread565 ? ((g >> 2) << 21) + ((r >> 3) << 11) + (b >> 3)
                              : ((g >> 3) << 21) + ((r >> 3) << 10) + (b >> 3);
    return uint16_t(Fold(e));
}

// The surface's red, green and blue masks.
struct ChannelMasks
{
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};

// A colour as the tinted rules take it: each component times the alpha over 255.
struct ScaledTint
{
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;
};

// Opaque white on any layout, channel by channel with the full alpha.
[[gnu::always_inline]] inline uint32_t MaskedWhite(uint32_t d, uint32_t s, const ChannelMasks& masks)
{
    uint32_t k = 256 - (s >> 24);
    return s + Keep(d, masks.red, k) + Keep(d, masks.green, k) + Keep(d, masks.blue, k);
}

// Any other tint on any layout, channel by channel: the source scaled by its channel of the tint, the
// destination by what the tinted alpha leaves.
[[gnu::always_inline]] inline uint32_t MaskedTinted(uint32_t d, uint32_t s, const ChannelMasks& masks,
                                                    const ScaledTint& tint)
{
    uint32_t q = 256 - (s >> 24) * tint.alpha / 255;
    auto mix = [&](uint32_t mask, uint32_t c) { return (((d & mask) * q + (s & mask) * c) >> 8) & mask; };
    return mix(masks.red, tint.red) + mix(masks.green, tint.green) + mix(masks.blue, tint.blue);
}

} // namespace Tolm::SurfacePixelRules
