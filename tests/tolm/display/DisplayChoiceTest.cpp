// The log's line on the display the game draws on: the path, where it shows, the renderer, what shows the
// picture, and in words a player can pass on, what chose the path.
#include "display/DisplayChoice.h"

#include <gtest/gtest.h>

using namespace Tolm;
using Kind = DisplayReason::Kind;

// Each reason kind goes through DisplayLine with a fixed display: the part before "because" comes
// from the display alone, and the part after it comes from the reason alone.
TEST(DisplayChoiceTest, TheLineNamesThePathTheRendererThePresenterAndTheReason)
{
    // One row of the table holds a name for the failure trace, the display as the game shows it,
    // the reason, and the whole line expected.
    struct Case
    {
        const char* name;
        ShownDisplay shown;
        DisplayReason reason;
        // The exact text, ending in one newline. Long lines are split only by joining string
        // literals.
        const char* line;
    };
    // The fields go in order: drawing in 3D, in a window, the renderer's name, and shown as a
    // textured quad. So this one reads "3D full screen ... shown by OpenGL as a textured quad".
    const ShownDisplay quad3D{true, false, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7)", true};
    // A window and no quad give "in a window" and "shown through the window's surface".
    const ShownDisplay software2D{false, true, "llvmpipe (LLVM 15.0.7, 256 bits)", false};
    const ShownDisplay software3D{true, true, "llvmpipe (LLVM 15.0.7, 256 bits)", false};
    // An empty renderer name gives "without OpenGL" in place of a quoted renderer.
    const ShownDisplay noOpenGl{false, false, "", false};
    // Kinds whose sentence takes no text get an empty one. ListedInVhwb quotes its text as the
    // list's line. TestWarned keeps a text that already ends in a full stop and adds none, while
    // TestFailed, StartFailed and DrawFailed add one. StoredChoice appears twice because its
    // sentence reads Is3D from the display: 1 with quad3D and 0 with noOpenGl.
    const Case cases[] = {
        {"the test passed, no list",
         quad3D,
         {Kind::TestPassedWithoutList, ""},
         "Display: drawing in 3D full screen, OpenGL renderer \"AMD Radeon RX 6600 (radeonsi, navi23, LLVM "
         "15.0.7)\", shown by OpenGL as a textured quad; because the hardware test passed and there is no "
         "vhwb.dat, the list of renderers refused 3D.\n"},
        {"the test passed, not listed",
         software3D,
         {Kind::TestPassedNotListed, ""},
         "Display: drawing in 3D in a window, OpenGL renderer \"llvmpipe (LLVM 15.0.7, 256 bits)\", shown "
         "through the window's surface; because the hardware test passed and vhwb.dat, the list of renderers "
         "refused 3D, does not list this one.\n"},
        {"vhwb.dat lists it",
         software2D,
         {Kind::ListedInVhwb, "llvmpipe"},
         "Display: drawing in 2D in a window, OpenGL renderer \"llvmpipe (LLVM 15.0.7, 256 bits)\", shown "
         "through the window's surface; because vhwb.dat, the list of renderers refused 3D, lists this one "
         "(its line \"llvmpipe\").\n"},
        {"vhw.dat does not list it",
         software2D,
         {Kind::NotListedInVhw, ""},
         "Display: drawing in 2D in a window, OpenGL renderer \"llvmpipe (LLVM 15.0.7, 256 bits)\", shown "
         "through the window's surface; because vhw.dat, the list of renderers allowed 3D, does not list this "
         "one.\n"},
        {"an old driver",
         noOpenGl,
         {Kind::OldDriver, ""},
         "Display: drawing in 2D full screen, without OpenGL, shown through the window's surface; because the "
         "graphics driver dates from before 2002.\n"},
        {"a warning with its own full stop",
         software2D,
         {Kind::TestWarned, "Clip problem detected."},
         "Display: drawing in 2D in a window, OpenGL renderer \"llvmpipe (LLVM 15.0.7, 256 bits)\", shown "
         "through the window's surface; because the hardware test warned: Clip problem detected.\n"},
        {"a failure",
         noOpenGl,
         {Kind::TestFailed, "DXError - CreateDevice: D3DERR_INITFAILED"},
         "Display: drawing in 2D full screen, without OpenGL, shown through the window's surface; because the "
         "hardware test failed: DXError - CreateDevice: D3DERR_INITFAILED.\n"},
        {"the stored choice of 3D",
         quad3D,
         {Kind::StoredChoice, ""},
         "Display: drawing in 3D full screen, OpenGL renderer \"AMD Radeon RX 6600 (radeonsi, navi23, LLVM "
         "15.0.7)\", shown by OpenGL as a textured quad; because the saved setting Is3D is 1.\n"},
        {"the stored choice of 2D",
         noOpenGl,
         {Kind::StoredChoice, ""},
         "Display: drawing in 2D full screen, without OpenGL, shown through the window's surface; because the "
         "saved setting Is3D is 0.\n"},
        {"forced",
         software3D,
         {Kind::Forced, ""},
         "Display: drawing in 3D in a window, OpenGL renderer \"llvmpipe (LLVM 15.0.7, 256 bits)\", shown "
         "through the window's surface; because force3d is set in config.xml.\n"},
        {"switched",
         software2D,
         {Kind::Switched, ""},
         "Display: drawing in 2D in a window, OpenGL renderer \"llvmpipe (LLVM 15.0.7, 256 bits)\", shown "
         "through the window's surface; because it was switched while the game ran (Shift+F8).\n"},
        {"3D would not start",
         software2D,
         {Kind::StartFailed, "3D init error: CreateDevice: D3DERR_INITFAILED"},
         "Display: drawing in 2D in a window, OpenGL renderer \"llvmpipe (LLVM 15.0.7, 256 bits)\", shown "
         "through the window's surface; because the 3D display could not start: 3D init error: CreateDevice: "
         "D3DERR_INITFAILED.\n"},
        {"a 3D draw failed",
         software2D,
         {Kind::DrawFailed, "DrawPrimitive: DDERR_SURFACELOST"},
         "Display: drawing in 2D in a window, OpenGL renderer \"llvmpipe (LLVM 15.0.7, 256 bits)\", shown "
         "through the window's surface; because a 3D draw failed: DrawPrimitive: DDERR_SURFACELOST.\n"},
        {"nothing asked for 3D",
         noOpenGl,
         {Kind::NoTest, ""},
         "Display: drawing in 2D full screen, without OpenGL, shown through the window's surface; because no "
         "hardware test ran and nothing asked for 3D.\n"},
    };
    // The trace names the case, and EXPECT carries on after a mismatch, so one run reports every
    // wrong line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines are compared as whole strings, so one character off anywhere, the final newline
        // included, fails.
        EXPECT_EQ(DisplayLine(c.shown, c.reason), c.line);
    }
}
