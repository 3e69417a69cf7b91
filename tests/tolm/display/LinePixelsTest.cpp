// The 3D display's line pixels (the OpenGL device's line strips) against the 2D display's software line, on
// many lines: the two must light the same pixels, each once.
#include "platform/LinePixels.h"

#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

using namespace Platform;
using Tolm::Color;
using Tolm::MemoryImage;
using Tolm::Rect;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

D3DTLVERTEX At(double x, double y)
{
    D3DTLVERTEX vertex;
    vertex.sx = float(x);
    vertex.sy = float(y);
    vertex.color = 0xFFFFFFFF;
    return vertex;
}

// The centres of the pixels a strip lights, in the order it lights them: the middle of each two triangles'
// first one's corners.
std::vector<std::pair<int, int>> Centres(const std::vector<D3DTLVERTEX>& triangles)
{
    std::vector<std::pair<int, int>> centres;
    for (std::size_t i = 0; i + 5 < triangles.size(); i += 6) {
        centres.emplace_back(int(std::lround((triangles[i].sx + triangles[i + 1].sx) / 2)),
                             int(std::lround((triangles[i].sy + triangles[i + 2].sy) / 2)));
    }
    return centres;
}

// The pixels the 2D display's software line lights, left to right and top down.
std::vector<std::pair<int, int>> SoftwarePixels(MemoryImage& image, double x1, double y1, double x2, double y2,
                                                int drawMode)
{
    image.FillRect(Rect(0, 0, kWidth, kHeight), Color::FromPacked(0xFF000000, false), 0);
    image.DrawLine(x1, y1, x2, y2, Color::FromPacked(0xFFFFFFFF, false), drawMode);
    std::vector<std::pair<int, int>> lit;
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if ((bits[y * kWidth + x] & 0xFFFFFF) != 0) {
                lit.emplace_back(x, y);
            }
        }
    }
    return lit;
}

} // namespace

// 20,000 lines between random ends on hundredths, a few of them reaching past each edge of the target, one in
// four additive, drawn as the 3D display draws a line: a strip through both ends and on half a pixel past the
// last, with the ends named exactly. Each lights exactly the 2D line's pixels, none twice.
TEST(LinePixels, RandomLinesLightTheSoftwareLinesPixelsEachOnce)
{
    MemoryImage image;
    image.Create(kWidth, kHeight);
    std::mt19937 random(74);
    auto end = [&random](int lowest, int highest) {
        return (lowest * 100 + int(random() % uint32_t((highest - lowest) * 100))) / 100.0;
    };
    int differing = 0;
    int litTwice = 0;
    for (int line = 0; line < 20000; ++line) {
        double x1 = end(-2, kWidth + 2);
        double y1 = end(-2, kHeight + 2);
        double x2 = end(-2, kWidth + 2);
        double y2 = end(-2, kHeight + 2);
        int drawMode = line % 4 == 3 ? 1 : 0;
        const D3DTLVERTEX strip[] = {At(x1, y1), At(x2, y2), At(x2 + 0.5, y2 + 0.5)};
        LineStart start = drawMode == 1 ? LineStart::Whole : LineStart::FromFraction;
        ExactLineEnds ends(x1, y1, x2, y2);
        std::vector<std::pair<int, int>> lit = Centres(LineStripPixels(strip, 3, kWidth, kHeight, start));
        std::sort(lit.begin(), lit.end());
        if (std::adjacent_find(lit.begin(), lit.end()) != lit.end()) {
            ++litTwice;
        }
        lit.erase(std::unique(lit.begin(), lit.end()), lit.end());
        std::sort(lit.begin(), lit.end(),
                  [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
        if (lit != SoftwarePixels(image, x1, y1, x2, y2, drawMode) && ++differing <= 3) {
            ADD_FAILURE() << "line " << line << " from " << x1 << ", " << y1 << " to " << x2 << ", " << y2
                          << " in mode " << drawMode << " lights other pixels than the 2D display's";
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(litTwice, 0);
}

// A line moved by a translation of a fraction (from 5, 2 to 45, 19, plus 0.37 and 0.61 as floats) runs
// exactly 40 columns and 17 rows, which the 2D line steps with error terms 34 and -46 from 14 (0.61 x 34 - 6,
// truncated): the error is 0 at column 14, so row 6 holds columns 13 to 15 and row 7 begins at column 16.
// Its ends as floats lie 39.999999 and 17.0000005 apart, which gives -45 and a start of 15, and row 7 begins
// at column 15. Named exactly, the strip lights the 2D line's pixels; ends named for another line leave the
// strip to its floats.
TEST(LinePixels, AStripTakesItsFirstSegmentFromTheExactEnds)
{
    const double dx = double(0.37f);
    const double dy = double(0.61f);
    const D3DTLVERTEX strip[] = {At(5 + dx, 2 + dy), At(45 + dx, 19 + dy), At(45.5 + dx, 19.5 + dy)};
    std::vector<std::pair<int, int>> floats =
        Centres(LineStripPixels(strip, 3, kWidth, kHeight, LineStart::FromFraction));
    ExactLineEnds ends(5 + dx, 2 + dy, 45 + dx, 19 + dy);
    std::vector<std::pair<int, int>> exact =
        Centres(LineStripPixels(strip, 3, kWidth, kHeight, LineStart::FromFraction));
    MemoryImage image;
    image.Create(kWidth, kHeight);
    EXPECT_EQ(exact, SoftwarePixels(image, 5 + dx, 2 + dy, 45 + dx, 19 + dy, 0));
    EXPECT_NE(std::find(exact.begin(), exact.end(), std::make_pair(15, 6)), exact.end());
    EXPECT_NE(std::find(floats.begin(), floats.end(), std::make_pair(15, 7)), floats.end());
    ExactLineEnds other(5 + dx, 2 + dy, 45 + dx, 20 + dy);
    EXPECT_EQ(Centres(LineStripPixels(strip, 3, kWidth, kHeight, LineStart::FromFraction)), floats);
}

// A strip of several segments lights each pixel once where its segments meet, and a last step shorter
// than a pixel lights nothing of its own: a V of two diagonals meeting at (10, 10), its second one stepped
// from its top end; and a line with its end step as the 3D display draws it, where the 2D line stops at
// column 3 (its next step would take it below its end's row), while the end step, a line of its own,
// would light (5, 20) and (5, 21).
TEST(LinePixels, AStripLightsEachPixelOnceAndItsEndStepNothing)
{
    const D3DTLVERTEX vee[] = {At(4, 4), At(10, 10), At(16, 4)};
    const std::vector<std::pair<int, int>> veePixels = {{4, 4},  {5, 5},  {6, 6},  {7, 7},  {8, 8},  {9, 9}, {10, 10},
                                                        {16, 4}, {15, 5}, {14, 6}, {13, 7}, {12, 8}, {11, 9}};
    EXPECT_EQ(Centres(LineStripPixels(vee, 3, kWidth, kHeight, LineStart::FromFraction)), veePixels);
    const D3DTLVERTEX line[] = {At(2.75, 20.25), At(5.5, 20.75), At(6, 21.25)};
    const std::vector<std::pair<int, int>> linePixels = {{2, 20}, {3, 20}};
    EXPECT_EQ(Centres(LineStripPixels(line, 3, kWidth, kHeight, LineStart::FromFraction)), linePixels);
}
