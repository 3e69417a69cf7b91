/*
 * Turns a strip of transformed vertices into the pixels the 2D display's line drawing would light,
 * each pixel emitted as a one-pixel quad of two triangles whose color and texture coordinates are
 * taken between the segment's two vertices. Segment ends are clipped to the target with
 * ClipLineToBox and KeepLineInside. Horizontal and vertical segments are filled as spans, and the
 * rest go to StepLine. ExactLineEnds, while in scope, lets the first segment use the caller's
 * unrounded double ends in place of the vertices' floats, through a per-thread slot.
 */
#include "platform/LinePixels.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <set>

namespace Platform {

// Sorts the ends by x and clips left and right by sliding each end along the slope, then sorts by
// y and clips top and bottom. Example: (-2, 0) to (2, 4) with left 0 gives y1 += 4 / 4 * 2, so the
// end becomes (0, 2). Returns false when both ends lie past the same edge, which also keeps a
// vertical or horizontal line from dividing by zero.
bool ClipLineToBox(double& x1, double& y1, double& x2, double& y2, int left, int top, int width, int height)
{
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < left) {
        if (x2 < left) {
            return false;
        }
        y1 += (y2 - y1) / (x2 - x1) * (left - x1);
        x1 = left;
    }
    double right = double(left) + width;
    if (x2 >= right) {
        if (x1 >= right) {
            return false;
        }
        // The right edge is exclusive, so the end moves to the last column inside, not onto the
        // edge.
        double lastColumn = right - 1;
        y2 += (y2 - y1) / (x2 - x1) * (lastColumn - x2);
        x2 = lastColumn;
    }
    // The x sort may have left y descending, and the top and bottom tests need y1 <= y2.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < top) {
        if (y2 < top) {
            return false;
        }
        x1 += (x2 - x1) / (y2 - y1) * (top - y1);
        y1 = top;
    }
    double bottom = double(top) + height;
    if (y2 >= bottom) {
        if (y1 >= bottom) {
            return false;
        }
        double lastRow = bottom - 1;
        x2 += (x2 - x1) / (y2 - y1) * (lastRow - y2);
        y2 = lastRow;
    }
    return true;
}

bool KeepLineInside(double& x1, double& y1, double& x2, double& y2, int width, int height)
{
    auto inside = [width, height](double x, double y) { return x >= 0 && y >= 0 && x < width && y < height; };
    // Ends already inside are returned untouched. After clipping, both ends are tested again, and
    // a line whose clipped ends still fall outside is dropped.
    if (inside(x1, y1) && inside(x2, y2)) {
        return true;
    }
    return ClipLineToBox(x1, y1, x2, y2, 0, 0, width, height) && inside(x1, y1) && inside(x2, y2);
}

namespace {

struct LineEnds
{
    double x1;
    double y1;
    double x2;
    double y2;
};

// Per thread, so one thread's exact ends never match another thread's strip; the destructor clears
// them.
thread_local std::optional<LineEnds> exactEnds;

} // namespace

ExactLineEnds::ExactLineEnds(double x1, double y1, double x2, double y2)
{
    exactEnds = LineEnds{x1, y1, x2, y2};
}

ExactLineEnds::~ExactLineEnds()
{
    exactEnds.reset();
}

namespace {

// The segment's ends: the exact ones when they are what its vertices round.
LineEnds EndsOf(const D3DTLVERTEX& from, const D3DTLVERTEX& to, bool first)
{
    // Only the first segment can match, and only when each exact end rounds to the same float the
    // vertex holds.
    if (first && exactEnds && float(exactEnds->x1) == from.sx && float(exactEnds->y1) == from.sy &&
        float(exactEnds->x2) == to.sx && float(exactEnds->y2) == to.sy) {
        return *exactEnds;
    }
    return {from.sx, from.sy, to.sx, to.sy};
}

D3DTLVERTEX Between(const D3DTLVERTEX& from, const D3DTLVERTEX& to, double t)
{
    D3DTLVERTEX vertex = from;
    vertex.tu = float(from.tu + (to.tu - from.tu) * t);
    vertex.tv = float(from.tv + (to.tv - from.tv) * t);
    vertex.color = 0;
    // Each of the four 8-bit channels is interpolated and rounded: 0x00 to 0xFF at t = 0.5 gives
    // 127.5, which rounds to 128.
    for (int shift = 0; shift < 32; shift += 8) {
        double a = double((from.color >> shift) & 0xFF);
        double b = double((to.color >> shift) & 0xFF);
        vertex.color |= uint32_t(std::lround(a + (b - a) * t)) << shift;
    }
    return vertex;
}

void AddPixel(std::vector<D3DTLVERTEX>& triangles, D3DTLVERTEX vertex, int x, int y)
{
    auto corner = [&vertex](double cx, double cy) {
        D3DTLVERTEX at = vertex;
        at.sx = float(cx);
        at.sy = float(cy);
        return at;
    };
    // The pixel's centre sits on the integer coordinate, so the quad spans half a pixel to each
    // side.
    D3DTLVERTEX topLeft = corner(x - 0.5, y - 0.5);
    D3DTLVERTEX topRight = corner(x + 0.5, y - 0.5);
    D3DTLVERTEX bottomLeft = corner(x - 0.5, y + 0.5);
    D3DTLVERTEX bottomRight = corner(x + 0.5, y + 0.5);
    triangles.insert(triangles.end(), {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft});
}

// The columns (or rows) from..to of a horizontal (or vertical) line's fill, as the 2D display's rectangle
// of its truncated ends covers them once cut to 0 .. size - 1: a rectangle holds at most INT_MAX pixels.
template <typename Plot>
void FillSpan(double end1, double end2, int size, Plot plot)
{
    int from = TruncToInt(std::min(end1, end2));
    // The bound is held in int64_t so that from + INT_MAX - 1 cannot overflow.
    int64_t to = std::min<int64_t>(TruncToInt(std::max(end1, end2)), int64_t(from) + INT_MAX - 1);
    for (int64_t i = std::max(from, 0); i <= std::min<int64_t>(to, size - 1); ++i) {
        plot(int(i));
    }
}

// The pixels of the 2D display's line from (x1, y1) to (x2, y2) on a width x height target, in the order
// it draws them.
template <typename Plot>
void LinePixels(double x1, double y1, double x2, double y2, int width, int height, LineStart start, Plot plot)
{
    if (y1 == y2) {
        int row = TruncToInt(y1);
        if (row >= 0 && row < height) {
            FillSpan(x1, x2, width, [&](int x) { plot(x, row); });
        }
        return;
    }
    if (x1 == x2) {
        int column = TruncToInt(x1);
        if (column >= 0 && column < width) {
            FillSpan(y1, y2, height, [&](int y) { plot(column, y); });
        }
        return;
    }
    if (KeepLineInside(x1, y1, x2, y2, width, height)) {
        StepLine(x1, y1, x2, y2, start == LineStart::FromFraction, plot);
    }
}

} // namespace

std::vector<D3DTLVERTEX> LineStripPixels(const D3DTLVERTEX* vertices, uint32_t count, int width, int height,
                                         LineStart start)
{
    std::vector<D3DTLVERTEX> triangles;
    // A pixel shared by consecutive segments is drawn once, with the colour from the first segment
    // that reaches it.
    std::set<std::pair<int, int>> lit;
    for (uint32_t i = 1; i < count; ++i) {
        const D3DTLVERTEX& from = vertices[i - 1];
        const D3DTLVERTEX& to = vertices[i];
        LineEnds ends = EndsOf(from, to, i == 1);
        double dx = ends.x2 - ends.x1;
        double dy = ends.y2 - ends.y1;
        // After the first segment, a segment shorter than a pixel on both axes adds nothing.
        if (i > 1 && std::fabs(dx) < 1 && std::fabs(dy) < 1) {
            continue;
        }
        bool xMajor = std::fabs(dx) > std::fabs(dy);
        double along = xMajor ? dx : dy;
        double origin = xMajor ? ends.x1 : ends.y1;
        LinePixels(ends.x1, ends.y1, ends.x2, ends.y2, width, height, start, [&](int x, int y) {
            if (!lit.insert({x, y}).second) {
                return;
            }
            // t is the pixel's place along the major axis, clamped to 0..1: ends at x 0 and 10
            // give pixel 5 a t of 0.5.
            double t = along == 0 ? 0.0 : std::clamp(((xMajor ? x : y) - origin) / along, 0.0, 1.0);
            AddPixel(triangles, Between(from, to, t), x, y);
        });
    }
    return triangles;
}

} // namespace Platform
