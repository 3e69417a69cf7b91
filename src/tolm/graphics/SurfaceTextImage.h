// An image whose pixels can live in a display's surface: system text goes straight into that surface
// through the platform's device context instead of being composed in memory. The display's image
// implements it.
#pragma once

namespace Platform {
class DeviceContext;
} // namespace Platform

namespace Tolm {

class SurfaceTextImage
{
public:
    virtual ~SurfaceTextImage() = default;

    // False for an image without a display: its pixels live in memory, as any other image's.
    virtual bool HasDisplay() const = 0;
    // Makes the surface when there is none; false when none can be made.
    virtual bool PrepareTextSurface() = 0;
    // Lets go of the surface lock and finishes the display's pending 3D draws, then lends the surface's
    // device context; null when it has none to lend. EndSurfaceText follows either way.
    virtual Platform::DeviceContext* BeginSurfaceText() = 0;
    // Takes the device context back (the surface then holds the only copy of the pixels) and locks again.
    virtual void EndSurfaceText(Platform::DeviceContext* context) = 0;
};

} // namespace Tolm
