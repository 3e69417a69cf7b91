#include "platform/LinePixels.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

double NearestCentre(double coordinate)
{
    return std::floor(coordinate + 0.5);
}

D3DTLVERTEX Between(const D3DTLVERTEX& from, const D3DTLVERTEX& to, double t)
{
    D3DTLVERTEX vertex = from;
    vertex.tu = float(from.tu + (to.tu - from.tu) * t);
    vertex.tv = float(from.tv + (to.tv - from.tv) * t);
    vertex.color = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double a = double((from.color >> shift) & 0xFF);
        double b = double((to.color >> shift) & 0xFF);
        vertex.color |= uint32_t(std::lround(a + (b - a) * t)) << shift;
    }
    return vertex;
}

void AddPixel(std::vector<D3DTLVERTEX>& triangles, D3DTLVERTEX vertex, double x, double y)
{
    auto corner = [&vertex](double cx, double cy) {
        D3DTLVERTEX at = vertex;
        at.sx = float(cx);
        at.sy = float(cy);
        return at;
    };
    D3DTLVERTEX topLeft = corner(x - 0.5, y - 0.5);
    D3DTLVERTEX topRight = corner(x + 0.5, y - 0.5);
    D3DTLVERTEX bottomLeft = corner(x - 0.5, y + 0.5);
    D3DTLVERTEX bottomRight = corner(x + 0.5, y + 0.5);
    triangles.insert(triangles.end(), {topLeft, topRight, bottomLeft, topRight, bottomRight, bottomLeft});
}

void AddSegment(std::vector<D3DTLVERTEX>& triangles, const D3DTLVERTEX& from, const D3DTLVERTEX& to)
{
    bool xMajor = std::fabs(double(to.sx) - from.sx) > std::fabs(double(to.sy) - from.sy);
    double a0 = xMajor ? from.sx : from.sy;
    double a1 = xMajor ? to.sx : to.sy;
    double b0 = xMajor ? from.sy : from.sx;
    double b1 = xMajor ? to.sy : to.sx;
    double first = NearestCentre(a0);
    double last = NearestCentre(a1);
    if (first == last) {
        return;
    }
    double step = last > first ? 1.0 : -1.0;
    // The minor coordinate of the end with the smaller major one: halfway cases go its way.
    double leading = a0 < a1 ? b0 : b1;
    for (double a = first; a != last; a += step) {
        double t = (a - a0) / (a1 - a0);
        double b = b0 + (a - a0) * (b1 - b0) / (a1 - a0);
        double below = std::floor(b);
        double minor = b - below == 0.5 ? (leading < b ? below : below + 1.0) : NearestCentre(b);
        D3DTLVERTEX vertex = Between(from, to, std::clamp(t, 0.0, 1.0));
        AddPixel(triangles, vertex, xMajor ? a : minor, xMajor ? minor : a);
    }
}

} // namespace

std::vector<D3DTLVERTEX> LineStripPixels(const D3DTLVERTEX* vertices, uint32_t count)
{
    std::vector<D3DTLVERTEX> triangles;
    for (uint32_t i = 1; i < count; ++i) {
        AddSegment(triangles, vertices[i - 1], vertices[i]);
    }
    return triangles;
}

} // namespace Platform
