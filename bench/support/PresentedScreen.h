// A display on SDL's dummy driver whose frames are drawn and presented as the main loop does: in 3D through
// our Direct3D on an off-screen OpenGL context, the window's pictures going into a texture there as the
// OpenGL presenter sends them to a graphics card (platform/OffscreenPresenter.h), or in 2D into the window
// surface. Frames report the bytes of pixels that crossed (platform/PixelTraffic.h) as counters per frame.
// Only one display lives at a time (the images know one display).
//
// The display is the application's own while it lives, and the pictures already loaded are handed to it:
// the game makes its display before it loads anything, so its pictures are the display's images, which
// an opaque or colour-keyed picture drawn untinted reaches as a surface (the backdrops and the windows),
// and its frames are drawn knowing they are 3D. When the display goes, the pictures keep their pixels in
// memory and draw as they did before it came.
#pragma once

#include "app/TolmAppBase.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/MemoryImageRegistry.h"
#include "platform/Direct3D.h"
#include "platform/DirectDrawSeam.h"
#include "platform/GlDevice.h"
#include "platform/OffscreenGlContext.h"
#include "platform/OffscreenPresenter.h"
#include "platform/PixelTraffic.h"
#include "platform/VideoSystem.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The frames a traffic row counts.
constexpr int TrafficFrames = 60;

class PresentedScreen
{
public:
    PresentedScreen(Tolm::TolmAppBase& app, Platform::SurfaceLayout layout, bool in3D) : app(app)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Platform::InitVideo();
        Platform::DirectDrawSeam::SetDesktop({1024, 768, layout, 60});
        window = Platform::Window::Create("Bench", {0, 0, app.width, app.height, false});
        if (in3D) {
            context = Platform::OffscreenGlContext::Create();
            backEnd = context ? Platform::GlBackEnd::Create(*context) : nullptr;
            std::unique_ptr<Platform::OffscreenPresenter> presenter =
                context ? Platform::OffscreenPresenter::Create(*context) : nullptr;
            if (!backEnd || !presenter || !window) {
                return;
            }
            Platform::Direct3DSeam::SetBackEnd(backEnd.get());
            window->UsePresenter(std::move(presenter));
        }
        app.autoEnable3D = false;
        app.display = std::make_unique<Tolm::DDInterface>(&app);
        display = app.display.get();
        display->is3D = in3D;
        ready = window && display->Init(window->Handle(), true) == Tolm::kResultOk && display->GetScreenImage();
        if (ready) {
            AdoptPictures();
        }
    }
    ~PresentedScreen()
    {
        app.display.reset();
        window.reset();
        backEnd.reset();
        Platform::Direct3DSeam::Reset();
        Platform::DirectDrawSeam::Reset();
    }
    PresentedScreen(const PresentedScreen&) = delete;
    PresentedScreen& operator=(const PresentedScreen&) = delete;

    bool Ready(benchmark::State& state) const
    {
        if (!ready) {
            state.SkipWithError("no display");
        }
        return ready;
    }

    Tolm::DDImage& Image() const { return *display->GetScreenImage(); }

    // The frames of `step`, each drawing into the screen image, presented; the bytes that crossed per
    // frame as counters. The first frames go uncounted: the pictures' textures are made then.
    template <typename Step>
    void Measure(benchmark::State& state, Step step)
    {
        using Platform::PixelTraffic::Transfer;
        constexpr int kFirstFrames = 3;
        for (int frame = 0; frame < kFirstFrames; ++frame) {
            step(Image());
            display->Redraw(nullptr);
        }
        Platform::PixelTraffic::Reset();
        for (auto _ : state) {
            step(Image());
            display->Redraw(nullptr);
        }
        const std::pair<const char*, Transfer> counted[] = {
            {"target_up", Transfer::TargetUpload}, {"texture_up", Transfer::TextureUpload},
            {"blit_up", Transfer::BlitUpload},     {"picture_up", Transfer::PictureUpload},
            {"read_back", Transfer::ReadBack},     {"window", Transfer::WindowUpdate},
        };
        for (const auto& [name, transfer] : counted) {
            state.counters[name] =
                benchmark::Counter(double(Platform::PixelTraffic::Bytes(transfer)), benchmark::Counter::kAvgIterations);
        }
        state.counters["uploaded"] =
            benchmark::Counter(double(Platform::PixelTraffic::Uploaded()), benchmark::Counter::kAvgIterations);
    }

private:
    // Every surface image made before the display, as if it had been loaded after.
    void AdoptPictures()
    {
        std::vector<Tolm::DDImage*> pictures;
        Tolm::MemoryImageRegistry::Instance().ForEachMemoryImage([&pictures](Tolm::MemoryImage& image) {
            auto* picture = dynamic_cast<Tolm::DDImage*>(&image);
            if (picture && !picture->display && !picture->attached) {
                pictures.push_back(picture);
            }
        });
        for (Tolm::DDImage* picture : pictures) {
            picture->display = display;
            display->AddImage(picture);
        }
    }

    Tolm::TolmAppBase& app;
    std::unique_ptr<Platform::OffscreenGlContext> context;
    std::unique_ptr<Platform::GlBackEnd> backEnd;
    std::unique_ptr<Platform::Window> window;
    Tolm::DDInterface* display = nullptr;
    bool ready = false;
};

// The case's two rows, `ours_3d` and `ours_2d`, each measuring TrafficFrames frames of `measure(state, in3D)`.
template <typename Measure>
void AddTrafficSides(const std::string& name, Measure measure)
{
    for (bool in3D : {true, false}) {
        benchmark::RegisterBenchmark((name + (in3D ? "/ours_3d" : "/ours_2d")).c_str(),
                                     [measure, in3D](benchmark::State& state) { measure(state, in3D); })
            ->Iterations(TrafficFrames)
            ->Unit(benchmark::kMillisecond);
    }
}
