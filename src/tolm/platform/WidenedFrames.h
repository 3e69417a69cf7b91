// A 16-bit picture widened to 0x00RRGGBB rows, so that the window's own row kernels (WindowRows.h) can
// copy or scale it as they do an x8-8-8 picture. Every pixel value goes through one table of the
// layout's colours (PixelToRgb's: each channel's top bits repeated into its low ones), so a picture
// shows the same at every size. The frames are widened into two buffers in turn, and each is handed on
// with the one before as what the window shows, so that only what changed is written.
#pragma once

#include "platform/ScreenPresenter.h"

#include <cstdint>
#include <vector>

namespace Platform {

class WidenedFrames
{
public:
    static bool Takes(SurfaceLayout layout);

    // The area as an x8-8-8 picture of its own size, its `shown` the frame widened before it when that had
    // the same size and the window has not lost it since.
    PresentedPicture Widen(const PresentedPicture& picture, const ScreenRect& area);
    // The window no longer shows the last frame widened.
    void Forget() { lastShown = false; }

private:
    void MakeTable(SurfaceLayout layout);

    std::vector<uint32_t> table;
    SurfaceLayout tableLayout = SurfaceLayout::Rgb565;
    std::vector<uint32_t> frames[2];
    int current = 0;
    int width = 0;
    int height = 0;
    bool lastShown = false;
};

} // namespace Platform
