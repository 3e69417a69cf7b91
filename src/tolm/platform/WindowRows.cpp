#include "platform/WindowRows.h"

#include "platform/ScaleKernels.h"

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

// Source pixels compared at a time: a run that changed is written whole.
constexpr int kRun = kPresentRun;
// Source rows whose changes are sent to the desktop as one rectangle.
constexpr int kBand = 16;

// Per source index, the first destination index that shows it or one after it, then the end.
std::vector<int32_t> FirstShowing(const std::vector<int32_t>& indices, int from, int step)
{
    std::vector<int32_t> starts;
    starts.reserve(std::size_t(from / step + 2));
    std::size_t at = 0;
    for (int source = 0; source < from; source += step) {
        while (at < indices.size() && indices[at] < source) {
            ++at;
        }
        starts.push_back(int32_t(at));
    }
    starts.push_back(int32_t(indices.size()));
    return starts;
}

void Grow(ScreenRect& rect, const ScreenRect& more)
{
    if (more.width <= 0 || more.height <= 0) {
        return;
    }
    if (rect.width <= 0 || rect.height <= 0) {
        rect = more;
        return;
    }
    int right = std::max(rect.x + rect.width, more.x + more.width);
    int bottom = std::max(rect.y + rect.height, more.y + more.height);
    rect.x = std::min(rect.x, more.x);
    rect.y = std::min(rect.y, more.y);
    rect.width = right - rect.x;
    rect.height = bottom - rect.y;
}

// A band below one of the same width joins it: a frame that changed everywhere goes out as one rectangle.
void AddBand(const ScreenRect& band, std::vector<ScreenRect>& changed)
{
    if (band.width <= 0 || band.height <= 0) {
        return;
    }
    if (!changed.empty()) {
        ScreenRect& last = changed.back();
        if (last.x == band.x && last.width == band.width && last.y + last.height == band.y) {
            last.height += band.height;
            return;
        }
    }
    changed.push_back(band);
}

} // namespace

void WindowRows::Plan(int fromWidth, int fromHeight, int toWidth, int toHeight)
{
    if (fromWidth == plannedFromWidth && fromHeight == plannedFromHeight && toWidth == plannedToWidth &&
        toHeight == plannedToHeight) {
        return;
    }
    columns = NearestIndices(fromWidth, toWidth);
    rowStarts = FirstShowing(NearestIndices(fromHeight, toHeight), fromHeight, 1);
    runStarts = FirstShowing(columns, fromWidth, kRun);
    plannedFromWidth = fromWidth;
    plannedFromHeight = fromHeight;
    plannedToWidth = toWidth;
    plannedToHeight = toHeight;
}

void WindowRows::Write(const PresentedPicture& picture, const ScreenRect& area, const WindowPixels& window,
                       const ScreenRect& destination, bool compare, std::vector<ScreenRect>& changed)
{
    Plan(area.width, area.height, destination.width, destination.height);
    int bytes = BytesPerPixel(picture.layout);
    const uint8_t* from =
        picture.pixels + std::size_t(area.y) * std::size_t(picture.pitch) + std::size_t(area.x) * std::size_t(bytes);
    ScreenRect band;
    for (int y = 0; y < area.height; ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(from + std::size_t(y) * std::size_t(picture.pitch));
        const auto* shown =
            compare
                ? reinterpret_cast<const uint32_t*>(picture.shown + std::size_t(y) * std::size_t(picture.shownPitch))
                : nullptr;
        keep = picture.copyInto
                   ? reinterpret_cast<uint32_t*>(picture.copyInto + std::size_t(y) * std::size_t(picture.copyPitch))
                   : nullptr;
        Run written = WriteRow(picture, source, shown, y, window, destination);
        int top = rowStarts[std::size_t(y)];
        Grow(band, {destination.x + written.from, destination.y + top, written.to - written.from,
                    rowStarts[std::size_t(y) + 1] - top});
        if ((y + 1) % kBand == 0 || y + 1 == area.height) {
            AddBand(band, changed);
            band = {};
        }
    }
    FinishScaledRows();
}

// The front buffer is written through the cache, unlike the window: the next present compares with it.
// What it held goes to the back buffer first, where the picture asks for that.
void WindowRows::Keep(const PresentedPicture& picture, int y, int from, int to, const uint32_t* source)
{
    ScreenPresenter::SaveRuns(picture, plannedFromWidth, y, from / kRun, (to + kRun - 1) / kRun);
    std::memcpy(keep + from, source + from, std::size_t(to - from) * sizeof(uint32_t));
}

WindowRows::Run WindowRows::WriteRow(const PresentedPicture& picture, const uint32_t* source, const uint32_t* shown,
                                     int y, const WindowPixels& window, const ScreenRect& destination)
{
    int width = plannedFromWidth;
    const ScaleKernels& kernels = ActiveScaleKernels();
    bool sameSize = destination.width == plannedFromWidth && destination.height == plannedFromHeight;
    // The front buffer keeps the unchanged runs where it is what the window shows.
    bool keepAll = keep && reinterpret_cast<const uint32_t*>(keep) != shown;
    if (keepAll) {
        Keep(picture, y, 0, width, source);
    }
    Run written{destination.width, 0};
    int runs = int(runStarts.size()) - 1;
    for (int run = 0; run < runs;) {
        auto same = [&](int k) {
            int first = k * kRun;
            int count = std::min(kRun, width - first);
            return shown && std::memcmp(source + first, shown + first, std::size_t(count) * 4) == 0;
        };
        if (same(run)) {
            ++run;
            continue;
        }
        int last = run + 1;
        while (last < runs && !same(last)) {
            ++last;
        }
        int first = run * kRun;
        int end = std::min(last * kRun, width);
        int to = runStarts[std::size_t(run)];
        int toEnd = runStarts[std::size_t(last)];
        for (int row = rowStarts[std::size_t(y)]; row < rowStarts[std::size_t(y) + 1]; ++row) {
            uint8_t* start = window.pixels + std::size_t(destination.y + row) * std::size_t(window.pitch);
            uint32_t* dest = reinterpret_cast<uint32_t*>(start) + destination.x + to;
            if (sameSize) {
                kernels.copyRow(dest, source + to, toEnd - to);
            } else {
                kernels.scaleRow(dest, source, width, columns.data() + to, toEnd - to);
            }
        }
        if (keep && !keepAll) {
            Keep(picture, y, first, end, source);
        }
        written.from = std::min(written.from, to);
        written.to = std::max(written.to, toEnd);
        run = last;
    }
    return written;
}

} // namespace Platform
