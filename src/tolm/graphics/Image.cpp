/*
 * Base bodies of the drawing surface. Each drawing operation either draws nothing or, for DrawRect
 * and FillSpans, falls back to FillRect, so a subclass that overrides only FillRect still draws
 * outlines and spans. Frame rectangles are computed from the image's size and its grid. Each image
 * carries a content stamp taken from one process-wide counter, and NoteContentChanged replaces it
 * with a fresh one.
 */
#include "graphics/Image.h"

#include <algorithm>
#include <atomic>

namespace Tolm {

namespace {

// Images are made on the loading thread too.
uint64_t NextContentStamp()
{
    // Atomic, so two images made on different threads never get the same stamp; the pre-increment
    // makes the first stamp 1, so a stamp is never 0.
    static std::atomic<uint64_t> stamps{0};
    return ++stamps;
}

} // namespace

Image::Image() : contentStamp(NextContentStamp()) {}

void Image::NoteContentChanged()
{
    contentStamp = NextContentStamp();
}

Image::~Image() = default;

bool Image::FillPolygonAccelerated(const int*, int, const Rect&, const Color&, int, int, int)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& rect, const Color& color, int drawMode)
{
    // For a 10 by 5 rectangle at (0, 0), the top row is 11 wide at y 0 and the bottom row 11 wide
    // at y 5; the two sides are 4 tall, from y 1 to y 4, so the corners belong only to the rows.
    FillRect(Rect(rect.x, rect.y, rect.width + 1, 1), color, drawMode);
    FillRect(Rect(rect.x, rect.y + rect.height, rect.width + 1, 1), color, drawMode);
    FillRect(Rect(rect.x, rect.y + 1, 1, rect.height - 1), color, drawMode);
    FillRect(Rect(rect.x + rect.width, rect.y + 1, 1, rect.height - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineSmooth(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const FillSpan* spans, int count, const Color& color, int drawMode)
{
    // A count of 0 or less fills nothing.
    for (int i = 0; i < count; ++i) {
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, drawMode);
    }
}

void Image::FillSpansWithCoverage(const FillSpan*, int, const Color&, int, const unsigned char*, int, int, int, int) {}

void Image::Blit(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}

void Image::StretchBlit(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BlitMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int, const Rect&, bool) {}

void Image::BlitTexturedTriangles(Image*, const TexVertex*, int, const Rect&, const Color&, int, float, float, bool) {}

void Image::BlitMirror(Image*, int, int, const Rect&, const Color&, int) {}

void Image::StretchBlitMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

int Image::GetFrameWidth() const
{
    // A 100-pixel-wide image with numCols 3 gives frames 33 wide, and its last pixel column
    // belongs to no frame.
    return width / std::max(numCols, 1);
}

int Image::GetFrameHeight() const
{
    return height / std::max(numRows, 1);
}

Rect Image::GetFrameRect(int frame) const
{
    int columns = std::max(numCols, 1);
    int frameWidth = GetFrameWidth();
    int frameHeight = GetFrameHeight();
    // Frame 7 in a 3-column grid lies in column 7 % 3 = 1 and row 7 / 3 = 2; numFrames plays no
    // part, so any frame number yields a rectangle.
    return Rect(frameWidth * (frame % columns), frameHeight * (frame / columns), frameWidth, frameHeight);
}

void Image::CopyFrameLayout(const Image& other)
{
    numCols = other.numCols;
    numRows = other.numRows;
    numFrames = other.numFrames;
    // The animation is copied into a new object owned by this image; a source without one leaves
    // this image without one.
    animation.reset(other.animation ? new ImageAnimation(*other.animation) : nullptr);
}

Image& NullImage()
{
    // One shared instance, made on first use, sized 0 by 0, whose calls all reach the base bodies.
    static Image nullImage;
    return nullImage;
}

} // namespace Tolm
