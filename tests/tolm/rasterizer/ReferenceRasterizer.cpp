/*
 * An independent model of the triangle routines. DrawTriangle decodes a table index into a
 * destination kind and feature bits. It then walks the rows and pixels of one triangle in 16.16
 * fixed point with 32-bit wrapping arithmetic, and for each pixel asks ShadedFill or TexturedPixel
 * for an Outcome that Apply turns into the stored value. DrawStrip sits above it: it derives the
 * table index from the strip's options, clips each strip triangle against the rectangle, and fans
 * the remaining polygon into triangles for DrawTriangle. DrawTriangle does no clipping of its own
 * and writes at whatever rows and columns the vertices give.
 */
#include "ReferenceRasterizer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Reference {
namespace {

using int128 = __int128;

// The four blocks of 32 table entries, in index order; DrawTriangle casts index / 32 to this.
enum class Destination
{
    Argb,
    Rgb,
    Rgb565,
    Rgb555,
};

struct Features
{
    Destination destination = Destination::Argb;
    bool textured = false;
    bool blend = false;
    bool vertexColors = false;
    bool globalColor = false;
    bool bilinear = false;
};

// What a pixel step decides: leave the pixel, store the source colour, or mix the source terms (each
// channel already weighted) into the destination with the weight.
struct Outcome
{
    enum Kind
    {
        Leave,
        Store,
        Mix,
    } kind = Leave;
    uint32_t source[3] = {}; // blue, green, red
    uint32_t terms[3] = {};
    uint32_t weight = 0;
    // Set for bilinear samples, whose channels already carry the sample's and the modulating
    // alpha; ArgbBlend then saturates the quotient instead of wrapping it.
    bool alphaWeighted = false;
};

// Keeps the low 32 bits as a signed value, so arithmetic wraps modulo 2^32: 0x80000000 becomes
// INT32_MIN.
int32_t Wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Rounds a 16.16 value up to a whole pixel: 1.5 (0x18000) gives 2, 2.0 gives 2 and -0.5 gives 0;
// the sum wraps for values near the top of the range.
int32_t CeilPixel(int32_t c)
{
    return Wrap(int64_t(static_cast<uint32_t>(Wrap(int64_t(c) + 0xFFFF)))) >> 16;
}

// 2^48 / d, so that multiplying by a 16.16 difference and keeping bits 32..63 divides by d;
// DrawTriangle's early returns and row ranges keep each d it passes nonzero.
int64_t Reciprocal(int32_t d)
{
    return static_cast<int64_t>((int128(1) << 48) / d);
}

// A 16.16 quotient from the low 64 bits of the product: 3.0 (0x30000) over 2.0 has reciprocal
// 2^31, the product is 3 * 2^47, and bits 32..63 give 0x18000, which is 1.5.
int32_t Slope(int128 difference, int64_t reciprocal)
{
    uint64_t low = static_cast<uint64_t>(difference * reciprocal);
    return static_cast<int32_t>(static_cast<uint32_t>(low >> 32));
}

// A 16.16 by 16.16 product; the arithmetic shift of the 64-bit intermediate rounds toward minus
// infinity before the result wraps.
int32_t Times1616(int32_t a, int32_t b)
{
    return Wrap((int64_t(a) * int64_t(b)) >> 16);
}

// The value of a quantity after `steps` steps from `start`.
int32_t After(int32_t start, int32_t step, int64_t steps)
{
    // Multiplying gives the same wrapped value that adding the step `steps` times would.
    return Wrap(int64_t(start) + int64_t(step) * steps);
}

uint32_t Channel(uint32_t word, int index) // 0 blue, 1 green, 2 red, 3 alpha
{
    return (word >> (8 * index)) & 0xFF;
}

uint32_t Word(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

uint32_t Texel(const Texture& texture, uint32_t index)
{
    uint32_t size = static_cast<uint32_t>(texture.width * texture.height);
    return index < size ? texture.texels[index] : 0;
}

// Truncates to whole texels; a column past the width is not clamped and spills into the next row's
// texels, and negative coordinates become large unsigned values.
uint32_t Nearest(const Texture& texture, int32_t u, int32_t v)
{
    uint32_t column = static_cast<uint32_t>(u) / 65536;
    uint32_t row = static_cast<uint32_t>(v) / 65536;
    return Texel(texture, row * static_cast<uint32_t>(texture.width) + column);
}

// Weights the four texels from the floor texel by the fraction, forced odd into 1..65535, then
// scales each weight by its texel's alpha; the colour comes out premultiplied by the summed alpha,
// which becomes the sample's alpha. A fraction of 0x8001 both ways gives weights 0x3FFF, 0x3FFF,
// 0x3FFF and 0x4001.
uint32_t Bilinear(const Texture& texture, int32_t u, int32_t v)
{
    int32_t floorU = Wrap(int64_t(u) & ~int64_t(0xFFFF));
    int32_t floorV = Wrap(int64_t(v) & ~int64_t(0xFFFF));
    uint32_t index = static_cast<uint32_t>(Wrap(int64_t(floorV >> 16) * texture.width + (floorU >> 16)));
    uint32_t t00 = Texel(texture, index);
    uint32_t t10 = Texel(texture, index + 1);
    uint32_t t01 = Texel(texture, index + static_cast<uint32_t>(texture.width));
    uint32_t t11 = Texel(texture, index + static_cast<uint32_t>(texture.width) + 1);
    uint32_t fu = (static_cast<uint32_t>(u - floorU) & 0xFFFE) + 1;
    uint32_t fv = (static_cast<uint32_t>(v - floorV) & 0xFFFE) + 1;
    uint32_t w00 = ((65536 - fu) * (65536 - fv)) >> 16;
    uint32_t w10 = (fu * (65536 - fv)) >> 16;
    uint32_t w01 = ((65536 - fu) * fv) >> 16;
    uint32_t w11 = (fu * fv) >> 16;
    uint32_t a00 = (w00 * Channel(t00, 3)) >> 16;
    uint32_t a10 = (w10 * Channel(t10, 3)) >> 16;
    uint32_t a01 = (w01 * Channel(t01, 3)) >> 16;
    uint32_t a11 = (w11 * Channel(t11, 3)) >> 16;
    uint32_t out[3];
    for (int c = 0; c < 3; ++c) {
        out[c] = (Channel(t00, c) * a00 + Channel(t10, c) * a10 + Channel(t01, c) * a01 + Channel(t11, c) * a11) >> 8;
    }
    return Word(a00 + a10 + a01 + a11, out[2], out[1], out[0]);
}

// Scales a channel by m / 256, so m = 255 darkens slightly: 255 with 255 gives 254.
uint32_t Modulate(uint32_t c, uint32_t m)
{
    return ((c * m) >> 8) & 0xFF;
}

// Source-over onto a straight-alpha pixel. A zero combined alpha leaves the pixel alone; a quotient
// above 255 from an alpha-weighted source saturates.
uint32_t ArgbBlend(uint32_t destination, const uint32_t (&terms)[3], uint32_t weight, bool alphaWeighted)
{
    uint32_t da = Channel(destination, 3);
    uint32_t keep = 256 - weight;
    // One more than the result's alpha, from the destination's coverage that the source leaves:
    // with weight 128 over an opaque pixel, keep is 128 and combined is 256, giving alpha 255.
    // Only da = 0 with weight 0 gives 0.
    uint32_t combined = 256 - (((256 - da) * keep) >> 8);
    if (combined == 0) {
        return destination;
    }
    uint32_t out[3];
    for (int c = 0; c < 3; ++c) {
        // The source term plus the destination channel weighted by its alpha and by keep, divided
        // by combined to return to straight alpha.
        uint32_t quotient = (terms[c] * 256 + ((Channel(destination, c) * da) >> 8) * keep) / combined;
        out[c] = alphaWeighted ? std::min<uint32_t>(quotient, 255) : (quotient & 0xFF);
    }
    return Word(combined - 1, out[2], out[1], out[0]);
}

uint32_t RgbBlend(uint32_t destination, const uint32_t (&terms)[3], uint32_t weight)
{
    uint32_t out[3];
    for (int c = 0; c < 3; ++c) {
        // Word keeps only the low 8 bits of each channel, so a sum above 255 wraps.
        out[c] = terms[c] + ((Channel(destination, c) * (255 - weight)) >> 8);
    }
    return Word(255, out[2], out[1], out[0]);
}

// a, r, g, b are 16.16 vertex colours interpolated to this pixel. Alpha above 240.0 stores, at or
// below 8.0 leaves, and between them mixes with weight a >> 16, which runs from 8 to 240.
Outcome ShadedFill(const Features& f, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    Outcome out;
    out.source[2] = (r >> 16) & 0xFF;
    out.source[1] = (g >> 16) & 0xFF;
    out.source[0] = (b >> 16) & 0xFF;
    if (a > 0xF00000) {
        out.kind = Outcome::Store;
        return out;
    }
    if (a <= 0x80000) {
        return out;
    }
    out.kind = Outcome::Mix;
    out.weight = a >> 16;
    // For 32-bit ARGB, blue, green and red keep 0, 8 and 16 fraction bits of the interpolated
    // value before the multiply, so each channel rounds differently.
    if (f.destination == Destination::Argb) {
        out.terms[0] = ((b >> 16) * out.weight) >> 8;
        out.terms[1] = ((g >> 8) * out.weight) >> 16;
        out.terms[2] = (r * out.weight) >> 24;
    } else {
        for (int c = 0; c < 3; ++c) {
            out.terms[c] = (out.source[c] * out.weight) >> 8;
        }
    }
    return out;
}

// q holds the interpolated a, r, g, b, u, v for this pixel, in Field's order.
Outcome TexturedPixel(const Features& f, const uint32_t (&q)[6], const Texture& texture, const GlobalColor& color)
{
    Outcome out;
    uint32_t sample = f.bilinear ? Bilinear(texture, Wrap(q[4]), Wrap(q[5])) : Nearest(texture, Wrap(q[4]), Wrap(q[5]));
    uint32_t sampleAlpha = Channel(sample, 3);
    // With blending, a sample alpha of 8 or less leaves the pixel before any modulation.
    if (f.blend && sampleAlpha <= 8) {
        return out;
    }
    bool modulated = f.vertexColors || f.globalColor;
    uint32_t* s = out.source;
    for (int c = 0; c < 3; ++c) {
        s[c] = Channel(sample, c);
    }
    uint32_t weight = f.blend ? sampleAlpha : 255;
    out.kind = Outcome::Store;
    // Samples that are neither blended nor modulated are stored as sampled.
    if (!modulated && !f.blend) {
        return out;
    }
    if (modulated) {
        uint32_t mA, mR, mG, mB;
        // Vertex colours take precedence; when the global colour is also on, DrawTriangle has
        // already multiplied it into the vertices.
        if (f.vertexColors) {
            mA = q[0] >> 16;
            mR = q[1] >> 16;
            mG = q[2] >> 16;
            mB = q[3] >> 16;
        } else {
            mA = static_cast<uint32_t>(color.alpha);
            mR = static_cast<uint32_t>(color.red);
            mG = static_cast<uint32_t>(color.green);
            mB = static_cast<uint32_t>(color.blue);
        }
        s[2] = Modulate(s[2], mR);
        s[1] = Modulate(s[1], mG);
        s[0] = Modulate(s[0], mB);
        // A bilinear sample's colour is already scaled by its alpha, so it is scaled by the
        // modulating alpha too, keeping it premultiplied by the final weight.
        if (f.bilinear) {
            for (int c = 0; c < 3; ++c) {
                s[c] = Modulate(s[c], mA);
            }
        }
        // Even unblended pixels take the modulating alpha as their weight: 255 * 200 >> 8 gives
        // 199, which mixes, while 255 gives 254, which stores.
        weight = (mA * weight) >> 8;
    }
    // A weight of 240 or more stores the modulated source outright.
    if (weight >= 240) {
        return out;
    }
    out.kind = Outcome::Mix;
    out.weight = weight;
    out.alphaWeighted = f.bilinear;
    for (int c = 0; c < 3; ++c) {
        out.terms[c] = f.bilinear ? s[c] : (s[c] * weight) >> 8;
    }
    return out;
}

// A 16-bit pixel by its fields, blue first: the top bits of each 8-bit channel, and for a mix the
// destination's fields each times (255 - A) >> 3 over 32 plus the source terms cut the same way.
uint32_t SixteenBitPixel(Destination destination, uint32_t pixel, const Outcome& out)
{
    const int greenBits = destination == Destination::Rgb565 ? 6 : 5;
    const int widths[3] = {5, greenBits, 5};
    const int positions[3] = {0, 5, 5 + greenBits};
    const uint32_t* channels = out.kind == Outcome::Store ? out.source : out.terms;
    // k is the destination's share out of 32: weight 128 gives 15, so a red field of 31 keeps 31 *
    // 15 / 32 = 14.
    uint32_t k = (255 - out.weight) >> 3;
    uint32_t result = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t field = channels[c] >> (8 - widths[c]);
        if (out.kind == Outcome::Mix) {
            uint32_t kept = (((pixel >> positions[c]) & ((1u << widths[c]) - 1)) * k) / 32;
            field += kept;
        }
        // Fields are added, not ORed, so one that passes its width carries into the next; the mask
        // then keeps 16 bits.
        result += field << positions[c];
    }
    return result & 0xFFFF;
}

uint32_t Apply(Destination destination, uint32_t pixel, const Outcome& out)
{
    if (out.kind == Outcome::Leave) {
        return pixel;
    }
    switch (destination) {
    case Destination::Argb:
        // Both 32-bit kinds store with alpha 255.
        return out.kind == Outcome::Store ? Word(255, out.source[2], out.source[1], out.source[0])
                                          : ArgbBlend(pixel, out.terms, out.weight, out.alphaWeighted);
    case Destination::Rgb:
        return out.kind == Outcome::Store ? Word(255, out.source[2], out.source[1], out.source[0])
                                          : RgbBlend(pixel, out.terms, out.weight);
    default:
        return SixteenBitPixel(destination, pixel, out);
    }
}

// Quantity order a, r, g, b, u, v, the same index q that rowStep, pixelStep and start use.
int32_t Field(const Vertex& vertex, int q)
{
    const int32_t fields[6] = {vertex.a, vertex.r, vertex.g, vertex.b, vertex.u, vertex.v};
    return fields[q];
}

// Colours interpolate only with vertex colours and u, v only when textured; other quantities keep
// zero steps and starts.
bool Interpolates(const Features& f, int q)
{
    return q < 4 ? f.vertexColors : f.textured;
}

} // namespace

void DrawTriangle(int tableIndex, const Vertex (&vertices)[3], uint8_t* bits, int pitch, const Texture* texture,
                  const GlobalColor& color)
{
    int entry = tableIndex % 32;
    Features f;
    // Blocks of 32 in Destination order; the low five bits are feature flags.
    f.destination = static_cast<Destination>(tableIndex / 32);
    f.textured = (entry & 16) != 0;
    f.blend = (entry & 8) != 0;
    f.vertexColors = (entry & 4) != 0;
    f.globalColor = (entry & 2) != 0;
    // Bilinear counts only for textured entries.
    f.bilinear = f.textured && (entry & 1) != 0;
    // Entries with neither texture nor vertex colours draw nothing.
    if (!f.textured && !f.vertexColors) {
        return;
    }

    // Three compare-swaps sort the copies by y so top, mid and bot run downward; equal y keeps the
    // earlier vertex first.
    Vertex v[3] = {vertices[0], vertices[1], vertices[2]};
    if (v[0].y > v[1].y) {
        std::swap(v[0], v[1]);
    }
    if (v[1].y > v[2].y) {
        std::swap(v[1], v[2]);
    }
    if (v[0].y > v[1].y) {
        std::swap(v[0], v[1]);
    }
    // Multiplies the global colour into each vertex's 16.16 colour once, here, so the pixels then
    // use the vertex colours alone.
    if (f.vertexColors && f.globalColor) {
        for (Vertex& vertex : v) {
            vertex.a = Wrap((static_cast<uint32_t>(vertex.a) * static_cast<uint32_t>(color.alpha)) >> 8);
            vertex.r = Wrap((static_cast<uint32_t>(vertex.r) * static_cast<uint32_t>(color.red)) >> 8);
            vertex.g = Wrap((static_cast<uint32_t>(vertex.g) * static_cast<uint32_t>(color.green)) >> 8);
            vertex.b = Wrap((static_cast<uint32_t>(vertex.b) * static_cast<uint32_t>(color.blue)) >> 8);
        }
    }
    const Vertex& top = v[0];
    const Vertex& mid = v[1];
    const Vertex& bot = v[2];

    // Rows are drawn where top.y <= row < bot.y: top.y 1.5 and bot.y 4.0 draw rows 2 and 3. A
    // triangle that covers no row returns here, which also keeps the long edge's divisor nonzero.
    int32_t firstRow = CeilPixel(top.y);
    int32_t endRow = CeilPixel(bot.y);
    if (firstRow == endRow) {
        return;
    }
    int32_t midRow = CeilPixel(mid.y);

    int64_t longR = Reciprocal(Wrap(int64_t(bot.y) - top.y));
    int32_t longSlope = Slope(Wrap(int64_t(bot.x) - top.x), longR);
    int32_t rowStep[6] = {};
    int32_t pixelStep[6] = {};
    int32_t dyM = Wrap(int64_t(mid.y) - top.y);
    // xSplit is where the long edge reaches mid's height; if it equals mid.x the triangle has no
    // width and is dropped, which also keeps widthR's divisor nonzero.
    int32_t xSplit = Wrap(int64_t(top.x) + Times1616(longSlope, dyM));
    if (xSplit == mid.x) {
        return;
    }
    bool longLeft = xSplit < mid.x;
    int64_t widthR = Reciprocal(Wrap(int64_t(mid.x) - xSplit));
    for (int q = 0; q < 6; ++q) {
        if (!Interpolates(f, q)) {
            continue;
        }
        // rowStep follows the long edge per row; pixelStep divides mid's value less the long
        // edge's value at mid's height by the horizontal distance between them.
        rowStep[q] = Slope(Wrap(int64_t(Field(bot, q)) - Field(top, q)), longR);
        int128 across = int128(Field(mid, q)) - Field(top, q) - ((int64_t(rowStep[q]) * dyM) >> 16);
        pixelStep[q] = Slope(across, widthR);
    }

    // pre and pre2 are the sub-pixel distances from top.y and mid.y down to the first row of each
    // half, used to prestep the edges and the quantities.
    int32_t pre = Wrap(int64_t(firstRow) * 65536 - top.y);
    int32_t pre2 = Wrap(int64_t(midRow) * 65536 - mid.y);
    const int bytes = f.destination == Destination::Argb || f.destination == Destination::Rgb ? 4 : 2;
    // Rounds the pitch down to whole pixels: a 32-bit pitch of 115 bytes steps rows by 112, as if
    // the extra bytes were absent.
    int64_t stride = (static_cast<uint32_t>(pitch) / static_cast<uint32_t>(bytes)) * bytes;
    for (int32_t row = firstRow; row < endRow; ++row) {
        int64_t j = row - firstRow;
        int32_t longX = After(Wrap(int64_t(top.x) + Times1616(longSlope, pre)), longSlope, j);
        int32_t shortX;
        if (row < midRow) {
            // The short edge's slope is computed again on every row; row < midRow implies mid.y >
            // top.y, and the else branch runs only when bot.y > mid.y, so neither divisor is zero.
            int32_t slope = Slope(Wrap(int64_t(mid.x) - top.x), Reciprocal(dyM));
            shortX = After(Wrap(int64_t(top.x) + Times1616(slope, pre)), slope, j);
        } else {
            int32_t slope = Slope(Wrap(int64_t(bot.x) - mid.x), Reciprocal(Wrap(int64_t(bot.y) - mid.y)));
            shortX = After(Wrap(int64_t(mid.x) + Times1616(slope, pre2)), slope, row - midRow);
        }
        int32_t left = longLeft ? longX : shortX;
        int32_t right = longLeft ? shortX : longX;
        // Both ends round up to whole pixels, so the columns drawn are ceil(left) <= x <
        // ceil(right).
        uint32_t xl = (static_cast<uint32_t>(left) + 0xFFFF) & 0xFFFF0000;
        uint32_t xr = (static_cast<uint32_t>(right) + 0xFFFF) & 0xFFFF0000;
        int32_t count = Wrap(int64_t(xr) - xl) >> 16;
        if (count <= 0) {
            continue;
        }
        int32_t start[6] = {};
        for (int q = 0; q < 6; ++q) {
            if (Interpolates(f, q)) {
                int32_t longValue = After(Wrap(int64_t(Field(top, q)) + Times1616(rowStep[q], pre)), rowStep[q], j);
                // Each start steps across from the long edge to xl, the first drawn column; the
                // distance is negative when the long edge is on the right.
                start[q] = Wrap(int64_t(longValue) + Times1616(pixelStep[q], Wrap(int64_t(xl) - longX)));
            }
        }
        if (f.bilinear) {
            // Bilinear coordinates move half a texel back, so the four sampled texels surround the
            // sample point.
            start[4] = Wrap(int64_t(start[4]) - 0x8000);
            start[5] = Wrap(int64_t(start[5]) - 0x8000);
        }
        int32_t firstPixel = Wrap(xl) >> 16;
        for (int32_t i = 0; i < count; ++i) {
            uint32_t q[6];
            for (int k = 0; k < 6; ++k) {
                q[k] = static_cast<uint32_t>(After(start[k], pixelStep[k], i));
            }
            // The address follows the row and column as given, relative to bits, with nothing
            // clipped.
            uint8_t* address = bits + row * stride + int64_t(firstPixel + i) * bytes;
            uint32_t pixel = 0;
            // Reads the pixel's 2 or 4 bytes into a zeroed word, and writes back the same count
            // below.
            std::memcpy(&pixel, address, size_t(bytes));
            Outcome out = f.textured ? TexturedPixel(f, q, *texture, color) : ShadedFill(f, q[0], q[1], q[2], q[3]);
            pixel = Apply(f.destination, pixel, out);
            std::memcpy(address, &pixel, size_t(bytes));
        }
    }
}

namespace {

// One side of the clip rectangle: which coordinate it bounds, where, and on which side a vertex lies
// outside it.
struct ClipSide
{
    bool alongX;
    double at;
    bool keepsAbove;

    double Coordinate(const Tolm::TexVertex& vertex) const { return alongX ? vertex.x : vertex.y; }
    bool Inside(const Tolm::TexVertex& vertex) const
    {
        // The boundary counts as inside on every side, so right and bottom include x + width and y
        // + height; DrawTriangle's rounding up then leaves that last column and row undrawn.
        return keepsAbove ? Coordinate(vertex) >= at : Coordinate(vertex) <= at;
    }
};

// The point where the side crosses the segment, measured from the outside end, every field at the same
// fraction of the way: positions in double precision rounded once to float, each colour byte truncated.
Tolm::TexVertex Crossing(const Tolm::TexVertex& outside, const Tolm::TexVertex& inside, const ClipSide& side)
{
    // t is measured from the outside end; CutBy passes the outside vertex first whichever way the
    // edge is walked, so crossing in or out yields the same point.
    const double t = (side.at - side.Coordinate(outside)) / (side.Coordinate(inside) - side.Coordinate(outside));
    auto along = [t](float from, float to) { return static_cast<float>(from + (double(to) - double(from)) * t); };
    Tolm::TexVertex made;
    made.x = along(outside.x, inside.x);
    made.y = along(outside.y, inside.y);
    made.u = along(outside.u, inside.u);
    made.v = along(outside.v, inside.v);
    for (int index = 0; index < 4; ++index) {
        const double from = Channel(outside.color, index);
        const double to = Channel(inside.color, index);
        // Each byte is truncated toward zero on its own before it is ORed into place.
        made.color |= static_cast<uint32_t>(from + (to - from) * t) << (8 * index);
    }
    return made;
}

// Sutherland and Hodgman's walk round the polygon for one side. A made vertex is marked, so that it can
// be put back inside where rounding left it a hair out.
struct PolygonVertex
{
    Tolm::TexVertex vertex;
    bool made = false;
};

// Takes each edge from a vertex to the next, wrapping to the first: keeps vertices that start
// inside and adds a made vertex where an edge crosses the side.
std::vector<PolygonVertex> CutBy(const std::vector<PolygonVertex>& polygon, const ClipSide& side)
{
    std::vector<PolygonVertex> kept;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const PolygonVertex& from = polygon[k];
        const PolygonVertex& to = polygon[(k + 1) % polygon.size()];
        const bool fromInside = side.Inside(from.vertex);
        const bool toInside = side.Inside(to.vertex);
        if (fromInside) {
            kept.push_back(from);
        }
        if (fromInside && !toInside) {
            kept.push_back({Crossing(to.vertex, from.vertex, side), true});
        } else if (!fromInside && toInside) {
            kept.push_back({Crossing(from.vertex, to.vertex, side), true});
        }
    }
    return kept;
}

// The polygon left of the triangle inside the clip; empty when fewer than three vertices are left.
std::vector<Tolm::TexVertex> ClipToRect(const Tolm::TexVertex& a, const Tolm::TexVertex& b, const Tolm::TexVertex& c,
                                        const Tolm::Rect& clip)
{
    const double left = clip.x;
    const double right = double(clip.x) + clip.width;
    const double top = clip.y;
    const double bottom = double(clip.y) + clip.height;
    // Left, right, top and bottom in turn, each keeping the side the clip lies on.
    const ClipSide sides[] = {{true, left, true}, {true, right, false}, {false, top, true}, {false, bottom, false}};
    std::vector<PolygonVertex> polygon = {{a}, {b}, {c}};
    for (const ClipSide& side : sides) {
        polygon = CutBy(polygon, side);
        // Fewer than three vertices leave no area, and the empty result draws nothing.
        if (polygon.size() < 3) {
            return {};
        }
    }
    std::vector<Tolm::TexVertex> result;
    for (PolygonVertex& corner : polygon) {
        // Only made vertices are clamped, pulling a crossing that float rounding left just outside
        // back onto the rectangle.
        if (corner.made) {
            corner.vertex.x = static_cast<float>(std::clamp<double>(corner.vertex.x, left, right));
            corner.vertex.y = static_cast<float>(std::clamp<double>(corner.vertex.y, top, bottom));
        }
        result.push_back(corner.vertex);
    }
    return result;
}

} // namespace

void DrawStrip(const std::vector<Tolm::TexVertex>& vertices, const Texture* texture, bool hasTransparency,
               bool hasSemiAlpha, const Tolm::Color& color, const Tolm::Rect& clip, uint8_t* bits, int pitch,
               int format, bool bilinear, bool vertexColors)
{
    // Blending is chosen when a texture has transparency or semi-alpha or is sampled bilinearly;
    // the global colour counts only when some channel differs from 255.
    bool textured = texture != nullptr;
    bool blend = textured && (hasTransparency || hasSemiAlpha || bilinear);
    bool globalColor = color.red != 255 || color.green != 255 || color.blue != 255 || color.alpha != 255;
    // Formats 0x888, 0x565 and 0x555 select the blocks at 32, 64 and 96; any other format uses the
    // first block.
    int block = format == 0x888 ? 32 : format == 0x565 ? 64 : format == 0x555 ? 96 : 0;
    int index = block + (textured ? 16 : 0) + (blend ? 8 : 0) + (vertexColors ? 4 : 0) + (globalColor ? 2 : 0) +
                (bilinear ? 1 : 0);
    GlobalColor triangleColor{color.alpha, color.red, color.green, color.blue};

    auto convert = [&](const Tolm::TexVertex& in) {
        Vertex out;
        out.x = static_cast<int32_t>(in.x * 65536.0f);
        out.y = static_cast<int32_t>(in.y * 65536.0f);
        // Texture coordinates are scaled to texels, as in the test's ToFixed; fields the entry
        // does not use keep the Vertex default.
        if (textured) {
            out.u = static_cast<int32_t>(static_cast<float>(texture->width) * in.u * 65536.0f);
            out.v = static_cast<int32_t>(static_cast<float>(texture->height) * in.v * 65536.0f);
        }
        if (vertexColors) {
            out.a = static_cast<int32_t>(in.color >> 24) << 16;
            out.r = static_cast<int32_t>((in.color >> 16) & 0xFF) << 16;
            out.g = static_cast<int32_t>((in.color >> 8) & 0xFF) << 16;
            out.b = static_cast<int32_t>(in.color & 0xFF) << 16;
        }
        return out;
    };
    for (size_t i = 0; i + 2 < vertices.size(); ++i) {
        // Odd triangles swap their second and third vertices, keeping the strip's alternating
        // winding.
        size_t second = i % 2 == 0 ? i + 1 : i + 2;
        size_t third = i % 2 == 0 ? i + 2 : i + 1;
        std::vector<Tolm::TexVertex> polygon = ClipToRect(vertices[i], vertices[second], vertices[third], clip);
        // The clipped polygon is drawn as a fan from its first vertex: a pentagon gives three
        // triangles.
        for (size_t k = 2; k < polygon.size(); ++k) {
            Vertex triangle[3] = {convert(polygon[0]), convert(polygon[k - 1]), convert(polygon[k])};
            DrawTriangle(index, triangle, bits, pitch, texture, triangleColor);
        }
    }
}

} // namespace Reference
