// The rectangle a drawing call onto a surface may write, for the surface's record of what was drawn
// (platform/DrawnAreas.h). Each is a little larger than what the call's rules write (filtered samples
// reach a pixel beyond a shape's edge, coordinates are rounded either way): a rectangle too large costs a
// comparison, one too small would keep pixels on the screen that are no longer drawn.
#pragma once

#include "core/Matrix.h"
#include "core/Rect.h"
#include "core/TexVertex.h"
#include "graphics/Image.h"

namespace Tolm::DrawnArea {

Rect OfLine(double x1, double y1, double x2, double y2);
Rect OfSpans(const FillSpan* spans, int count);
// Turned by angle around the source point (centerX, centerY), which lands at (x + centerX, y + centerY).
Rect OfRotated(float x, float y, const Rect& sourceRect, double angle, float centerX, float centerY);
// The source rectangle centred on the origin, through the matrix, then moved by (x, y).
Rect OfMatrix(float x, float y, const Matrix3& matrix, const Rect& sourceRect);
Rect OfTriangles(const TexVertex* vertices, int triangleCount, float offsetX, float offsetY);

} // namespace Tolm::DrawnArea
