// Puts the area of an x8-8-8 or 16-bit picture into a rectangle of a 32-bit window's pixels with the row
// kernels (ScaleKernels.h): copied where the sizes match, else scaled by the nearest pixel as
// SDL_BlitScaled scales; 16-bit pixels are widened on the way, each channel's top bits repeated into its
// low ones, so that a colour shows the same at every size. Given the rows the window shows now, it compares
// the picture with them a run of source pixels at a time, in the picture's own layout, and writes only the
// runs that changed, in whole cache lines of the window, reporting the window's rectangles it wrote; the
// picture's rows also go to the picture's copyInto in the same pass. Runs the picture's DrawnAreas vouch for
// are not compared.
#pragma once

#include "platform/ScaleKernels.h"
#include "platform/ScreenPresenter.h"

#include <cstdint>
#include <vector>

namespace Platform {

struct WindowPixels
{
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
};

class WindowRows
{
public:
    // x8-8-8, and the 16-bit layouts without a palette.
    static bool Takes(SurfaceLayout layout);
    // The destination lies inside the window. With compare, picture.shown holds what the window shows at
    // the destination now, scaled the same way.
    void Write(const PresentedPicture& picture, const ScreenRect& area, const WindowPixels& window,
               const ScreenRect& destination, bool compare, std::vector<ScreenRect>& changed);

private:
    struct Run
    {
        int from;
        int to;
    };

    void Plan(int fromWidth, int fromHeight, int toWidth, int toHeight);
    void Keep(const PresentedPicture& picture, int y, int from, int to, const uint8_t* source);
    // Writes source row y's changed runs into the window rows it fills; the window's x range written.
    Run WriteRow(const PresentedPicture& picture, const uint8_t* source, const uint8_t* shown, int y,
                 const WindowPixels& window, const ScreenRect& destination);
    // Whether the run of source row y equals what the window shows: compared, unless the drawing vouches
    // for it and the row is not one checked all the same.
    bool RunUnchanged(const uint8_t* source, const uint8_t* shown, int y, int run, bool checked);
    // Window pixels [to, toEnd) of one row from the source row.
    void Fill(uint32_t* dest, const uint8_t* source, int to, int toEnd, bool sameSize);
    // The destination's columns `columns` of a window row, whose first column is at `row`, widened to whole
    // cache lines within the destination's width.
    static Run WholeLines(const uint32_t* row, Run columns, int width);
    // The source row as 32-bit pixels: itself, or widened once into `wide`.
    const uint32_t* Wide(const uint8_t* source);

    // Per destination column its source column; per source row its first destination row, and per run of
    // source columns its first destination column, each with the end last.
    std::vector<int32_t> columns;
    std::vector<int32_t> rowStarts;
    std::vector<int32_t> runStarts;
    int plannedFromWidth = 0;
    int plannedFromHeight = 0;
    int plannedToWidth = 0;
    int plannedToHeight = 0;
    int bytes = 4;
    Widening widening{};
    std::vector<uint32_t> wide;
    const uint8_t* widened = nullptr;
    uint8_t* keep = nullptr;
    // What was drawn since the last present, when this present may take its word for unchanged runs.
    DrawnAreas* drawn = nullptr;
};

} // namespace Platform
