/*
 * Shared parts of the presenters. Create chooses the back end, and ToRgbRows turns an area of any
 * layout into packed 0x00RRGGBB rows for back ends that need them. CopyArea writes the area's rows
 * into the picture's copyInto, and before each row is overwritten it has SaveRuns copy that row's
 * old runs into saveInto, marking each run in savedRuns so no later call saves it again.
 */
#include "platform/ScreenPresenter.h"

#include "platform/GlPresenter.h"
#include "platform/WindowSurfacePresenter.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace Platform {

std::unique_ptr<ScreenPresenter> ScreenPresenter::Create(SDL_Window* window)
{
    if (!window) {
        return nullptr;
    }
    // An OpenGL window whose context cannot be had (GlPresenter::Create giving null) falls through
    // to the window surface.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0) {
        if (std::unique_ptr<ScreenPresenter> gl = GlPresenter::Create(window)) {
            return gl;
        }
    }
    return std::make_unique<WindowSurfacePresenter>(window);
}

std::vector<uint32_t> ScreenPresenter::ToRgbRows(const PresentedPicture& picture, const ScreenRect& area)
{
    std::vector<uint32_t> rows(std::size_t(area.width) * std::size_t(area.height));
    int bytes = BytesPerPixel(picture.layout);
    RgbRowReader reader(picture.layout, picture.palette);
    for (int y = 0; y < area.height; ++y) {
        // Output rows are packed at area.width pixels, so a 3 by 2 area fills 6 values.
        const uint8_t* row = picture.pixels + std::size_t(area.y + y) * std::size_t(picture.pitch) +
                             std::size_t(area.x) * std::size_t(bytes);
        reader.Read(row, area.width, rows.data() + std::size_t(y) * std::size_t(area.width));
    }
    return rows;
}

void ScreenPresenter::CopyArea(const PresentedPicture& picture, const ScreenRect& area)
{
    if (!picture.copyInto) {
        return;
    }
    std::size_t bytes = std::size_t(BytesPerPixel(picture.layout));
    for (int y = 0; y < area.height; ++y) {
        // Saving must come first: after memcpy, copyInto's row holds the new pixels and what it
        // showed is gone.
        SaveRuns(picture, area.width, y, 0, picture.runsPerRow);
        std::memcpy(picture.copyInto + std::size_t(y) * std::size_t(picture.copyPitch),
                    picture.pixels + std::size_t(area.y + y) * std::size_t(picture.pitch) + std::size_t(area.x) * bytes,
                    std::size_t(area.width) * bytes);
    }
}

void ScreenPresenter::SaveRuns(const PresentedPicture& picture, int width, int y, int first, int last)
{
    if (!picture.saveInto) {
        return;
    }
    std::size_t bytes = std::size_t(BytesPerPixel(picture.layout));
    uint8_t* saved = picture.savedRuns + std::size_t(y) * std::size_t(picture.runsPerRow);
    const uint8_t* from = picture.copyInto + std::size_t(y) * std::size_t(picture.copyPitch);
    uint8_t* into = picture.saveInto + std::size_t(y) * std::size_t(picture.savePitch);
    for (int run = first; run < last; ++run) {
        if (saved[run]) {
            continue;
        }
        std::size_t start = std::size_t(run) * kPresentRun * bytes;
        // A row's last run may be short: with width 150, run 2 starts at pixel 128 and copies 22
        // pixels.
        std::size_t count = std::size_t(std::min(kPresentRun, width - run * kPresentRun)) * bytes;
        std::memcpy(into + start, from + start, count);
        saved[run] = 1;
    }
}

} // namespace Platform
