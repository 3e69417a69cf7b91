// Benchmarks are named "case/side" (bench/README.md), so that bench/report.py puts each case in a row and
// each side in a column. A whole frame has five sides: ours into the memory image and into the display's
// screen image in each layout, and SDL2 and pixman playing its recording.
#pragma once

#include "platform/SurfaceLayout.h"

#include <benchmark/benchmark.h>
#include <string>

template <typename Function, typename... Arguments>
void AddMicroseconds(const std::string& name, Function function, Arguments... arguments)
{
    benchmark::RegisterBenchmark(name.c_str(), function, arguments...)->Unit(benchmark::kMicrosecond);
}

template <typename Ours, typename OnSurface, typename Scene>
void AddOurSides(const std::string& frame, Ours ours, OnSurface onSurface, Scene scene)
{
    AddMicroseconds(frame + "/ours", ours, scene);
    AddMicroseconds(frame + "/ours_x888", onSurface, scene, Platform::SurfaceLayout::Xrgb8888);
    AddMicroseconds(frame + "/ours_565", onSurface, scene, Platform::SurfaceLayout::Rgb565);
}

template <typename Ours, typename OnSurface, typename Sdl, typename Pixman, typename Scene>
void AddFrameSides(const std::string& frame, Ours ours, OnSurface onSurface, Sdl sdl, Pixman pixman, Scene scene)
{
    AddOurSides(frame, ours, onSurface, scene);
    AddMicroseconds(frame + "/sdl2", sdl, scene);
    AddMicroseconds(frame + "/pixman", pixman, scene);
}
