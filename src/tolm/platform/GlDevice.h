// Direct3D 7 devices on OpenGL 3.3 core: one shader, one vertex buffer, a texture per texture surface and
// a framebuffer per render target, all on one context (the window's, or an off-screen one in tests).
//
// Where Direct3D puts a pixel's centre on whole coordinates, OpenGL puts it half a pixel further, so
// every vertex moves by half a pixel: a quad drawn from x - 0.5 then covers whole pixels and samples
// texel centres, as on the hardware the program was made for.
//
// A surface and its OpenGL copy take turns at being the newer one. Drawing first uploads what changed in
// memory; locking the surface reads the picture back, and nothing else does. A blit onto a target is drawn
// in OpenGL, after what the scene drew before it, from a texture of the source kept while the source's
// pixels and key stay as they were (the key becomes the texels' alpha, converted a row at a time). A
// finished frame blitted onto a surface the device could draw into (the primary, its back buffer, the
// cursor's areas) is copied on the card, which then holds that surface too, and a flip trades the held
// pictures with the memory; the window's presenter shows a held primary from its texture. Textures upload
// when their memory changed. Only the context's thread draws: a blit from another one goes to memory.
// Objects of surfaces that go on another thread are deleted later on the context's thread.
#pragma once

#include "platform/Direct3D.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

// An OpenGL 3.3 core context that can be made current on the calling thread.
class GlContext
{
public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual void* ProcAddress(const char* name) = 0;
    // Bytes of video memory, when the driver tells (GLX_MESA_query_renderer).
    virtual std::optional<uint64_t> VideoMemory() = 0;
};

struct GlDeviceFunctions;

class GlBackEnd : public Direct3DBackEnd, public SurfaceHolder
{
public:
    // Null when the context lacks what the devices need.
    static std::unique_ptr<GlBackEnd> Create(GlContext& context);
    ~GlBackEnd() override;

    IDirect3DDevice7* MakeDevice(IDirectDrawSurface7* target, HRESULT& result) override;
    std::optional<AdapterIdentity> Identity() override;
    std::optional<uint64_t> VideoMemory() override { return context.VideoMemory(); }

    void CopyToMemory(IDirectDrawSurface7& surface) override;
    bool DrawBlt(IDirectDrawSurface7& target, const RECT& dest, IDirectDrawSurface7& source, const RECT& from,
                 const DDCOLORKEY* key) override;
    void Forget(IDirectDrawSurface7& surface) override;
    std::optional<PresentedTexture> Texture(IDirectDrawSurface7& surface) override;
    void Exchange(IDirectDrawSurface7& first, IDirectDrawSurface7& second) override;

    // For the devices.
    uint32_t LargestTexture() const { return largestTexture; }
    bool CanDrawInto(SurfaceLayout layout) const;
    bool BindTarget(IDirectDrawSurface7& target);
    void ClearViewport(IDirectDrawSurface7& target, const D3DVIEWPORT7& viewport, uint32_t color);
    void Draw(const IDirect3DDevice7& device, uint32_t type, const D3DTLVERTEX* vertices, uint32_t count);
    // Leaves the context as the window's presenter expects it.
    void Finish();

private:
    struct GlSurface
    {
        uint32_t texture = 0;
        uint32_t framebuffer = 0;
        // The memory's change count the OpenGL copy matches; none before the first upload.
        std::optional<uint64_t> uploaded;
        const void* palette = nullptr;
        // A blit source's pixels with its key as alpha, kept while they and the key stay as they were.
        uint32_t copy = 0;
        std::optional<uint64_t> copied;
        std::optional<std::pair<uint32_t, uint32_t>> copyKey;
        const void* copyPalette = nullptr;
    };

    explicit GlBackEnd(GlContext& context);
    bool SetUp();
    bool Current();
    GlSurface& Adopt(IDirectDrawSurface7& surface);
    void DeleteForgotten();
    void UploadTarget(IDirectDrawSurface7& target, GlSurface& held);
    void UploadTexture(IDirectDrawSurface7& texture, GlSurface& held);
    bool HasFramebuffer(IDirectDrawSurface7& surface);
    // The surface's framebuffer texture while it holds the surface's picture; 0 otherwise.
    uint32_t HeldPictureTexture(IDirectDrawSurface7& surface);
    bool MayBecomeTarget(IDirectDrawSurface7& surface) const;
    // The source's kept texture, made again only when its pixels, palette or key changed.
    uint32_t KeptCopy(IDirectDrawSurface7& source, const DDCOLORKEY* key);
    // The bound texture's rectangle `from` of a picture sourceWidth x sourceHeight onto the target's `dest`.
    void DrawQuad(IDirectDrawSurface7& target, const RECT& dest, const RECT& from, int sourceWidth, int sourceHeight,
                  bool keyed);
    void ApplyStates(const IDirect3DDevice7& device);
    void DrawVertices(uint32_t mode, const D3DTLVERTEX* vertices, uint32_t count);

    GlContext& context;
    std::unique_ptr<GlDeviceFunctions> gl;
    uint32_t program = 0;
    uint32_t vertexArray = 0;
    uint32_t vertexBuffer = 0;
    int targetSizeLocation = -1;
    int texturedLocation = -1;
    int alphaModulateLocation = -1;
    int keyedLocation = -1;
    uint32_t largestTexture = 0;
    std::recursive_mutex surfacesLock;
    std::map<IDirectDrawSurface7*, GlSurface> surfaces;
    // Objects of surfaces that went, to be deleted on the context's thread.
    std::vector<GlSurface> forgotten;
    // The thread the context is current on: the window's, or the test's.
    std::thread::id contextThread = std::this_thread::get_id();
};

} // namespace Platform
