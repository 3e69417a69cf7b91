/*
 * Draws the display's 2D calls with a Direct3D 7 device into the draw surface of a DDInterface.
 * Init borrows that interface's DirectDraw object and draw surface, creates a HAL device, stores
 * the device's texture limits and formats in the shared TextureLimits, and clears a viewport.
 * Every draw first calls EnsureScene, which opens a scene and sets its render states only once per
 * frame; Flush ends the scene. Textured draws then call PrepareTextures, which keeps a
 * TexturePieceGrid on each MemoryImage and lists the image in texturedImages under the registry's
 * display lock. Every checked failure goes through CheckD3DResult into the process-wide D3DState,
 * and ReleaseAll frees the grids and the interfaces.
 */
#include "display/D3DInterface.h"

#include "core/Color.h"
#include "core/CriticalSection.h"
#include "core/DirectXErrors.h"
#include "core/Matrix.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/DisplayHost.h"
#include "display/TexturePieceGrid.h"
#include "display/VertexList.h"
#include "graphics/MemoryImage.h"
#include "graphics/MemoryImageRegistry.h"
#include "platform/LinePixels.h"
#include "platform/Window.h"

#include <algorithm>

namespace Tolm {

using namespace Platform;

namespace {

// The largest texture side the grids use, whatever the device offers.
constexpr uint32_t kLargestPiece = 1024;
// Used as the aspect limit when the device reports an aspect ratio of 0.
constexpr int kUnlimitedAspect = 65536;

// Nulls the pointer after Release, so a second call on the same member (from ReleaseAll and again
// from the destructor) does nothing.
template <typename Interface>
void ReleaseInterface(Interface*& pointer)
{
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}

// Sets only the position and colour; callers use it for draws made with texture stage 0 unset.
D3DTLVERTEX PlainVertex(float x, float y, uint32_t color)
{
    D3DTLVERTEX vertex;
    vertex.sx = x;
    vertex.sy = y;
    vertex.color = color;
    return vertex;
}

// Called once per texture format by EnumTextureFormats; each format's code is ORed into the int
// behind context, and returning D3DENUMRET_OK keeps the enumeration going.
HRESULT CollectFormat(DDPIXELFORMAT* format, void* context)
{
    *static_cast<int*>(context) |= TexturePixelFormatCode(*format);
    return D3DENUMRET_OK;
}

} // namespace

// A function-local static, built at the first call and shared by every D3DInterface and by the
// free functions here.
D3DRuntimeState& D3DState()
{
    static D3DRuntimeState state;
    return state;
}

// Returns true on failure, so callers write "if (CheckD3DResult(...)) return false". errorText
// holds only the latest failure (Init and Flush clear it), while failedDuringRun stays set for the
// rest of the run.
bool CheckD3DResult(HRESULT result, const char* step)
{
    if (!Failed(result)) {
        return false;
    }
    D3DRuntimeState& state = D3DState();
    state.errorText = std::string(step) + ": " + DirectXErrorName(result);
    state.failedDuringRun = true;
    if (gDisplayHost) {
        gDisplayHost->WriteRegistryString("Test3D\\RuntimeError", state.errorText);
    }
    return true;
}

// The polygon goes through four passes that swap between a and b: left edge, top edge, right edge,
// bottom edge. The flag is true for the two low edges and false for the two high ones. For
// example, a clip of {10, 20, 100, 50} cuts at x=10, y=20, x=110 and y=70.
void DrawClippedPolygon(const VertexList& polygon, const Rect& clipRect, IDirect3DDevice7* device)
{
    VertexList a;
    VertexList b;
    ClipPolygon(polygon, a, VertexComponent::X, float(clipRect.x), true);
    ClipPolygon(a, b, VertexComponent::Y, float(clipRect.y), true);
    ClipPolygon(b, a, VertexComponent::X, float(clipRect.x + clipRect.width), false);
    ClipPolygon(a, b, VertexComponent::Y, float(clipRect.y + clipRect.height), false);
    // Two vertices or fewer means the polygon was cut away entirely, so nothing is drawn.
    if (b.Count() > 2) {
        CheckD3DResult(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, b.Data(), uint32_t(b.Count()), 0),
                       "DrawPrimitive (Tri) 2");
    }
}

// Resets the shared limits, so a failed Init leaves them at their defaults.
D3DInterface::D3DInterface()
{
    GetTextureLimits().Reset();
}

D3DInterface::~D3DInterface()
{
    ReleaseAll();
}

// A display that lacks a DirectDraw object or a draw surface is recorded as E_NOINTERFACE under
// that step name. directDraw is borrowed without an AddRef, which is why ReleaseAll only nulls it.
bool D3DInterface::Init(DDInterface* newDisplay)
{
    D3DState().errorText.clear();
    display = newDisplay;
    if (!display || !display->directDraw7 || !display->drawSurface) {
        CheckD3DResult(E_NOINTERFACE, "QueryInterface IID_IDirect3D7");
        return false;
    }
    directDraw = display->directDraw7;
    window = display->window;
    width = display->drawWidth;
    height = display->drawHeight;
    return InitDevice(*display);
}

// Each step needs the one before it. On an early return, the interfaces already obtained stay in
// their members until ReleaseAll.
bool D3DInterface::InitDevice(DDInterface& shown)
{
    void* made = nullptr;
    if (CheckD3DResult(shown.drawSurface->QueryInterface(IID_IDirectDrawSurface7, &made), "Query DrawSurface")) {
        return false;
    }
    renderTarget = static_cast<IDirectDrawSurface7*>(made);
    if (CheckD3DResult(directDraw->QueryInterface(IID_IDirect3D7, &made), "QueryInterface IID_IDirect3D7")) {
        return false;
    }
    direct3D = static_cast<IDirect3D7*>(made);
    if (CheckD3DResult(direct3D->CreateDevice(IID_IDirect3DHALDevice, renderTarget, &device),
                       "CreateDevice IID_IDirect3DHALDevice")) {
        return false;
    }
    D3DDEVICEDESC7 caps;
    if (CheckD3DResult(device->GetCaps(&caps), "")) {
        return false;
    }
    ReadLimits(caps);
    int formats = 0;
    device->EnumTextureFormats(&CollectFormat, &formats);
    // The 8-bit palette format is offered only when the device can take alpha in palettes.
    if ((caps.textureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) == 0) {
        formats &= ~kTexturePalette8;
    }
    GetTextureLimits().supportedFormats = formats;
    viewport = D3DVIEWPORT7();
    viewport.width = uint32_t(width);
    viewport.height = uint32_t(height);
    // The window's client size replaces the draw size when a Window exists for the handle; a
    // negative client size clamps to 0.
    if (Window* shownOn = Window::FromHandle(window)) {
        ScreenRect client = shownOn->ClientRectOnScreen();
        viewport.width = uint32_t(std::max(client.width, 0));
        viewport.height = uint32_t(std::max(client.height, 0));
    }
    device->SetViewport(&viewport);
    // Clears the target to opaque black.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return true;
}

// When maxTextureWidth is 0, the device reports no limits and the defaults stay. Otherwise the
// minimums become at least 1 and the maximums at most 1024. For example, caps of 2048x2048 with
// aspect 0 give 1024x1024 and an aspect of 65536.
void D3DInterface::ReadLimits(const D3DDEVICEDESC7& caps)
{
    TextureLimits& limits = GetTextureLimits();
    if (caps.maxTextureWidth == 0) {
        limits.Reset();
    } else {
        limits.minWidth = int(std::max<uint32_t>(caps.minTextureWidth, 1));
        limits.minHeight = int(std::max<uint32_t>(caps.minTextureHeight, 1));
        limits.maxWidth = int(std::min(caps.maxTextureWidth, kLargestPiece));
        limits.maxHeight = int(std::min(std::max<uint32_t>(caps.maxTextureHeight, 1), kLargestPiece));
        limits.maxAspect = caps.maxTextureAspectRatio == 0 ? kUnlimitedAspect
                                                           : int(std::min<uint32_t>(caps.maxTextureAspectRatio, 65536));
    }
    // Resets the cached filter to point, the same value EnsureScene uses for each new scene.
    D3DState().linearFiltering = false;
}

// After this the scene is closed, so the next draw's EnsureScene opens a new one.
void D3DInterface::Flush()
{
    if (sceneOpen) {
        device->EndScene();
        sceneOpen = false;
    }
    D3DState().errorText.clear();
}

void D3DInterface::ReleaseAll()
{
    Flush();
    // The set is swapped out while the lock is held, so other users of the lock see it empty; the
    // per-image work then runs without the lock.
    std::set<MemoryImage*> images;
    {
        CriticalSectionGuard guard(MemoryImageRegistry::Instance().GetDisplayLock());
        images.swap(texturedImages);
    }
    for (MemoryImage* image : images) {
        // A picture whose pixels were let go once they were in its textures takes them back first: the
        // textures go, and the next display (a switch of screen mode, 2D after a failed draw) needs them.
        if (!image->bits && !image->colorIndices) {
            image->GetBits();
        }
        // Deleting the grid frees the image's textures; the null pointer makes the next
        // PrepareTextures build a new grid.
        delete image->textureData;
        image->textureData = nullptr;
    }
    // The device goes before the Direct3D object and the surface it renders into. directDraw is
    // only nulled because Init did not AddRef it.
    ReleaseInterface(device);
    ReleaseInterface(direct3D);
    ReleaseInterface(renderTarget);
    directDraw = nullptr;
}

// Returns false while the host is minimized or before a device exists. Once a scene is open, later
// calls return at once, so the states below are set only once per scene.
bool D3DInterface::EnsureScene()
{
    if ((gDisplayHost && gDisplayHost->IsMinimized()) || !device) {
        return false;
    }
    if (sceneOpen) {
        return true;
    }
    D3DRuntimeState& state = D3DState();
    // On failure no scene opens, and renderTargetFailed tells the application.
    if (Failed(device->SetRenderTarget(renderTarget, 0))) {
        state.renderTargetFailed = true;
        return false;
    }
    state.renderTargetFailed = false;
    device->BeginScene();
    // Sets the defaults for every draw in the scene: normal alpha blending, point filtering
    // without mipmaps, vertex alpha times texture alpha, clamped addressing, and no dithering,
    // specular, depth test or culling.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    for (uint32_t off : {D3DRENDERSTATE_DITHERENABLE, D3DRENDERSTATE_SPECULARENABLE, D3DRENDERSTATE_ZWRITEENABLE,
                         D3DRENDERSTATE_ZENABLE}) {
        device->SetRenderState(off, 0);
    }
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    sceneOpen = true;
    state.linearFiltering = false;
    return true;
}

// Called before each draw because the blend mode lasts on the device. Additive draws add source
// times alpha to the target; the other mode mixes by alpha.
void D3DInterface::SetBlendMode(bool additive)
{
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

// Skips the device calls when the cached value already matches. The cache is updated even if a
// call failed.
void D3DInterface::SetFiltering(bool linear)
{
    D3DRuntimeState& state = D3DState();
    if (linear == state.linearFiltering) {
        return;
    }
    const char* step = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    CheckD3DResult(device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT), step);
    CheckD3DResult(device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT), step);
    CheckD3DResult(device->SetTextureStageState(0, D3DTSS_MIPFILTER, linear ? D3DTFP_POINT : D3DTFP_NONE), step);
    state.linearFiltering = linear;
}

// The first call makes the grid and registers the image. purged records whether the image's pixels
// had been let go, so they are released again once the upload is done.
bool D3DInterface::PrepareTextures(MemoryImage& image)
{
    bool purged = false;
    if (!image.textureData) {
        image.textureData = new TexturePieceGrid();
        purged = image.bitsReleased;
        // The guard's scope ends with the if block, so only the insertion runs under the lock.
        CriticalSectionGuard guard(MemoryImageRegistry::Instance().GetDisplayLock());
        texturedImages.insert(&image);
    }
    TexturePieceGrid& grid = *image.textureData;
    // The pieces are uploaded again when none were made (format 0) or when the size, the change
    // count or the texture flags differ from the ones last uploaded.
    if (grid.format == 0 || image.width != grid.imageWidth || image.height != grid.imageHeight ||
        image.bitsChangedCount != grid.changeCount || image.textureFlags != grid.textureFlags) {
        grid.Upload(image, device, directDraw);
    }
    if (purged) {
        image.ReleaseBits();
    }
    // True only when the grid holds textures in a known format.
    return grid.format != 0;
}

// Images without a grid are skipped; otherwise the grid is freed and the set entry is erased under
// the display lock.
void D3DInterface::RemoveImageTextures(MemoryImage& image)
{
    if (!image.textureData) {
        return;
    }
    delete image.textureData;
    image.textureData = nullptr;
    CriticalSectionGuard guard(MemoryImageRegistry::Instance().GetDisplayLock());
    texturedImages.erase(&image);
}

bool D3DInterface::ReadBackTextures(MemoryImage& image)
{
    const TexturePieceGrid* grid = image.textureData;
    // Reads back only when the textures reflect the image's current change count.
    if (!grid || grid->changeCount != image.bitsChangedCount) {
        return false;
    }
    return grid->ReadBack(image);
}

// Opens the scene before uploading, then sets the blend and filter modes for this draw.
bool D3DInterface::BeginTexturedDraw(MemoryImage& image, int additive, bool bilinear)
{
    if (!EnsureScene() || !PrepareTextures(image)) {
        return false;
    }
    SetBlendMode(additive != 0);
    SetFiltering(bilinear);
    return true;
}

void D3DInterface::Blit(MemoryImage& image, float x, float y, const Rect& sourceRect, const Color& color, int additive,
                        bool bilinear)
{
    if (BeginTexturedDraw(image, additive, bilinear)) {
        image.textureData->DrawAligned(device, x, y, sourceRect, color.ToPacked());
    }
}

// A pure translation with bilinear filtering always on.
void D3DInterface::BlitClipped(MemoryImage& image, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                               const Color& color, int additive)
{
    Matrix3 matrix;
    matrix.Translate(x, y);
    BlitTransformed(image, &clipRect, color, additive, sourceRect, matrix, true, 0, 0, false);
}

// Passes a null clip rectangle, so the mirrored image is drawn without clipping.
void D3DInterface::BlitMirror(MemoryImage& image, float x, float y, const Rect& sourceRect, const Color& color,
                              int additive, bool bilinear)
{
    Matrix3 matrix;
    matrix.Translate(-float(sourceRect.width), 0);
    matrix.Scale(-1, 1);
    matrix.Translate(x, y);
    BlitTransformed(image, nullptr, color, additive, sourceRect, matrix, bilinear, 0, 0, false);
}

// The scale is the destination size over the source size; for example, 200 over 100 gives 2. fast
// turns bilinear filtering off, and mirror negates the x scale after first shifting by the source
// width.
void D3DInterface::StretchBlit(MemoryImage& image, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                               const Color& color, int additive, bool fast, bool mirror)
{
    float scaleX = float(destRect.width) / float(sourceRect.width);
    float scaleY = float(destRect.height) / float(sourceRect.height);
    Matrix3 matrix;
    if (mirror) {
        matrix.Translate(-float(sourceRect.width), 0);
        scaleX = -scaleX;
    }
    matrix.Scale(scaleX, scaleY);
    matrix.Translate(float(destRect.x), float(destRect.y));
    BlitTransformed(image, &clipRect, color, additive, sourceRect, matrix, !fast, 0, 0, false);
}

// Rotates about (centerX, centerY) in source space, then places that centre at (centerX + x,
// centerY + y); the angle is narrowed to float.
void D3DInterface::BlitRotated(MemoryImage& image, float x, float y, const Rect& clipRect, const Color& color,
                               int additive, double angle, float centerX, float centerY, const Rect& sourceRect)
{
    Matrix3 matrix;
    matrix.Translate(-centerX, -centerY);
    matrix.Rotate(float(angle));
    matrix.Translate(centerX + x, centerY + y);
    BlitTransformed(image, &clipRect, color, additive, sourceRect, matrix, true, 0, 0, false);
}

// Every matrix-based blit ends here; the clip rectangle may be null.
void D3DInterface::BlitTransformed(MemoryImage& image, const Rect* clipRect, const Color& color, int additive,
                                   const Rect& sourceRect, const Matrix3& matrix, bool bilinear, float x, float y,
                                   bool centred)
{
    if (BeginTexturedDraw(image, additive, bilinear)) {
        image.textureData->DrawTransformed(device, matrix, sourceRect, color.ToPacked(), clipRect, x, y, centred);
    }
}

void D3DInterface::DrawTrianglesTextured(const TexVertex* vertices, int triangleCount, const Color& color, int additive,
                                         MemoryImage& image, float x, float y, bool bilinear)
{
    if (BeginTexturedDraw(image, additive, bilinear)) {
        image.textureData->DrawTriangles(device, vertices, triangleCount, color.ToPacked(), x, y);
    }
}

// Unbinds stage 0 first so an untextured primitive cannot sample the last image's texture.
void D3DInterface::DrawUntextured(uint32_t type, const D3DTLVERTEX* vertices, int count, const char* step)
{
    CheckD3DResult(device->SetTexture(0, nullptr), "SetTexture NULL");
    CheckD3DResult(device->DrawPrimitive(type, D3DFVF_TLVERTEX, vertices, uint32_t(count), 0), step);
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int additive)
{
    if (!EnsureScene()) {
        return;
    }
    SetBlendMode(additive != 0);
    uint32_t packed = color.ToPacked();
    // The third vertex lies half a pixel past (x2, y2) on both axes, so the strip adds a short
    // segment beyond the end point.
    const D3DTLVERTEX line[] = {PlainVertex(float(x1), float(y1), packed), PlainVertex(float(x2), float(y2), packed),
                                PlainVertex(float(x2 + 0.5), float(y2 + 0.5), packed)};
    // The OpenGL device lights the 2D display's pixels of the line, which hang on more than the floats.
    Platform::ExactLineEnds ends(x1, y1, x2, y2);
    DrawUntextured(D3DPT_LINESTRIP, line, 3, "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, int additive)
{
    if (!EnsureScene()) {
        return;
    }
    SetBlendMode(additive != 0);
    uint32_t packed = color.ToPacked();
    // Edges move half a pixel up and left. For example, {0, 0, 2, 3} spans -0.5 to 1.5 across and
    // -0.5 to 2.5 down; the strip goes top-left, bottom-left, top-right, bottom-right.
    float left = float(rect.x) - 0.5f;
    float top = float(rect.y) - 0.5f;
    float right = float(rect.x + rect.width) - 0.5f;
    float bottom = float(rect.y + rect.height) - 0.5f;
    const D3DTLVERTEX quad[] = {PlainVertex(left, top, packed), PlainVertex(left, bottom, packed),
                                PlainVertex(right, top, packed), PlainVertex(right, bottom, packed)};
    DrawUntextured(D3DPT_TRIANGLESTRIP, quad, 4, "DrawPrimitive (Rect)");
}

// count is the number of x, y pairs, so points holds 2 * count ints. Fewer than three points draws
// nothing, and the offsets are added before the conversion to float.
void D3DInterface::FillPolygon(const int* points, int count, const Rect* clipRect, const Color& color, int additive,
                               int offsetX, int offsetY)
{
    if (count <= 2 || !EnsureScene()) {
        return;
    }
    SetBlendMode(additive != 0);
    // The texture is unset here for both paths, since DrawClippedPolygon draws without unsetting
    // it.
    CheckD3DResult(device->SetTexture(0, nullptr), "SetTexture NULL");
    VertexList polygon;
    uint32_t packed = color.ToPacked();
    for (int i = 0; i < count; ++i) {
        polygon.Add(PlainVertex(float(points[i * 2] + offsetX), float(points[i * 2 + 1] + offsetY), packed));
    }
    if (clipRect) {
        DrawClippedPolygon(polygon, *clipRect, device);
        return;
    }
    CheckD3DResult(
        device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, polygon.Data(), uint32_t(polygon.Count()), 0),
        "DrawPrimitive (FillPoly)");
}

} // namespace Tolm
