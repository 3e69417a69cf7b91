// Surface images: the surface's life, the counted lock, the conversion into the display's layout with
// its colour key, the read-back, the overrides of the memory image's storage and the routing of the
// unscaled draws. The drawing straight into the locked surface is in the Surface*.cpp files.
#include "display/DDImage.h"

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "display/DisplayHost.h"
#include "graphics/DrawnSpans.h"
#include "graphics/MemoryImageRegistry.h"
#include "graphics/SoftwareDraw.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

namespace Tolm {

using namespace Platform;

namespace {

// A 32-bit pixel in the surface's layout: each channel's top bits, by the display's widths and
// positions, kept to the surface's masks.
uint32_t ToSurfaceValue(uint32_t pixel, const NativeDisplay& layout, const DDPIXELFORMAT& format)
{
    // The shift puts the channel's top bits at the bottom, with alpha and the higher channels
    // above them; after the move to the channel's position the format's mask cuts those off. With
    // 6 green bits at shift 5 and mask 0x07E0, 0xFF00FF00 gives 0x3FC03F, then 0x7F807E0, then
    // 0x07E0.
    return ((pixel >> (8 - layout.blueBits)) << layout.blueShift & format.blueMask) |
           ((pixel >> (16 - layout.greenBits)) << layout.greenShift & format.greenMask) |
           ((pixel >> (24 - layout.redBits)) << layout.redShift & format.redMask);
}

// Back to 32 bits, opaque; the channels' low bits stay 0 (a 5-bit 31 reads 248).
uint32_t FromSurfaceValue(uint32_t value, const NativeDisplay& layout)
{
    // The mask to 0xFF drops whatever lay above the channel in the surface value, so a 32-bit
    // value's higher channels do not leak in; with 5 red bits at shift 11, 0xF800 gives 31, then
    // 248.
    uint32_t red = ((value >> layout.redShift) << (8 - layout.redBits)) & 0xFF;
    uint32_t green = ((value >> layout.greenShift) << (8 - layout.greenBits)) & 0xFF;
    uint32_t blue = ((value >> layout.blueShift) << (8 - layout.blueBits)) & 0xFF;
    return 0xFF000000 | red << 16 | green << 8 | blue;
}

// Only full alpha counts as opaque; any partly clear pixel is treated as clear.
bool IsOpaque(uint32_t pixel)
{
    return pixel >> 24 == 255;
}

// The lowest value of the key's width that no visible pixel converts to; none when every one is taken.
// The bit set is 8 KB for 16-bit keys and 2 MB for 24-bit ones, and lives only for the search.
template <typename Convert>
std::optional<uint32_t> FindFreeKey(const uint32_t* pixels, std::size_t count, int keyBits, Convert convert)
{
    // One bit for each value the key can take: 1024 words for 16 bits.
    std::vector<uint64_t> taken((std::size_t(1) << keyBits) / 64);
    uint32_t keyMask = (uint32_t(1) << keyBits) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        // Any pixel with nonzero alpha is visible and takes its value, partly clear ones included.
        if (pixels[i] >> 24 != 0) {
            uint32_t value = convert(pixels[i]) & keyMask;
            taken[value / 64] |= uint64_t(1) << (value % 64);
        }
    }
    for (std::size_t word = 0; word < taken.size(); ++word) {
        // A word that is not all ones has a free bit, and the count of its trailing ones is that
        // bit's index: a third word ending in 0111 gives 2 * 64 + 3 = 131.
        if (~taken[word] != 0) {
            return uint32_t(word * 64 + std::size_t(std::countr_one(taken[word])));
        }
    }
    // The caller then gives up the surface.
    return std::nullopt;
}

// The key the image's clear pixels get: first the first clear pixel's own value, then, when an opaque
// pixel would be taken for a clear one, a value no visible pixel has.
template <typename Convert>
std::optional<uint32_t> ChooseKey(const uint32_t* pixels, std::size_t count, uint32_t firstKey, int keyBits,
                                  Convert convert)
{
    // Only opaque pixels keep their own colour in the surface, so only they can be mistaken for
    // the key.
    for (std::size_t i = 0; i < count; ++i) {
        if (IsOpaque(pixels[i]) && convert(pixels[i]) == firstKey) {
            return FindFreeKey(pixels, count, keyBits, convert);
        }
    }
    return firstKey;
}

} // namespace

// The image registers with the display; the destructor undoes it.
DDImage::DDImage(DDInterface* owner) : display(owner)
{
    if (display) {
        display->AddImage(this);
    }
}

// Without a host the image has no display and draws only in memory.
DDImage::DDImage() : DDImage(gDisplayHost ? gDisplayHost->GetDisplay() : nullptr) {}

DDImage::~DDImage()
{
    // The surface goes without a read-back before the display forgets the image.
    LetGoOfSurface();
    if (display) {
        display->RemoveImage(this);
    }
}

void DDImage::ForgetDisplay()
{
    // ReleaseSurface reads the picture back first when no memory form holds it, so the picture
    // outlives the display.
    ReleaseSurface();
    display = nullptr;
}

bool DDImage::IsOn3DTarget() const
{
    // False without a display.
    return display && display->IsDrawSurface3D(surface);
}

D3DInterface& DDImage::Display3D() const
{
    // Needs a display with a 3D interface; the callers here reach it only after IsOn3DTarget.
    return *display->d3d;
}

bool DDImage::DrawsInMemory()
{
    // The flags are brought up to date first; drawing stays in memory without a display, with
    // partial alpha or a colour key, or in 3D mode.
    UpdateAlphaFlags();
    return !display || hasPartialAlpha || hasTransparency || display->is3D;
}

void DDImage::AttachSurface(IDirectDrawSurface* newSurface)
{
    // The old surface goes without a read-back and the memory copies are dropped, since the
    // attached surface now holds the picture.
    LetGoOfSurface();
    DiscardMemoryCopies();
    // An attached surface is kept by Create, NoteBitsChanged, ReleaseBits, FreeDerivedBuffers and
    // FreeNativeBits.
    attached = true;
    surface = newSurface;
    if (!surface) {
        return;
    }
    // The image's own reference, given back in LetGoOfSurface.
    surface->AddRef();
    DDSURFACEDESC2 desc;
    surface->GetSurfaceDesc(&desc);
    width = int(desc.width);
    height = int(desc.height);
    // An attached surface can always be read back into memory.
    noReadBack = false;
}

// Nothing is read back: whoever drops the surface this way has a newer copy or wants none.
void DDImage::LetGoOfSurface()
{
    if (!surface) {
        return;
    }
    // The lock is dropped even when outer locks are still counted, as the surface is about to go.
    if (surfaceLocked) {
        surface->Unlock(nullptr);
        surfaceLocked = false;
    }
    // Clears the pointer that ConvertIntoSurface and ReadSurfaceArea would write through or read.
    lockDesc.surface = nullptr;
    surface->Release();
    surface = nullptr;
}

bool DDImage::CreateSurface()
{
    if (surface) {
        return true;
    }
    if (!display) {
        return false;
    }
    UpdateAlphaFlags();
    // Partial alpha cannot be shown with a colour key, so such images stay in memory.
    if (hasPartialAlpha) {
        return false;
    }
    // Set before any step can fail, so Restore and ReleaseBits try to make the surface again
    // later.
    surfaceWanted = true;
    // With no surface yet this comes from the memory image.
    const uint32_t* pixels = GetBits();
    if (!pixels) {
        return false;
    }
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    // The videoMemory flag picks the pool; SetVideoMemory rebuilds the surface when it changes.
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | (videoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    // The display's lock is held through the creation, the fill and the unlock.
    CriticalSectionGuard guard(display->displayLock);
    if (Failed(display->CreateSurface(&desc, &surface))) {
        surface = nullptr;
        return false;
    }
    // A surface that cannot be filled would show garbage: it goes again.
    if (!LockSurface()) {
        LetGoOfSurface();
        return false;
    }
    // Unlocked whatever the result, balancing LockSurface.
    bool converted = ConvertIntoSurface(pixels);
    UnlockSurface();
    if (!converted) {
        LetGoOfSurface();
    }
    return converted;
}

// False when the image's clear pixels can be told from its opaque ones by no key: the image then keeps
// its pixels in memory, where the software renderer draws it exactly.
bool DDImage::ConvertIntoSurface(const uint32_t* pixels)
{
    // The address LockSurface stored; null when the lock failed.
    auto* rows = static_cast<uint8_t*>(lockDesc.surface);
    if (!rows) {
        return false;
    }
    const NativeDisplay& layout = *display;
    const DDPIXELFORMAT format = lockDesc.pixelFormat;
    auto convert = [&layout, &format](uint32_t pixel) { return ToSurfaceValue(pixel, layout, format); };
    std::size_t count = GetPixelCount();
    const uint32_t* firstClear = std::find_if(pixels, pixels + count, [](uint32_t p) { return !IsOpaque(p); });
    bool sixteen = format.rgbBitCount == 16;
    // With no clear pixel the key is 0 and unused. A 16-bit surface starts from the clear pixel's
    // converted value; other depths start from its raw 32-bit value.
    uint32_t firstKey = firstClear == pixels + count ? 0 : sixteen ? convert(*firstClear) : *firstClear;
    std::optional<uint32_t> key = firstKey;
    if (hasTransparency) {
        // Keys are searched over 16 bits for 16-bit surfaces and over 24 bits otherwise.
        key = ChooseKey(pixels, count, firstKey, sixteen ? 16 : 24, convert);
        if (!key) {
            return false;
        }
    }
    // Rows step by the surface's pitch, which may be wider than the pixels.
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = pixels + std::size_t(y) * std::size_t(width);
        uint8_t* out = rows + std::ptrdiff_t(y) * lockDesc.pitch;
        for (int x = 0; x < width; ++x) {
            // With a colour key every non-opaque pixel gets the key; otherwise all are converted.
            uint32_t value = !hasTransparency || IsOpaque(in[x]) ? convert(in[x]) : *key;
            if (sixteen) {
                reinterpret_cast<uint16_t*>(out)[x] = uint16_t(value);
            } else {
                reinterpret_cast<uint32_t*>(out)[x] = value;
            }
        }
    }
    // Any drawn-area record is told that the surface's content is no longer known to it.
    if (Platform::DrawnAreas* drawn = DrawnInto()) {
        drawn->NoteUnknown();
    }
    if (hasTransparency) {
        // The key is a single value, low and high alike; BlitSurfaceOn3DTarget's source-key blits
        // skip it.
        DDCOLORKEY colourKey{*key, *key};
        surface->SetColorKey(DDCKEY_SRCBLT, &colourKey);
    }
    return true;
}

IDirectDrawSurface* DDImage::GetSurface()
{
    if (!surface) {
        // May still be null when the surface cannot be made.
        CreateSurface();
    }
    return surface;
}

void DDImage::ReleaseSurface()
{
    if (!surface) {
        return;
    }
    // Read back only when no palette, memory pixels or texture hold the picture, so it is not
    // lost.
    if (!colorTable && !bits && !textureData) {
        GetBits();
    }
    LetGoOfSurface();
}

void DDImage::SetVideoMemory(bool on)
{
    if (videoMemory == on) {
        return;
    }
    videoMemory = on;
    // The pixels are read before the surface goes; the next CreateSurface uses the new pool.
    GetBits();
    ReleaseSurface();
}

bool DDImage::PrepareSurface()
{
    // True only for a surface that exists and is flagged as not to be read back.
    return CreateSurface() && noReadBack;
}

void DDImage::DiscardMemoryCopies()
{
    // The surface is now the newest picture; every memory form made from the old one goes.
    NoteContentChanged();
    bits.reset();
    FreePalette();
    nativeBits.reset();
    alphaRuns.reset();
    additiveRuns.reset();
    drawnSpans.reset();
}

bool DDImage::LockSurface()
{
    // The 3D target is only read, in GetBits, never locked for drawing.
    if (IsOn3DTarget()) {
        return false;
    }
    if (!surfaceLocked) {
        // A fresh lock starts from an empty description.
        if (lockCount == 0) {
            lockDesc = DDSURFACEDESC2();
        }
        if (!surface && !CreateSurface()) {
            return false;
        }
    }
    // Making the surface may have locked it for an outer lock already.
    if (!surfaceLocked) {
        if (Failed(surface->Lock(nullptr, &lockDesc, DDLOCK_WAIT))) {
            lockDesc.surface = nullptr;
            return false;
        }
        // The surface is told it is being drawn into.
        surface->TellDrawing();
        surfaceLocked = true;
    }
    // Each successful call is counted; only the matching last UnlockSurface releases the lock.
    ++lockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    // An unlock with no lock counted does nothing and returns false.
    if (IsOn3DTarget() || lockCount == 0) {
        return false;
    }
    if (--lockCount == 0 && surfaceLocked) {
        surface->Unlock(nullptr);
        surfaceLocked = false;
        lockDesc.surface = nullptr;
    }
    return true;
}

void DDImage::PauseSurfaceLock()
{
    // The count stays, so ResumeSurfaceLock can lock again; BeginSurfaceText pauses before taking
    // a device context.
    if (surfaceLocked) {
        surface->Unlock(nullptr);
        surfaceLocked = false;
        lockDesc.surface = nullptr;
    }
}

void DDImage::ResumeSurfaceLock()
{
    // Locks again only while an outer lock is still counted and the surface exists.
    if (lockCount == 0 || surfaceLocked || !surface) {
        return;
    }
    if (Failed(surface->Lock(nullptr, &lockDesc, DDLOCK_WAIT))) {
        lockDesc.surface = nullptr;
        return;
    }
    surface->TellDrawing();
    surfaceLocked = true;
}

void DDImage::ReadSurfaceArea(const Rect& area, uint32_t* out) const
{
    // Needs a locked surface and an area inside it; the output is packed row by row at the area's
    // width.
    const auto* rows = static_cast<const uint8_t*>(lockDesc.surface);
    bool sixteen = lockDesc.pixelFormat.rgbBitCount == 16;
    for (int y = 0; y < area.height; ++y) {
        const uint8_t* row = rows + std::ptrdiff_t(area.y + y) * lockDesc.pitch;
        for (int x = 0; x < area.width; ++x) {
            int column = area.x + x;
            // 16-bit surfaces hold two-byte pixels, others four.
            uint32_t value = sixteen ? reinterpret_cast<const uint16_t*>(row)[column]
                                     : reinterpret_cast<const uint32_t*>(row)[column];
            out[std::size_t(y) * std::size_t(area.width) + std::size_t(x)] = FromSurfaceValue(value, *display);
        }
    }
}

uint32_t* DDImage::GetBits()
{
    // The 3D target is never locked for drawing, and what Direct3D drew since the last read is newer than
    // any copy: every read takes the picture afresh.
    if (IsOn3DTarget()) {
        // A read-only lock just for this read.
        if (Failed(surface->Lock(nullptr, &lockDesc, DDLOCK_WAIT | DDLOCK_READONLY))) {
            lockDesc = DDSURFACEDESC2();
            return nullptr;
        }
        // Reuses the memory pixels when present; with no memory the lock is still released and
        // null returned.
        if (bits || AllocateBits()) {
            ReadSurfaceArea(Rect(0, 0, width, height), bits.get());
        }
        surface->Unlock(nullptr);
        // Reset so no stale address stays in the description.
        lockDesc = DDSURFACEDESC2();
        return bits.get();
    }
    // Outside the 3D target, memory pixels are taken to be at least as new as the surface.
    if (bits) {
        return bits.get();
    }
    if (!surface) {
        return MemoryImage::GetBits();
    }
    // A surface flagged as not to be read back gives no pixels.
    if (noReadBack || !LockSurface()) {
        return nullptr;
    }
    // The address may be null when the lock was already counted but paused.
    if (lockDesc.surface && AllocateBits()) {
        ReadSurfaceArea(Rect(0, 0, width, height), bits.get());
    }
    UnlockSurface();
    return bits.get();
}

void DDImage::Create(int newWidth, int newHeight)
{
    bits.reset();
    // A palette of the old size would be read as one of the new size.
    FreePalette();
    // An attached surface is never replaced by resizing.
    if (!attached) {
        LetGoOfSurface();
    }
    // Negative sizes become 0.
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    NoteBitsChanged();
}

// Changed memory pixels are newer than the surface, which goes. Without memory pixels the change was made
// in the surface itself, the only copy of the picture: it stays.
void DDImage::NoteBitsChanged()
{
    MemoryImage::NoteBitsChanged();
    // Attached surfaces always stay.
    if (!attached && (bits || colorIndices)) {
        LetGoOfSurface();
    }
}

void DDImage::UpdateAlphaFlags()
{
    // With a surface the flags stay as computed before it was made, as the memory pixels may be
    // gone.
    if (!surface) {
        MemoryImage::UpdateAlphaFlags();
    }
}

void DDImage::ReleaseBits()
{
    if (attached) {
        return;
    }
    // Remembered so Restore releases again.
    bitsReleased = true;
    UpdateAlphaFlags();
    // In 3D mode the surface is read back and dropped, and the memory image releases its pixels
    // itself.
    if (registry->Is3DMode()) {
        if (surface) {
            GetBits();
            LetGoOfSurface();
        }
        MemoryImage::ReleaseBits();
        return;
    }
    // In 2D a surface holds the picture, so the memory pixels and palette can go.
    if (surfaceWanted && CreateSurface()) {
        bits.reset();
        FreePalette();
        return;
    }
    MemoryImage::ReleaseBits();
}

void DDImage::Restore()
{
    // The palette is rebuilt before the release and the surface, as both read the pixels.
    if (usePalette) {
        ConvertToPalette();
    }
    if (bitsReleased) {
        ReleaseBits();
    }
    if (surfaceWanted) {
        CreateSurface();
    }
}

void DDImage::FreeDerivedBuffers()
{
    if (attached) {
        return;
    }
    FreeSoftwareBuffers();
    FreeTexture();
    ReleaseSurface();
}

void DDImage::FreeNativeBits()
{
    if (attached) {
        return;
    }
    // The picture is read back before the surface goes when no memory form holds it.
    if (!bits && !colorIndices) {
        GetBits();
    }
    nativeBits.reset();
    additiveRuns.reset();
    ReleaseSurface();
}

bool DDImage::ConvertToPalette()
{
    if (!MemoryImage::ConvertToPalette()) {
        return false;
    }
    ReleaseSurface();
    return true;
}

bool DDImage::FillPolygonAccelerated(const int* pointCoords, int pointCount, const Rect& clipRect, const Color& color,
                                     int drawMode, int offsetX, int offsetY)
{
    // False sends the caller to its own fill.
    if (!IsOn3DTarget()) {
        return false;
    }
    Display3D().FillPolygon(pointCoords, pointCount, &clipRect, color, drawMode, offsetX, offsetY);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    // Recorded before routing, whichever path draws.
    NoteDrawn(DrawnCall::FillRect, rect, rect, color, drawMode);
    if (IsOn3DTarget()) {
        Display3D().FillRect(rect, color, drawMode);
        return;
    }
    if (DrawsInMemory()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    // Mode 0 draws plainly and mode 1 adds.
    if (drawMode == 0) {
        FillRectNormal(rect, color);
    } else if (drawMode == 1) {
        FillRectAdditive(rect, color);
    }
    // The surface changed, so every memory copy is stale.
    DiscardMemoryCopies();
}

namespace {

// A horizontal or vertical line as the one-pixel-wide rectangle it covers, its ends truncated toward zero
// and kept to the int range.
std::optional<Rect> LineAsRect(double x1, double y1, double x2, double y2)
{
    // Ends are truncated before the length is taken: from 2.7 to 9.2 the rectangle starts at 2 and
    // FillLength gets 2 and 9.
    if (y1 == y2) {
        int left = TruncToInt(std::min(x1, x2));
        return Rect(left, TruncToInt(y1), FillLength(left, TruncToInt(std::max(x1, x2))), 1);
    }
    if (x1 == x2) {
        int top = TruncToInt(std::min(y1, y2));
        return Rect(TruncToInt(x1), top, 1, FillLength(top, TruncToInt(std::max(y1, y2))));
    }
    // Slanted lines take the line routines.
    return std::nullopt;
}

} // namespace

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    NoteDrawn(DrawnCall::DrawLine, DrawnArea::OfLine(x1, y1, x2, y2), x1, y1, x2, y2, color, drawMode);
    if (IsOn3DTarget()) {
        Display3D().DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (DrawsInMemory()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // Straight lines become one-pixel fills.
    if (std::optional<Rect> straight = LineAsRect(x1, y1, x2, y2)) {
        FillRect(*straight, color, drawMode);
        return;
    }
    if (drawMode == 0) {
        DrawLineNormal(x1, y1, x2, y2, color);
    } else if (drawMode == 1) {
        DrawLineAdditive(x1, y1, x2, y2, color);
    }
    DiscardMemoryCopies();
}

// The 3D path has no anti-aliased line.
void DDImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    NoteDrawn(DrawnCall::DrawLineSmooth, DrawnArea::OfLine(x1, y1, x2, y2), x1, y1, x2, y2, color, drawMode);
    if (IsOn3DTarget()) {
        Display3D().DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (DrawsInMemory()) {
        MemoryImage::DrawLineSmooth(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (std::optional<Rect> straight = LineAsRect(x1, y1, x2, y2)) {
        FillRect(*straight, color, drawMode);
        return;
    }
    // Anti-aliased only on the surface path.
    if (drawMode == 0) {
        DrawLineAntiAliasedNormal(x1, y1, x2, y2, color);
    } else if (drawMode == 1) {
        DrawLineAntiAliasedAdditive(x1, y1, x2, y2, color);
    }
    DiscardMemoryCopies();
}

void DDImage::Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    NoteDrawn(DrawnCall::Blit, Rect(x, y, sourceRect.width, sourceRect.height), source, x, y, sourceRect, color,
              drawMode);
    UpdateAlphaFlags();
    if (IsOn3DTarget()) {
        // Only memory images can go through Direct3D; other sources draw nothing on the 3D target.
        auto* memorySource = dynamic_cast<MemoryImage*>(source);
        // A surface-to-surface blit is tried first; Direct3D draws only when it is refused.
        if (memorySource && !BlitSurfaceOn3DTarget(source, x, y, sourceRect, color, drawMode)) {
            Display3D().Blit(*memorySource, float(x), float(y), sourceRect, color, drawMode, false);
        }
        return;
    }
    // The cursor's saved areas keep surface blits even in 3D mode.
    bool cursorArea =
        display && (this == display->oldCursorAreaImage.get() || this == display->newCursorAreaImage.get());
    if (!display || hasPartialAlpha || hasTransparency || (display->is3D && !cursorArea)) {
        MemoryImage::Blit(source, x, y, sourceRect, color, drawMode);
        return;
    }
    if (drawMode == 0) {
        BlitNormal(source, x, y, sourceRect, color);
    } else if (drawMode == 1) {
        BlitAdditive(source, x, y, sourceRect, color);
    }
    DiscardMemoryCopies();
}

bool DDImage::BlitSurfaceOn3DTarget(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                                    int drawMode)
{
    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    // Only a plain copy in white can be a DirectDraw blit.
    if (!surfaceSource || drawMode != DrawModeNormal || !ColorEquals(color, Color::White)) {
        return false;
    }
    surfaceSource->UpdateAlphaFlags();
    if (surfaceSource->hasPartialAlpha) {
        return false;
    }
    IDirectDrawSurface* sourceSurface = surfaceSource->GetSurface();
    if (!sourceSurface) {
        return false;
    }
    RECT to{x, y, x + sourceRect.width, y + sourceRect.height};
    RECT from{sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width, sourceRect.y + sourceRect.height};
    // The source's colour key, set in ConvertIntoSurface, makes its clear pixels skipped.
    uint32_t flags = DDBLT_WAIT | (surfaceSource->hasTransparency ? DDBLT_KEYSRC : 0);
    surface->Blt(&to, sourceSurface, &from, flags, nullptr);
    return true;
}

void DDImage::BlitF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect, const Color& color,
                    int drawMode)
{
    if (IsOn3DTarget()) {
        auto* memorySource = dynamic_cast<MemoryImage*>(source);
        // The float position is clipped as doubles; nothing is drawn when nothing is left.
        RectD area(double(x), double(y), sourceRect.width, sourceRect.height);
        RectD visible = area.Intersect(RectD(clipRect.x, clipRect.y, clipRect.width, clipRect.height));
        if (!memorySource || visible.width <= 0 || visible.height <= 0) {
            return;
        }
        // Wholly visible quads take the plain blit; cut ones take the clipped one.
        if (visible == area) {
            Display3D().Blit(*memorySource, x, y, sourceRect, color, drawMode, true);
        } else {
            Display3D().BlitClipped(*memorySource, x, y, sourceRect, clipRect, color, drawMode);
        }
        return;
    }
    // Off the 3D target this is a rotation by zero.
    BlitRotated(source, x, y, sourceRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

bool DDImage::ClipStretchMirror(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect, RectD& source,
                                Rect& clippedDest)
{
    // The source is mirrored in x, so clipping the destination's left cuts the source's right:
    // source 0..50 onto destination 10..110 clipped to 30 onward gives scale 0.5, source x (10 +
    // 100 - 80 - 30) * 0.5 = 0 and width 50 + 0.5 * (80 - 100) = 40.
    clippedDest = destRect.Intersection(clipRect);
    double scaleX = double(sourceRect.width) / double(destRect.width);
    double scaleY = double(sourceRect.height) / double(destRect.height);
    source.x = double(destRect.x + destRect.width - clippedDest.width - clippedDest.x) * scaleX + sourceRect.x;
    // Vertically the source is not mirrored: the top cut scales straight across.
    source.y = double(clippedDest.y - destRect.y) * scaleY + sourceRect.y;
    source.width = sourceRect.width + scaleX * double(clippedDest.width - destRect.width);
    source.height = sourceRect.height + scaleY * double(clippedDest.height - destRect.height);
    // False when clipping leaves no source.
    return source.width > 0 && source.height > 0;
}

bool DDImage::PrepareTextSurface()
{
    // True only when a surface exists or could be made.
    if (!surface) {
        CreateSurface();
    }
    return surface != nullptr;
}

Platform::DeviceContext* DDImage::BeginSurfaceText()
{
    // The lock is paused before the device context is taken, and queued 3D drawing onto the screen
    // image is flushed so text lands on top of it.
    PauseSurfaceLock();
    if (display && display->is3D && this == display->GetScreenImage()) {
        display->d3d->Flush();
    }
    Platform::DeviceContext* context = nullptr;
    // Null when no device context can be had; EndSurfaceText still resumes the lock.
    return Platform::Failed(surface->GetDC(&context)) ? nullptr : context;
}

void DDImage::EndSurfaceText(Platform::DeviceContext* context)
{
    if (context) {
        // Text changed the surface, so memory copies go; then the paused lock is taken again.
        surface->ReleaseDC(context);
        DiscardMemoryCopies();
    }
    ResumeSurfaceLock();
}

} // namespace Tolm
