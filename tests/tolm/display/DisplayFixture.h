// A display on SDL's dummy driver: an application that is never started (800 x 600, no capability test),
// a window for it, our DirectDraw on a pretended desktop, and the debugger output collected. Everything
// is put back afterwards, and no surface may outlive the test.
#pragma once

#include "app/TolmAppBase.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/TexturePieceGrid.h"
#include "platform/DebugOutput.h"
#include "platform/Direct3D.h"
#include "platform/DirectDrawSeam.h"
#include "platform/GlDevice.h"
#include "platform/Library.h"
#include "platform/MessagePump.h"
#include "platform/OffscreenGlContext.h"
#include "platform/ScreenPresenter.h"
#include "platform/Window.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

class CollectedOutput : public Platform::DebugOutputSink
{
public:
    void Write(const std::string& text) override { lines += text; }
    std::string lines;
};

class DisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_TRUE(Platform::InitVideo());
        Platform::DirectDrawSeam::Reset();
        Platform::DirectDrawSeam::SetDesktop({1024, 768, Platform::SurfaceLayout::Xrgb8888, 60});
        Platform::SetDebugOutputSink(&output);
        baselineSurfaces = Platform::DirectDrawSeam::LiveSurfaceCount();
        MakeApp();
    }
    void TearDown() override
    {
        display.reset();
        app.reset();
        window.reset();
        Platform::SetDebugOutputSink(nullptr);
        EXPECT_EQ(Platform::DirectDrawSeam::LiveSurfaceCount(), baselineSurfaces) << "a surface was left alive";
        EXPECT_EQ(Platform::DirectDrawSeam::CanaryViolations(), 0);
        Platform::DirectDrawSeam::Reset();
        Platform::InstallDefaultLibraries();
        Platform::MessagePump::Main().DiscardPending();
    }

    // A new application with its display; the library table as it stands is what it loads.
    void MakeApp()
    {
        display.reset();
        app.reset();
        app = std::make_unique<Tolm::TolmAppBase>();
        app->width = 800;
        app->height = 600;
        app->autoEnable3D = false;
        display = std::make_unique<Tolm::DDInterface>(app.get());
    }

    // The window the display is set up on: an 800 x 600 window at (100, 50), or the full-screen one.
    Platform::WindowHandle MakeWindow(bool fullScreen)
    {
        window.reset();
        window = Platform::Window::Create("Display", {100, 50, 800, 600, fullScreen});
        return window ? window->Handle() : 0;
    }

    int InitWindowed() { return display->Init(MakeWindow(false), true); }
    int InitFullScreen() { return display->Init(MakeWindow(true), false); }

    CollectedOutput output;
    int baselineSurfaces = 0;
    std::unique_ptr<Platform::Window> window;
    std::unique_ptr<Tolm::TolmAppBase> app;
    std::unique_ptr<Tolm::DDInterface> display;
};

// The display drawing in 3D through a Direct3D back end of the test's, its settings in a folder of its own
// (a failing Direct3D call writes there). The 3D path's process-wide state is put back afterwards.
class Display3DTest : public DisplayTest
{
protected:
    // The window shows its pictures through `presenter` when one is given.
    void Start3D(Platform::Direct3DBackEnd& backEnd, std::unique_ptr<Platform::ScreenPresenter> presenter = nullptr)
    {
        setenv("XDG_CONFIG_HOME", settings.Path().c_str(), 1);
        app->registryKey = "Tarvel Studio\\Quendara";
        Platform::Direct3DSeam::SetBackEnd(&backEnd);
        display->is3D = true;
        Platform::WindowHandle handle = MakeWindow(false);
        if (presenter && window) {
            window->UsePresenter(std::move(presenter));
        }
        ASSERT_EQ(display->Init(handle, true), Tolm::kResultOk) << display->errorText;
    }
    void TearDown() override
    {
        DisplayTest::TearDown();
        Platform::Direct3DSeam::Reset();
        Tolm::D3DState() = Tolm::D3DRuntimeState();
        Tolm::GetTextureLimits().Reset();
        Tolm::GetTextureLimits().supportedFormats = 0;
        unsetenv("XDG_CONFIG_HOME");
    }

    TempFolder settings;
};

// The 3D display on Mesa's off-screen OpenGL context: our Direct3D draws there, and the window shows its
// pictures through MakePresenter's presenter, or its own when that gives none.
class OffscreenDisplay3DTest : public Display3DTest
{
protected:
    void SetUp() override
    {
        Display3DTest::SetUp();
        context = Platform::OffscreenGlContext::Create();
        ASSERT_TRUE(context) << "Mesa gives no off-screen OpenGL 3.3 context";
        backEnd = Platform::GlBackEnd::Create(*context);
        ASSERT_TRUE(backEnd);
        ASSERT_NO_FATAL_FAILURE(Start3D(*backEnd, MakePresenter()));
    }
    void TearDown() override
    {
        Display3DTest::TearDown();
        backEnd.reset();
        context.reset();
    }
    virtual std::unique_ptr<Platform::ScreenPresenter> MakePresenter() { return nullptr; }

    std::unique_ptr<Platform::OffscreenGlContext> context;
    std::unique_ptr<Platform::GlBackEnd> backEnd;
};
