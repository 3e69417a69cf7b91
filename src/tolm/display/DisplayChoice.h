// Which display the game draws on, and why: one line of the log when a display is made (at start, and
// after Alt+Enter, a mode change, a switch between 2D and 3D or a display restart), so that a player
// reporting a problem, or a supporter reading the log, can tell 2D from 3D, the renderer, what shows the
// picture and what chose the path.
#pragma once

#include <string>

namespace Tolm {

struct DisplayReason
{
    enum class Kind
    {
        // 2D: nothing asked for 3D.
        NoTest,
        // 3D: the hardware test passed, with no "vhwb.dat" beside the game, or one that does not list the
        // renderer.
        TestPassedWithoutList,
        TestPassedNotListed,
        // 2D: "vhwb.dat" lists the renderer (detail: its line that matched).
        ListedInVhwb,
        // 2D: "vhw.dat" is there and does not list it.
        NotListedInVhw,
        // 2D: a driver older than the test accepts.
        OldDriver,
        // 2D: the test passed with a warning, or failed (detail: the test's own words).
        TestWarned,
        TestFailed,
        // The player's choice kept in the settings ("Is3D").
        StoredChoice,
        // "force3d" in config.xml.
        Forced,
        // Shift+F8, or the game asking for the other path.
        Switched,
        // 2D: the 3D display would not start, or one of its draws failed (detail: the error).
        StartFailed,
        DrawFailed,
    };

    Kind kind = Kind::NoTest;
    std::string detail;
};

struct ShownDisplay
{
    bool is3D = false;
    bool windowed = true;
    // GL_RENDERER of the window's OpenGL context; empty without one.
    std::string renderer;
    // The picture goes to the window as an OpenGL quad, else through the window's surface.
    bool openGlQuad = false;
};

// The line, ended by a line break.
std::string DisplayLine(const ShownDisplay& shown, const DisplayReason& reason);

} // namespace Tolm
