// Direct3D's lines as the pixels they light, for a back end whose own lines pick other pixels: OpenGL
// drivers differ on the first pixel of a line that runs left or up from a pixel centre, and Mesa's leaves
// it out, where Direct3D and the 2D display draw it.
#pragma once

#include "platform/Direct3D.h"

#include <cstdint>
#include <vector>

namespace Platform {

// The line strip as a triangle list, two triangles a lit pixel. Each segment lights one pixel per step of
// its longer axis, from its first point's pixel up to, and not including, its last point's (pixel centres
// lie on whole coordinates); where it passes exactly halfway between two pixels, the one nearer its left
// (or top) end is lit, as the 2D display's lines choose. Colours and texture coordinates are those of the
// segment at the pixel.
std::vector<D3DTLVERTEX> LineStripPixels(const D3DTLVERTEX* vertices, uint32_t count);

} // namespace Platform
