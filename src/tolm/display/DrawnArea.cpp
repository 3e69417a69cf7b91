/*
 * Each function feeds the points a drawing call can reach into a Bounds, which keeps their
 * extremes and turns them into an integer Rect widened by kMargin. No points at all give an empty
 * Rect, and an edge that is not finite gives one that covers all coordinates.
 */
#include "display/DrawnArea.h"

#include "core/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tolm::DrawnArea {

namespace {

// Pixels beyond a shape's bounds a call may still touch.
constexpr double kMargin = 2;

// The pixels around the points seen so far.
class Bounds
{
public:
    void Take(double x, double y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    Rect Area() const
    {
        // left > right holds only when nothing was taken, because the edges start at opposite
        // infinities; any infinite edge left over means the shape cannot be placed.
        if (left > right || !std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
            !std::isfinite(bottom)) {
            return left > right ? Rect() : Everywhere();
        }
        // Clamping to ±1e9 keeps each conversion to int within range.
        auto clamp = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
        int x = clamp(std::floor(left - kMargin));
        int y = clamp(std::floor(top - kMargin));
        // The floor and ceil round outward and the +1 counts both edge pixels: a line from (10.5,
        // 3) to (20, 3) gives x 8 to 22 and y 1 to 5, so Rect(8, 1, 15, 5).
        return Rect(x, y, clamp(std::ceil(right + kMargin)) - x + 1, clamp(std::ceil(bottom + kMargin)) - y + 1);
    }

private:
    // A shape at no finite place: nothing can be said of where it draws.
    static Rect Everywhere() { return Rect(-(1 << 29), -(1 << 29), 1 << 30, 1 << 30); }

    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
};

} // namespace

Rect OfLine(double x1, double y1, double x2, double y2)
{
    Bounds bounds;
    bounds.Take(x1, y1);
    bounds.Take(x2, y2);
    return bounds.Area();
}

Rect OfSpans(const FillSpan* spans, int count)
{
    Bounds bounds;
    for (int i = 0; i < count; ++i) {
        bounds.Take(spans[i].x, spans[i].y);
        // A span covers x to x + width on its one row; the sum is done in double, so a large width
        // cannot overflow.
        bounds.Take(double(spans[i].x) + spans[i].width, spans[i].y);
    }
    return bounds.Area();
}

Rect OfRotated(float x, float y, const Rect& sourceRect, double angle, float centerX, float centerY)
{
    Bounds bounds;
    // Unturned, the source rectangle simply sits at (x, y).
    if (angle == 0) {
        bounds.Take(x, y);
        bounds.Take(double(x) + sourceRect.width, double(y) + sourceRect.height);
        return bounds.Area();
    }
    // Whichever way it turns, no pixel lies further from the centre than the furthest corner.
    double radius = 0;
    for (double cornerX : {0.0, double(sourceRect.width)}) {
        for (double cornerY : {0.0, double(sourceRect.height)}) {
            radius = std::max(radius, std::hypot(cornerX - centerX, cornerY - centerY));
        }
    }
    // Example: a 100 by 50 source turned around (50, 25) has a radius of about 55.9, so at (0, 0)
    // the bounds run from about (-5.9, -30.9) to (105.9, 80.9).
    double middleX = double(x) + centerX;
    double middleY = double(y) + centerY;
    bounds.Take(middleX - radius, middleY - radius);
    bounds.Take(middleX + radius, middleY + radius);
    return bounds.Area();
}

Rect OfMatrix(float x, float y, const Matrix3& matrix, const Rect& sourceRect)
{
    Bounds bounds;
    float halfWidth = float(sourceRect.width) / 2;
    float halfHeight = float(sourceRect.height) / 2;
    // All four corners go through the matrix; the extremes of their images bound a parallelogram
    // drawn from the rectangle.
    for (float cornerX : {-halfWidth, halfWidth}) {
        for (float cornerY : {-halfHeight, halfHeight}) {
            Vector3 moved = matrix.TransformVector3(Vector3{cornerX, cornerY, 1});
            bounds.Take(double(moved.x) + x, double(moved.y) + y);
        }
    }
    return bounds.Area();
}

Rect OfTriangles(const TexVertex* vertices, int triangleCount, float offsetX, float offsetY)
{
    Bounds bounds;
    // Vertices are read three per triangle, in order; a count of 0 gives an empty Rect.
    for (int i = 0; i < 3 * triangleCount; ++i) {
        bounds.Take(double(vertices[i].x) + offsetX, double(vertices[i].y) + offsetY);
    }
    return bounds.Area();
}

} // namespace Tolm::DrawnArea
