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
    // Plain data without padding, a word at a time.
    DrawnCall& AddBytes(const void* data, std::size_t size)
    {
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
    uint64_t Print() const { return print; }

private:
    void Take(int value) { Mix(uint64_t(uint32_t(value))); }
    void Take(bool value) { Mix(value ? 1 : 0); }
    void Take(float value) { Mix(std::bit_cast<uint32_t>(value)); }
    void Take(double value) { Mix(std::bit_cast<uint64_t>(value)); }
    void Take(const Rect& rect) { Add(rect.x, rect.y, rect.width, rect.height); }
    void Take(const Color& color) { Add(color.red, color.green, color.blue, color.alpha); }
    void Take(const Matrix3& m) { Add(m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22); }
    void Take(const Image* source) { Mix(source ? source->ContentStamp() : 0); }
    void Take(Image* source) { Take(static_cast<const Image*>(source)); }

    // A multiply and a shift per word (the finaliser of SplitMix64): a changed word changes every bit of
    // the print with even odds, and the order of words counts.
    void Mix(uint64_t word)
    {
        uint64_t z = (print ^ word) + 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        print = z ^ (z >> 31);
    }

    uint64_t print = 0;
};

} // namespace Tolm
