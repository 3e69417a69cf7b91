/*
 * Turns a picture's area into window pixels row by row. Plan maps source rows and columns to
 * window ones once per pair of sizes. Write walks the source rows, and WriteRow finds each row's
 * stretches of changed runs and fills every window row that source row covers, widening 16-bit
 * rows through Wide and Fill. The front-buffer row (keep) and the drawing (drawn) are set by Write
 * and read by WriteRow, Keep and RunUnchanged, so those only make sense inside Write. Written
 * ranges are merged into bands of kBand source rows before they are reported.
 */
#include "platform/WindowRows.h"

#include "platform/DrawnAreas.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Platform {

namespace {

// Source pixels compared at a time: a run that changed is written whole.
constexpr int kRun = kPresentRun;
// Source rows whose changes are sent to the desktop as one rectangle.
constexpr int kBand = 16;
// Window pixels to a cache line.
constexpr int kLinePixels = 64 / int(sizeof(uint32_t));

// Per source index, the first destination index that shows it or one after it, then the end.
std::vector<int32_t> FirstShowing(const std::vector<int32_t>& indices, int from, int step)
{
    std::vector<int32_t> starts;
    // One entry per step of sources plus the end; the +2 covers a last partial step.
    starts.reserve(std::size_t(from / step + 2));
    // The scan only moves forward, so indices must not decrease. For indices {0,0,1,1} (two rows
    // shown as four) with step 1, source 0 starts at 0 and source 1 at 2, giving {0,2,4}. For
    // {0,2} (four rows shown as two), sources 0 to 3 give {0,1,1,2} and the end 2, so sources 1
    // and 3 own empty ranges and are never written.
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
    // An empty rectangle on either side never widens the band. A row that wrote nothing passes a
    // negative width, and a dropped source row a height of 0; both are skipped here.
    if (more.width <= 0 || more.height <= 0) {
        return;
    }
    if (rect.width <= 0 || rect.height <= 0) {
        rect = more;
        return;
    }
    // Otherwise the result is the union's bounding box: {0,0,10,2} grown by {4,2,10,2} becomes
    // {0,0,14,4}.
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
        // Only a band starting exactly where the last ends, over the same columns, joins; any gap
        // or horizontal shift starts a new rectangle.
        if (last.x == band.x && last.width == band.width && last.y + last.height == band.y) {
            last.height += band.height;
            return;
        }
    }
    changed.push_back(band);
}

Widening WideningOf(SurfaceLayout layout)
{
    const SurfaceLayoutInfo& info = InfoOf(layout);
    Widening widening{};
    const uint32_t masks[3] = {info.redMask, info.greenMask, info.blueMask};
    for (int c = 0; c < 3; ++c) {
        // A channel's shift is its mask's lowest set bit and its width the number of bits set: a
        // mask 0xF800 gives shift 11 and 5 bits.
        widening.shift[c] = std::countr_zero(masks[c]);
        widening.bits[c] = std::popcount(masks[c]);
    }
    return widening;
}

} // namespace

bool WindowRows::Takes(SurfaceLayout layout)
{
    return layout == SurfaceLayout::Xrgb8888 || (layout != SurfaceLayout::Palette8 && BytesPerPixel(layout) == 2);
}

void WindowRows::Plan(int fromWidth, int fromHeight, int toWidth, int toHeight)
{
    // The three tables depend only on the four sizes, so they are rebuilt only when one of them
    // changes.
    if (fromWidth == plannedFromWidth && fromHeight == plannedFromHeight && toWidth == plannedToWidth &&
        toHeight == plannedToHeight) {
        return;
    }
    columns = NearestIndices(fromWidth, toWidth);
    // rowStarts has an entry per source row; runStarts has one per run of kRun source columns and
    // points into columns.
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
    bytes = BytesPerPixel(picture.layout);
    // widening is only used for 2-byte pixels; a 4-byte picture is copied or scaled as it is.
    if (bytes == 2) {
        widening = WideningOf(picture.layout);
    }
    // The widened row is cached by its address alone, so the cache is dropped each present: the
    // same buffer may hold new pixels.
    widened = nullptr;
    bool whole = area.x == 0 && area.y == 0 && area.width == picture.width && area.height == picture.height;
    // The drawing's word is taken only for the whole picture, since its rows and runs are the
    // picture's, while y and the runs below count from the area's corner.
    drawn = compare && whole ? picture.drawn : nullptr;
    if (drawn) {
        drawn->Vouch();
    }
    const uint8_t* from =
        picture.pixels + std::size_t(area.y) * std::size_t(picture.pitch) + std::size_t(area.x) * std::size_t(bytes);
    ScreenRect band;
    for (int y = 0; y < area.height; ++y) {
        const uint8_t* source = from + std::size_t(y) * std::size_t(picture.pitch);
        // shown and copyInto rows are indexed by the area's row, each with its own pitch.
        const uint8_t* shown = compare ? picture.shown + std::size_t(y) * std::size_t(picture.shownPitch) : nullptr;
        keep = picture.copyInto ? picture.copyInto + std::size_t(y) * std::size_t(picture.copyPitch) : nullptr;
        Run written = WriteRow(picture, source, shown, y, window, destination);
        // Source row y covers destination rows [rowStarts[y], rowStarts[y+1]); when scaling down
        // that range may be empty.
        int top = rowStarts[std::size_t(y)];
        Grow(band, {destination.x + written.from, destination.y + top, written.to - written.from,
                    rowStarts[std::size_t(y) + 1] - top});
        // Every kBand source rows, and after the last row, the band goes to the changed list and a
        // new band starts.
        if ((y + 1) % kBand == 0 || y + 1 == area.height) {
            AddBand(band, changed);
            band = {};
        }
    }
    FinishScaledRows();
    // The drawing is told whether its word was used, also when compare or a partial area kept it
    // out.
    if (picture.drawn) {
        picture.drawn->Presented(drawn != nullptr);
    }
}

// The front buffer is written through the cache, unlike the window: the next present compares with it.
// What it held goes to the back buffer first, where the picture asks for that.
void WindowRows::Keep(const PresentedPicture& picture, int y, int from, int to, const uint8_t* source)
{
    // from/kRun rounds the first column down to its run and the end is rounded up, so a partly
    // covered run at either edge is saved whole.
    ScreenPresenter::SaveRuns(picture, plannedFromWidth, y, from / kRun, (to + kRun - 1) / kRun);
    std::size_t start = std::size_t(from) * std::size_t(bytes);
    std::memcpy(keep + start, source + start, std::size_t(to - from) * std::size_t(bytes));
}

const uint32_t* WindowRows::Wide(const uint8_t* source)
{
    // A source row is widened only once, however many destination rows or stretches read it;
    // 4-byte rows need no copy.
    if (bytes == 4) {
        return reinterpret_cast<const uint32_t*>(source);
    }
    if (widened != source) {
        wide.resize(std::size_t(plannedFromWidth));
        ActiveScaleKernels().widenRowCached(wide.data(), reinterpret_cast<const uint16_t*>(source), plannedFromWidth,
                                            widening);
        widened = source;
    }
    return wide.data();
}

void WindowRows::Fill(uint32_t* dest, const uint8_t* source, int to, int toEnd, bool sameSize)
{
    const ScaleKernels& kernels = ActiveScaleKernels();
    // Scaling reads the whole source row through columns[to..toEnd); a same-size copy starts the
    // source at column to itself.
    if (!sameSize) {
        kernels.scaleRow(dest, Wide(source), plannedFromWidth, columns.data() + to, toEnd - to);
    } else if (bytes == 4) {
        kernels.copyRow(dest, reinterpret_cast<const uint32_t*>(source) + to, toEnd - to);
    } else {
        kernels.widenRow(dest, reinterpret_cast<const uint16_t*>(source) + to, toEnd - to, widening);
    }
}

// A streaming store writes a whole line without reading it; the plain stores a kernel makes either side of
// the lines it streams read theirs from memory first, which for runs that start and end anywhere was an
// eighth of the present's time. The pixels added are the frame's own.
WindowRows::Run WindowRows::WholeLines(const uint32_t* row, Run columns, int width)
{
    // intoLine is a pixel's place in its 64-byte line, taken from its address. A start 5 words
    // into a line moves back by 5, an end 3 words in moves forward by 13, and an end already on a
    // line boundary stays. Clamping to 0 and width keeps writes inside the destination, so the
    // edges may still be partial lines.
    auto intoLine = [row](int column) {
        return int((reinterpret_cast<uintptr_t>(row + column) / sizeof(uint32_t)) % kLinePixels);
    };
    return {std::max(0, columns.from - intoLine(columns.from)),
            std::min(width, columns.to + (kLinePixels - intoLine(columns.to)) % kLinePixels)};
}

bool WindowRows::RunUnchanged(const uint8_t* source, const uint8_t* shown, int y, int run, bool checked)
{
    // Checked rows are compared even where the drawing vouches, so a wrong word is caught as
    // Missed rather than trusted.
    bool vouched = drawn && drawn->Same(y, run);
    if (vouched && !checked) {
        return true;
    }
    int first = run * kRun;
    // The last run of a row may be short: count stops at the row's width.
    int count = std::min(kRun, plannedFromWidth - first);
    std::size_t start = std::size_t(first) * std::size_t(bytes);
    // Compared in the picture's own layout before widening, so a 16-bit run compares half as many
    // bytes.
    bool equal = std::memcmp(source + start, shown + start, std::size_t(count) * std::size_t(bytes)) == 0;
    if (drawn && !equal) {
        vouched ? drawn->Missed(y, run) : drawn->Changed(y, run);
    }
    return equal;
}

WindowRows::Run WindowRows::WriteRow(const PresentedPicture& picture, const uint8_t* source, const uint8_t* shown,
                                     int y, const WindowPixels& window, const ScreenRect& destination)
{
    int width = plannedFromWidth;
    bool sameSize = destination.width == plannedFromWidth && destination.height == plannedFromHeight;
    // The front buffer keeps the unchanged runs where it is what the window shows.
    bool keepAll = keep && keep != shown;
    // A front buffer other than shown holds none of this row yet, so the whole row goes there
    // first; the comparison reads shown, which this copy leaves alone.
    if (keepAll) {
        Keep(picture, y, 0, width, source);
    }
    // Starts empty, with from past to, so the first write sets both ends; a row that writes
    // nothing returns it unchanged.
    Run written{destination.width, 0};
    bool checked = drawn && drawn->Checked(y);
    // A row the drawing calls wholly unchanged and that is not checked is skipped, with nothing
    // written or kept.
    if (drawn && !checked && !keepAll && drawn->AllSame(y)) {
        return written;
    }
    // The last entry of runStarts is the end, so runs is the number of source runs.
    int runs = int(runStarts.size()) - 1;
    for (int run = 0; run < runs;) {
        // Without shown (no compare) no run counts as unchanged, so the whole row becomes one
        // stretch.
        auto same = [&](int k) { return shown && RunUnchanged(source, shown, y, k, checked); };
        if (same(run)) {
            ++run;
            continue;
        }
        // Changed runs are gathered into one stretch so that each window row is filled with one
        // kernel call.
        int last = run + 1;
        while (last < runs && !same(last)) {
            ++last;
        }
        int first = run * kRun;
        // end is clipped to the row's width for a short last run.
        int end = std::min(last * kRun, width);
        Run columns{runStarts[std::size_t(run)], runStarts[std::size_t(last)]};
        // Each window row the source row fills gets the same columns; for a source row that
        // scaling drops, this loop does not run.
        for (int row = rowStarts[std::size_t(y)]; row < rowStarts[std::size_t(y) + 1]; ++row) {
            uint8_t* start = window.pixels + std::size_t(destination.y + row) * std::size_t(window.pitch);
            uint32_t* pixels = reinterpret_cast<uint32_t*>(start) + destination.x;
            Run lines = WholeLines(pixels, columns, destination.width);
            Fill(pixels + lines.from, source, lines.from, lines.to, sameSize);
            written.from = std::min(written.from, lines.from);
            written.to = std::max(written.to, lines.to);
        }
        // When keep is shown itself, only the runs just written are copied, after they were
        // compared, so later runs still compare with what the window shows.
        if (keep && !keepAll) {
            Keep(picture, y, first, end, source);
        }
        run = last;
    }
    return written;
}

} // namespace Platform
