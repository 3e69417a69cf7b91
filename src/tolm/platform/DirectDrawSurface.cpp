// Memory surfaces: their rows, guard rows and canaries, the lock, the description, the colour key, the
// clipper and palette, the flip and the device context. The blit is in DirectDrawBlit.cpp.
#include "platform/DebugOutput.h"
#include "platform/DeviceContext.h"
#include "platform/DirectDraw.h"
#include "platform/DirectDrawSeam.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace Platform {

namespace {

// Fill byte for the guard rows and for each row's padding; CheckCanaries treats any other value
// there as a stray write.
constexpr uint8_t kCanary = 0xA5;
// Rows are padded past the picture by at least this much, so that code taking the row length for the
// pitch is caught.
constexpr int32_t kRowPadding = 16;
// No surface side beyond this: the memory would not be had anyway.
constexpr int kLargestSide = 1 << 15;

// Whether [from, to) holds nothing but the canary. Eight bytes at a time: every Unlock checks every row.
bool OnlyCanary(const uint8_t* from, const uint8_t* to)
{
    // Multiplying by the all-ones byte pattern copies the canary into each of the eight bytes of
    // the word.
    constexpr uint64_t kCanaries = 0x0101010101010101u * kCanary;
    uint64_t differences = 0;
    for (; to - from >= 8; from += 8) {
        uint64_t word;
        // memcpy reads the word without needing the address to be aligned.
        std::memcpy(&word, from, sizeof(word));
        // The XOR is zero only where all eight bytes equal the canary; OR keeps any difference
        // found in any word.
        differences |= word ^ kCanaries;
    }
    // Tail bytes left after the last whole word.
    for (; from < to; ++from) {
        differences |= uint64_t(*from ^ kCanary);
    }
    return differences == 0;
}

} // namespace

uint32_t IUnknown::AddRef()
{
    return ++references;
}

uint32_t IUnknown::Release()
{
    // The count is returned from the local because `this` may already be deleted.
    uint32_t left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

IDirectDrawSurface7* IDirectDrawSurface7::Make(IDirectDraw7* owner, int width, int height, SurfaceLayout layout,
                                               uint32_t caps)
{
    // Sides are bounded before any size arithmetic, so the products below stay far from overflow.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        return nullptr;
    }
    int64_t rowBytes = int64_t(width) * BytesPerPixel(layout);
    // Example: 100 pixels at 4 bytes gives rowBytes 400, already a multiple of 16, so pitch is
    // 416. 10 pixels at 3 bytes gives 30, rounded up to 32, so pitch is 48.
    int32_t pitch = int32_t((rowBytes + 15) / 16 * 16 + kRowPadding);
    // Two extra rows: a guard row above the picture and one below it.
    std::size_t blockSize = std::size_t(pitch) * (std::size_t(height) + 2);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockSize]);
    if (!block) {
        return nullptr;
    }
    // The whole block starts as canary; only the first rowBytes of each picture row are zeroed, so
    // padding and guard rows keep the canary.
    std::fill(block.get(), block.get() + blockSize, kCanary);
    for (int y = 0; y < height; ++y) {
        // Picture row y sits at block row y + 1, after the top guard row.
        uint8_t* row = block.get() + std::size_t(pitch) * std::size_t(y + 1);
        std::fill(row, row + rowBytes, uint8_t(0));
    }
    return new IDirectDrawSurface7(owner, width, height, layout, caps, pitch, std::move(block));
}

IDirectDrawSurface7::IDirectDrawSurface7(IDirectDraw7* owner, int width, int height, SurfaceLayout layout,
                                         uint32_t caps, int32_t pitch, std::unique_ptr<uint8_t[]> block)
    : owner(owner), width(width), height(height), layout(layout), caps(caps), pitch(pitch), block(std::move(block))
{
    // The owner reference and registration taken here are undone as the last steps of the
    // destructor.
    owner->AddRef();
    owner->Register(this);
    DirectDrawSeam::NoteSurfaceMade(this);
}

IDirectDrawSurface7::~IDirectDrawSurface7()
{
    // A surface holding a pending copy from this one gets it landed before this memory goes.
    if (lentTo) {
        lentTo->Settle();
    }
    Unlink();
    // The exchange makes only one path, this one or LetGo, clear the holder, so it is told to
    // forget at most once.
    if (SurfaceHolder* held = holder.exchange(nullptr)) {
        held->Forget(*this);
    }
    // Catches stray writes made since the last Unlock or ReleaseDC.
    CheckCanaries();
    DirectDrawSeam::NoteSurfaceGone(this);
    for (IUnknown* held :
         {static_cast<IUnknown*>(clipper), static_cast<IUnknown*>(palette), static_cast<IUnknown*>(backBuffer)}) {
        if (held) {
            held->Release();
        }
    }
    // Forget comes before Release because the Release may delete the owner.
    owner->Forget(this);
    owner->Release();
}

HRESULT IDirectDrawSurface7::QueryInterface(InterfaceId id, void** out)
{
    // An injected failure comes before argument checks, so tests can fail the call whatever it is
    // passed.
    if (HRESULT injected = DirectDrawSeam::Injected("QueryInterface"); Failed(injected)) {
        return injected;
    }
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    if (id != IID_IDirectDrawSurface && id != IID_IDirectDrawSurface7) {
        return E_NOINTERFACE;
    }
    // The reference belongs to the pointer handed back.
    AddRef();
    *out = this;
    return DD_OK;
}

void IDirectDrawSurface7::CheckCanaries()
{
    std::size_t rowBytes = std::size_t(width) * std::size_t(BytesPerPixel(layout));
    bool intact = true;
    auto check = [&intact](uint8_t* from, uint8_t* to) {
        if (!OnlyCanary(from, to)) {
            intact = false;
            // Damaged bytes are refilled, so one stray write is reported once, not again at every
            // later check.
            std::fill(from, to, kCanary);
        }
    };
    uint8_t* start = block.get();
    uint8_t* end = start + std::size_t(pitch) * (std::size_t(height) + 2);
    // Top and bottom guard rows, then the padding after each row's pixels.
    check(start, start + pitch);
    check(end - pitch, end);
    for (int y = 0; y < height; ++y) {
        check(Row(y) + rowBytes, Row(y) + pitch);
    }
    // Several damaged areas in one check still count as one violation.
    if (!intact) {
        DirectDrawSeam::NoteCanaryViolation();
        DebugOutput("DirectDraw: a write outside a surface's rows was found at Unlock\n");
    }
}

HRESULT IDirectDrawSurface7::CheckUsable() const
{
    // Lost is reported ahead of busy.
    if (lost) {
        return DDERR_SURFACELOST;
    }
    return IsBusy() ? DDERR_SURFACEBUSY : DD_OK;
}

HRESULT IDirectDrawSurface7::Lock(const RECT* rect, DDSURFACEDESC2* desc, uint32_t flags)
{
    if (HRESULT injected = DirectDrawSeam::Injected("Lock"); Failed(injected)) {
        return injected;
    }
    // Only whole-surface locks are accepted; any rectangle is refused.
    if (rect || !desc) {
        return DDERR_INVALIDPARAMS;
    }
    if (HRESULT usable = CheckUsable(); Failed(usable)) {
        return usable;
    }
    // Sets the flag and reads its earlier value in one step; a second Lock before Unlock gets
    // busy.
    if (locked.exchange(true)) {
        return DDERR_SURFACEBUSY;
    }
    lockFlags = flags;
    // Unless something sets lockTold during the lock, Unlock reports the whole surface as written.
    lockTold = false;
    if ((flags & DDLOCK_READONLY) != 0) {
        Settle();
    } else {
        SettleBeforeWrite();
    }
    // With DDLOCK_WRITEONLY the held picture is not copied into memory, since the caller
    // overwrites it, but the write is still noted.
    TakeHeldPicture((flags & DDLOCK_WRITEONLY) != 0);
    GetSurfaceDesc(desc);
    desc->flags |= DDSD_LPSURFACE;
    desc->surface = Pixels();
    return DD_OK;
}

HRESULT IDirectDrawSurface7::Unlock(const RECT*)
{
    if (HRESULT injected = DirectDrawSeam::Injected("Unlock"); Failed(injected)) {
        return injected;
    }
    if (!locked) {
        return DDERR_NOTLOCKED;
    }
    CheckCanaries();
    // memoryChanges counts changes to memory; Flip compares it with shownChanges.
    if ((lockFlags & DDLOCK_READONLY) == 0) {
        ++memoryChanges;
        if (!lockTold) {
            NoteWrite(RECT{0, 0, width, height});
        }
    }
    // The flag clears only after the checks, so an injected Unlock failure leaves the surface
    // locked.
    locked = false;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2* desc)
{
    if (HRESULT injected = DirectDrawSeam::Injected("GetSurfaceDesc"); Failed(injected)) {
        return injected;
    }
    if (!desc) {
        return DDERR_INVALIDPARAMS;
    }
    *desc = DDSURFACEDESC2();
    desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->width = uint32_t(width);
    desc->height = uint32_t(height);
    desc->pitch = pitch;
    desc->pixelFormat = PixelFormatOf(layout);
    desc->caps.caps = caps;
    if (sourceKey) {
        desc->flags |= DDSD_CKSRCBLT;
        desc->sourceColorKey = *sourceKey;
    }
    if (backBuffer) {
        desc->flags |= DDSD_BACKBUFFERCOUNT;
        desc->backBufferCount = 1;
    }
    return DD_OK;
}

HRESULT IDirectDrawSurface7::Flip(IDirectDrawSurface7* target, uint32_t flags)
{
    if (HRESULT injected = DirectDrawSeam::Injected("Flip"); Failed(injected)) {
        return injected;
    }
    // Only a surface with a back buffer flips, and the target must be null or that back buffer.
    if (!backBuffer || (target && target != backBuffer)) {
        return DDERR_NOTFLIPPABLE;
    }
    // Either surface being lost or busy fails the flip before anything changes.
    for (const IDirectDrawSurface7* surface :
         {static_cast<const IDirectDrawSurface7*>(this), static_cast<const IDirectDrawSurface7*>(backBuffer)}) {
        if (HRESULT usable = surface->CheckUsable(); Failed(usable)) {
            return usable;
        }
    }
    if (MayFlipPictures()) {
        FlipPictures();
        owner->Present(*this, (flags & DDFLIP_WAIT) != 0);
        return DD_OK;
    }
    // The picture changes hands with its memory, a copy still waiting to land on it included.
    for (IDirectDrawSurface7* surface : {this, backBuffer}) {
        if (surface->lentTo) {
            surface->lentTo->Settle();
        }
    }
    // Read before the swap and before memoryChanges is bumped: whether memory matched what was
    // last shown.
    bool inStep = memoryChanges == shownChanges;
    SwapHeld(*backBuffer);
    // Memory and its pending copy move together, so a waiting copy still lands on the memory it
    // was aimed at.
    std::swap(block, backBuffer->block);
    std::swap(waiting, backBuffer->waiting);
    NoteWrite(RECT{0, 0, width, height});
    backBuffer->NoteWrite(RECT{0, 0, width, height});
    // After the swap each pending copy's source must point at its new target.
    for (IDirectDrawSurface7* surface : {this, backBuffer}) {
        if (surface->waiting.source) {
            surface->waiting.source->lentTo = surface;
        }
    }
    ++memoryChanges;
    // Set only for this Present and cleared after it; null when the memory had changed since it
    // was last shown.
    flippedShown = inStep ? backBuffer->Pixels() : nullptr;
    owner->Present(*this, (flags & DDFLIP_WAIT) != 0);
    flippedShown = nullptr;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::GetAttachedSurface(const DDSCAPS2* wanted, IDirectDrawSurface7** out)
{
    if (HRESULT injected = DirectDrawSeam::Injected("GetAttachedSurface"); Failed(injected)) {
        return injected;
    }
    if (!wanted || !out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    if (!backBuffer || (wanted->caps & DDSCAPS_BACKBUFFER) == 0) {
        return DDERR_NOTFOUND;
    }
    backBuffer->AddRef();
    *out = backBuffer;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::SetColorKey(uint32_t flags, const DDCOLORKEY* key)
{
    if (HRESULT injected = DirectDrawSeam::Injected("SetColorKey"); Failed(injected)) {
        return injected;
    }
    if ((flags & DDCKEY_SRCBLT) == 0) {
        return DDERR_UNSUPPORTED;
    }
    if (key) {
        sourceKey = *key;
    } else {
        sourceKey.reset();
    }
    return DD_OK;
}

HRESULT IDirectDrawSurface7::GetColorKey(uint32_t flags, DDCOLORKEY* key)
{
    if ((flags & DDCKEY_SRCBLT) == 0 || !key) {
        return DDERR_INVALIDPARAMS;
    }
    if (!sourceKey) {
        return DDERR_NOCOLORKEY;
    }
    *key = *sourceKey;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::SetClipper(IDirectDrawClipper* newClipper)
{
    if (HRESULT injected = DirectDrawSeam::Injected("SetClipper"); Failed(injected)) {
        return injected;
    }
    // AddRef before Release, so passing the current clipper again cannot drop its count to zero.
    if (newClipper) {
        newClipper->AddRef();
    }
    if (clipper) {
        clipper->Release();
    }
    clipper = newClipper;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::SetPalette(IDirectDrawPalette* newPalette)
{
    if (HRESULT injected = DirectDrawSeam::Injected("SetPalette"); Failed(injected)) {
        return injected;
    }
    // Checked before any reference changes, so a refused palette is not kept.
    if (layout != SurfaceLayout::Palette8) {
        return DDERR_NOTPALETTIZED;
    }
    if (newPalette) {
        newPalette->AddRef();
    }
    if (palette) {
        palette->Release();
    }
    palette = newPalette;
    return DD_OK;
}

HRESULT IDirectDrawSurface7::GetDC(DeviceContext** out)
{
    if (HRESULT injected = DirectDrawSeam::Injected("GetDC"); Failed(injected)) {
        return injected;
    }
    if (!out) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    // One device context at a time; GetDC fails until ReleaseDC.
    if (contextOut) {
        return DDERR_DCALREADYCREATED;
    }
    if (HRESULT usable = CheckUsable(); Failed(usable)) {
        return usable;
    }
    // Same preparation as a writable Lock: pending work settled and the held picture brought into
    // memory.
    SettleBeforeWrite();
    TakeHeldPicture(false);
    context = std::make_unique<DeviceContext>(*this);
    contextOut = true;
    *out = context.get();
    return DD_OK;
}

HRESULT IDirectDrawSurface7::ReleaseDC(DeviceContext* released)
{
    if (!contextOut || released != context.get()) {
        return DDERR_NODC;
    }
    context.reset();
    contextOut = false;
    // The context is taken to have drawn anywhere: a memory change, a whole-surface write and a
    // canary check, as at Unlock.
    ++memoryChanges;
    NoteWrite(RECT{0, 0, width, height});
    CheckCanaries();
    return DD_OK;
}

void IDirectDrawSurface7::Hold(SurfaceHolder* newHolder)
{
    SettleBeforeWrite();
    SurfaceHolder* old = holder.exchange(newHolder);
    // Holding again with the same holder changes nothing; a replaced holder first gives its
    // picture to memory, then forgets the surface.
    if (old && old != newHolder) {
        TakeHeldPicture(false);
        old->Forget(*this);
    }
}

void IDirectDrawSurface7::SwapHeld(IDirectDrawSurface7& other)
{
    SurfaceHolder* mine = holder.load();
    SurfaceHolder* theirs = other.holder.load();
    if (!mine && !theirs) {
        return;
    }
    // Two holders cannot trade: each takes its picture into the memory that is about to change hands.
    if (mine && theirs && mine != theirs) {
        for (IDirectDrawSurface7* surface : {this, &other}) {
            surface->TakeHeldPicture(false);
            surface->holder.load()->Forget(*surface);
            surface->holder = nullptr;
        }
        return;
    }
    // One holder, or the same one on both: holders and newer flags trade places and that holder is
    // told of the exchange.
    holder = theirs;
    other.holder = mine;
    bool newer = heldNewer.exchange(other.heldNewer.load());
    other.heldNewer = newer;
    (mine ? mine : theirs)->Exchange(*this, other);
}

void IDirectDrawSurface7::LetGo(SurfaceHolder* oldHolder)
{
    SurfaceHolder* expected = oldHolder;
    // What the holder held is gone with it: the memory is the picture now.
    if (holder.compare_exchange_strong(expected, nullptr) && heldNewer.exchange(false)) {
        NoteWrite(RECT{0, 0, width, height});
    }
}

void IDirectDrawSurface7::TakeHeldPicture(bool overwriting)
{
    // Clears the flag whatever follows; nothing happens when memory was already current.
    if (!heldNewer.exchange(false)) {
        return;
    }
    SurfaceHolder* held = holder.load();
    // With no holder, or when overwriting, the copy is skipped but the write is still noted.
    if (held && !overwriting) {
        held->CopyToMemory(*this);
    }
    NoteWrite(RECT{0, 0, width, height});
}

void IDirectDrawSurface7::FollowDrawing()
{
    // Created once; until then NoteWrite does nothing.
    if (!drawnAreas) {
        drawnAreas = std::make_unique<DrawnAreas>(width, height);
    }
}

void IDirectDrawSurface7::NoteWrite(const RECT& area)
{
    if (drawnAreas) {
        // Edges become origin and size: {10, 20, 50, 60} gives 10, 20, 40, 40.
        drawnAreas->NoteUnknown({area.left, area.top, area.right - area.left, area.bottom - area.top});
    }
}

HRESULT IDirectDrawSurface7::IsLost() const
{
    return lost ? DDERR_SURFACELOST : DD_OK;
}

void IDirectDrawSurface7::MarkLost()
{
    // As in the destructor, a pending copy from this surface is landed and links are cut; once
    // lost, CheckUsable fails Lock, Flip and GetDC.
    if (lentTo) {
        lentTo->Settle();
    }
    Unlink();
    lost = true;
}

} // namespace Platform
