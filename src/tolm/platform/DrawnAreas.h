// What was drawn into a surface between two presents, so that a present need not compare the parts of a
// frame that were drawn exactly as in the frames before. The game redraws its whole screen every frame, so
// where it drew tells nothing; what it drew does: each drawing call is told here as a fingerprint of
// everything its pixels depend on (its arguments, its source's contents) with the rectangle it may write,
// and each tile of the surface folds the fingerprints of the calls that touched it, in their order.
//
// A tile drawn by the same calls as in the last frame, and unchanged by the last two presents, holds the
// pixels it held: the calls start from the same pixels (the surface keeps its frame, or gets back the one
// before it, which was the same) and do the same. Writes nobody describes are noted as new each time.
//
// Every present still compares in full one row in kCheckedRows of those it would skip, another each time. A
// change found there means a drawing call told too small a rectangle: the row is written and from then on
// every run is compared, so a fault in the notes costs the comparison it saved and, until its row's turn
// comes, pixels.
// Main thread only, as drawing and presenting are.
#pragma once

#include "platform/VideoSystem.h"

#include <cstdint>
#include <vector>

namespace Platform {

class DrawnAreas
{
public:
    // Rows a tile spans; a tile is a run of kPresentRun pixels wide.
    static constexpr int kTileRows = 8;
    // Of the rows a present skips, one in this many is compared all the same.
    static constexpr int kCheckedRows = 64;

    DrawnAreas(int width, int height);

    // A drawing call that may write the area (clipped to the surface).
    void Note(uint64_t call, const ScreenRect& area);
    // Writes not described: the area counts as drawn anew.
    void NoteUnknown(const ScreenRect& area);
    void NoteUnknown();

    // For a present of the whole surface that compares with what the window shows, after Vouch. Same: the
    // run of row y holds what the window shows, without comparing. Checked: row y is compared in full.
    void Vouch();
    bool Same(int y, int run) const { return vouched[std::size_t(TileOf(y, run))] != 0; }
    // Same for every run of row y.
    bool AllSame(int y) const { return bandVouched[std::size_t(y / kTileRows)] != 0; }
    bool Checked(int y) const;
    // The present wrote that run of row y (it changed).
    void Changed(int y, int run);
    // A run Same said held its pixels did not: tracking ends.
    void Missed(int y, int run);
    // The present ended; compared: it compared every run Same did not vouch for, and Changed was told of
    // each one that differed. Otherwise every tile counts as changed.
    void Presented(bool compared);

    // Runs found changed after Same vouched for them, over the surface's life.
    int Misses() const { return misses; }
    bool Tracking() const { return tracking; }

private:
    int TileOf(int y, int run) const { return (y / kTileRows) * runsPerRow + run; }

    int width;
    int height;
    int runsPerRow;
    // Per tile: the fold of this frame's calls and of the last presented frame's; presents in a row that
    // left it unchanged (at most 2, none at first); whether it changed in this present.
    std::vector<uint64_t> drawn;
    std::vector<uint64_t> lastDrawn;
    std::vector<uint8_t> quiet;
    std::vector<uint8_t> changed;
    // Per tile, Same's answer for this present; per band of tiles, AllSame's.
    std::vector<uint8_t> vouched;
    std::vector<uint8_t> bandVouched;
    bool tracking = true;
    int misses = 0;
    uint64_t presents = 0;
    uint64_t unknownCalls = 0;
};

} // namespace Platform
