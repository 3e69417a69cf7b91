// The pixels a plain (not anti-aliased) line lights, by one rule for both displays: the 2D display's
// software and surface lines step with StepLine below, and the 3D display's OpenGL device turns a line
// strip into those same pixels, since OpenGL drivers differ on a line's first and last pixels and Mesa's
// leave out the first of a line that runs left or up from a pixel centre.
#pragma once

#include "platform/Direct3D.h"
#include "platform/TruncToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace Platform {

// Walks the major axis a one pixel at a time, stepping the minor axis b by an integer error term.
// Coordinates come major axis first, and plot receives them in that order. The normal line starts its
// error term from the fractional part of the first point, the additive line does not.
template <typename Plot>
void StepMajorAxis(double a1, double b1, double a2, double b2, bool fractionalStart, Plot plot)
{
    double minA = std::min(a1, a2);
    double maxA = std::max(a1, a2);
    double minB = std::min(b1, b2);
    double maxB = std::max(b1, b2);
    double da = a2 - a1;
    double db = b2 - b1;
    if (da < 0) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        da = -da;
        db = -db;
    }
    int bStep = 1;
    if (db < 0) {
        bStep = -1;
        db = -db;
    }
    int b = TruncToInt(b1);
    int inc1 = TruncToInt(2 * db);
    int inc2 = TruncToInt(2 * (db - da));
    int start = TruncToInt(2 * db - da);
    int err = fractionalStart ? TruncToInt((b1 - b) * inc1 + start) : start;
    plot(TruncToInt(a1), b);
    for (int a = TruncToInt(a1 + 1); a <= a2; ++a) {
        if (err < 1) {
            err += inc1;
        } else {
            if (a < minA) {
                return;
            }
            b += bStep;
            if (b < minB || a > maxA || b > maxB) {
                return;
            }
            err += inc2;
        }
        plot(a, b);
    }
}

// A line that is neither horizontal nor vertical, stepped along its longer axis (y when both are equal);
// plot(x, y) once for each pixel. The 2D display draws horizontal and vertical lines as fills instead.
template <typename Plot>
void StepLine(double x1, double y1, double x2, double y2, bool fractionalStart, Plot plot)
{
    if (std::fabs(x2 - x1) > std::fabs(y2 - y1)) {
        StepMajorAxis(x1, y1, x2, y2, fractionalStart, plot);
        return;
    }
    StepMajorAxis(y1, x1, y2, x2, fractionalStart, [&plot](int y, int x) { plot(x, y); });
}

// Cuts a line to the columns left .. left + width - 1 and rows top .. top + height - 1, first across x,
// then across y; an end past the last column or row is moved onto it. False when nothing of the line
// remains. The points may come back in the other order than given.
bool ClipLineToBox(double& x1, double& y1, double& x2, double& y2, int left, int top, int width, int height);

// Ends belong inside a width x height target; a line that leaves it is cut to it first, so that a bad
// line can neither write outside the pixels nor step through a huge range. False when nothing remains.
bool KeepLineInside(double& x1, double& y1, double& x2, double& y2, int width, int height);

// How a line strip's error terms start: from the first point's fraction, as the 2D display's normal
// lines do, or without it, as its additive lines do.
enum class LineStart
{
    FromFraction,
    Whole,
};

// The ends, in doubles, of the line that the line strips drawn on this thread while it lives begin with.
// Direct3D's vertices hold floats, and a line's pixels hang on its ends' every bit: a line moved by a
// translation of a fraction has ends whose distance is whole, which their floats' is not. A strip whose
// first two vertices are not these ends rounded to floats is drawn from its floats.
class ExactLineEnds
{
public:
    ExactLineEnds(double x1, double y1, double x2, double y2);
    ~ExactLineEnds();
    ExactLineEnds(const ExactLineEnds&) = delete;
    ExactLineEnds& operator=(const ExactLineEnds&) = delete;
};

// The line strip as a triangle list, two triangles a lit pixel (a square around its centre, centres on
// whole coordinates), inside a width x height target. Each segment lights exactly the pixels the 2D
// display's line between the same two points lights on a target of that size, whatever the points'
// fractions: cut to the target as that line is, a horizontal or vertical one as the fill of its
// truncated ends, any other stepped by StepLine. The first segment runs between the exact ends named by
// ExactLineEnds where their floats are its vertices.
//
// A pixel is lit once however many segments cross it, so that a clear line blends it once. A later
// segment shorter than a pixel on both axes lights nothing: it is Direct3D's way to light a line's last
// pixel (the display's lines end in a step of half a pixel on each), which Direct3D leaves out and this
// rule lights already. Colours and
// texture coordinates are those of the segment at the pixel, along its longer axis.
std::vector<D3DTLVERTEX> LineStripPixels(const D3DTLVERTEX* vertices, uint32_t count, int width, int height,
                                         LineStart start);

} // namespace Platform
