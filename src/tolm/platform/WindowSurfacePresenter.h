// The presenter on SDL's window surface. A 32-bit picture in the window's own format, or a 16-bit one, is
// put into the window's pixels by our row kernels (WindowRows.h): copied or widened where the sizes
// match, else scaled by the nearest pixel exactly as SDL_BlitScaled would, one pass over the picture's
// rows, and where the window still shows the front buffer the last present filled, only what changed;
// only the rectangles written are sent to the desktop. Other layouts and window formats are converted and
// scaled by SDL. The bands beside the picture are
// painted black once per window surface, and again after the desktop exposed the window.
#pragma once

#include "platform/ScreenPresenter.h"
#include "platform/WindowRows.h"

#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace Platform {

class WindowSurfacePresenter : public ScreenPresenter
{
public:
    explicit WindowSurfacePresenter(SDL_Window* window) : window(window) {}

    bool Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect& destination,
                 bool waitForVerticalBlank, std::string& error) override;
    bool UsesOpenGL() const override { return false; }
    void Exposed() override
    {
        painted = {};
        lastKept = nullptr;
    }

private:
    // What the window surface was last given around the picture: while it stays, the bands are black.
    struct Painted
    {
        SDL_Surface* surface = nullptr;
        int width = 0;
        int height = 0;
        ScreenRect destination;
    };

    void PresentWithKernels(SDL_Surface* target, const PresentedPicture& picture, const ScreenRect& area,
                            const ScreenRect& destination, bool repainted);
    bool PresentWithSdl(SDL_Surface* target, const PresentedPicture& picture, const ScreenRect& area,
                        const ScreenRect& destination, std::string& error);
    // Paints the bands when the window surface or the picture's place changed; true when it did.
    bool PaintBands(SDL_Surface* target, const ScreenRect& destination);
    bool Send(const SDL_Surface* target, bool whole, std::string& error);

    SDL_Window* window;
    Painted painted;
    WindowRows rows;
    // The front buffer the last present filled, whose rows the window then showed.
    const uint8_t* lastKept = nullptr;
    std::vector<ScreenRect> changed;
};

} // namespace Platform
