// What the application offers for diagnosis and for the user: the clipboard, screenshots, the program
// information a crash report carries, and the debug overlay's pictures.
#include "app/DebugOverlay.h"
#include "app/NumberedFiles.h"
#include "app/TolmAppBase.h"
#include "core/PathUtils.h"
#include "diagnostics/CrashReportLines.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/ImageLib.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/TextEncoding.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Tolm {

void TolmAppBase::CopyToClipboard(const std::string& text)
{
    // During playback the system clipboard is left untouched, so a replay never replaces what the
    // user has copied.
    if (playingDemo) {
        return;
    }
    // Text is kept as CP-1252 inside the program and converted to UTF-8 only at the platform
    // clipboard; GetClipboardText converts back the other way.
    Platform::SetClipboardText(Platform::Cp1252ToUtf8(text));
}

std::string TolmAppBase::GetClipboardText()
{
    std::string text;
    // During playback the live clipboard is not read at all; the text comes only from the demo
    // stream below.
    if (!playingDemo) {
        text = Platform::Utf8ToCp1252(Platform::GetClipboardText());
        // The clipboard's text ends at its first zero, as a C string does.
        text = text.substr(0, text.find('\0'));
    }
    // Runs in every mode at the same point: recording stores the text just read, and playback
    // replaces the empty string with the recorded one, which keeps the stream in step.
    SyncDemoString(text);
    return text;
}

void TolmAppBase::TakeScreenshot()
{
    // With no display or no screen image there is nothing to capture, and the call returns without
    // creating a file.
    MemoryImage* screen = display ? display->GetScreenImage() : nullptr;
    if (!screen) {
        return;
    }
    std::string folder = GetUserDataFolder() + "_screenshots";
    MakeDirectories(folder);
    folder = AddTrailingSlash(folder, false);
    std::set<int> taken = FindNumberedFiles(folder, "image", ".png");
    // The new file takes the number one past the highest existing one, so with image1.png and
    // image4.png present the next is image5.png. Negative numbers count as 0, so the first shot is
    // image1.png, and the 64-bit addition cannot overflow.
    int highest = taken.empty() ? 0 : std::max(*taken.rbegin(), 0);
    std::string file = folder + "image" + std::to_string(int64_t(highest) + 1) + ".png";
    const uint32_t* pixels = screen->GetBits();
    // A screen image without pixel bits gives no picture, and nothing is written.
    auto shot = pixels ? ImageLib::CreateImage(screen->width, screen->height) : nullptr;
    if (!shot) {
        return;
    }
    // The screen has no transparency: its alpha bits say nothing, and a PNG viewer would honour them.
    std::transform(pixels, pixels + int64_t(screen->width) * screen->height, shot->bits.get(),
                   [](uint32_t pixel) { return pixel | 0xFF000000u; });
    ImageLib::WritePNG(file, *shot);
    ResetFrameTiming();
}

namespace {

// "%02d", and the larger numbers whole.
void AppendTwoDigits(SignalSafeText& text, int value)
{
    // Only values below 10 get the leading zero, so 125 hours prints as "125".
    if (value < 10) {
        text.Append("0");
    }
    text.AppendDecimal(value);
}

} // namespace

void TolmAppBase::AppendProgramInfo(SignalSafeText& text)
{
    // Whole seconds since construction, split below into hours, minutes and seconds: 3725 s prints
    // as 01:02:05.
    int seconds = int((Platform::GetClock().Milliseconds() - creationTime) / 1000);
    text.Append("Product: ");
    text.Append(productName.data(), productName.size());
    text.Append("\r\nVersion: ");
    text.Append(productVersion.data(), productVersion.size());
    text.Append("\r\nTime Loaded: ");
    AppendTwoDigits(text, seconds / 3600);
    text.Append(":");
    AppendTwoDigits(text, seconds / 60 % 60);
    text.Append(":");
    AppendTwoDigits(text, seconds % 60);
    text.Append("\r\nFullscreen: ");
    text.Append(windowed ? "No" : "Yes");
    text.Append("\r\nPrimary ThreadId: ");
    text.AppendHex(mainThreadSystemId, 1);
    text.Append("\r\n");
}

std::string TolmAppBase::GetProgramInfo()
{
    // The text is built in a fixed 4096-character buffer and copied into a std::string only at the
    // end.
    FixedText<4096> text;
    AppendProgramInfo(text);
    return std::string(text.Data(), text.Length());
}

void TolmAppBase::DrawFpsOverlay()
{
    debugOverlay->DrawFrameRate();
}

void TolmAppBase::DrawMouseOverlay(int x, int y)
{
    debugOverlay->DrawMousePosition(x, y);
}

void TolmAppBase::DrawDemoTimeOverlay()
{
    debugOverlay->DrawDemoTimeLeft();
}

void TolmAppBase::DrawOverlays()
{
    // Mode 0 shows the frame rate, and any other value shows the widget manager's last mouse
    // position instead.
    if (fpsOverlayMode == 0) {
        DrawFpsOverlay();
    } else {
        DrawMouseOverlay(widgetManager->lastMouseX, widgetManager->lastMouseY);
    }
    // The time left of a demo is drawn only while one plays.
    if (playingDemo) {
        DrawDemoTimeOverlay();
    }
}

} // namespace Tolm
