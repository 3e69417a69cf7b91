/*
 * Builds the log line for a display that is made: it states 2D or 3D, window or full screen, the
 * OpenGL renderer if there is one and what shows the picture, then a clause on what chose that
 * path, ending with a full stop and a line break.
 */
#include "display/DisplayChoice.h"

namespace Tolm {

namespace {

// Each kind becomes one clause; the kinds that carry words splice detail in, and StoredChoice
// prints the setting's value from is3D.
std::string ReasonText(const DisplayReason& reason, bool is3D)
{
    using Kind = DisplayReason::Kind;
    switch (reason.kind) {
    case Kind::NoTest:
        return "no hardware test ran and nothing asked for 3D";
    case Kind::TestPassedWithoutList:
        return "the hardware test passed and there is no vhwb.dat, the list of renderers refused 3D";
    case Kind::TestPassedNotListed:
        return "the hardware test passed and vhwb.dat, the list of renderers refused 3D, does not list this one";
    case Kind::ListedInVhwb:
        return "vhwb.dat, the list of renderers refused 3D, lists this one (its line \"" + reason.detail + "\")";
    case Kind::NotListedInVhw:
        return "vhw.dat, the list of renderers allowed 3D, does not list this one";
    case Kind::OldDriver:
        return "the graphics driver dates from before 2002";
    case Kind::TestWarned:
        return "the hardware test warned: " + reason.detail;
    case Kind::TestFailed:
        return "the hardware test failed: " + reason.detail;
    case Kind::StoredChoice:
        return std::string("the saved setting Is3D is ") + (is3D ? "1" : "0");
    case Kind::Forced:
        return "force3d is set in config.xml";
    case Kind::Switched:
        return "it was switched while the game ran (Shift+F8)";
    case Kind::StartFailed:
        return "the 3D display could not start: " + reason.detail;
    case Kind::DrawFailed:
        return "a 3D draw failed: " + reason.detail;
    }
    // Reached only for a value outside the named kinds; DisplayLine then ends the line with a bare
    // full stop.
    return "";
}

} // namespace

std::string DisplayLine(const ShownDisplay& shown, const DisplayReason& reason)
{
    std::string line = std::string("Display: drawing in ") + (shown.is3D ? "3D" : "2D");
    line += shown.windowed ? " in a window" : " full screen";
    // An empty renderer means the window has no OpenGL context.
    line += shown.renderer.empty() ? ", without OpenGL" : ", OpenGL renderer \"" + shown.renderer + "\"";
    line += shown.openGlQuad ? ", shown by OpenGL as a textured quad" : ", shown through the window's surface";
    std::string because = ReasonText(reason, shown.is3D);
    // The test's own words may end a sentence already.
    if (because.empty() || because.back() != '.') {
        because += '.';
    }
    // Example: 3D full screen, no renderer, no quad, Forced gives "Display: drawing in 3D full
    // screen, without OpenGL, shown through the window's surface; because force3d is set in
    // config.xml." followed by a line break.
    return line + "; because " + because + "\n";
}

} // namespace Tolm
