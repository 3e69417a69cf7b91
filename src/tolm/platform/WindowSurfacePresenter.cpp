/*
 * Presents a picture in the window's SDL surface. PaintBands blacks the surface when its size or
 * the destination changed; then either WindowRows writes changed runs straight into a 32-bit
 * surface, or SDL converts and blits; Send then tells the desktop what changed. The changed list
 * is cleared each present and filled by whichever path ran. lastKept links presents: a present
 * compares with picture.shown only when that is the buffer the last kernel present copied into.
 */
#include "platform/WindowSurfacePresenter.h"

#include "platform/PixelTraffic.h"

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
    // PaintBands compares this surface with the one painted last, so a different surface counts as
    // a change.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) {
        error = SDL_GetError();
        return false;
    }
    bool repainted = PaintBands(target, destination);
    changed.clear();
    // SDL's own 32-bit copies and nearest scaling move the pixel words as they are; so do ours.
    if (target->format->format == SDL_PIXELFORMAT_RGB888 && Inside(destination, target) &&
        WindowRows::Takes(picture.layout)) {
        PresentWithKernels(target, picture, area, destination, repainted);
    } else {
        // The blit path keeps no comparison buffer, so the next kernel present compares nothing
        // and writes every run.
        lastKept = nullptr;
        if (!PresentWithSdl(target, picture, area, destination, error)) {
            return false;
        }
        // The blit's whole destination is reported as changed.
        changed.push_back(destination);
    }
    return Send(target, repainted, error);
}

bool WindowSurfacePresenter::PaintBands(SDL_Surface* target, const ScreenRect& destination)
{
    // Same surface, size and destination: the borders painted before are still there.
    if (painted.surface == target && painted.width == target->w && painted.height == target->h &&
        SameRect(painted.destination, destination)) {
        return false;
    }
    painted = {target, target->w, target->h, destination};
    SDL_Rect into{destination.x, destination.y, destination.width, destination.height};
    // A destination covering the whole surface leaves no border to paint, yet the geometry change
    // still counts as a repaint, so the whole window is sent.
    bool covered = into.x <= 0 && into.y <= 0 && into.x + into.w >= target->w && into.y + into.h >= target->h;
    if (!covered) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    }
    return true;
}

void WindowSurfacePresenter::PresentWithKernels(SDL_Surface* target, const PresentedPicture& picture,
                                                const ScreenRect& area, const ScreenRect& destination, bool repainted)
{
    // Comparing only holds when shown is the copy this presenter made last time and no repaint has
    // replaced the window's pixels since.
    bool compare = !repainted && picture.shown && picture.shown == lastKept;
    rows.Write(picture, area, {static_cast<uint8_t*>(target->pixels), target->pitch}, destination, compare, changed);
    lastKept = picture.copyInto;
}

bool WindowSurfacePresenter::PresentWithSdl(SDL_Surface* target, const PresentedPicture& picture,
                                            const ScreenRect& area, const ScreenRect& destination, std::string& error)
{
    uint32_t format = SdlFormatOf(picture.layout);
    std::vector<uint32_t> converted;
    void* pixels = nullptr;
    int pitch = 0;
    // A layout SDL knows is wrapped where it lies; any other is first converted into packed RGB888
    // rows of width*4 bytes.
    if (format != 0) {
        pixels = const_cast<uint8_t*>(AreaStart(picture, area));
        pitch = picture.pitch;
    } else {
        converted = ToRgbRows(picture, area);
        format = SDL_PIXELFORMAT_RGB888;
        pixels = converted.data();
        pitch = area.width * 4;
    }
    // The surface is made over the given pixels without copying them, so converted, declared
    // earlier, outlives source because locals are destroyed in reverse order.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> source(SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, area.width, area.height, int(SDL_BITSPERPIXEL(format)), pitch, format));
    if (!source) {
        error = SDL_GetError();
        return false;
    }
    CopyArea(picture, area);
    SDL_Rect into{destination.x, destination.y, destination.width, destination.height};
    bool sameSize = into.w == area.width && into.h == area.height;
    // SDL's blit clips to the target, so a destination reaching past the surface is cut; the
    // kernel path instead requires Inside.
    int result = sameSize ? SDL_BlitSurface(source.get(), nullptr, target, &into)
                          : SDL_BlitScaled(source.get(), nullptr, target, &into);
    if (result != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

// Only what changed goes to the desktop: the rectangles written, or all of the window after the bands
// were painted.
bool WindowSurfacePresenter::Send(const SDL_Surface* target, bool whole, std::string& error)
{
    std::vector<SDL_Rect> rects;
    // After a repaint the whole surface is counted, else each written rectangle's area; 100×50
    // rectangles of 4-byte pixels count 20000 bytes.
    int64_t pixels = whole ? int64_t(target->w) * target->h : 0;
    for (const ScreenRect& rect : changed) {
        rects.push_back({rect.x, rect.y, rect.width, rect.height});
        pixels += whole ? 0 : int64_t(rect.width) * rect.height;
    }
    PixelTraffic::Note(PixelTraffic::Transfer::WindowUpdate, pixels * target->format->BytesPerPixel);
    int result = 0;
    if (whole) {
        result = SDL_UpdateWindowSurface(window);
    } else if (!rects.empty()) {
        result = SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
    }
    if (result != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace Platform
