// The fingerprint of a drawing call: the same call gives the same print; any argument changed, the order
// of two arguments swapped, or the source's pixels changed, another one.
#include "display/DrawnCall.h"

#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>
#include <set>

using Tolm::Color;
using Tolm::DrawnCall;
using Tolm::Rect;

namespace {

// Every print made here is a Blit with 0.5 as the last argument, so the cases below differ only in
// what they pass.
uint64_t Print(const Tolm::Image* source, int x, int y, const Rect& rect, const Color& color, float angle)
{
    return DrawnCall(DrawnCall::Blit).Add(source, x, y, rect, color, angle, 0.5).Print();
}

} // namespace

TEST(DrawnCallTest, EveryArgumentAndTheSourcesContentsTellCallsApart)
{
    Tolm::MemoryImage image;
    image.Create(4, 4);
    // The twin is made just as the image is, yet its print must differ from the image's: equal
    // pixels do not make two sources one.
    Tolm::MemoryImage twin;
    twin.Create(4, 4);
    const Rect rect(1, 2, 3, 4);
    const Color color(10, 20, 30, 40);
    const uint64_t base = Print(&image, 5, 6, rect, color, 0.25f);
    EXPECT_EQ(Print(&image, 5, 6, rect, color, 0.25f), base) << "the same call";

    // The set keeps one of each print, so twelve entries hold only if all twelve calls differ. (6,
    // 6) changes one argument and (6, 5) swaps x and y, Rect(2, 1, 3, 4) swaps the rectangle's
    // first two, and the last three change the kind, change the last argument, or leave it out.
    std::set<uint64_t> prints = {
        base,
        Print(&image, 6, 6, rect, color, 0.25f),
        Print(&image, 6, 5, rect, color, 0.25f),
        Print(&image, 5, 6, Rect(1, 2, 3, 5), color, 0.25f),
        Print(&image, 5, 6, Rect(2, 1, 3, 4), color, 0.25f),
        Print(&image, 5, 6, rect, Color(10, 20, 30, 41), 0.25f),
        Print(&image, 5, 6, rect, color, -0.25f),
        Print(&twin, 5, 6, rect, color, 0.25f),
        Print(nullptr, 5, 6, rect, color, 0.25f),
        DrawnCall(DrawnCall::BlitMirror).Add(&image, 5, 6, rect, color, 0.25f, 0.5).Print(),
        DrawnCall(DrawnCall::Blit).Add(&image, 5, 6, rect, color, 0.25f, 0.75).Print(),
        DrawnCall(DrawnCall::Blit).Add(&image, 5, 6, rect, color, 0.25f).Print(),
    };
    EXPECT_EQ(prints.size(), 12u);

    // No pixel is written: saying the bits changed is enough for a new print.
    image.NoteBitsChanged();
    EXPECT_NE(Print(&image, 5, 6, rect, color, 0.25f), base) << "the source's pixels changed";
}

TEST(DrawnCallTest, BytesCountByValueLengthAndOrder)
{
    const unsigned char a[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const unsigned char b[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    const unsigned char c[11] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    auto print = [](const void* bytes, std::size_t size) {
        return DrawnCall(DrawnCall::BlitTexturedTriangles).AddBytes(bytes, size).Print();
    };
    // b differs from a in its last byte and c swaps a's first two, while 10 and 8 bytes are
    // shorter starts of a. So value, order and length each count.
    std::set<uint64_t> prints = {print(a, 11), print(b, 11), print(c, 11), print(a, 10), print(a, 8)};
    EXPECT_EQ(prints.size(), 5u);
    EXPECT_EQ(print(a, 11), print(a, 11));
}
