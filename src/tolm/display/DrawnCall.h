// The fingerprint of a drawing call, for a surface that follows what is drawn into it
// (platform/DrawnAreas.h): every argument that decides the call's pixels, and a source image by its content
// stamp, so that the same call on changed pixels differs.
#pragma once

#include "core/Color.h"
#include "core/Matrix.h"
#include "core/Rect.h"
#include "graphics/Image.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace Tolm {

class DrawnCall
{
public:
    enum Kind : uint64_t
    {
        FillRect = 1,
        DrawLine,
        DrawLineSmooth,
        FillSpansWithCoverage,
        Blit,
        BlitRotated,
        StretchBlit,
        BlitMatrix,
        BlitTexturedTriangles,
        BlitMirror,
        StretchBlitMirror,
    };

    explicit DrawnCall(Kind kind) { Mix(kind); }

    template <typename... Values>
    DrawnCall& Add(const Values&... values)
    {
        (Take(values), ...);
        return *this;
    }
    // Plain data without padding, a word at a time, after the arguments added before it.
    DrawnCall& AddBytes(const void* data, std::size_t size)
    {
        if (halves % 2 == 1) {
            Take(uint32_t(0));
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        Mix(size);
        for (; size >= 8; size -= 8, bytes += 8) {
            uint64_t word;
            std::memcpy(&word, bytes, 8);
            Mix(word);
        }
        uint64_t rest = 0;
        std::memcpy(&rest, bytes, size);
        Mix(rest);
        return *this;
    }
    // The finaliser of SplitMix64 over the words' chain: a changed word changes every bit with even odds.
    uint64_t Print() const
    {
        uint64_t z = (chain ^ (uint64_t(halves) << 32 | half)) + 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    // Two 32-bit values to a word.
    void Take(uint32_t value)
    {
        if (halves++ % 2 == 0) {
            half = value;
        } else {
            Mix(uint64_t(half) << 32 | value);
        }
    }
    void Take(int value) { Take(uint32_t(value)); }
    void Take(bool value) { Take(uint32_t(value ? 1 : 0)); }
    void Take(float value) { Take(std::bit_cast<uint32_t>(value)); }
    void Take(double value)
    {
        uint64_t bits = std::bit_cast<uint64_t>(value);
        Add(uint32_t(bits), uint32_t(bits >> 32));
    }
    void Take(const Rect& rect) { Add(rect.x, rect.y, rect.width, rect.height); }
    void Take(const Color& color) { Add(color.red, color.green, color.blue, color.alpha); }
    void Take(const Matrix3& m) { Add(m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22); }
    void Take(const Image* source)
    {
        uint64_t stamp = source ? source->ContentStamp() : 0;
        Add(uint32_t(stamp), uint32_t(stamp >> 32));
    }
    void Take(Image* source) { Take(static_cast<const Image*>(source)); }

    // A multiply and a shift a word: drawing calls are many, and Print mixes the chain well at the end.
    void Mix(uint64_t word)
    {
        chain = (chain ^ word) * 0x9E3779B97F4A7C15ULL;
        chain ^= chain >> 32;
    }

    uint64_t chain = 0;
    uint32_t half = 0;
    uint32_t halves = 0;
};

} // namespace Tolm
