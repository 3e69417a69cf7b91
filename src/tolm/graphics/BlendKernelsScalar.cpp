// The plain per-pixel version of the blend kernels: the vector versions use it for the pixels left over at
// the end of a row, and it is what runs where no vector version does.
#include "graphics/AddSaturateTable.h"
#include "graphics/BlendKernels.h"
#include "graphics/BlendWeights.h"
#include "graphics/RotationSampling.h"

#include <algorithm>

namespace Tolm {

namespace {

// Pixels are packed with alpha in bits 24 to 31, red in 16 to 23, green in 8 to 15 and blue in 0
// to 7; these helpers take out one 8-bit channel.
uint32_t Red(uint32_t pixel)
{
    return (pixel >> 16) & 0xFF;
}

uint32_t Green(uint32_t pixel)
{
    return (pixel >> 8) & 0xFF;
}

uint32_t Blue(uint32_t pixel)
{
    return pixel & 0xFF;
}

// Nothing is masked, so every argument must already lie in 0 to 255, or its bits spill into the
// next channel up.
uint32_t Pack(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// The sum is used directly as the table index, so the table needs an entry for every sum callers
// pass; adding two full channels gives up to 510.
uint32_t Saturate(uint32_t sum)
{
    return addSaturateTable[sum];
}

// Red and green round their two products together, blue each product on its own: that is how the packed
// red-blue arithmetic of the original formula falls out per channel.
uint32_t BlendWhitePixel(uint32_t s, uint32_t d, uint32_t h, uint32_t outAlpha)
{
    uint32_t k = 256 - h;
    // Because h + k is 256, a pixel's result never exceeds 255. With h = 128, s = 201 and d = 101
    // in every channel, red and green give (25728 + 12928) >> 8 = 151 but blue gives 100 + 50 =
    // 150.
    return Pack(outAlpha, (Red(s) * h + Red(d) * k) >> 8, (Green(s) * h + Green(d) * k) >> 8,
                ((Blue(s) * h) >> 8) + ((Blue(d) * k) >> 8));
}

// Pixels under a source alpha of 0 keep their destination untouched. Otherwise the weight and the
// output alpha both come from LookUpBlendWeight of the source and destination alphas. The tint is
// ignored.
void BlendWhite(uint32_t* dest, const uint32_t* source, int count, const BlendTint&)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        uint32_t a = s >> 24;
        if (a == 0) {
            continue;
        }
        BlendWeight w = LookUpBlendWeight(a, dest[i] >> 24);
        dest[i] = BlendWhitePixel(s, dest[i], w.weight, w.outAlpha);
    }
}

// Only tint.red is used, as the grey level, and tint.alpha scales the source alpha: a = 255 and
// tint.alpha = 128 give l = 128, while a = 1 gives 0, and that pixel is skipped.
void BlendGrey(uint32_t* dest, const uint32_t* source, int count, const BlendTint& tint)
{
    uint32_t grey = tint.red;
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        uint32_t l = ((s >> 24) * tint.alpha) / 255;
        if (l == 0) {
            continue;
        }
        uint32_t d = dest[i];
        BlendWeight w = LookUpBlendWeight(l, d >> 24);
        uint32_t h = w.weight;
        uint32_t k = 256 - h;
        // Each channel rounds differently. Red scales by grey before the weight, green multiplies
        // both before one shift (at most 255 * 256 * 255, well within 32 bits), and blue shifts
        // after each product.
        uint32_t red = ((((Red(s) * grey) >> 8) * h) + Red(d) * k) >> 8;
        uint32_t green = (((Green(s) * h * grey) >> 8) + Green(d) * k) >> 8;
        uint32_t blue = ((((Blue(s) * grey) >> 8) * h) >> 8) + ((Blue(d) * k) >> 8);
        dest[i] = Pack(w.outAlpha, red, green, blue);
    }
}

// As BlendGrey, but each channel has its own tint. Blue drops 16 bits in one shift, while red and
// green shift by 8 before the destination share is added.
void BlendTinted(uint32_t* dest, const uint32_t* source, int count, const BlendTint& tint)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        uint32_t l = ((s >> 24) * tint.alpha) / 255;
        if (l == 0) {
            continue;
        }
        uint32_t d = dest[i];
        BlendWeight w = LookUpBlendWeight(l, d >> 24);
        uint32_t h = w.weight;
        uint32_t k = 256 - h;
        uint32_t red = (((Red(s) * h * tint.red) >> 8) + Red(d) * k) >> 8;
        uint32_t green = (((Green(s) * h * tint.green) >> 8) + Green(d) * k) >> 8;
        uint32_t blue = ((Blue(s) * h * tint.blue) >> 16) + ((Blue(d) * k) >> 8);
        dest[i] = Pack(w.outAlpha, red, green, blue);
    }
}

// An opaque source is copied as it is and a clear one is skipped. Anything between blends with the
// source alpha itself as the weight, so the destination keeps at least 2/256 of itself, and the
// output alpha is forced to 255.
void BlitOntoOpaque(uint32_t* dest, const uint32_t* source, int count, const BlendTint&)
{
    for (int i = 0; i < count; ++i) {
        uint32_t a = source[i] >> 24;
        if (a == 255) {
            dest[i] = source[i];
        } else if (a != 0) {
            dest[i] = BlendWhitePixel(source[i], dest[i], a, 255);
        }
    }
}

// The destination alpha is kept. `amount` gets the source channel, the source alpha and the
// channel index (2 red, 1 green, 0 blue), and each sum is saturated through the table.
template <typename Amount>
void AddEach(uint32_t* dest, const uint32_t* source, int count, Amount amount)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        uint32_t d = dest[i];
        uint32_t a = s >> 24;
        dest[i] = Pack(d >> 24, Saturate(Red(d) + amount(Red(s), a, 2)), Saturate(Green(d) + amount(Green(s), a, 1)),
                       Saturate(Blue(d) + amount(Blue(s), a, 0)));
    }
}

void AddWhite(uint32_t* dest, const uint32_t* source, int count, const BlendTint&)
{
    AddEach(dest, source, count, [](uint32_t s, uint32_t, int) { return s; });
}

void AddWhiteWeighted(uint32_t* dest, const uint32_t* source, int count, const BlendTint&)
{
    // Weighting divides by 256 and not 255, so s = 255 at a = 255 adds 254.
    AddEach(dest, source, count, [](uint32_t s, uint32_t a, int) { return (s * a) >> 8; });
}

// Maps the channel index used by AddEach to the matching tint component.
uint32_t TintOf(const BlendTint& tint, int channel)
{
    return channel == 2 ? tint.red : channel == 1 ? tint.green : tint.blue;
}

void AddTinted(uint32_t* dest, const uint32_t* source, int count, const BlendTint& tint)
{
    AddEach(dest, source, count,
            [&tint](uint32_t s, uint32_t, int channel) { return (s * TintOf(tint, channel)) >> 8; });
}

void AddTintedWeighted(uint32_t* dest, const uint32_t* source, int count, const BlendTint& tint)
{
    // Blue truncates after the tint and again after the alpha, while red and green truncate once.
    // With s = 2, tint 255 and a = 255, blue adds ((510 >> 8) * 255) >> 8 = 0 but red and green
    // add (510 * 255) >> 16 = 1.
    AddEach(dest, source, count, [&tint](uint32_t s, uint32_t a, int channel) {
        uint32_t tinted = s * TintOf(tint, channel);
        return channel == 0 ? ((tinted >> 8) * a) >> 8 : (tinted * a) >> 16;
    });
}

// Every pixel is blended, with no skip for a clear colour. The weight and output alpha come from
// LookUpBlendWeight of the colour's alpha and each destination alpha.
void OverBlend(uint32_t* dest, int count, uint32_t color)
{
    uint32_t a = color >> 24;
    for (int i = 0; i < count; ++i) {
        uint32_t d = dest[i];
        BlendWeight w = LookUpBlendWeight(a, d >> 24);
        uint32_t m = w.weight;
        uint32_t k = 256 - m;
        dest[i] = Pack(w.outAlpha, (Red(color) * m + Red(d) * k) >> 8, (Green(color) * m + Green(d) * k) >> 8,
                       (Blue(color) * m + Blue(d) * k) >> 8);
    }
}

// For each column this forms one weighted sum per channel (0 blue up to 3 alpha) over the rows of
// the taps. It keeps only the low 16 bits and flips the top one, so a sum below 65536 later reads
// as a signed 16-bit value of sum - 32768. Sums are laid out four per column.
void StretchColumns(uint16_t* sums, const uint32_t* const* rows, const uint16_t* weights, int taps, int count)
{
    for (int x = 0; x < count; ++x) {
        for (int channel = 0; channel < 4; ++channel) {
            uint32_t sum = 0;
            for (int t = 0; t < taps; ++t) {
                sum += ((rows[t][x] >> (8 * channel)) & 0xFF) * weights[t];
            }
            sums[4 * x + channel] = uint16_t(sum ^ 0x8000);
        }
    }
}

// The total carries 16 fraction bits. Shifting drops them, and the clamp turns negative totals
// into 0 and large ones into 255.
uint32_t SumToChannel(int32_t sum)
{
    return uint32_t(std::clamp(sum >> 16, 0, 255));
}

// Every channel's total starts from the same bias entry, 4 * c. Each step adds a pair of adjacent
// columns, from first[c] on, through two signed 16-bit weights packed into one 32-bit entry. Pair
// entries for pixel c lie count * 4 apart from one pair to the next.
void StretchEntries(uint32_t* pixels, const uint16_t* sums, const StretchEntryWeights& entries)
{
    for (int c = 0; c < entries.count; ++c) {
        uint32_t pixel = 0;
        for (int channel = 0; channel < 4; ++channel) {
            int32_t total = entries.bias[4 * c];
            for (int p = 0; p < entries.pairs; ++p) {
                uint32_t pair = uint32_t(entries.weights[4 * (p * entries.count + c)]);
                const uint16_t* column = sums + 4 * (entries.first[c] + 2 * p) + channel;
                // column[0] and column[4] are the same channel of columns first[c] + 2p and
                // first[c] + 2p + 1. The low half of the pair weights the first, the high half the
                // second, and both sums are read as the signed values StretchColumns left.
                total += int16_t(column[0]) * int16_t(pair & 0xFFFF) + int16_t(column[4]) * int16_t(pair >> 16);
            }
            pixel |= SumToChannel(total) << (8 * channel);
        }
        pixels[c] = pixel;
    }
}

// Output alpha is the destination alpha plus the source alpha's share of the rest: da = 128 with a
// = 128 gives 128 + 127 * 128 / 255 = 191. Colours mix by a and 256 - a, each product shifted on
// its own.
void StretchOver(uint32_t* dest, const uint32_t* source, int count, const BlendTint&)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        uint32_t a = s >> 24;
        if (a == 0) {
            continue;
        }
        uint32_t d = dest[i];
        uint32_t destAlpha = d >> 24;
        auto mix = [a](uint32_t sc, uint32_t dc) { return ((sc * a) >> 8) + ((dc * (256 - a)) >> 8); };
        dest[i] = Pack(destAlpha + ((255 - destAlpha) * a) / 255, mix(Red(s), Red(d)), mix(Green(s), Green(d)),
                       mix(Blue(s), Blue(d)));
    }
}

// Pixel k reads top[k], top[k + 1], bottom[k] and bottom[k + 1], so both rows need count + 1
// readable pixels.
template <int Taps>
void SampleShiftedTaps(uint32_t* dest, const uint32_t* top, const uint32_t* bottom, int count,
                       const ShiftedSampling& sampling)
{
    for (int k = 0; k < count; ++k) {
        const uint32_t texel[4] = {top[k], top[k + 1], bottom[k], bottom[k + 1]};
        dest[k] = RotationSampling::SampleShiftedPixel<Taps>(dest[k], texel, sampling);
    }
}

// The one-tap or four-tap loop is picked once for the whole row, not per pixel.
void SampleShifted(uint32_t* dest, const uint32_t* top, const uint32_t* bottom, int count,
                   const ShiftedSampling& sampling)
{
    (RotationSampling::OnlyFirstTexelWeighs(sampling) ? SampleShiftedTaps<1> : SampleShiftedTaps<4>)(dest, top, bottom,
                                                                                                     count, sampling);
}

// One sample combined with a 32-bit surface pixel by the surface's rules (see BlendKernels.h).
uint32_t SampleOntoSurfacePixel(uint32_t d, const RotationSampling::Sums& sums, const SampleRule& rule)
{
    // The additive result has its alpha byte cleared, as the other path's Pack(0, …) does.
    if (rule.additive) {
        return RotationSampling::AdditiveTinted(d, sums, rule.tint) & 0x00FFFFFF;
    }
    const BlendTint& tint = rule.tint;
    // A white rule just drops 8 bits of each sum. A tinted one multiplies by tint + 1, so a tint
    // of 255 scales by 256, meaning in full. Blue shifts before it multiplies where red and green
    // shift after.
    uint32_t red = rule.white ? sums.red >> 8 : (sums.red * (tint.red + 1)) >> 16;
    uint32_t green = rule.white ? sums.green >> 8 : (sums.green * (tint.green + 1)) >> 16;
    uint32_t blue = rule.white ? sums.blue >> 8 : ((sums.blue >> 8) * (tint.blue + 1)) >> 8;
    // The destination keeps 256 - total of each channel, and the output alpha is 0.
    uint32_t k = 256 - sums.total;
    return Pack(0, red + ((Red(d) * k) >> 8), green + ((Green(d) * k) >> 8), blue + ((Blue(d) * k) >> 8));
}

template <int Taps>
void SampleShiftedOntoSurfaceTaps(uint32_t* dest, const uint32_t* top, const uint32_t* bottom, int count,
                                  const ShiftedSampling& sampling)
{
    // The scale depends only on the rule, so it is worked out once per row.
    uint32_t scale = RotationSampling::WeightScale(sampling.rule);
    for (int k = 0; k < count; ++k) {
        const uint32_t texel[4] = {top[k], top[k + 1], bottom[k], bottom[k + 1]};
        RotationSampling::Sums sums = RotationSampling::SumTexels<Taps>(texel, sampling.area, scale);
        dest[k] = SampleOntoSurfacePixel(dest[k], sums, sampling.rule);
    }
}

void SampleShiftedOntoSurface(uint32_t* dest, const uint32_t* top, const uint32_t* bottom, int count,
                              const ShiftedSampling& sampling)
{
    (RotationSampling::OnlyFirstTexelWeighs(sampling)
         ? SampleShiftedOntoSurfaceTaps<1>
         : SampleShiftedOntoSurfaceTaps<4>)(dest, top, bottom, count, sampling);
}

template <int Taps>
void SumShiftedTaps(uint32_t* totalRed, uint32_t* greenBlue, const uint32_t* top, const uint32_t* bottom, int count,
                    const ShiftedSampling& sampling)
{
    uint32_t scale = RotationSampling::WeightScale(sampling.rule);
    for (int k = 0; k < count; ++k) {
        const uint32_t texel[4] = {top[k], top[k + 1], bottom[k], bottom[k + 1]};
        RotationSampling::Sums sums = RotationSampling::SumTexels<Taps>(texel, sampling.area, scale);
        // Each 32-bit word holds two sums, low half first. They come back unchanged in
        // SampleSpread16 only when each is below 65536.
        totalRed[k] = sums.total | sums.red << 16;
        greenBlue[k] = sums.green | sums.blue << 16;
    }
}

void SumShifted(uint32_t* totalRed, uint32_t* greenBlue, const uint32_t* top, const uint32_t* bottom, int count,
                const ShiftedSampling& sampling)
{
    (RotationSampling::OnlyFirstTexelWeighs(sampling) ? SumShiftedTaps<1> : SumShiftedTaps<4>)(totalRed, greenBlue, top,
                                                                                               bottom, count, sampling);
}

// Unpacks the halves in the order SumShifted packed them: total and red from the first array,
// green and blue from the second.
void SampleSpread16(uint16_t* dest, const uint32_t* totalRed, const uint32_t* greenBlue, int count, uint32_t spread)
{
    for (int k = 0; k < count; ++k) {
        dest[k] = SurfacePixelRules::SampleSpreadWhite(dest[k], totalRed[k] & 0xFFFF, totalRed[k] >> 16,
                                                       greenBlue[k] & 0xFFFF, greenBlue[k] >> 16, spread);
    }
}

// The whole source word, alpha byte included, is added to the destination colours scaled by 256 -
// alpha. The destination alpha is not carried, so the result's alpha is the source's.
void BlendPremultiplied(uint32_t* dest, const uint32_t* source, int count, const BlendTint&)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        if (s >> 24 == 0) {
            continue;
        }
        uint32_t d = dest[i];
        uint32_t k = 256 - (s >> 24);
        dest[i] = s + Pack(0, (Red(d) * k) >> 8, (Green(d) * k) >> 8, (Blue(d) * k) >> 8);
    }
}

void BlendPremultipliedTinted(uint32_t* dest, const uint32_t* source, int count, const BlendTint& tint)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        if (s >> 24 == 0) {
            continue;
        }
        uint32_t d = dest[i];
        // Multiplication and division run left to right: a = 255 with tint.alpha = 255 gives q =
        // 1. Each mixed channel is masked to 8 bits, and the output alpha is 0.
        uint32_t q = 256 - (s >> 24) * tint.alpha / 255;
        auto mix = [q](uint32_t dc, uint32_t sc, uint32_t c) { return ((dc * q + sc * c) >> 8) & 0xFF; };
        dest[i] = Pack(0, mix(Red(d), Red(s), tint.red), mix(Green(d), Green(s), tint.green),
                       mix(Blue(d), Blue(s), tint.blue));
    }
}

// A source whose colour bits are all zero is skipped whatever its alpha. Otherwise each channel
// adds with saturation and the output alpha is 0.
void AddOntoSurface(uint32_t* dest, const uint32_t* source, int count, const BlendTint&)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = source[i];
        if ((s & 0x00FFFFFF) != 0) {
            uint32_t d = dest[i];
            dest[i] = Pack(0, Saturate(Red(d) + Red(s)), Saturate(Green(d) + Green(s)), Saturate(Blue(d) + Blue(s)));
        }
    }
}

// The whole colour word is added to the destination colours scaled by k out of 256. Any alpha in
// `colour` therefore becomes the result's alpha, since the scaled part has none.
void FillSurface32(uint32_t* dest, int count, uint32_t colour, uint32_t k)
{
    for (int i = 0; i < count; ++i) {
        uint32_t d = dest[i];
        dest[i] = colour + Pack(0, (Red(d) * k) >> 8, (Green(d) * k) >> 8, (Blue(d) * k) >> 8);
    }
}

void FillSurface565(uint16_t* dest, int count, uint32_t colour, uint32_t k)
{
    // Each field of width mask m is scaled by k, and m is added before the shift. A 5-bit field of
    // 31 with k = 256 stays (7936 + 31) >> 8 = 31, with k = 128 becomes 15, and with k = 0 becomes
    // 0.
    auto keep = [k](uint32_t d, int shift, uint32_t m) { return ((((d >> shift) & m) * k + m) >> 8) << shift; };
    for (int i = 0; i < count; ++i) {
        uint32_t d = dest[i];
        dest[i] = uint16_t(colour + keep(d, 11, 31) + keep(d, 5, 63) + keep(d, 0, 31));
    }
}

// The rows of a block through the kernel of one row.
template <void (*Row)(uint32_t*, const uint32_t*, int, const BlendTint&)>
void OverRows(uint32_t* dest, const uint32_t* source, const RowBlock& block, const BlendTint& tint)
{
    // Strides are counted in pixels, not bytes, for the destination and source alike.
    for (int row = 0; row < block.rows; ++row) {
        Row(dest + row * block.destStride, source + row * block.sourceStride, block.count, tint);
    }
}

// Every pixel of the row not under a clear source pixel, by the rule.
template <typename Rule>
void Surface16Each(uint16_t* dest, const uint32_t* source, int count, Rule rule)
{
    // Only pixels under a source alpha other than 0 are passed to the rule. The rule's result is
    // cut to 16 bits.
    for (int i = 0; i < count; ++i) {
        if (source[i] >> 24 != 0) {
            dest[i] = uint16_t(rule(dest[i], source[i]));
        }
    }
}

void BlendSpread16(uint16_t* dest, const uint32_t* source, int count, const Surface16Rule& rule)
{
    Surface16Each(dest, source, count,
                  [&](uint16_t d, uint32_t s) { return SurfacePixelRules::SpreadWhite(d, s, rule.spread); });
}

void BlendSpreadGrey16(uint16_t* dest, const uint32_t* source, int count, const Surface16Rule& rule)
{
    Surface16Each(dest, source, count, [&](uint16_t d, uint32_t s) {
        return SurfacePixelRules::SpreadGrey(d, s, rule.spread, rule.tint.red, rule.tint.alpha);
    });
}

void BlendMasked16(uint16_t* dest, const uint32_t* source, int count, const Surface16Rule& rule)
{
    Surface16Each(dest, source, count,
                  [&](uint16_t d, uint32_t s) { return SurfacePixelRules::MaskedWhite(d, s, rule.masks); });
}

void BlendMaskedTinted16(uint16_t* dest, const uint32_t* source, int count, const Surface16Rule& rule)
{
    Surface16Each(dest, source, count,
                  [&](uint16_t d, uint32_t s) { return SurfacePixelRules::MaskedTinted(d, s, rule.masks, rule.tint); });
}

// The comparison is unsigned over the whole 32-bit source, and only its low 16 bits are stored. A
// `least` of 0 copies every pixel.
void CopyWords16(uint16_t* dest, const uint32_t* source, int count, uint32_t least)
{
    for (int i = 0; i < count; ++i) {
        if (source[i] >= least) {
            dest[i] = uint16_t(source[i]);
        }
    }
}

} // namespace

// The table is built on the first call and the same one is returned after that. Row kernels are
// wrapped in OverRows to take a block, while the others fill their slots directly.
const BlendKernels& ScalarBlendKernels()
{
    static const BlendKernels kernels{.name = "scalar",
                                      .blendWhite = OverRows<BlendWhite>,
                                      .blendGrey = OverRows<BlendGrey>,
                                      .blendTinted = OverRows<BlendTinted>,
                                      .blitOntoOpaque = OverRows<BlitOntoOpaque>,
                                      .addWhite = OverRows<AddWhite>,
                                      .addWhiteWeighted = OverRows<AddWhiteWeighted>,
                                      .addTinted = OverRows<AddTinted>,
                                      .addTintedWeighted = OverRows<AddTintedWeighted>,
                                      .overBlend = OverBlend,
                                      .stretchColumns = StretchColumns,
                                      .stretchEntries = StretchEntries,
                                      .stretchOver = OverRows<StretchOver>,
                                      .sampleShifted = SampleShifted,
                                      .blendPremultiplied = OverRows<BlendPremultiplied>,
                                      .blendPremultipliedTinted = OverRows<BlendPremultipliedTinted>,
                                      .addOntoSurface = OverRows<AddOntoSurface>,
                                      .blendSpread16 = BlendSpread16,
                                      .blendSpreadGrey16 = BlendSpreadGrey16,
                                      .blendMasked16 = BlendMasked16,
                                      .blendMaskedTinted16 = BlendMaskedTinted16,
                                      .copyWords16 = CopyWords16,
                                      .fillSurface32 = FillSurface32,
                                      .fillSurface565 = FillSurface565,
                                      .sampleShiftedOntoSurface = SampleShiftedOntoSurface,
                                      .sumShifted = SumShifted,
                                      .sampleSpread16 = SampleSpread16};
    return kernels;
}

} // namespace Tolm
