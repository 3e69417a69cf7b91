// What the display asks of the application it shows: the size and depth it wants, how it may present,
// what the 3D capability test should look for, where the settings live, and the hooks it calls when a
// display is made. The application implements it and hears back where the picture landed and whether the
// refresh can pace its frames; a display made without one does without.
#pragma once

#include "core/Rect.h"
#include "core/VectorMath.h"

#include <string>

namespace Platform {
class Library;
class SettingsStore;
} // namespace Platform

namespace Tolm {

class DDInterface;

class DisplayHost
{
public:
    virtual ~DisplayHost() = default;

    // The loaded "ddraw.dll" the display finds its entry points in; null when it is missing.
    virtual Platform::Library* GetDirectDrawLibrary() = 0;
    // The running application's display; null before it makes one.
    virtual DDInterface* GetDisplay() = 0;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Bits per pixel asked of a full-screen display mode.
    virtual int GetColorDepth() const = 0;
    // Only traced by the display.
    virtual Ratio GetAspectOverride() const = 0;
    virtual bool GetBoolProperty(const std::string& name, bool defaultValue) const = 0;
    virtual bool AllowsPageFlip() const = 0;
    // A popup is up on the desktop's own surface.
    virtual bool IsFlippedToGdi() const = 0;
    virtual bool IsMinimized() const = 0;

    // Whether the 3D capability test runs, what it asks of the video memory (megabytes needed, and
    // wished for), and whether its recommendation turns 3D on.
    virtual bool AutoEnables3D() const = 0;
    virtual bool Runs3DTest() const = 0;
    virtual int GetMinVideoMemory() const = 0;
    virtual int GetRecommendedVideoMemory() const = 0;

    // Where the display puts the picture, in client coordinates.
    virtual void SetPresentationRect(const Rect& rect) = 0;
    // The refresh rate is unknown or out of range: presents cannot pace the frames.
    virtual void MarkVSyncBroken() = 0;
    virtual void DisplayInitHook() = 0;
    // After a fresh 3D capability test result.
    virtual void D3DTestResultHook() = 0;

    // The application's settings store; null when it has none.
    virtual Platform::SettingsStore* RegistryStore() = 0;
    virtual bool WriteRegistryString(const std::string& name, const std::string& text) = 0;
};

// The running application; null while none runs.
inline DisplayHost* gDisplayHost = nullptr;

} // namespace Tolm
