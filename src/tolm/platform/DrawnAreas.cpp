/*
 * Keeps, for each tile of kTileRows rows by one run, a fingerprint folded from the drawing calls
 * that touched it this frame, alongside the last presented frame's. Note and NoteUnknown fold
 * calls in. Before a present, Vouch marks tiles whose fold matches and that stayed quiet for two
 * presents. The present reports Changed or Missed runs, then Presented ages the quiet counts and
 * rolls the folds over. Once Missed has been called, tracking stays off for the surface's life.
 */
#include "platform/DrawnAreas.h"

#include "platform/DebugOutput.h"
#include "platform/ScreenPresenter.h"

#include <algorithm>
#include <bit>

namespace Platform {

namespace {

// Order matters: the same calls in another order may leave other pixels.
uint64_t Fold(uint64_t tile, uint64_t call)
{
    // The rotation makes the order of calls count, since calls A then B fold differently from B
    // then A.
    return (std::rotl(tile, 23) ^ call) * 0x9E3779B97F4A7C15ULL;
}

} // namespace

DrawnAreas::DrawnAreas(int width, int height)
    : width(width), height(height), runsPerRow((width + kPresentRun - 1) / kPresentRun)
{
    // Rounds up, so a partial band still gets tiles: a height of 100 gives (100 + 7) / 8 = 13
    // bands.
    std::size_t bands = std::size_t((height + kTileRows - 1) / kTileRows);
    std::size_t tiles = std::size_t(runsPerRow) * bands;
    drawn.assign(tiles, 0);
    lastDrawn.assign(tiles, 0);
    quiet.assign(tiles, 0);
    changed.assign(tiles, 0);
    vouched.assign(tiles, 0);
    bandVouched.assign(bands, 0);
}

void DrawnAreas::Note(uint64_t call, const ScreenRect& area)
{
    int left = std::max(area.x, 0);
    int top = std::max(area.y, 0);
    // The sums are widened to int64_t so that a large x + width cannot overflow. For example, x =
    // -5 with width 10 clips to columns 0 to 5.
    int right = int(std::min<int64_t>(int64_t(area.x) + std::max(area.width, 0), width));
    int bottom = int(std::min<int64_t>(int64_t(area.y) + std::max(area.height, 0), height));
    if (left >= right || top >= bottom) {
        return;
    }
    for (int band = top / kTileRows; band <= (bottom - 1) / kTileRows; ++band) {
        for (int run = left / kPresentRun; run <= (right - 1) / kPresentRun; ++run) {
            uint64_t& tile = drawn[std::size_t(band) * std::size_t(runsPerRow) + std::size_t(run)];
            tile = Fold(tile, call);
        }
    }
}

// A fingerprint no call made before: the area cannot match the last frame's.
void DrawnAreas::NoteUnknown(const ScreenRect& area)
{
    // The counter makes each unknown write's fingerprint differ from the previous ones.
    Note(++unknownCalls * 0xD6E8FEB86659FD93ULL, area);
}

void DrawnAreas::NoteUnknown()
{
    NoteUnknown({0, 0, width, height});
}

void DrawnAreas::Vouch()
{
    for (std::size_t band = 0; band < bandVouched.size(); ++band) {
        bool all = true;
        for (std::size_t tile = band * std::size_t(runsPerRow); tile < (band + 1) * std::size_t(runsPerRow); ++tile) {
            // A tile is vouched for only while tracking, after two quiet presents, and with an
            // identical fold.
            vouched[tile] = tracking && quiet[tile] >= 2 && drawn[tile] == lastDrawn[tile];
            all = all && vouched[tile];
        }
        bandVouched[band] = all;
    }
}

bool DrawnAreas::Checked(int y) const
{
    // The checked rows shift by one each present: after 1 present, rows 63, 127 and so on are
    // checked.
    return (uint64_t(y) + presents) % kCheckedRows == 0;
}

void DrawnAreas::Changed(int y, int run)
{
    changed[std::size_t(TileOf(y, run))] = 1;
}

void DrawnAreas::Missed(int y, int run)
{
    if (tracking) {
        DebugOutput("DirectDraw: a drawing call wrote outside the area it told; every frame is compared from now on\n");
    }
    ++misses;
    tracking = false;
    std::fill(vouched.begin(), vouched.end(), 0);
    std::fill(bandVouched.begin(), bandVouched.end(), 0);
    Changed(y, run);
}

void DrawnAreas::Presented(bool compared)
{
    for (std::size_t tile = 0; tile < quiet.size(); ++tile) {
        bool still = compared && !changed[tile];
        // The quiet count saturates at 2. A present that did not compare resets every tile.
        quiet[tile] = still ? uint8_t(std::min(quiet[tile] + 1, 2)) : 0;
    }
    std::fill(changed.begin(), changed.end(), 0);
    // The folds roll over, and drawn restarts from zero, so next frame's folds start from the same
    // seed.
    lastDrawn.swap(drawn);
    std::fill(drawn.begin(), drawn.end(), 0);
    ++presents;
}

} // namespace Platform
