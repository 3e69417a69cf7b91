// How the software and the surface lines step from pixel to pixel: the plain lines along their major axis
// with an integer error term (platform/LinePixels.h, whose rule the 3D display's lines follow too), the
// anti-aliased line two pixels per step with a 16.16 error term. Both hand each pixel to a plot function;
// what a pixel becomes is the caller's.
#pragma once

#include "graphics/TruncToInt.h"
#include "platform/LinePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Tolm {

// The plain lines step as the 3D display's lines do, by the one rule they share.
using Platform::StepLine;
using Platform::StepMajorAxis;

// The anti-aliased line: plot(x, y, coverage) for the first pixel, each step's pixel and its neighbour
// across the line, and the last pixel. The end points are truncated and ordered by y; the accumulator
// starts from the first point's fractional parts. A steep line's neighbour lies beside it in the row and
// is drawn only inside columns 0 .. width - 1; a flat line's lies below it, above row height - 1.
template <typename Plot>
void WalkSmoothLine(double x1, double y1, double x2, double y2, int width, int height, Plot plot)
{
    int xi1 = TruncToInt(x1);
    int yi1 = TruncToInt(y1);
    int xi2 = TruncToInt(x2);
    int yi2 = TruncToInt(y2);
    if (yi1 > yi2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(xi1, xi2);
        std::swap(yi1, yi2);
    }
    int xStep = xi2 < xi1 ? -1 : 1;
    double adx = std::fabs(x2 - x1);
    double ady = y2 - y1;
    int n = std::abs(xi2 - xi1);
    int m = yi2 - yi1;
    int err = TruncToInt(std::fabs(y1 - yi1) * std::fabs(x1 - xi1) * 65536);
    plot(xi1, yi1, 255 - ((err >> 8) & 255));
    int x = xi1;
    int y = yi1;
    if (n < m) {
        int step = TruncToInt(adx / ady * 65536);
        for (int i = 0; i < m - 1; ++i) {
            err += step;
            if (err >= 65536) {
                x += xStep;
                err &= 65535;
            }
            y += 1;
            int k = (err >> 8) & 255;
            plot(x, y, 255 - k);
            if (x < width - 1 && x + xStep >= 0) {
                plot(x + xStep, y, k);
            }
        }
    } else if (n > 0) {
        int step = TruncToInt(ady / adx * 65536);
        for (int i = 0; i < n - 1; ++i) {
            err += step;
            if (err >= 65536) {
                y += 1;
                err &= 65535;
            }
            x += xStep;
            int k = (err >> 8) & 255;
            plot(x, y, 255 - k);
            if (y < height - 1) {
                plot(x, y + 1, k);
            }
        }
    }
    plot(xi2, yi2, 255 - ((err >> 8) & 255));
}

} // namespace Tolm
