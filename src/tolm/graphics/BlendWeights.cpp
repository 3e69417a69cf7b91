/*
 * Fills the blend weight lookup table at compile time for source weights 1 to 255 over every
 * destination alpha, leaving the weight-zero entries zero.
 */
#include "graphics/BlendWeights.h"

namespace Tolm {

namespace {

constexpr std::array<BlendWeight, 65536> MakeBlendWeights()
{
    std::array<BlendWeight, 65536> table{};
    for (uint32_t a = 1; a < 256; ++a) {
        for (uint32_t destAlpha = 0; destAlpha < 256; ++destAlpha) {
            // Because a is at least 1, outAlpha is at least 1 and at least a, so the division
            // never divides by zero and the weight fits in a byte.
            uint32_t outAlpha = destAlpha + ((255 - destAlpha) * a) / 255;
            table[(a << 8) | destAlpha] = BlendWeight{uint8_t((a * 255) / outAlpha), uint8_t(outAlpha)};
        }
    }
    return table;
}

} // namespace

constinit const std::array<BlendWeight, 65536> blendWeights = MakeBlendWeights();

} // namespace Tolm
