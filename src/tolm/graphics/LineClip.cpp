/*
 * Hands a rectangle's or an image's extent to the platform line clipper, so these lines are cut by
 * the same rule as platform lines.
 */
#include "graphics/LineClip.h"

#include "platform/LinePixels.h"

namespace Tolm {

bool ClipLineToRect(double& x1, double& y1, double& x2, double& y2, const Rect& clip)
{
    return Platform::ClipLineToBox(x1, y1, x2, y2, clip.x, clip.y, clip.width, clip.height);
}

bool KeepLineInside(const Image& image, double& x1, double& y1, double& x2, double& y2)
{
    return Platform::KeepLineInside(x1, y1, x2, y2, image.width, image.height);
}

} // namespace Tolm
