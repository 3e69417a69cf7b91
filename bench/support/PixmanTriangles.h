// pixman compositing a mesh's own triangles, pixel for pixel where ours draws them: for each triangle
// the texture through the triangle's affine map (screen to texels) with the filter ours used, times the
// alpha its vertices give (interpolated across the triangle: a linear gradient as the mask, or a solid
// one where the three agree) and the tint's, OVER the screen, on the rows of pixels whose centres lie
// inside the triangle. pixman takes premultiplied pixels and has no vertex colours: the vertices' alpha is
// kept, their colour left out (the lightning's are white). Everything that depends on the triangle alone
// (its map, its mask, its rows as a region) is worked out before the frame, so what is timed is pixman's
// compositing of the same pixels, one call a triangle with its rows as the target's clip.
// Its floor composites as many pixels as the triangles cover in one rectangle, through the first
// triangle's map with a solid mask of the corners' mean alpha: pixman's cost per pixel for this work,
// without what thin rows and the interpolated alpha add.
#pragma once

#include "core/Color.h"
#include "core/TexVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <pixman.h>
#include <vector>

class PixmanTriangles
{
public:
    // The triangles of `vertices` (three each, in screen pixels) over the premultiplied texture given
    // (not copied), clipped to the screen.
    PixmanTriangles(const std::vector<Tolm::TexVertex>& vertices, uint32_t* texels, int textureWidth, int textureHeight,
                    bool bilinear, const Tolm::Color& tint, int screenWidth, int screenHeight)
        : texture(pixman_image_create_bits(PIXMAN_a8r8g8b8, textureWidth, textureHeight, texels, textureWidth * 4))
    {
        pixman_image_set_filter(texture, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
        double alphas = 0;
        for (std::size_t first = 0; first + 3 <= vertices.size(); first += 3) {
            alphas += Add(&vertices[first], textureWidth, textureHeight, tint.alpha / 255.0, screenWidth, screenHeight);
        }
        const uint16_t mean = uint16_t(triangles.empty() ? 0 : alphas / double(3 * triangles.size()) * 65535);
        const pixman_color_t color{mean, mean, mean, mean};
        floorMask = pixman_image_create_solid_fill(&color);
        PlaceFloor(screenWidth, screenHeight);
    }
    ~PixmanTriangles()
    {
        for (Triangle& triangle : triangles) {
            pixman_image_unref(triangle.mask);
            pixman_region32_fini(&triangle.rows);
        }
        pixman_image_unref(floorMask);
        pixman_image_unref(texture);
    }
    PixmanTriangles(const PixmanTriangles&) = delete;
    PixmanTriangles& operator=(const PixmanTriangles&) = delete;

    // The triangles composited onto `target`, each through its rows as the target's clip.
    void Draw(pixman_image_t* target) const
    {
        for (const Triangle& triangle : triangles) {
            pixman_image_set_transform(texture, &triangle.toTexels);
            pixman_image_set_clip_region32(target, const_cast<pixman_region32_t*>(&triangle.rows));
            const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&triangle.rows));
            pixman_image_composite32(PIXMAN_OP_OVER, texture, triangle.mask, target, box->x1, box->y1, box->x1, box->y1,
                                     box->x1, box->y1, box->x2 - box->x1, box->y2 - box->y1);
        }
        pixman_image_set_clip_region32(target, nullptr);
    }

    // The floor: the triangles' count of pixels in one rectangle.
    void DrawFloor(pixman_image_t* target) const
    {
        if (triangles.empty()) {
            return;
        }
        pixman_image_set_transform(texture, &triangles.front().toTexels);
        pixman_image_composite32(PIXMAN_OP_OVER, texture, floorMask, target, floor.x1, floor.y1, floor.x1, floor.y1,
                                 floor.x1, floor.y1, floor.x2 - floor.x1, floor.y2 - floor.y1);
    }

private:
    struct Triangle
    {
        pixman_transform_t toTexels;
        pixman_image_t* mask;
        pixman_region32_t rows;
    };

    // The triangle's sum of corner alphas (0 for a triangle that covers no pixel's centre).
    double Add(const Tolm::TexVertex* corner, int textureWidth, int textureHeight, double tintAlpha, int screenWidth,
               int screenHeight)
    {
        const double x0 = corner[0].x, y0 = corner[0].y;
        const double ax = corner[1].x - x0, ay = corner[1].y - y0;
        const double bx = corner[2].x - x0, by = corner[2].y - y0;
        const double area = ax * by - ay * bx;
        if (area == 0) {
            return 0;
        }
        // A value at the corners, as a function of the screen: value(x, y) = v0 + (gx, gy) . (x - x0, y - y0).
        const auto slope = [&](double v0, double v1, double v2, double& gx, double& gy) {
            gx = ((v1 - v0) * by - (v2 - v0) * ay) / area;
            gy = ((v2 - v0) * ax - (v1 - v0) * bx) / area;
        };
        Triangle triangle{};
        pixman_transform_init_identity(&triangle.toTexels);
        const double scale[2] = {double(textureWidth), double(textureHeight)};
        for (int axis = 0; axis < 2; ++axis) {
            const auto at = [&](int k) { return double(axis == 0 ? corner[k].u : corner[k].v) * scale[axis]; };
            double gx = 0, gy = 0;
            slope(at(0), at(1), at(2), gx, gy);
            triangle.toTexels.matrix[axis][0] = pixman_double_to_fixed(gx);
            triangle.toTexels.matrix[axis][1] = pixman_double_to_fixed(gy);
            triangle.toTexels.matrix[axis][2] = pixman_double_to_fixed(at(0) - gx * x0 - gy * y0);
        }
        const auto alpha = [&](int k) {
            const uint32_t color = corner[k].color;
            return (color == 0 ? 1.0 : double(color >> 24) / 255.0) * tintAlpha;
        };
        double gx = 0, gy = 0;
        slope(alpha(0), alpha(1), alpha(2), gx, gy);
        const std::vector<pixman_box32_t> rows = Rows(corner, screenWidth, screenHeight);
        if (rows.empty()) {
            return 0;
        }
        for (const pixman_box32_t& row : rows) {
            pixels += row.x2 - row.x1;
        }
        triangle.mask = Mask(alpha(0), x0, y0, gx, gy);
        pixman_region32_init_rects(&triangle.rows, rows.data(), int(rows.size()));
        triangles.push_back(triangle);
        return alpha(0) + alpha(1) + alpha(2);
    }

    // The alpha as a mask: solid where it does not change, else a gradient running from 0 to 1 along the
    // direction it grows in, so that at every pixel's centre it gives the interpolated alpha.
    static pixman_image_t* Mask(double alpha0, double x0, double y0, double gx, double gy)
    {
        const double length2 = gx * gx + gy * gy;
        if (length2 < 1e-12) {
            const uint16_t solid = uint16_t(std::clamp(alpha0, 0.0, 1.0) * 65535);
            const pixman_color_t color{solid, solid, solid, solid};
            return pixman_image_create_solid_fill(&color);
        }
        const double fromX = x0 - alpha0 * gx / length2, fromY = y0 - alpha0 * gy / length2;
        const pixman_point_fixed_t from{pixman_double_to_fixed(fromX), pixman_double_to_fixed(fromY)};
        const pixman_point_fixed_t to{pixman_double_to_fixed(fromX + gx / length2),
                                      pixman_double_to_fixed(fromY + gy / length2)};
        const pixman_gradient_stop_t stops[2] = {{0, {0, 0, 0, 0}},
                                                 {pixman_int_to_fixed(1), {65535, 65535, 65535, 65535}}};
        pixman_image_t* gradient = pixman_image_create_linear_gradient(&from, &to, stops, 2);
        pixman_image_set_repeat(gradient, PIXMAN_REPEAT_PAD);
        return gradient;
    }

    // A square of the triangles' count of pixels, at the first triangle's place where it fits.
    void PlaceFloor(int screenWidth, int screenHeight)
    {
        if (triangles.empty()) {
            return;
        }
        const int width = std::clamp(int(std::ceil(std::sqrt(double(pixels)))), 1, screenWidth);
        const int height = std::min(screenHeight, int((pixels + width - 1) / width));
        const pixman_box32_t* first = pixman_region32_extents(&triangles.front().rows);
        const int left = std::min(first->x1, screenWidth - width);
        const int top = std::min(first->y1, screenHeight - height);
        floor = {left, top, left + width, top + height};
    }

    // The rows of pixels whose centres lie inside the triangle.
    static std::vector<pixman_box32_t> Rows(const Tolm::TexVertex* corner, int screenWidth, int screenHeight)
    {
        const double top = std::min({corner[0].y, corner[1].y, corner[2].y});
        const double bottom = std::max({corner[0].y, corner[1].y, corner[2].y});
        std::vector<pixman_box32_t> rows;
        for (int y = std::max(0, int(std::ceil(top - 0.5))); y < screenHeight && y + 0.5 < bottom; ++y) {
            const double centre = y + 0.5;
            double left = screenWidth, right = 0;
            for (int k = 0; k < 3; ++k) {
                const Tolm::TexVertex& a = corner[k];
                const Tolm::TexVertex& b = corner[(k + 1) % 3];
                if ((a.y <= centre) == (b.y <= centre)) {
                    continue;
                }
                const double x = a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
            const int first = std::max(0, int(std::ceil(left - 0.5)));
            const int end = std::min(screenWidth, int(std::ceil(right - 0.5)));
            if (first < end) {
                rows.push_back({first, y, end, y + 1});
            }
        }
        return rows;
    }

    pixman_image_t* texture;
    std::vector<Triangle> triangles;
    long pixels = 0;
    pixman_image_t* floorMask = nullptr;
    pixman_box32_t floor{};
};
