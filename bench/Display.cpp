// Our DirectDraw side by side with SDL2 on the same pixels: presenting 800 x 600 frames from a 5-6-5 and
// an x8-8-8 surface (two frames of noise in turn, so that every frame changes everywhere, as a busy
// board's nearly does) into a window at the picture's size, in full screen on a 1920 x 1080 desktop
// (scaled to 1440 x 1080 between black bands) and at three times its size (our presenter against SDL2's
// own window-surface path doing the same work: the same blit or nearest scaling into the window's pixels,
// the bands painted once, the same rectangle sent to the desktop), and the surface blit copying (against
// SDL_BlitSurface and row copies), skipping a colour key (against SDL_BlitSurface with a colour key) and
// stretching 400 x 300 to 800 x 600 (against SDL_BlitScaled). Read the figures as ratios.
//
// The presents run on the video driver the environment gives: under an X server (xvfb-run) with its
// shared-memory images, on SDL's dummy driver into memory. Neither waits for the refresh.
#include "platform/DirectDraw.h"
#include "platform/ScreenPresenter.h"
#include "platform/VideoSystem.h"
#include "platform/Window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>
#include <string>

using namespace Platform;

namespace {

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;

struct SurfaceDeleter
{
    void operator()(IDirectDrawSurface7* surface) const { surface->Release(); }
};
using SurfaceHandle = std::unique_ptr<IDirectDrawSurface7, SurfaceDeleter>;

struct SdlSurfaceDeleter
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

uint32_t SdlFormatOf(SurfaceLayout layout)
{
    return layout == SurfaceLayout::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

// Noise, with a quarter of the pixels set to the key value 0 for the keyed cases.
void FillNoise(IDirectDrawSurface7* surface, uint32_t seed)
{
    std::mt19937 random(seed);
    DDSURFACEDESC2 desc;
    surface->Lock(nullptr, &desc, DDLOCK_WAIT);
    int bytes = int(desc.pixelFormat.rgbBitCount / 8);
    for (uint32_t y = 0; y < desc.height; ++y) {
        auto* row = static_cast<uint8_t*>(desc.surface) + std::ptrdiff_t(y) * desc.pitch;
        for (uint32_t x = 0; x < desc.width; ++x) {
            uint32_t value = random() % 4 == 0 ? 0 : random() & 0x00FFFFFF;
            std::memcpy(row + x * uint32_t(bytes), &value, std::size_t(bytes));
        }
    }
    surface->Unlock(nullptr);
}

// A source and a destination surface of one layout on their own DirectDraw object, filled with noise, and
// the same pixels as SDL surfaces (no copy). For the stretches the source is half as wide and high.
class Scene
{
public:
    Scene(SurfaceLayout layout, bool halvedSource)
    {
        IDirectDraw7::Create(&directDraw);
        int divisor = halvedSource ? 2 : 1;
        source = Make(FrameWidth / divisor, FrameHeight / divisor, layout, 1);
        dest = Make(FrameWidth, FrameHeight, layout, 2);
        from = Wrap(source.get());
        to = Wrap(dest.get());
    }
    ~Scene()
    {
        source.reset();
        dest.reset();
        directDraw->Release();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SurfaceHandle source;
    SurfaceHandle dest;
    SdlSurface from;
    SdlSurface to;

private:
    SurfaceHandle Make(int width, int height, SurfaceLayout layout, uint32_t seed)
    {
        DDSURFACEDESC2 desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = uint32_t(width);
        desc.height = uint32_t(height);
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        desc.pixelFormat = PixelFormatOf(layout);
        IDirectDrawSurface7* surface = nullptr;
        directDraw->CreateSurface(&desc, &surface);
        FillNoise(surface, seed);
        return SurfaceHandle(surface);
    }

    static SdlSurface Wrap(IDirectDrawSurface7* surface)
    {
        DDSURFACEDESC2 desc;
        surface->Lock(nullptr, &desc, DDLOCK_WAIT);
        void* pixels = desc.surface;
        surface->Unlock(nullptr);
        uint32_t format = SdlFormatOf(surface->Layout());
        return SdlSurface(SDL_CreateRGBSurfaceWithFormatFrom(pixels, int(desc.width), int(desc.height),
                                                             int(SDL_BITSPERPIXEL(format)), desc.pitch, format));
    }

    IDirectDraw7* directDraw = nullptr;
};

// One draw of the scene per iteration, each counting the frame's pixels.
template <typename Draw>
void Measure(benchmark::State& state, Scene& scene, Draw draw)
{
    for (auto _ : state) {
        draw(scene);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FrameWidth * FrameHeight);
}

void BltCopy(benchmark::State& state, SurfaceLayout layout)
{
    Scene scene(layout, false);
    Measure(state, scene, [](Scene& s) { s.dest->Blt(nullptr, s.source.get(), nullptr, DDBLT_WAIT, nullptr); });
}

void SdlCopy(benchmark::State& state, SurfaceLayout layout)
{
    Scene scene(layout, false);
    Measure(state, scene, [](Scene& s) { SDL_BlitSurface(s.from.get(), nullptr, s.to.get(), nullptr); });
}

void RowCopies(benchmark::State& state, SurfaceLayout layout)
{
    Scene scene(layout, false);
    std::size_t rowBytes = std::size_t(FrameWidth) * std::size_t(BytesPerPixel(layout));
    Measure(state, scene, [rowBytes](Scene& s) {
        for (int y = 0; y < FrameHeight; ++y) {
            std::memcpy(static_cast<uint8_t*>(s.to->pixels) + std::ptrdiff_t(y) * s.to->pitch,
                        static_cast<const uint8_t*>(s.from->pixels) + std::ptrdiff_t(y) * s.from->pitch, rowBytes);
        }
    });
}

void BltKeyed(benchmark::State& state, SurfaceLayout layout)
{
    Scene scene(layout, false);
    DDCOLORKEY key{0, 0};
    scene.source->SetColorKey(DDCKEY_SRCBLT, &key);
    Measure(state, scene,
            [](Scene& s) { s.dest->Blt(nullptr, s.source.get(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr); });
}

void SdlKeyed(benchmark::State& state, SurfaceLayout layout)
{
    Scene scene(layout, false);
    SDL_SetColorKey(scene.from.get(), SDL_TRUE, 0);
    Measure(state, scene, [](Scene& s) { SDL_BlitSurface(s.from.get(), nullptr, s.to.get(), nullptr); });
}

void BltStretch(benchmark::State& state, SurfaceLayout layout)
{
    Scene scene(layout, true);
    Measure(state, scene, [](Scene& s) { s.dest->Blt(nullptr, s.source.get(), nullptr, DDBLT_WAIT, nullptr); });
}

void SdlStretch(benchmark::State& state, SurfaceLayout layout)
{
    Scene scene(layout, true);
    Measure(state, scene, [](Scene& s) { SDL_BlitScaled(s.from.get(), nullptr, s.to.get(), nullptr); });
}

// The window sizes a frame is presented into, and where the picture lands in each.
struct PresentSize
{
    const char* name;
    int windowWidth;
    int windowHeight;
    ScreenRect place;
};

constexpr PresentSize kPresentSizes[] = {
    {"1x", FrameWidth, FrameHeight, {0, 0, FrameWidth, FrameHeight}},
    {"fullscreen_1080p", 1920, 1080, {240, 0, 1440, 1080}},
    {"3x", 3 * FrameWidth, 3 * FrameHeight, {0, 0, 3 * FrameWidth, 3 * FrameHeight}},
};

std::unique_ptr<Window> PresentWindow(const PresentSize& size)
{
    if (!InitVideo()) {
        return nullptr;
    }
    return Window::Create("Present", {0, 0, size.windowWidth, size.windowHeight, false});
}

void PresentOurs(benchmark::State& state, SurfaceLayout layout, const PresentSize& size)
{
    std::unique_ptr<Window> window = PresentWindow(size);
    ScreenPresenter* presenter = window ? window->Presenter() : nullptr;
    if (!presenter) {
        state.SkipWithError("no window to present in");
        return;
    }
    Scene scene(layout, false);
    auto pictureOf = [&](const SdlSurface& surface) {
        return PresentedPicture{
            static_cast<const uint8_t*>(surface->pixels), surface->pitch, FrameWidth, FrameHeight, layout, nullptr};
    };
    const PresentedPicture pictures[2] = {pictureOf(scene.from), pictureOf(scene.to)};
    std::string error;
    // A frame before the timing, as SDL's side paints its window once first: the first present into a new
    // window touches the window's pixels for the first time, which on a virtual machine can cost a hundred
    // times a present, and a benchmark whose first round runs long is timed on that round alone.
    presenter->Present(pictures[1], {0, 0, FrameWidth, FrameHeight}, size.place, false, error);
    int frame = 0;
    Measure(state, scene, [&](Scene&) {
        presenter->Present(pictures[frame++ % 2], {0, 0, FrameWidth, FrameHeight}, size.place, false, error);
    });
    state.SetLabel(presenter->UsesOpenGL() ? "OpenGL" : "window surface");
}

// SDL's window surface as an SDL program would use it: the bands black once, then per frame the blit (or
// nearest scaling) into the picture's place and that rectangle sent to the desktop.
void PresentSdlWindowSurface(benchmark::State& state, SurfaceLayout layout, const PresentSize& size)
{
    std::unique_ptr<Window> window = PresentWindow(size);
    SDL_Surface* shown = window ? SDL_GetWindowSurface(window->SdlWindow()) : nullptr;
    if (!shown) {
        state.SkipWithError("no window surface");
        return;
    }
    SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window->SdlWindow());
    Scene scene(layout, false);
    SDL_Rect into{size.place.x, size.place.y, size.place.width, size.place.height};
    bool sameSize = into.w == FrameWidth && into.h == FrameHeight;
    int frame = 0;
    Measure(state, scene, [&](Scene& s) {
        SDL_Rect place = into;
        SDL_Surface* picture = frame++ % 2 == 0 ? s.from.get() : s.to.get();
        if (sameSize) {
            SDL_BlitSurface(picture, nullptr, shown, &place);
        } else {
            SDL_BlitScaled(picture, nullptr, shown, &place);
        }
        SDL_UpdateWindowSurfaceRects(window->SdlWindow(), &into, 1);
    });
    state.SetLabel("window surface");
}

int RegisterAll()
{
    struct Entry
    {
        const char* name;
        void (*function)(benchmark::State&, SurfaceLayout);
    };
    const Entry entries[] = {
        {"copy/ours", BltCopy},          {"copy/sdl2", SdlCopy},   {"copy/rows", RowCopies},
        {"keyed/ours", BltKeyed},        {"keyed/sdl2", SdlKeyed}, {"stretch_2x/ours", BltStretch},
        {"stretch_2x/sdl2", SdlStretch},
    };
    struct PresentEntry
    {
        const char* name;
        void (*function)(benchmark::State&, SurfaceLayout, const PresentSize&);
    };
    const PresentEntry presents[] = {
        {"present/ours", PresentOurs},
        {"present/sdl2_window_surface", PresentSdlWindowSurface},
    };
    for (SurfaceLayout layout : {SurfaceLayout::Rgb565, SurfaceLayout::Xrgb8888}) {
        const char* suffix = layout == SurfaceLayout::Rgb565 ? "/565" : "/x888";
        for (const PresentSize& size : kPresentSizes) {
            for (const PresentEntry& present : presents) {
                benchmark::RegisterBenchmark((std::string(present.name) + "/" + size.name + suffix).c_str(),
                                             present.function, layout, size)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
        for (const Entry& entry : entries) {
            benchmark::RegisterBenchmark((std::string(entry.name) + suffix).c_str(), entry.function, layout)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

const int registered = RegisterAll();

} // namespace
