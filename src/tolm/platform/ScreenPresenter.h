// Puts a picture into a window: a rectangle of a picture in any surface layout, drawn into a rectangle of
// the window (scaled smoothly when the sizes differ), with the rest of the window black. One interface,
// two back ends:
// - OpenGL, for windows made for it: the picture becomes a texture drawn as one quad, and the buffers
//   are swapped, waiting for the refresh when asked. Exact for 16-bit pictures on a 16-bit desktop. A
//   texture of its own context (the 3D device's finished frame) is drawn by the same quad, without coming
//   to memory. On a software renderer it presents through the window surface below, keeping the context
//   for 3D, and takes no texture: a 3D frame is read back for it, which costs less there than the quad.
// - SDL's window surface, for the others (SDL's dummy driver among them, and machines without OpenGL):
//   our row kernels copy or scale into the window's own pixels (WindowSurfacePresenter.h). It cannot wait
//   for the refresh.
// Main thread only, as every SDL call.
#pragma once

#include "platform/SurfaceLayout.h"
#include "platform/VideoSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace Platform {

class Direct3DBackEnd;
class DrawnAreas;

struct PresentedPicture
{
    const uint8_t* pixels = nullptr;
    // Bytes from one row to the next.
    int32_t pitch = 0;
    int width = 0;
    int height = 0;
    SurfaceLayout layout = SurfaceLayout::Xrgb8888;
    // For a palette picture.
    const PALETTEENTRY* palette = nullptr;
    // Where the area's rows also go, in the picture's layout, its first pixel first (null: nowhere): a front
    // buffer taking the frame in the same pass that shows it.
    uint8_t* copyInto = nullptr;
    int32_t copyPitch = 0;
    // The rows of the frame the window showed last, laid out as copyInto, when they are still what the
    // last present that filled that copyInto put there (null: unknown): where the picture equals them, the
    // window need not be written.
    const uint8_t* shown = nullptr;
    int32_t shownPitch = 0;
    // Where copyInto's old pixels go before they change, a run of kPresentRun pixels at a time and each
    // run once, laid out as copyInto, with a byte per run (rows of runsPerRow) set when it is there (null:
    // nowhere): a back buffer taking what the front buffer showed before a flip.
    uint8_t* saveInto = nullptr;
    int32_t savePitch = 0;
    uint8_t* savedRuns = nullptr;
    int runsPerRow = 0;
    // What was drawn into the picture since its last present (null: not followed).
    DrawnAreas* drawn = nullptr;
};

// A picture held as an OpenGL texture, rows from the top: the 3D device's finished frame, shown without
// coming back to memory. Only a presenter on the same context can show it.
struct PresentedTexture
{
    const void* context = nullptr;
    uint32_t name = 0;
    int width = 0;
    int height = 0;
};

// The pixels a present compares, and saves, at a time.
constexpr int kPresentRun = 64;

class ScreenPresenter
{
public:
    // OpenGL when the window was made for it and a context can be had; else the window surface.
    static std::unique_ptr<ScreenPresenter> Create(SDL_Window* window);
    virtual ~ScreenPresenter() = default;

    // area lies inside the picture; destination is in the window's pixels. False with the reason.
    virtual bool Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect& destination,
                         bool waitForVerticalBlank, std::string& error) = 0;
    virtual bool UsesOpenGL() const = 0;
    // Whether PresentTexture can show the texture.
    virtual bool PresentsTexture(const PresentedTexture&) const { return false; }
    // As Present, the area of a texture PresentsTexture took.
    virtual bool PresentTexture(const PresentedTexture&, const ScreenRect&, const ScreenRect&, bool, std::string& error)
    {
        error = "this presenter shows no textures";
        return false;
    }
    // Saves copyInto's runs first to last of row y of an area width pixels wide into saveInto, those not
    // saved yet.
    static void SaveRuns(const PresentedPicture& picture, int width, int y, int first, int last);
    // Direct3D drawing on the window's OpenGL; null without it.
    virtual Direct3DBackEnd* Direct3D() { return nullptr; }
    // The desktop lost what the window showed: the next present paints all of it.
    virtual void Exposed() {}
    // The area as tightly packed 0x00RRGGBB rows, for layouts a back end does not take as they are.
    static std::vector<uint32_t> ToRgbRows(const PresentedPicture& picture, const ScreenRect& area);

protected:
    // The area into the picture's copyInto, when it has one, its old pixels saved first.
    static void CopyArea(const PresentedPicture& picture, const ScreenRect& area);
};

} // namespace Platform
