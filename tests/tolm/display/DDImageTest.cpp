// Surface images: the conversion into the display's layout and back, the colour key and its collision
// search, the counted lock, the surface's life through the image's storage operations, and the routing
// of draws into memory or into the surface.
#include "DisplayFixture.h"
#include "platform/Library.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace Tolm;
using Platform::SurfaceLayout;

namespace {

class SurfaceImageTest : public DisplayTest
{
protected:
    // A windowed display on a desktop of that layout.
    void InitOn(SurfaceLayout desktop)
    {
        Platform::DirectDrawSeam::SetDesktop({1024, 768, desktop, 60});
        // The seam's desktop is set before MakeApp, so the windowed init that follows runs on that
        // layout at 1024 x 768 and 60 Hz.
        MakeApp();
        ASSERT_EQ(InitWindowed(), kResultOk) << display->errorText;
    }

    std::unique_ptr<DDImage> MakeImage(const std::vector<uint32_t>& pixels, int width)
    {
        // The height comes from integer division of the pixel count by the width: four pixels at
        // width 2 give two rows, and 256 * 257 pixels at width 256 give 257 rows.
        auto image = std::make_unique<DDImage>(display.get());
        image->SetBits(pixels.data(), width, int(pixels.size()) / width, true);
        return image;
    }

    // The surface's pixel values, row by row.
    static std::vector<uint32_t> SurfaceValues(Platform::IDirectDrawSurface* surface)
    {
        std::vector<uint32_t> values;
        Platform::DDSURFACEDESC2 desc;
        EXPECT_EQ(surface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT), Platform::DD_OK);
        // Bytes per pixel come from the surface's own bit count: 16 / 8 = 2 for the 16-bit layouts
        // and 4 for a 32-bit one.
        int bytes = int(desc.pixelFormat.rgbBitCount / 8);
        for (uint32_t y = 0; y < desc.height; ++y) {
            for (uint32_t x = 0; x < desc.width; ++x) {
                // Rows are stepped by the pitch the lock reports, which may be wider than width
                // times bytes; y is widened before the multiply.
                values.push_back(Platform::ReadPixelValue(
                    static_cast<uint8_t*>(desc.surface) + std::ptrdiff_t(y) * desc.pitch + x * bytes, bytes));
            }
        }
        // The probe's lock is given back here, so later locks in the test are not refused as busy.
        surface->Unlock(nullptr);
        return values;
    }
};

// Counts the fills a draw turns into, without drawing them.
class FillRecordingImage : public DDImage
{
public:
    using DDImage::DDImage;
    // Records each rectangle in place of drawing it, so a test sees exactly which fills a draw was
    // split into.
    void FillRectNormal(const Rect& rect, const Color&) override { fills.push_back(rect); }
    std::vector<Rect> fills;
};

} // namespace

TEST_F(SurfaceImageTest, PixelsConvertToTheDisplaysLayoutByTheirTopBits)
{
    struct Case
    {
        SurfaceLayout desktop;
        uint32_t value;
    };
    // 0xFF123456 by hand: red 0x12, green 0x34, blue 0x56 cut to each channel's width.
    const Case cases[] = {
        {SurfaceLayout::Rgb565, 0x11AA}, {SurfaceLayout::Rgb555, 0x08CA},     {SurfaceLayout::Xrgb8888, 0x123456},
        {SurfaceLayout::Bgr565, 0x51A2}, {SurfaceLayout::Xbgr8888, 0x563412},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.desktop));
        // Each case brings the display up again on its own desktop before the image is made on it.
        InitOn(c.desktop);
        // The second pixel only fills out the row; only the first is checked. For Rgb565: 0x12 >>
        // 3 = 2, 0x34 >> 2 = 0x0D, 0x56 >> 3 = 0x0A, packed as 2 << 11 | 0x0D << 5 | 0x0A =
        // 0x11AA.
        auto image = MakeImage({0xFF123456, 0xFFFFFFFF}, 2);
        ASSERT_TRUE(image->CreateSurface());
        EXPECT_EQ(SurfaceValues(image->surface)[0], c.value);
    }
}

TEST_F(SurfaceImageTest, ReadBackKeepsTheLowBitsClear)
{
    InitOn(SurfaceLayout::Rgb565);
    auto image = MakeImage({0xFFFFFFFF, 0xFF123456}, 2);
    ASSERT_TRUE(image->CreateSurface());
    // With the memory copies gone, GetBits has to rebuild the pixels from the 16-bit surface, so
    // what it returns is the read-back.
    image->DiscardMemoryCopies();
    uint32_t* pixels = image->GetBits();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFFF8FCF8u);
    // 0x11AA splits into 2, 0x0D and 0x0A, which shift back by 3, 2 and 3 to 0x10, 0x34 and 0x50;
    // the bits the conversion cut off come back as zero.
    EXPECT_EQ(pixels[1], 0xFF103450u);
    // The buffer GetBits returns holds one entry past the last pixel, set to the end marker.
    EXPECT_EQ(pixels[2], MemoryImage::EndMarker);
}

TEST_F(SurfaceImageTest, ClearPixelsGetAKeyNoVisiblePixelHasAndBlitWithTheirHoles)
{
    InitOn(SurfaceLayout::Rgb565);
    // The clear pixel converts to 0x0000, as the opaque black does: the key moves to 0x0001, the lowest
    // value no visible pixel converts to.
    auto image = MakeImage({0x00000000, 0xFF000000, 0xFF0000FF, 0x00FF0000}, 4);
    ASSERT_TRUE(image->hasTransparency);
    ASSERT_TRUE(image->CreateSurface());
    // Both clear pixels, the red one as well, are written as the key whatever their own colour.
    EXPECT_EQ(SurfaceValues(image->surface), (std::vector<uint32_t>{0x0001, 0x0000, 0x001F, 0x0001}));
    Platform::DDCOLORKEY key;
    ASSERT_EQ(image->surface->GetColorKey(Platform::DDCKEY_SRCBLT, &key), Platform::DD_OK);
    // The key is a single value: its low and high ends are equal.
    EXPECT_EQ(key.low, 0x0001u);
    EXPECT_EQ(key.high, 0x0001u);

    Platform::DDSURFACEDESC2 desc;
    desc.flags = Platform::DDSD_CAPS | Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT;
    desc.width = 4;
    desc.height = 1;
    Platform::IDirectDrawSurface* target = nullptr;
    ASSERT_EQ(display->CreateSurface(&desc, &target), Platform::DD_OK);
    Platform::RECT whole{0, 0, 4, 1};
    ASSERT_EQ(target->Lock(nullptr, &desc, Platform::DDLOCK_WAIT), Platform::DD_OK);
    // The target is filled with 0x5555, a value no image pixel has, so every place the blit skips
    // stays visible.
    std::fill_n(static_cast<uint16_t*>(desc.surface), 4, uint16_t(0x5555));
    target->Unlock(nullptr);
    // With the source key, pixels of the image equal to 0x0001 are not copied; the opaque black
    // and blue are.
    ASSERT_EQ(target->Blt(&whole, image->surface, &whole, Platform::DDBLT_WAIT | Platform::DDBLT_KEYSRC, nullptr),
              Platform::DD_OK);
    // The first and last pixels were holes and keep the fill; the opaque ones arrive as they were.
    EXPECT_EQ(SurfaceValues(target), (std::vector<uint32_t>{0x5555, 0x0000, 0x001F, 0x5555}));
    target->Release();
}

TEST_F(SurfaceImageTest, WithoutACollisionTheFirstClearPixelGivesTheKey)
{
    InitOn(SurfaceLayout::Rgb565);
    auto image = MakeImage({0xFF000000, 0x00FF0000, 0x00000000}, 3);
    ASSERT_TRUE(image->CreateSurface());
    // The first clear pixel, red, converts to 0xF800; no opaque pixel converts to that, so it
    // stays the key and the later clear pixel takes it too.
    EXPECT_EQ(SurfaceValues(image->surface), (std::vector<uint32_t>{0x0000, 0xF800, 0xF800}));
}

TEST_F(SurfaceImageTest, ThirtyTwoBitKeysCompareConvertedColoursOnABlueFirstDisplay)
{
    InitOn(SurfaceLayout::Xbgr8888);
    // The opaque pixel converts to 0x123456, the clear pixel's own value: kept as the key, the opaque
    // pixel would become a hole.
    auto image = MakeImage({0x00123456, 0xFF563412}, 2);
    ASSERT_TRUE(image->CreateSurface());
    // The clear pixel ends up as 0x000000 while the opaque one keeps 0x123456, so the two remain
    // apart on the surface.
    EXPECT_EQ(SurfaceValues(image->surface), (std::vector<uint32_t>{0x000000, 0x123456}));
}

TEST_F(SurfaceImageTest, WhenEverySixteenBitColourIsVisibleTheImageStaysInMemory)
{
    InitOn(SurfaceLayout::Rgb565);
    std::vector<uint32_t> pixels;
    for (uint32_t v = 0; v < 65536; ++v) {
        // Each 5/6/5 field of v is placed at the top of its byte, so the pixel converts back to
        // exactly v: v = 0x11AA gives 0xFF103450.
        pixels.push_back(0xFF000000 | (v >> 11) << 19 | (v >> 5 & 63) << 10 | (v & 31) << 3);
    }
    pixels.push_back(0x00000000);
    // Padding with opaque black fills out 257 rows of 256 and adds no value the loop had not
    // already used.
    pixels.resize(256 * 257, 0xFF000000);
    auto image = MakeImage(pixels, 256);
    EXPECT_FALSE(image->CreateSurface());
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_NE(image->bits, nullptr);
    // The image keeps its memory pixels with the clear pixel where it was.
    EXPECT_EQ(image->GetBits()[65536], 0u);
}

TEST_F(SurfaceImageTest, PartialAlphaNeverGetsASurface)
{
    InitOn(SurfaceLayout::Xrgb8888);
    auto image = MakeImage({0x80FFFFFF, 0xFF000000}, 2);
    EXPECT_FALSE(image->CreateSurface());
    EXPECT_FALSE(image->PrepareSurface());
    EXPECT_EQ(image->GetSurface(), nullptr);
    auto opaque = MakeImage({0xFF000000}, 1);
    // PrepareSurface returns false here and yet leaves a surface, so its result alone does not say
    // whether a surface exists.
    EXPECT_FALSE(opaque->PrepareSurface()) << "a surface with read-back";
    EXPECT_NE(opaque->surface, nullptr);
}

TEST_F(SurfaceImageTest, LocksAreCountedAndOnlyTheOutermostPairTouchesTheSurface)
{
    InitOn(SurfaceLayout::Xrgb8888);
    auto image = MakeImage({0xFF000000, 0xFF000000}, 2);
    // With no lock taken the count is zero, and unlocking reports false.
    EXPECT_FALSE(image->UnlockSurface()) << "nothing to unlock";
    ASSERT_TRUE(image->LockSurface());
    // A second lock only raises the count; the surface stays locked once.
    ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(image->lockCount, 2);
    void* first = image->lockDesc.surface;
    EXPECT_NE(first, nullptr);
    Platform::DDSURFACEDESC2 desc;
    // While the image holds its lock, any other Lock on the surface is refused as busy.
    EXPECT_EQ(image->surface->Lock(nullptr, &desc, 0), Platform::DDERR_SURFACEBUSY);
    EXPECT_TRUE(image->UnlockSurface());
    // Releasing the inner lock of the pair leaves the surface locked.
    EXPECT_EQ(image->surface->Lock(nullptr, &desc, 0), Platform::DDERR_SURFACEBUSY);
    EXPECT_TRUE(image->UnlockSurface());
    // Only when the count returns to zero is the surface free to lock again.
    EXPECT_EQ(image->surface->Lock(nullptr, &desc, 0), Platform::DD_OK);
    image->surface->Unlock(nullptr);
}

TEST_F(SurfaceImageTest, ASurfaceThatCannotBeLockedIsNotKept)
{
    InitOn(SurfaceLayout::Xrgb8888);
    auto image = MakeImage({0xFF102030}, 1);
    // The count is taken before the forced failure, so matching it afterwards shows the surface
    // made for the image was released again.
    int before = Platform::DirectDrawSeam::LiveSurfaceCount();
    Platform::DirectDrawSeam::FailCall("Lock", Platform::DDERR_SURFACEBUSY);
    EXPECT_FALSE(image->CreateSurface());
    EXPECT_EQ(image->surface, nullptr);
    EXPECT_EQ(Platform::DirectDrawSeam::LiveSurfaceCount(), before);
    EXPECT_EQ(image->GetBits()[0], 0xFF102030u) << "the pixels stay in memory";
}

TEST_F(SurfaceImageTest, SurfaceWantedImagesLiveInTheSurfaceAndComeBackAfterTheDisplayIsMadeAgain)
{
    InitOn(SurfaceLayout::Rgb565);
    // Channel values with their low bits clear survive the 16-bit form whole: 0xF8 becomes 31 and
    // comes back as 31 << 3 = 0xF8.
    auto image = MakeImage({0xFFF80000, 0xFF0000F8}, 2);
    image->surfaceWanted = true;
    image->ReleaseBits();
    ASSERT_NE(image->surface, nullptr);
    EXPECT_EQ(image->bits, nullptr) << "the surface is the only copy";

    // What the application does around a new display: caches freed, then the images' forms restored.
    app->FreeImageCaches();
    // Freeing the caches takes the pixels back out of the surface into memory before the surface
    // goes.
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_NE(image->bits, nullptr);
    EXPECT_EQ(image->bits[0], 0xFFF80000u);
    ASSERT_EQ(display->Init(window->Handle(), true), kResultOk);
    // Restoring the images puts the surface-wanted image back into a new surface and drops its
    // memory copy once more.
    app->ReInitImages();
    ASSERT_NE(image->surface, nullptr);
    EXPECT_EQ(image->bits, nullptr);
    EXPECT_EQ(SurfaceValues(image->surface), (std::vector<uint32_t>{0xF800, 0x001F}));

    // Freeing the derived buffers reads the surface back into memory before dropping it.
    image->FreeDerivedBuffers();
    EXPECT_EQ(image->surface, nullptr);
    EXPECT_EQ(image->GetBits()[1], 0xFF0000F8u);
}

TEST_F(SurfaceImageTest, NewSizeDropsTheSurfaceAndKeepsTheTransparencyFlags)
{
    InitOn(SurfaceLayout::Xrgb8888);
    auto image = MakeImage({0x00000000, 0xFF000000}, 2);
    ASSERT_TRUE(image->CreateSurface());
    // Giving the image a new size drops its surface but leaves both transparency flags as they
    // were.
    image->Create(3, 3);
    EXPECT_EQ(image->surface, nullptr);
    EXPECT_TRUE(image->hasTransparency);
    EXPECT_FALSE(image->hasPartialAlpha);
    EXPECT_EQ(image->width, 3);

    ASSERT_TRUE(image->CreateSurface());
    // Converting to the palette form drops the surface, which then holds an older copy.
    ASSERT_TRUE(image->ConvertToPalette());
    EXPECT_EQ(image->surface, nullptr) << "the palette form is the newer copy";
}

TEST_F(SurfaceImageTest, OpaqueImagesAreDrawnInTheirSurfaceAndTransparentOnesInMemory)
{
    InitOn(SurfaceLayout::Rgb565);
    auto opaque = MakeImage(std::vector<uint32_t>(4, 0xFF000000), 2);
    // A rectangle one pixel wide and two high at x = 1 whitens the second pixel of both rows,
    // indexes 1 and 3.
    opaque->FillRect(Rect(1, 0, 1, 2), Color(255, 255, 255), 0);
    ASSERT_NE(opaque->surface, nullptr);
    EXPECT_EQ(opaque->bits, nullptr) << "memory copies are discarded after a surface draw";
    EXPECT_EQ(SurfaceValues(opaque->surface), (std::vector<uint32_t>{0x0000, 0xFFFF, 0x0000, 0xFFFF}));

    auto clear = MakeImage({0x00000000, 0xFF000000}, 2);
    clear->FillRect(Rect(0, 0, 2, 1), Color(255, 0, 0), 0);
    // The image with a clear pixel is drawn in memory and gets no surface.
    EXPECT_EQ(clear->surface, nullptr);
    // The memory fill keeps red 255 whole, unlike the 32-bit surface fill in the next test.
    EXPECT_EQ(clear->GetBits()[0], 0xFFFF0000u);
}

TEST_F(SurfaceImageTest, ChangesNotedAfterASurfaceDrawKeepTheSurfaceThatHoldsThem)
{
    InitOn(SurfaceLayout::Xrgb8888);
    auto image = MakeImage(std::vector<uint32_t>(2, 0xFF000000), 2);
    // Clearing both alpha flags makes the image count as opaque, so the fill is drawn in its
    // surface.
    image->ForceAlphaFlags(false, false);
    image->FillRect(Rect(0, 0, 1, 1), Color(0, 255, 0), 0);
    // The change noted right after a surface draw keeps the surface, since the drawing lives only
    // there.
    image->NoteBitsChanged();
    ASSERT_NE(image->surface, nullptr) << "the surface is the only copy of the drawing";
    EXPECT_EQ(image->GetBits()[0], 0xFF00FE00u) << "a 32-bit fill stores 255 as 254";

    image->GetBits()[1] = 0xFF0000FF;
    // A change made to the memory pixels after reading them back makes memory the newer copy, and
    // the surface is dropped.
    image->NoteBitsChanged();
    EXPECT_EQ(image->surface, nullptr) << "the memory pixels are newer";
    EXPECT_EQ(image->GetBits()[1], 0xFF0000FFu);
}

TEST_F(SurfaceImageTest, StraightLinesBecomeFillsOfTheTruncatedEnds)
{
    InitOn(SurfaceLayout::Xrgb8888);
    FillRecordingImage image(display.get());
    image.Create(20, 20);
    image.ForceAlphaFlags(false, false);
    image.DrawLine(10.7, 5.0, 3.2, 5.0, Color::White, 0);
    // Both ends of this line truncate to x = 4, but they differ before truncation, so no fill is
    // recorded for it.
    image.DrawLine(4.9, 12.0, 4.1, 2.5, Color::White, 0);
    image.DrawLine(4.0, 2.0, 4.0, 7.9, Color::White, 0);
    // The first line runs from truncated x 3 to 10, 8 pixels at y 5; the third runs from y 2 to
    // truncated 7, 6 pixels at x 4.
    EXPECT_EQ(image.fills, (std::vector<Rect>{Rect(3, 5, 8, 1), Rect(4, 2, 1, 6)}));
}

TEST_F(SurfaceImageTest, AttachedSurfaceGivesTheSizeAndStaysThroughTheStorageOperations)
{
    InitOn(SurfaceLayout::Xrgb8888);
    DDImage view(display.get());
    view.AttachSurface(display->drawSurface);
    // The attached image takes its size from the draw surface, 800 x 600.
    EXPECT_EQ(view.width, 800);
    EXPECT_EQ(view.height, 600);
    view.FreeDerivedBuffers();
    view.FreeNativeBits();
    view.NoteBitsChanged();
    view.ReleaseBits();
    // None of the storage operations removes an attached surface.
    EXPECT_EQ(view.surface, display->drawSurface);
}

TEST(ClipStretchMirrorTest, MeasuresTheClippedSourceFromItsRightEdge)
{
    struct Case
    {
        const char* name;
        Rect dest;
        Rect clip;
        RectD source;
        Rect clipped;
    };
    // A 10 x 10 source stretched to 20 x 20: each destination pixel is half a source pixel.
    const Case cases[] = {
        {"unclipped", Rect(0, 0, 20, 20), Rect(0, 0, 100, 100), RectD(0, 0, 10, 10), Rect(0, 0, 20, 20)},
        {"left cut: the source's right side goes", Rect(-5, 0, 20, 20), Rect(0, 0, 100, 100), RectD(0, 0, 7.5, 10),
         Rect(0, 0, 15, 20)},
        {"right cut: the source's left side goes", Rect(10, 0, 20, 20), Rect(0, 0, 25, 100), RectD(2.5, 0, 7.5, 10),
         Rect(10, 0, 15, 20)},
        {"top cut", Rect(0, -4, 20, 20), Rect(0, 0, 100, 100), RectD(0, 2, 10, 8), Rect(0, 0, 20, 16)},
    };
    for (const Case& c : cases) {
        RectD source;
        Rect clipped;
        EXPECT_TRUE(DDImage::ClipStretchMirror(Rect(0, 0, 10, 10), c.clip, c.dest, source, clipped)) << c.name;
        // Left cut: 5 destination pixels at half a source pixel each cut 2.5, so the width goes
        // from 10 to 7.5 while x stays 0. Right cut: the same 2.5 moves x to 2.5. Top cut: 4 rows
        // give 2, so y becomes 2 and the height 8.
        EXPECT_EQ(source, c.source) << c.name;
        EXPECT_EQ(clipped, c.clipped) << c.name;
    }
    RectD source;
    Rect clipped;
    // A clip that does not meet the destination leaves nothing to draw and returns false.
    EXPECT_FALSE(
        DDImage::ClipStretchMirror(Rect(0, 0, 10, 10), Rect(50, 50, 5, 5), Rect(0, 0, 20, 20), source, clipped));
}

TEST_F(SurfaceImageTest, ImagesOutlivingTheirDisplayKeepTheirPixels)
{
    InitOn(SurfaceLayout::Xrgb8888);
    auto image = MakeImage({0xFF010203}, 1);
    image->surfaceWanted = true;
    image->ReleaseBits();
    ASSERT_NE(image->surface, nullptr);
    display.reset();
    // Destroying the display takes the surface away from the image and clears its display pointer.
    EXPECT_EQ(image->surface, nullptr);
    EXPECT_EQ(image->display, nullptr);
    // The surface's pixels were read back into memory before it went.
    EXPECT_EQ(image->GetBits()[0], 0xFF010203u);
}

// Surfaces made on another thread, as the loading thread makes them, while the main thread draws and
// presents and a third moves the cursor.
TEST_F(SurfaceImageTest, SurfacesMadeWhileTheMainThreadPresents)
{
    InitOn(SurfaceLayout::Rgb565);
    std::atomic<bool> loading{true};
    std::thread loader([&] {
        for (int i = 0; i < 40; ++i) {
            DDImage image(display.get());
            std::vector<uint32_t> pixels(64 * 64, 0xFF000000u | uint32_t(i));
            image.SetBits(pixels.data(), 64, 64, true);
            image.surfaceWanted = true;
            // Each image is moved into a surface on the loader thread while the other two threads
            // use the same display.
            image.ReleaseBits();
            EXPECT_NE(image.surface, nullptr);
        }
        // Clearing the flag ends both the cursor loop and the main thread's frame loop.
        loading = false;
    });
    std::thread mouse([&] {
        for (int i = 0; loading; ++i) {
            // The modulos keep the cursor inside 800 x 600.
            display->SetCursorPosition(i % 800, i % 600);
        }
    });
    DDImage* screen = display->GetScreenImage();
    for (int frame = 0; loading; ++frame) {
        ASSERT_TRUE(screen->LockSurface());
        // frame % 700 keeps the 100-pixel-wide rectangle inside the 800-pixel screen: the last x
        // is 699 + 100 = 799.
        screen->FillRect(Rect(frame % 700, 0, 100, 100), Color(255, 0, 0), 0);
        screen->UnlockSurface();
        EXPECT_TRUE(display->Redraw(nullptr));
    }
    // Both threads are joined before the fixture tears the display down.
    loader.join();
    mouse.join();
}
