// The presenter on OpenGL 3.3 (core profile; Mesa's llvmpipe under Xvfb): one texture of the picture's
// area (GlPictureTexture.h, which sends the card only what changed) drawn as a quad by a two-line shader,
// nearest-pixel when the sizes match and bilinear when scaled, then the buffers swapped. The context belongs
// to the window for its life, so that the 3D display draws with it too: the presenter is also the window's
// Direct3D, and shows the 3D device's finished frame from the device's own texture by the same quad,
// nothing uploaded and nothing read back. On a software renderer (llvmpipe, softpipe, swrast) the pictures
// go to the window's surface instead, which costs a fraction of the quad, and a 3D frame is read back for
// it; the context still serves the 3D display.
#pragma once

#include "platform/GlDevice.h"
#include "platform/ScreenPresenter.h"

#include <memory>

namespace Platform {

struct GlFunctions;
class GlPictureTexture;

class GlPresenter : public ScreenPresenter, public GlContext
{
public:
    // Null when no context or shader can be had on the window.
    static std::unique_ptr<GlPresenter> Create(SDL_Window* window);
    ~GlPresenter() override;

    bool Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect& destination,
                 bool waitForVerticalBlank, std::string& error) override;
    bool UsesOpenGL() const override { return !windowSurface; }
    // A texture of this context (the 3D device's frame), when the quad is drawn.
    bool PresentsTexture(const PresentedTexture& texture) const override;
    bool PresentTexture(const PresentedTexture& texture, const ScreenRect& area, const ScreenRect& destination,
                        bool waitForVerticalBlank, std::string& error) override;
    Direct3DBackEnd* Direct3D() override;
    void Exposed() override
    {
        if (windowSurface) {
            windowSurface->Exposed();
        }
    }

    bool MakeCurrent() override;
    void* ProcAddress(const char* name) override;
    std::optional<uint64_t> VideoMemory() override;

private:
    GlPresenter(SDL_Window* window, void* context);
    bool SetUp();
    // The context current, the window's buffer cleared to black and the quad's program bound.
    bool BeginFrame(bool waitForVerticalBlank, std::string& error);
    // The area of the bound texture, textureWidth x textureHeight, drawn into the destination; then shown.
    bool DrawAndSwap(const ScreenRect& area, int textureWidth, int textureHeight, const ScreenRect& destination,
                     std::string& error);

    SDL_Window* window;
    void* context;
    std::unique_ptr<GlFunctions> gl;
    uint32_t program = 0;
    uint32_t vertexArray = 0;
    int destinationLocation = -1;
    int sourceLocation = -1;
    int insideLocation = -1;
    int drawableWidth = 0;
    int drawableHeight = 0;
    std::unique_ptr<GlPictureTexture> pictureTexture;
    int swapInterval = -1;
    std::unique_ptr<GlBackEnd> direct3D;
    bool direct3DTried = false;
    // Set on a software renderer.
    std::unique_ptr<ScreenPresenter> windowSurface;
};

} // namespace Platform
