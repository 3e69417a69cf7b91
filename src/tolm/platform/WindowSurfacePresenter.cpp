#include "platform/WindowSurfacePresenter.h"

#include "platform/ScaleKernels.h"

#include <SDL.h>
#include <memory>

namespace Platform {

namespace {

// SDL's name for the layout; 0 where the picture must be converted first.
uint32_t SdlFormatOf(SurfaceLayout layout)
{
    switch (layout) {
    case SurfaceLayout::Rgb565:
        return SDL_PIXELFORMAT_RGB565;
    case SurfaceLayout::Rgb555:
        return SDL_PIXELFORMAT_RGB555;
    case SurfaceLayout::Xrgb8888:
        return SDL_PIXELFORMAT_RGB888;
    case SurfaceLayout::Bgr565:
        return SDL_PIXELFORMAT_BGR565;
    case SurfaceLayout::Xbgr8888:
        return SDL_PIXELFORMAT_BGR888;
    case SurfaceLayout::Xrgb4444:
        return SDL_PIXELFORMAT_RGB444;
    default:
        return 0;
    }
}

struct SurfaceDeleter
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

bool Inside(const ScreenRect& rect, const SDL_Surface* target)
{
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 && rect.x + rect.width <= target->w &&
           rect.y + rect.height <= target->h;
}

bool SameRect(const ScreenRect& a, const ScreenRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

const uint8_t* AreaStart(const PresentedPicture& picture, const ScreenRect& area)
{
    return picture.pixels + std::size_t(area.y) * std::size_t(picture.pitch) +
           std::size_t(area.x) * std::size_t(BytesPerPixel(picture.layout));
}

} // namespace

bool WindowSurfacePresenter::Present(const PresentedPicture& picture, const ScreenRect& area,
                                     const ScreenRect& destination, bool, std::string& error)
{
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) {
        error = SDL_GetError();
        return false;
    }
    bool whole = PaintBands(target, destination);
    // SDL's own 32-bit copies and nearest scaling move the pixel words as they are; so do ours.
    bool ours = SdlFormatOf(picture.layout) == SDL_PIXELFORMAT_RGB888 &&
                target->format->format == SDL_PIXELFORMAT_RGB888 && Inside(destination, target);
    if (ours ? !PresentWithKernels(target, picture, area, destination)
             : !PresentWithSdl(target, picture, area, destination, error)) {
        return false;
    }
    return Send(destination, whole, error);
}

bool WindowSurfacePresenter::PaintBands(SDL_Surface* target, const ScreenRect& destination)
{
    if (painted.surface == target && painted.width == target->w && painted.height == target->h &&
        SameRect(painted.destination, destination)) {
        return false;
    }
    painted = {target, target->w, target->h, destination};
    SDL_Rect into{destination.x, destination.y, destination.width, destination.height};
    bool covered = into.x <= 0 && into.y <= 0 && into.x + into.w >= target->w && into.y + into.h >= target->h;
    if (!covered) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    }
    return true;
}

bool WindowSurfacePresenter::PresentWithKernels(SDL_Surface* target, const PresentedPicture& picture,
                                                const ScreenRect& area, const ScreenRect& destination)
{
    const ScaleKernels& kernels = ActiveScaleKernels();
    bool sameSize = destination.width == area.width && destination.height == area.height;
    if (!sameSize && (scaledFromWidth != area.width || scaledFromHeight != area.height ||
                      int(columns.size()) != destination.width || int(rows.size()) != destination.height)) {
        columns = NearestIndices(area.width, destination.width);
        rows = NearestIndices(area.height, destination.height);
        scaledFromWidth = area.width;
        scaledFromHeight = area.height;
    }
    const uint8_t* from = AreaStart(picture, area);
    auto sourceRow = [&](int y) {
        return reinterpret_cast<const uint32_t*>(from + std::size_t(y) * std::size_t(picture.pitch));
    };
    // The front buffer takes each source row while it is at hand.
    int kept = 0;
    auto keepUpTo = [&](int end) {
        for (; picture.copyInto && kept < end; ++kept) {
            kernels.copyRow(
                reinterpret_cast<uint32_t*>(picture.copyInto + std::size_t(kept) * std::size_t(picture.copyPitch)),
                sourceRow(kept), area.width);
        }
    };
    auto* to = static_cast<uint8_t*>(target->pixels) + std::size_t(destination.y) * std::size_t(target->pitch) +
               std::size_t(destination.x) * 4;
    for (int y = 0; y < destination.height; ++y) {
        int sourceY = sameSize ? y : rows[std::size_t(y)];
        auto* dest = reinterpret_cast<uint32_t*>(to + std::size_t(y) * std::size_t(target->pitch));
        if (sameSize) {
            kernels.copyRow(dest, sourceRow(sourceY), area.width);
        } else {
            kernels.scaleRow(dest, sourceRow(sourceY), area.width, columns.data(), destination.width);
        }
        keepUpTo(sourceY + 1);
    }
    keepUpTo(area.height);
    FinishScaledRows();
    return true;
}

bool WindowSurfacePresenter::PresentWithSdl(SDL_Surface* target, const PresentedPicture& picture,
                                            const ScreenRect& area, const ScreenRect& destination, std::string& error)
{
    uint32_t format = SdlFormatOf(picture.layout);
    std::vector<uint32_t> converted;
    void* pixels = nullptr;
    int pitch = 0;
    if (format != 0) {
        pixels = const_cast<uint8_t*>(AreaStart(picture, area));
        pitch = picture.pitch;
    } else {
        converted = ToRgbRows(picture, area);
        format = SDL_PIXELFORMAT_RGB888;
        pixels = converted.data();
        pitch = area.width * 4;
    }
    std::unique_ptr<SDL_Surface, SurfaceDeleter> source(SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, area.width, area.height, int(SDL_BITSPERPIXEL(format)), pitch, format));
    if (!source) {
        error = SDL_GetError();
        return false;
    }
    CopyArea(picture, area);
    SDL_Rect into{destination.x, destination.y, destination.width, destination.height};
    bool sameSize = into.w == area.width && into.h == area.height;
    int result = sameSize ? SDL_BlitSurface(source.get(), nullptr, target, &into)
                          : SDL_BlitScaled(source.get(), nullptr, target, &into);
    if (result != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

// Only what changed goes to the desktop: the picture's rectangle, or all of the window after the bands
// were painted.
bool WindowSurfacePresenter::Send(const ScreenRect& destination, bool whole, std::string& error)
{
    SDL_Rect rect{destination.x, destination.y, destination.width, destination.height};
    int result = whole ? SDL_UpdateWindowSurface(window) : SDL_UpdateWindowSurfaceRects(window, &rect, 1);
    if (result != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace Platform
