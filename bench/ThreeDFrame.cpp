// One busy frame through the display: an 800 x 600 backdrop, 200 soft 64 x 64 sprites and 800 turned 16 x 16
// particles added, drawn and presented (the present included) by the 3D path on Mesa's llvmpipe (an
// off-screen context) and by the software path on 5-6-5 and x8-8-8 surfaces. Beside them, as references:
// the same quads handed to the device in one triangle list, the same quads drawn by SDL2's
// SDL_RenderGeometry on its software renderer, and the per-frame read-back of the drawn surface alone.
// Times are wall-clock; the CPU column is the whole process's, llvmpipe's drawing threads included.
// Read the figures as ratios.
#include "app/TolmAppBase.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/Direct3D.h"
#include "platform/DirectDrawSeam.h"
#include "platform/GlDevice.h"
#include "platform/OffscreenGlContext.h"
#include "platform/VideoSystem.h"
#include "platform/Window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace Tolm;
using Platform::SurfaceLayout;

namespace {

// The frame's size: the display, the window and the backdrop all use these, and the sprite and
// particle position formulas are chosen to stay inside them.
constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;
constexpr int Sprites = 200;
constexpr int Particles = 800;

// Builds a seeded picture: random RGB in each pixel and, when soft, an alpha that fades a disc
// over its last 6 pixels and is 0 beyond the disc. A fixed seed makes every run draw the same
// pixels.
std::unique_ptr<MemoryImage> Picture(int width, int height, uint32_t seed, bool soft)
{
    std::mt19937 random(seed);
    auto image = std::make_unique<MemoryImage>();
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = x - (width - 1) / 2.0;
            double dy = y - (height - 1) / 2.0;
            double edge = width / 2.0 - std::sqrt(dx * dx + dy * dy);
            // The soft ramp is edge * 42. For a 64-wide picture at (0, 31): dx = -31.5, dy = -0.5,
            // so the distance is about 31.504, edge is about 0.496 and alpha is 20. Pixels outside
            // the disc, including the corners, are 0, and the ramp tops out just under 252 before
            // edge reaches 6 and gives 255.
            uint32_t alpha = !soft ? 255 : edge <= 0 ? 0 : edge >= 6 ? 255 : uint32_t(edge * 42);
            bits[y * width + x] = alpha << 24 | (random() & 0x00FFFFFF);
        }
    }
    // Called once after all writes through the pointer from GetBits, before the picture is handed
    // out for drawing.
    image->NoteBitsChanged();
    return image;
}

// A display on SDL's dummy driver, drawing in 3D through an off-screen OpenGL context or in software.
class Stage
{
public:
    Stage(SurfaceLayout layout, bool in3D)
    {
        // The final 0 leaves any SDL_VIDEODRIVER already set in the environment in place, so the
        // dummy driver is only a default.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Platform::InitVideo();
        // The desktop's layout is what separates the x8-8-8 and 5-6-5 runs of the same frame.
        Platform::DirectDrawSeam::SetDesktop({1024, 768, layout, 60});
        if (in3D) {
            context = Platform::OffscreenGlContext::Create();
            // If no off-screen context can be made, backEnd stays null, and this leaves ready
            // false below.
            backEnd = context ? Platform::GlBackEnd::Create(*context) : nullptr;
            Platform::Direct3DSeam::SetBackEnd(backEnd.get());
        }
        app = std::make_unique<TolmAppBase>();
        app->width = FrameWidth;
        app->height = FrameHeight;
        app->autoEnable3D = false;
        display = std::make_unique<DDInterface>(app.get());
        display->is3D = in3D;
        window = Platform::Window::Create("Bench", {0, 0, FrameWidth, FrameHeight, false});
        // ready needs a window, a back end when drawing in 3D, and a successful Init. The pictures
        // below are built even when it is false.
        ready = window && (!in3D || backEnd) && display->Init(window->Handle(), true) == kResultOk;
        backdrop = Picture(FrameWidth, FrameHeight, 1, false);
        sprite = Picture(64, 64, 2, true);
        particle = Picture(16, 16, 3, true);
    }
    // Teardown order: the images and display go before the app, the window and the back end. The
    // seams are reset last, so neither keeps the raw back-end pointer given to SetBackEnd. context
    // is declared first, so as a member it is destroyed after everything here, outliving the back
    // end made from it.
    ~Stage()
    {
        backdrop.reset();
        sprite.reset();
        particle.reset();
        display.reset();
        app.reset();
        window.reset();
        backEnd.reset();
        Platform::Direct3DSeam::Reset();
        Platform::DirectDrawSeam::Reset();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    void DrawFrame(int frame)
    {
        DDImage& screen = *display->GetScreenImage();
        // Drawing goes ahead even if the lock fails; only the unlock depends on it.
        bool locked = screen.LockSurface();
        Graphics g(&screen);
        g.DrawImage(backdrop.get(), 0, 0);
        for (int i = 0; i < Sprites; ++i) {
            // x is taken modulo 736, so a 64-wide sprite ends by pixel 799; y modulo 536 ends by
            // 599. Adding frame moves each sprite one pixel right per frame, wrapping at 736.
            g.DrawImageF(sprite.get(), float((i * 37 + frame) % 736), float((i * 53) % 536));
        }
        g.SetDrawMode(DrawModeAdditive);
        for (int i = 0; i < Particles; ++i) {
            // Same scheme for 16 x 16 particles: x modulo 780 and y modulo 580 keep them on
            // screen. Each turns by i * 0.1 about (8, 8), its own centre.
            g.DrawImageRotatedF(particle.get(), float((i * 29 + frame) % 780), float((i * 41) % 580), i * 0.1, 8, 8);
        }
        if (locked) {
            screen.UnlockSurface();
        }
        // The present is part of every timed frame.
        display->Redraw(nullptr);
    }

    bool ready = false;
    std::unique_ptr<Platform::OffscreenGlContext> context;
    std::unique_ptr<Platform::GlBackEnd> backEnd;
    std::unique_ptr<TolmAppBase> app;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<Platform::Window> window;
    std::unique_ptr<MemoryImage> backdrop;
    std::unique_ptr<MemoryImage> sprite;
    std::unique_ptr<MemoryImage> particle;
};

void Frame(benchmark::State& state, SurfaceLayout layout, bool in3D)
{
    Stage stage(layout, in3D);
    if (!stage.ready) {
        state.SkipWithError("no display");
        return;
    }
    // A frame before the timing, as the game has drawn many: llvmpipe compiles its shaders then.
    int frame = 0;
    // frame keeps counting through the timed loop, so no two frames are drawn at the same
    // positions.
    stage.DrawFrame(frame++);
    for (auto _ : state) {
        stage.DrawFrame(frame++);
    }
}

void BM_Frame3D_x888(benchmark::State& state)
{
    Frame(state, SurfaceLayout::Xrgb8888, true);
}
void BM_Frame3D_565(benchmark::State& state)
{
    Frame(state, SurfaceLayout::Rgb565, true);
}
void BM_FrameSoftware_x888(benchmark::State& state)
{
    Frame(state, SurfaceLayout::Xrgb8888, false);
}
void BM_FrameSoftware_565(benchmark::State& state)
{
    Frame(state, SurfaceLayout::Rgb565, false);
}

// The frame's quads (backdrop, sprites, particles) in one triangle list with one texture, read back.
void BM_OneBatchReference_x888(benchmark::State& state)
{
    Stage stage(SurfaceLayout::Xrgb8888, true);
    if (!stage.ready) {
        state.SkipWithError("no display");
        return;
    }
    // The device is used directly, bypassing Graphics, so only the raw batch is timed.
    Platform::IDirect3DDevice7* device = stage.display->d3d->Device();
    std::vector<Platform::D3DTLVERTEX> vertices;
    auto quad = [&](float x, float y, float size) {
        Platform::D3DTLVERTEX corners[4];
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k picks the right edge and bit 1 the bottom edge. The -0.5 shift lines
            // pixel centres up with texel centres, as Direct3D 7 expects for pre-transformed
            // vertices.
            corners[k].sx = x + (k & 1 ? size : 0) - 0.5f;
            corners[k].sy = y + (k & 2 ? size : 0) - 0.5f;
            corners[k].color = 0xFFFFFFFF;
            corners[k].tu = k & 1 ? 1.0f : 0.0f;
            corners[k].tv = k & 2 ? 1.0f : 0.0f;
        }
        // Two triangles per quad, (0,1,2) and (1,3,2), both sharing the 1-2 diagonal. Vertices are
        // repeated, not indexed, so the list holds 6 per quad.
        for (int k : {0, 1, 2, 1, 3, 2}) {
            vertices.push_back(corners[k]);
        }
    };
    // One backdrop quad plus 1000 sprite and particle quads give 6006 vertices. They are built
    // once and, unlike the real frame, don't move or turn.
    quad(0, 0, 800);
    for (int i = 0; i < Sprites + Particles; ++i) {
        quad(float((i * 37) % 736), float((i * 53) % 536), i < Sprites ? 64.0f : 16.0f);
    }
    Platform::DDSURFACEDESC2 desc;
    const auto draw = [&] {
        stage.display->d3d->EnsureScene();
        stage.display->d3d->PrepareTextures(*stage.sprite);
        device->DrawPrimitive(Platform::D3DPT_TRIANGLELIST, Platform::D3DFVF_TLVERTEX, vertices.data(),
                              uint32_t(vertices.size()), 0);
        stage.display->d3d->Flush();
        // The read-only lock brings the drawn surface back to memory; this is the cost a present
        // pays in the 3D path.
        stage.display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT | Platform::DDLOCK_READONLY);
        stage.display->drawSurface->Unlock(nullptr);
    };
    draw();
    for (auto _ : state) {
        draw();
    }
}

// The frame's quads through SDL2: one SDL_RenderGeometry call per picture (backdrop copied, sprites
// blended, turned particles added) on SDL's software renderer over an x8-8-8 surface.
class GeometryFrame
{
public:
    GeometryFrame()
    {
        // The target is the x8-8-8 surface the software renderer draws into.
        target = SDL_CreateRGBSurfaceWithFormat(0, FrameWidth, FrameHeight, 32, SDL_PIXELFORMAT_RGB888);
        renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
        if (renderer) {
            // The temporary picture from Picture lives until the end of this statement, long
            // enough for Texture to upload its pixels.
            backdrop = Texture(*Picture(FrameWidth, FrameHeight, 1, false), SDL_BLENDMODE_NONE);
            sprite = Texture(*Picture(64, 64, 2, true), SDL_BLENDMODE_BLEND);
            particle = Texture(*Picture(16, 16, 3, true), SDL_BLENDMODE_ADD);
        }
    }
    ~GeometryFrame()
    {
        // Textures are destroyed before the renderer that created them. Any that failed are null
        // and skipped.
        for (SDL_Texture* texture : {backdrop, sprite, particle}) {
            if (texture) {
                SDL_DestroyTexture(texture);
            }
        }
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        SDL_FreeSurface(target);
    }
    GeometryFrame(const GeometryFrame&) = delete;
    GeometryFrame& operator=(const GeometryFrame&) = delete;

    // All three textures exist only if the surface and renderer were made too, so this one check
    // covers the whole setup.
    bool Ready() const { return backdrop && sprite && particle; }

    void Draw(int frame)
    {
        // Clearing here discards anything left over, so each Render call submits only its own
        // picture's quads.
        Clear();
        AddQuad(0, 0, FrameWidth, FrameHeight, 0);
        Render(backdrop);
        for (int i = 0; i < Sprites; ++i) {
            AddQuad(float((i * 37 + frame) % 736), float((i * 53) % 536), 64, 64, 0);
        }
        Render(sprite);
        for (int i = 0; i < Particles; ++i) {
            AddQuad(float((i * 29 + frame) % 780), float((i * 41) % 580), 16, 16, i * 0.1);
        }
        Render(particle);
        SDL_RenderPresent(renderer);
    }

private:
    SDL_Texture* Texture(MemoryImage& image, SDL_BlendMode mode)
    {
        // The pixel rows are uploaded with a pitch of width * 4, four bytes per ARGB pixel.
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        if (texture) {
            SDL_UpdateTexture(texture, nullptr, image.GetBits(), image.width * 4);
            SDL_SetTextureBlendMode(texture, mode);
        }
        return texture;
    }
    void Clear()
    {
        vertices.clear();
        indices.clear();
    }
    // A quad turned by the angle about its centre.
    void AddQuad(float x, float y, float width, float height, double angle)
    {
        float cosine = float(std::cos(angle));
        float sine = float(std::sin(angle));
        float centreX = x + width / 2;
        float centreY = y + height / 2;
        // Indices are offset by the vertices already queued, so quads added between renders index
        // their own corners.
        int first = int(vertices.size());
        for (int k = 0; k < 4; ++k) {
            float dx = (k & 1 ? width : 0) - width / 2;
            float dy = (k & 2 ? height : 0) - height / 2;
            SDL_Vertex vertex{};
            // Each corner's offset from the centre is rotated. With angle 0, a 16 x 16 quad at
            // (10, 20) has centre (18, 28), and corner 3 has offset (8, 8), so it lands at (26,
            // 36).
            vertex.position = {centreX + dx * cosine - dy * sine, centreY + dx * sine + dy * cosine};
            vertex.color = {255, 255, 255, 255};
            vertex.tex_coord = {k & 1 ? 1.0f : 0.0f, k & 2 ? 1.0f : 0.0f};
            vertices.push_back(vertex);
        }
        for (int k : {0, 1, 2, 1, 3, 2}) {
            indices.push_back(first + k);
        }
    }
    void Render(SDL_Texture* texture)
    {
        // One geometry call per texture, then the queue is emptied for the next picture.
        SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        Clear();
    }

    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* backdrop = nullptr;
    SDL_Texture* sprite = nullptr;
    SDL_Texture* particle = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

void BM_RenderGeometryReference_x888(benchmark::State& state)
{
    GeometryFrame geometry;
    if (!geometry.Ready()) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    int frame = 0;
    geometry.Draw(frame++);
    for (auto _ : state) {
        geometry.Draw(frame++);
    }
}

// What every 3D frame pays to bring the drawn picture back into memory for the present.
void BM_ReadBackOnly_x888(benchmark::State& state)
{
    Stage stage(SurfaceLayout::Xrgb8888, true);
    if (!stage.ready) {
        state.SkipWithError("no display");
        return;
    }
    Platform::DDSURFACEDESC2 desc;
    const auto readBack = [&] {
        stage.display->d3d->EnsureScene();
        // A one-pixel fill keeps the drawing work near nothing, so what remains is mostly the
        // flush and the read-only lock that follow.
        stage.display->GetScreenImage()->FillRect(Rect(0, 0, 1, 1), Color::White, 0);
        stage.display->d3d->Flush();
        stage.display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT | Platform::DDLOCK_READONLY);
        stage.display->drawSurface->Unlock(nullptr);
    };
    readBack();
    for (auto _ : state) {
        readBack();
    }
}

// Names are "frame/side"; the 3D and the software frames are rows of their own, each beside the
// references drawing as it does.
int RegisterAll()
{
    // The function pointers take only the state, so each picks its layout and path inside its own
    // wrapper.
    const std::pair<const char*, void (*)(benchmark::State&)> entries[] = {
        {"frame_3d/ours", BM_Frame3D_x888},
        {"frame_3d/ours_565", BM_Frame3D_565},
        {"frame_3d/one_triangle_list", BM_OneBatchReference_x888},
        {"frame_3d/read_back_only", BM_ReadBackOnly_x888},
        {"frame_software/ours", BM_FrameSoftware_x888},
        {"frame_software/ours_565", BM_FrameSoftware_565},
        {"frame_software/sdl2_render_geometry", BM_RenderGeometryReference_x888},
    };
    for (const auto& [name, function] : entries) {
        // Every entry reports milliseconds of wall-clock time, with CPU time measured across the
        // whole process.
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    }
    return 0;
}

// Static initialisation runs RegisterAll before the benchmark library lists its benchmarks. The
// returned value is never read.
const int registered = RegisterAll();

} // namespace
