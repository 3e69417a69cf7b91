// The display's set-up (Init with its steps, step names and traces), the surfaces it makes, the present,
// the capability test's decision and the release of it all.
#include "display/DDInterface.h"

#include "core/DirectXErrors.h"
#include "core/StringUtils.h"
#include "diagnostics/DebugTrace.h"
#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "display/DDImage.h"
#include "display/DisplayHost.h"
#include "platform/Window.h"

#include <bit>

namespace Tolm {

using namespace Platform;

// Set by CreateSurface from the primary's masks each time a surface is made. It is true when red
// sits above green and green above blue, as in 0xF800/0x07E0/0x001F.
std::atomic<bool> gRGBOrder{false};
// Looked up in the constructor. Null when the host gives no library or the library lacks the entry
// point.
DirectDrawCreateProc DDInterface::directDrawCreate = nullptr;
DirectDrawCreateExProc DDInterface::directDrawCreateEx = nullptr;

namespace {

// The refresh range the frame timing can follow.
constexpr uint32_t kLowestRefreshRate = 60;
// SetRefreshRate clamps the monitor's rate into 60..100.
constexpr uint32_t kHighestRefreshRate = 100;

// Nulls the pointer after the release, so a second ReleaseAll finds nothing to release.
template <typename Interface>
void ReleaseInterface(Interface*& pointer)
{
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}

// The label is left-aligned in 21 columns and the sizes in 4, so successive traces line up.
void TraceSize(const char* label, int width, int height, const Ratio& aspect)
{
    DebugTrace("%-21s%4lu x %4lu [%2d:%2d]\n", label, (unsigned long)width, (unsigned long)height, aspect.numerator,
               aspect.denominator);
}

// Only caps, width and height are marked valid. No pixel format is given, so DirectDraw makes the
// surface in the display's format.
DDSURFACEDESC2 OffscreenDesc(int width, int height, uint32_t caps)
{
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.caps.caps = caps;
    return desc;
}

// The shift of a channel's mask, e.g. 0xF800 gives 11. A zero mask gives 0 rather than
// std::countr_zero's 32.
int LowestBit(uint32_t mask)
{
    return mask == 0 ? 0 : std::countr_zero(mask);
}

// The channel's bit count: bit_width minus the shift. For 0xF800 that is 16 - 11 = 5, and for
// 0x07E0 it is 11 - 5 = 6. The mask's bits are taken to be contiguous.
int BitWidth(uint32_t mask)
{
    return mask == 0 ? 0 : int(std::bit_width(mask)) - LowestBit(mask);
}

// Maps each 8-bit level to that channel's field, already in place. For mask 0xF800 and v = 128:
// 0xF800*128/255 = 0x7C7C, and masked that is 0x7800, field value 15 of 31. v = 255 gives the full
// mask.
void FillComponents(int (&table)[256], uint32_t mask)
{
    for (uint32_t v = 0; v < 256; ++v) {
        table[v] = int(mask & ((mask * v) / 255));
    }
}

} // namespace

// Both creation entry points come from the host's DirectDraw library. The image registry is
// pointed at this display here and cleared again in the destructor.
DDInterface::DDInterface(DisplayHost* application) : app(application), d3d(std::make_unique<D3DInterface>())
{
    Library* library = app ? app->GetDirectDrawLibrary() : nullptr;
    directDrawCreate = reinterpret_cast<DirectDrawCreateProc>(GetProcAddress(library, "DirectDrawCreate"));
    directDrawCreateEx = reinterpret_cast<DirectDrawCreateExProc>(GetProcAddress(library, "DirectDrawCreateEx"));
    MemoryImageRegistry::Instance().SetDisplay(this);
}

// The registry is cleared first, then every surface goes, and then the remaining images are told
// the display is gone.
DDInterface::~DDInterface()
{
    MemoryImageRegistry::Instance().SetDisplay(nullptr);
    ReleaseAll();
    ForgetImages();
}

// Images that outlive their display keep their pixels in memory and make no more surfaces.
void DDInterface::ForgetImages()
{
    CriticalSectionGuard guard(displayLock);
    std::set<DDImage*> images;
    // Swapping empties imageSet before any image is told, so the loop walks a set that nothing
    // else holds.
    images.swap(imageSet);
    for (DDImage* image : images) {
        image->ForgetDisplay();
    }
}

int DDInterface::Init(WindowHandle newWindow, bool inWindow)
{
    CriticalSectionGuard guard(displayLock);
    // Cleared first so that Redraw refuses while the display is rebuilt and after any failing
    // step.
    initialised = false;
    ReleaseAll();
    std::optional<HRESULT> created = CreateDirectDraw7();
    // When DirectDrawCreateEx exists but fails, there is no fall-back to DirectDrawCreate.
    if (created && Failed(*created)) {
        return kResultDDCreateFail;
    }
    if (!created) {
        // The older entry point is used only when DirectDrawCreateEx is missing. With neither
        // entry point the result is DDERR_NODIRECTDRAWSUPPORT.
        created = directDrawCreate ? directDrawCreate(nullptr, &directDraw, nullptr) : DDERR_NODIRECTDRAWSUPPORT;
    }
    // The test runs before the creation result is checked, and is handed directDraw7, which stays
    // null on the older path. The hook fires only when the tester produced a fresh result.
    if (RunCapabilityTest(newWindow) && tester->freshResult && app) {
        app->D3DTestResultHook();
    }
    SetGeometry(newWindow, inWindow);
    // Checked only after SetGeometry, so window, sizes and depth are set even when creation
    // failed.
    if (CheckResult(*created, "DirectDrawCreate")) {
        return kResultDDCreateFail;
    }
    int result = windowed ? InitWindowed() : InitFullScreen();
    if (result != kResultOk) {
        return result;
    }
    TraceSize("Draw buffer is", drawWidth, drawHeight, drawAspect);
    SetRefreshRate();
    // The cursor areas need the primary, which ReadPixelLayout also reads. The || chain stops at
    // the first step that fails and returns its code.
    if ((result = CreateCursorAreas()) != kResultOk || (result = ReadPixelLayout()) != kResultOk) {
        return result;
    }
    // Needs the masks and bit widths that ReadPixelLayout stored.
    BuildColourTables();
    // Re-applies the stored video-memory choice, which SelectDrawSurface drops when no
    // video-memory back buffer can be made.
    SelectDrawSurface(videoMemoryDrawing);
    // 3D set-up comes last, after the screen image exists; its failure text is prefixed for
    // errorText.
    if (is3D && !d3d->Init(this)) {
        errorText = "3D init error: " + D3DState().errorText;
        return kResult3DFailed;
    }
    initialised = true;
    if (app) {
        app->DisplayInitHook();
    }
    return kResultOk;
}

// None when DirectDrawCreateEx is missing, so that DirectDrawCreate is used instead.
std::optional<HRESULT> DDInterface::CreateDirectDraw7()
{
    if (!directDrawCreateEx) {
        return std::nullopt;
    }
    void* made = nullptr;
    // Asks for the IDirectDraw7 interface; the returned result is the QueryInterface one.
    HRESULT result = directDrawCreateEx(nullptr, &made, IID_IDirectDraw7, nullptr);
    if (CheckResult(result, "DirectDrawCreateEx")) {
        return result;
    }
    directDraw7 = static_cast<IDirectDraw7*>(made);
    void* older = nullptr;
    // Both interfaces are kept: directDraw serves the older calls throughout, directDraw7 surface
    // creation and the capability test.
    result = directDraw7->QueryInterface(IID_IDirectDraw, &older);
    if (CheckResult(result, "QueryrInterface IID_IDirectDraw")) {
        return result;
    }
    directDraw = static_cast<IDirectDraw*>(older);
    return result;
}

void DDInterface::SetGeometry(WindowHandle newWindow, bool inWindow)
{
    window = newWindow;
    windowed = inWindow;
    // Without an application the draw size is 0 x 0 and the depth 32.
    drawWidth = app ? app->GetWidth() : 0;
    drawHeight = app ? app->GetHeight() : 0;
    drawAspect.Set(drawWidth, drawHeight);
    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    desktopAspect.Set(desktopWidth, desktopHeight);
    // The display starts at the draw size, and the picture fills the whole draw area.
    displayWidth = drawWidth;
    displayHeight = drawHeight;
    displayAspect = drawAspect;
    presentationRect = Rect(0, 0, drawWidth, drawHeight);
    colorDepth = app ? app->GetColorDepth() : 32;
    if (app) {
        app->SetPresentationRect(presentationRect);
    }
    // A new display shows no cursor until one is drawn.
    cursorShown = false;
    DebugTrace("Application requests %4lu x %4lu [%2d:%2d]\n", (unsigned long)drawWidth, (unsigned long)drawHeight,
               drawAspect.numerator, drawAspect.denominator);
}

int DDInterface::InitWindowed()
{
    // The override is only traced here.
    Ratio hack = app ? app->GetAspectOverride() : Ratio();
    DebugTrace("Hack aspect is                   [%2d:%2d]\n", hack.numerator, hack.denominator);
    TraceSize("Window is", displayWidth, displayHeight, displayAspect);
    // The result is not checked: a windowed display shares the desktop.
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS;
    // A windowed primary has no back buffer: frames reach it by Blt in PresentFrame.
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | (is3D ? DDSCAPS_3DDEVICE : 0);
    HRESULT result = CreateSurface(&desc, &primarySurface);
    // CreateSurface gives this code when the primary is neither 16 nor 32 bits. Init reports it as
    // a colour-depth fault, not a surface fault.
    if (result == DDERR_INVALIDPIXELFORMAT) {
        CheckResult(result, "CreateSurface Windowed Primary");
        return kResultInvalidColorDepth;
    }
    if (CheckResult(result, "CreateSurface Windowed Primary")) {
        return kResultSurfaceFail;
    }
    if (int drawn = CreateDrawSurface("CreateSurface Windowed DrawSurface"); drawn != kResultOk) {
        return drawn;
    }
    return AttachClipper("CreateClipper Windowed");
}

int DDInterface::InitFullScreen()
{
    TraceSize("Desktop is", desktopWidth, desktopHeight, desktopAspect);
    // The full-screen window shows a mode of any shape in that shape, scaled to the desktop between black
    // bands, so both displays ask for the draw size. A 3D mode of the desktop's size with the picture
    // stretched into a band of it showed the widgets moved by half the sizes' difference.
    TraceSize("Display is", displayWidth, displayHeight, displayAspect);
    // Exclusive mode is needed before SetDisplayMode.
    if (CheckResult(directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
                    "SetCooperativeLevel FullScreen")) {
        return kResultExclusiveFail;
    }
    // After SetGeometry displayWidth equals the application's width, so both choices ask for the
    // same mode here.
    bool altVideoInit = app && app->GetBoolProperty("alt_video_init", false);
    int modeWidth = altVideoInit ? app->GetWidth() : displayWidth;
    int modeHeight = altVideoInit ? app->GetHeight() : displayHeight;
    if (CheckResult(directDraw->SetDisplayMode(modeWidth, modeHeight, colorDepth), "SetDisplayMode FullScreen")) {
        return kResultDispChangeFail;
    }
    DDSURFACEDESC2 desc;
    // A flipping chain with one back buffer, which PresentFrame flips or blits into.
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (is3D ? DDSCAPS_3DDEVICE : 0);
    if (CheckResult(CreateSurface(&desc, &primarySurface), "CreateSurface FullScreen Primary")) {
        return kResultSurfaceFail;
    }
    DDSCAPS2 backCaps;
    backCaps.caps = DDSCAPS_BACKBUFFER;
    // GetAttachedSurface adds a reference, so ReleaseAll releases backBuffer apart from the
    // primary.
    if (CheckResult(primarySurface->GetAttachedSurface(&backCaps, &backBuffer), "GetAttachedSurface")) {
        return kResultSurfaceFail;
    }
    if (int drawn = CreateDrawSurface("CreateSurface FullScreen DrawSurface"); drawn != kResultOk) {
        return drawn;
    }
    if (int clipped = AttachClipper("CreateClipper FullScreen"); clipped != kResultOk) {
        return clipped;
    }
    // Without page flipping the GDI surface stays shown, and PresentFrame blits to the primary
    // instead of flipping.
    if (app && !app->AllowsPageFlip()) {
        directDraw->FlipToGDISurface();
    }
    return kResultOk;
}

int DDInterface::CreateDrawSurface(const char* step)
{
    // The 3D draw surface lives in video memory so the device can render into it. Otherwise it
    // sits in system memory for the software renderer.
    uint32_t caps = is3D ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY
                         : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    DDSURFACEDESC2 desc = OffscreenDesc(drawWidth, drawHeight, caps);
    return CheckResult(CreateSurface(&desc, &drawSurface), step) ? kResultSurfaceFail : kResultOk;
}

// The primary keeps the clipper; the display's own reference goes at once.
int DDInterface::AttachClipper(const char* step)
{
    // The clipper is tied to the window. When SetHWnd fails, the primary goes without a clipper
    // and the step still reports success.
    IDirectDrawClipper* clipper = nullptr;
    if (CheckResult(directDraw->CreateClipper(0, &clipper), step)) {
        return kResultFail;
    }
    if (!Failed(clipper->SetHWnd(0, window))) {
        primarySurface->SetClipper(clipper);
    }
    // SetClipper took its own reference, so the display's reference goes at once.
    clipper->Release();
    return kResultOk;
}

void DDInterface::SetRefreshRate()
{
    uint32_t hertz = 0;
    // E.g. 120 Hz gives rate 100 and period 10 ms, 75 Hz gives 75 and 13 ms, and a failed query
    // gives 60 and 16 ms.
    HRESULT result = directDraw->GetMonitorFrequency(&hertz);
    uint32_t rate = hertz;
    if (Failed(result) || hertz < kLowestRefreshRate) {
        rate = kLowestRefreshRate;
    } else if (hertz > kHighestRefreshRate) {
        rate = kHighestRefreshRate;
    }
    // Any clamping means the frame timing no longer matches the monitor.
    if (rate != hertz && app) {
        app->MarkVSyncBroken();
    }
    refreshRate = rate;
    refreshPeriod = 1000 / rate;
}

int DDInterface::CreateCursorAreas()
{
    struct Area
    {
        IDirectDrawSurface** surface;
        std::unique_ptr<DDImage>* image;
        const char* step;
    };
    // Two system-memory surfaces of the cursor area's size, each wrapped by an image that adopts
    // it. When the second fails, the first stays until ReleaseAll.
    for (const Area& area : {Area{&oldCursorArea, &oldCursorAreaImage, "CreateSurface OldCursorArea"},
                             Area{&newCursorArea, &newCursorAreaImage, "CreateSurface NewCursorArea"}}) {
        DDSURFACEDESC2 desc =
            OffscreenDesc(cursorAreaWidth, cursorAreaHeight, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        if (CheckResult(CreateSurface(&desc, area.surface), area.step)) {
            return kResultSurfaceFail;
        }
        *area.image = std::make_unique<DDImage>(this);
        (*area.image)->AttachSurface(*area.surface);
        (*area.image)->ForceAlphaFlags(false, false);
    }
    return kResultOk;
}

int DDInterface::ReadPixelLayout()
{
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    // Read from the primary: surfaces made without a pixel format share it. For 5-6-5 this gives
    // red shift 11 and 5 bits, green shift 5 and 6 bits.
    primarySurface->GetSurfaceDesc(&desc);
    const DDPIXELFORMAT& format = desc.pixelFormat;
    if (format.rgbBitCount != 16 && format.rgbBitCount != 32) {
        return kResultInvalidColorDepth;
    }
    bitsPerPixel = int(format.rgbBitCount);
    redMask = format.redMask;
    greenMask = format.greenMask;
    blueMask = format.blueMask;
    redShift = LowestBit(redMask);
    greenShift = LowestBit(greenMask);
    blueShift = LowestBit(blueMask);
    redBits = BitWidth(redMask);
    greenBits = BitWidth(greenMask);
    blueBits = BitWidth(blueMask);
    return kResultOk;
}

void DDInterface::BuildColourTables()
{
    // Saturation tables are sized by channel bit count, component tables by mask.
    redSaturation = std::make_unique<SaturationTable>(redBits);
    greenSaturation = std::make_unique<SaturationTable>(greenBits);
    blueSaturation = std::make_unique<SaturationTable>(blueBits);
    FillComponents(redComponents, redMask);
    FillComponents(greenComponents, greenMask);
    FillComponents(blueComponents, blueMask);
}

HRESULT DDInterface::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface** surface)
{
    // Images may call this from other threads, hence the lock.
    CriticalSectionGuard guard(displayLock);
    // Only a display that was made can make surfaces: images asking meanwhile stay in memory.
    if (!directDraw) {
        return DDERR_GENERIC;
    }
    bool makingPrimary = desc && (desc->caps.caps & DDSCAPS_PRIMARYSURFACE) != 0;
    // Every other surface needs the primary, whose format is checked below.
    if (!makingPrimary && !primarySurface) {
        return DDERR_GENERIC;
    }
    HRESULT result = DD_OK;
    if (directDraw7) {
        IDirectDrawSurface7* made = nullptr;
        // Made through IDirectDraw7 and handed out as the older IDirectDrawSurface. The 7
        // reference is released, so the caller holds only the one QueryInterface added.
        result = directDraw7->CreateSurface(desc, &made);
        if (Failed(result)) {
            return result;
        }
        void* older = nullptr;
        result = made->QueryInterface(IID_IDirectDrawSurface, &older);
        made->Release();
        if (Failed(result)) {
            return result;
        }
        *surface = static_cast<IDirectDrawSurface*>(older);
    } else {
        // Without DirectDraw7 the description is converted to the older struct.
        DDSURFACEDESC older = *desc;
        result = directDraw->CreateSurface(&older, surface);
        if (Failed(result)) {
            return result;
        }
    }
    // When the primary itself is made, its own format is read.
    IDirectDrawSurface* primary = makingPrimary ? *surface : primarySurface;
    DDSURFACEDESC2 primaryDesc;
    primaryDesc.flags = DDSD_PIXELFORMAT;
    primary->GetSurfaceDesc(&primaryDesc);
    const DDPIXELFORMAT& format = primaryDesc.pixelFormat;
    gRGBOrder = format.blueMask < format.greenMask && format.greenMask < format.redMask;
    // Any other depth releases the new surface and nulls the caller's pointer, even for the
    // primary.
    if (format.rgbBitCount != 16 && format.rgbBitCount != 32) {
        ReleaseInterface(*surface);
        return DDERR_INVALIDPIXELFORMAT;
    }
    return DD_OK;
}

// True on failure, leaving "step: error name" in errorText.
bool DDInterface::CheckResult(HRESULT result, const char* step)
{
    if (!Failed(result)) {
        return false;
    }
    errorText = FormatString("%s: %s", step, DirectXErrorName(result).c_str());
    return true;
}

std::string DDInterface::ResultName(int code)
{
    static const char* const kNames[] = {"RESULT_OK",
                                         "RESULT_FAIL",
                                         "RESULT_DD_CREATE_FAIL",
                                         "RESULT_SURFACE_FAIL",
                                         "RESULT_EXCLUSIVE_FAIL",
                                         "RESULT_DISPCHANGE_FAIL",
                                         "RESULT_INVALID_COLORDEPTH"};
    // Codes 0 to 6 map to the names in list order; anything else is unknown.
    return code >= 0 && code <= 6 ? kNames[code] : "RESULT_UNKNOWN";
}

void DDInterface::SelectDrawSurface(bool videoMemory)
{
    CriticalSectionGuard guard(displayLock);
    videoMemoryDrawing = videoMemory;
    // A full-screen chain already has a back buffer. Otherwise one is made in video memory, and
    // when that fails drawing stays in the system-memory draw surface.
    if (!backBuffer) {
        DDSURFACEDESC2 desc = OffscreenDesc(drawWidth, drawHeight, DDSCAPS_VIDEOMEMORY);
        if (Failed(CreateSurface(&desc, &backBuffer))) {
            videoMemoryDrawing = false;
        }
    }
    // The old screen image goes before the new one adopts a surface.
    screenImage.reset();
    screenImage = std::make_unique<DDImage>(this);
    IDirectDrawSurface* drawnInto = videoMemoryDrawing ? backBuffer : drawSurface;
    // The present then compares only the parts of a frame not drawn as in the frames before.
    if (drawnInto) {
        drawnInto->FollowDrawing();
    }
    screenImage->AttachSurface(drawnInto);
    screenImage->noReadBack = videoMemoryDrawing;
    screenImage->videoMemory = videoMemoryDrawing;
    // No alpha flags, so the screen image draws straight into its surface.
    screenImage->ForceAlphaFlags(false, false);
}

void DDInterface::PresentRects(const Rect* rect, RECT& destination, RECT& source) const
{
    // With a rect, the same rect serves both sides, unscaled. Without one, the whole draw area
    // goes into the presentation rect.
    Rect from = rect ? *rect : Rect(0, 0, drawWidth, drawHeight);
    Rect to = rect ? *rect : presentationRect;
    source = {from.x, from.y, from.x + from.width, from.y + from.height};
    destination = {to.x, to.y, to.x + to.width, to.y + to.height};
    POINT origin;
    // The destination is moved into screen coordinates by the window's client origin.
    ClientToScreen(window, &origin);
    OffsetRect(&destination, origin.x, origin.y);
}

HRESULT DDInterface::PresentFrame(const RECT& destination, const RECT& source, const char*& step)
{
    RECT from = source;
    RECT to = destination;
    bool popupShown = app && app->IsFlippedToGdi();
    bool pageFlipping = !app || app->AllowsPageFlip();
    // Windowed, system memory: the cursor is drawn in, blitted and restored, so the draw surface
    // keeps the frame without it. cursorShown is set again so the cursor still counts as shown.
    if (windowed && !videoMemoryDrawing) {
        step = "Redraw Windowed";
        SetDrawnPosition();
        DrawCursor(drawSurface, false);
        HRESULT result = primarySurface->Blt(&to, drawSurface, &from, DDBLT_WAIT, nullptr);
        if (cursorShown) {
            RestoreCursorArea(drawSurface, false);
            cursorShown = true;
        }
        return result;
    }
    // Windowed, video memory: the cursor stays in the back buffer after the blit.
    if (windowed) {
        step = "Redraw Windowed";
        SetDrawnPosition();
        DrawCursor(backBuffer, false);
        return primarySurface->Blt(&to, backBuffer, &from, DDBLT_WAIT, nullptr);
    }
    // A GDI popup or no page flipping: a plain blit from the draw surface, with no cursor drawn.
    if (popupShown || !pageFlipping) {
        step = "Redraw FullScreen Blt";
        return primarySurface->Blt(&to, drawSurface, &from, DDBLT_WAIT, nullptr);
    }
    step = "Redraw FullScreen Flip";
    SetDrawnPosition();
    // The frame is already in the back buffer, so it takes the cursor and flips.
    if (videoMemoryDrawing) {
        DrawCursor(backBuffer, true);
        return primarySurface->Flip(nullptr, DDFLIP_WAIT);
    }
    // The cursor goes into the frame and out again, as windowed: the back buffer then takes the frame
    // untouched, so the flip shows it straight from the draw surface without copying it first. A 3D frame
    // takes it on the card, where the frame stays.
    DrawCursor(drawSurface, false);
    // The blit's result is not checked; the flip's is returned.
    backBuffer->Blt(&to, drawSurface, &from, DDBLT_WAIT, nullptr);
    HRESULT result = primarySurface->Flip(nullptr, DDFLIP_WAIT);
    if (cursorShown) {
        RestoreCursorArea(drawSurface, false);
        cursorShown = true;
    }
    return result;
}

bool DDInterface::Redraw(const Rect* rect)
{
    CriticalSectionGuard guard(displayLock);
    if (!initialised) {
        return false;
    }
    presenting = true;
    if (is3D) {
        // A 3D error drops 3D for the rest of the display's life and fails this present. An open
        // scene is flushed before presenting.
        if (!D3DState().errorText.empty()) {
            presenting = false;
            is3D = false;
            return false;
        }
        if (d3d->SceneOpen()) {
            d3d->Flush();
        }
    }
    RECT destination;
    RECT source;
    PresentRects(rect, destination, source);
    // The lock waits for the frame to be drawn. A 3D frame stays on the card, where the present follows its
    // drawing by itself: a lock would only read it back.
    DDSURFACEDESC2 desc;
    // Read-only and released at once; only the wait matters.
    if (!is3D && !Failed(drawSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY))) {
        drawSurface->Unlock(nullptr);
    }
    const char* step = "";
    HRESULT result = PresentFrame(destination, source, step);
    presenting = false;
    if (CheckResult(result, step)) {
        return false;
    }
    // Set only after a present that succeeded.
    presented = true;
    return true;
}

bool DDInterface::RunCapabilityTest(WindowHandle testWindow)
{
    // Runs at most once per display, since the tester is kept, and only when the application wants
    // 3D chosen or tested. True when it ran.
    if (tester || !app || (!app->AutoEnables3D() && !app->Runs3DTest())) {
        return false;
    }
    tester = std::make_unique<D3DTester>();
    tester->minVideoMemory = app->GetMinVideoMemory();
    tester->recommendedVideoMemory = app->GetRecommendedVideoMemory();
    tester->Evaluate(testWindow, directDraw7);
    // 3D is turned on only when the application auto-enables it and the tester recommends it.
    // Otherwise is3D keeps its value unless the next check clears it.
    if (app->AutoEnables3D() && tester->Recommends3D()) {
        is3D = true;
    }
    if (!tester->failureReason.empty() || tester->DiscardsStored3DChoice()) {
        is3D = false;
    }
    return true;
}

void DDInterface::ReleaseAll()
{
    // Order: 3D first, then images before the surfaces they wrap. The back buffer goes before the
    // primary, and the cooperative level is restored before DirectDraw is released.
    CriticalSectionGuard guard(displayLock);
    initialised = false;
    d3d->ReleaseAll();
    oldCursorAreaImage.reset();
    newCursorAreaImage.reset();
    ReleaseInterface(oldCursorArea);
    ReleaseInterface(newCursorArea);
    screenImage.reset();
    ReleaseInterface(drawSurface);
    ReleaseInterface(backBuffer);
    ReleaseInterface(primarySurface);
    if (directDraw) {
        directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    }
    ReleaseInterface(directDraw);
    ReleaseInterface(directDraw7);
}

void DDInterface::AddImage(DDImage* image)
{
    CriticalSectionGuard guard(displayLock);
    imageSet.insert(image);
}

void DDInterface::RemoveImage(DDImage* image)
{
    CriticalSectionGuard guard(displayLock);
    imageSet.erase(image);
}

bool DDInterface::IsDrawSurface3D(const IDirectDrawSurface* surface) const
{
    // Only the draw surface counts, and only while drawing in 3D.
    return is3D && surface && surface == drawSurface;
}

bool DDInterface::IsCurrent3DDrawSurface(const MemoryImage& image) const
{
    // A memory image that is no DDImage is never the 3D draw surface.
    const auto* surfaceImage = dynamic_cast<const DDImage*>(&image);
    return surfaceImage && IsDrawSurface3D(surfaceImage->surface);
}

PixelFormat DDInterface::GetPixelFormat() const
{
    // Before ReadPixelLayout ran, images get 32-bit ARGB.
    if (bitsPerPixel == 0) {
        return PixelFormat::Argb8888();
    }
    return {{redMask, redBits, redShift}, {greenMask, greenBits, greenShift}, {blueMask, blueBits, blueShift}};
}

void DDInterface::RemoveImageTextures(MemoryImage& image)
{
    d3d->RemoveImageTextures(image);
}

bool DDInterface::ReadBackTextures(MemoryImage& image)
{
    return d3d->ReadBackTextures(image);
}

} // namespace Tolm
