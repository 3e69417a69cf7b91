/*
 * Tests the application's image loading and its shared-image cache. The covered cases are decoding
 * TGA files by relative name, sharing one entry for names that differ only in case, freeing an
 * entry only in the clean-up after its last handle goes, walks over every live image, rectangle
 * copies, and requests from several threads at once. Tga builds small test files, and the fixture
 * runs each test inside a fresh temporary folder. The cache tests rely on this order:
 * GetSharedImage, release the handles, then CleanSharedImages. Releasing only flags the app, and
 * the clean-up does the freeing.
 */
#include "app/TolmAppBase.h"
#include "graphics/MemoryImageRegistry.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <barrier>
#include <gtest/gtest.h>
#include <thread>

using namespace Tolm;

namespace {

// An uncompressed 32-bit TGA, top row first, every pixel the same.
std::string Tga(int width, int height, uint32_t pixel)
{
    // Builds the 18-byte TGA header: byte 2 set to 2 marks uncompressed true-colour, the width and
    // height are 16-bit little-endian values at offsets 12 and 14, and byte 16 gives 32 bits per
    // pixel.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = char(width & 0xFF);
    file[13] = char(width >> 8);
    file[14] = char(height & 0xFF);
    file[15] = char(height >> 8);
    file[16] = 32;
    for (int i = 0; i < width * height; ++i) {
        // Writes each pixel low byte first, so 0xFF112233 becomes the bytes 33 22 11 FF, which is
        // blue, green, red, alpha in TGA order.
        for (int shift = 0; shift < 32; shift += 8) {
            file += char((pixel >> shift) & 0xFF);
        }
    }
    return file;
}

// Files are named relative to the test's own folder, as the game names them relative to its own.
class ImageRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previousFolder = Platform::CurrentFolder();
        // An ASSERT in SetUp stops the test before its body runs, so no test ever writes into the
        // wrong folder.
        ASSERT_TRUE(Platform::SetCurrentFolder(temp.Path()));
    }
    void TearDown() override { Platform::SetCurrentFolder(previousFolder); }

    TempFolder temp;
    std::string previousFolder;
    // Declared after temp, so members are destroyed in reverse order and the app is gone before
    // the temporary folder is.
    TolmAppBase app;
};

TEST_F(ImageRegistryTest, GetImageDecodesTheFileWithItsCompanionUnderItsName)
{
    temp.Write("images/coin.tga", Tga(3, 2, 0xFF112233));
    // The companion supplies the alpha: its low byte 0x80 replaces the main file's 0xFF, giving
    // 0x80112233, which is neither clear nor opaque.
    temp.Write("images/_coin.tga", Tga(3, 2, 0xFF000080));
    std::unique_ptr<MemoryImage> image = app.GetImage("images/coin", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name, "images/coin");
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(std::vector<uint32_t>(image->bits.get(), image->bits.get() + 6), std::vector<uint32_t>(6, 0x80112233));
    EXPECT_TRUE(image->hasPartialAlpha);
    EXPECT_FALSE(app.GetImage("images/missing", true));
}

TEST_F(ImageRegistryTest, NamesDifferingOnlyInLetterCaseShareOneEntry)
{
    temp.Write("Pic.tga", Tga(2, 2, 0xFF445566));
    bool isNew = false;
    // isNew reports whether this call created the map entry.
    SharedImageHandle first = app.GetSharedImage("Pic", "", &isNew);
    EXPECT_TRUE(isNew);
    SharedImageHandle second = app.GetSharedImage("PIC", "", &isNew);
    EXPECT_FALSE(isNew);
    ASSERT_NE(first.GetImage(), nullptr);
    EXPECT_EQ(first.GetImage(), second.GetImage());
    EXPECT_EQ(first.GetImage()->width, 2);
    EXPECT_EQ(app.sharedImageMap.size(), 1u);
    // The entry is keyed by the upper-cased name together with the variant. Asking for "pic" with
    // variant "small" therefore makes a second, separate entry.
    EXPECT_EQ(app.sharedImageMap.begin()->first, std::make_pair(std::string("PIC"), std::string()));

    SharedImageHandle variant = app.GetSharedImage("pic", "small", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(variant.GetImage(), first.GetImage());
}

TEST_F(ImageRegistryTest, BangNamesGetAnEmptyImageWithoutReadingAFile)
{
    temp.Write("!drawn.tga", Tga(4, 4, 0xFFFFFFFF));
    // A name starting with "!" gives an empty image even though a matching file exists, and a null
    // isNew pointer is accepted.
    SharedImageHandle handle = app.GetSharedImage("!drawn", "", nullptr);
    ASSERT_NE(handle.GetImage(), nullptr);
    EXPECT_EQ(handle.GetImage()->width, 0);
    EXPECT_EQ(handle.GetImage()->height, 0);
}

TEST_F(ImageRegistryTest, ImageLivesUntilTheUpdateAfterItsLastHandleWent)
{
    temp.Write("pic.tga", Tga(2, 2, 0xFF445566));
    MemoryImage* image = nullptr;
    {
        SharedImageHandle handle = app.GetSharedImage("pic", "", nullptr);
        image = handle.GetImage();
    }
    // Dropping the last handle only sets the flag; the entry stays, so the next request gets the
    // same image back.
    EXPECT_TRUE(app.sharedImagesReleased);
    bool isNew = true;
    SharedImageHandle again = app.GetSharedImage("pic", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.GetImage(), image);

    // Held again, so the clean-up keeps it.
    app.CleanSharedImages();
    EXPECT_FALSE(app.sharedImagesReleased);
    EXPECT_EQ(app.sharedImageMap.size(), 1u);

    again.Release();
    // Counted after the release but before the clean-up, so the check shows that the clean-up
    // frees exactly one image.
    const size_t images = MemoryImageRegistry::Instance().GetMemoryImageCount();
    app.CleanSharedImages();
    EXPECT_TRUE(app.sharedImageMap.empty());
    EXPECT_EQ(MemoryImageRegistry::Instance().GetMemoryImageCount(), images - 1);
    app.GetSharedImage("pic", "", &isNew);
    EXPECT_TRUE(isNew);
}

TEST_F(ImageRegistryTest, FailedLoadIsNotRetriedUntilCleaned)
{
    SharedImageHandle missing = app.GetSharedImage("late", "", nullptr);
    // A failed load still makes an entry, holding null. Later requests return that entry even
    // after the file exists, until it is released and cleaned away.
    EXPECT_EQ(missing.GetImage(), nullptr);
    temp.Write("late.tga", Tga(1, 1, 0xFF000000));
    EXPECT_EQ(app.GetSharedImage("late", "", nullptr).GetImage(), nullptr);
    missing.Release();
    app.CleanSharedImages();
    EXPECT_NE(app.GetSharedImage("late", "", nullptr).GetImage(), nullptr);
}

TEST_F(ImageRegistryTest, WalksReachEveryLiveImage)
{
    MemoryImage first;
    MemoryImage second;
    for (MemoryImage* image : {&first, &second}) {
        // An opaque, a half-clear and a fully clear pixel, so the alpha runs are not trivial.
        std::vector<uint32_t> pixels = {0xFF000000, 0x80FFFFFF, 0xFF000000, 0x00000000};
        image->SetBits(pixels.data(), 2, 2, true);
        // Builds both caches first, so each walk has something to drop. These images are made
        // directly, not through the app, yet the walks still reach them.
        image->GetNativeBits(image->registry->GetDisplayPixelFormat());
        image->GetAlphaRuns();
        ASSERT_TRUE(image->nativeBits);
        image->usePalette = true;
    }
    // FreeImageCaches drops the native bits but keeps the alpha runs. PurgeImages then drops the
    // alpha runs. ReInitImages puts every image with usePalette set into palette form.
    app.FreeImageCaches();
    EXPECT_FALSE(first.nativeBits);
    EXPECT_FALSE(second.nativeBits);
    EXPECT_TRUE(second.alphaRuns);

    app.PurgeImages();
    EXPECT_FALSE(first.alphaRuns);
    EXPECT_FALSE(second.alphaRuns);

    app.ReInitImages();
    EXPECT_TRUE(first.HasPalette());
    EXPECT_TRUE(second.HasPalette());
}

TEST_F(ImageRegistryTest, CopiesHoldTheRectangleExactlyAndTheFrameLayout)
{
    MemoryImage source;
    // Every channel value must survive, and so must the colour of a clear pixel.
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 11; ++i) {
        // Index i holds the grey 0xFF000000 plus i times 0x010101, so the pixel at column x, row y
        // of the 4 by 3 source has value 4y+x in each channel. Index 11 is clear but keeps the
        // colour 0xABCDEF.
        pixels.push_back(0xFF000000 | i * 0x010101);
    }
    pixels.push_back(0x00ABCDEF);
    source.SetBits(pixels.data(), 4, 3, true);
    source.numCols = 2;
    source.numRows = 1;
    source.numFrames = 2;
    auto pixelsOf = [](MemoryImage& image) {
        const uint32_t* bits = image.GetBits();
        return std::vector<uint32_t>(bits, bits + image.GetPixelCount());
    };

    // Columns 1 and 2 of rows 1 and 2 are indices 5, 6, 9 and 10. The copy keeps the source's
    // frame layout.
    std::unique_ptr<MemoryImage> part = app.CopyImageRect(&source, Rect(1, 1, 2, 2));
    ASSERT_EQ(part->width, 2);
    ASSERT_EQ(part->height, 2);
    EXPECT_EQ(pixelsOf(*part), (std::vector<uint32_t>{0xFF050505, 0xFF060606, 0xFF090909, 0xFF0A0A0A}));
    EXPECT_EQ(part->numCols, 2);
    EXPECT_EQ(part->numFrames, 2);

    // Past the source's edges the copy stays clear.
    std::unique_ptr<MemoryImage> edge = app.CopyImageRect(&source, Rect(3, 2, 2, 2));
    EXPECT_EQ(pixelsOf(*edge), (std::vector<uint32_t>{0x00ABCDEF, 0, 0, 0}));
    std::unique_ptr<MemoryImage> before = app.CopyImageRect(&source, Rect(-1, -1, 2, 2));
    EXPECT_EQ(pixelsOf(*before), (std::vector<uint32_t>{0, 0, 0, 0xFF000000}));

    // A source kept in palette form is read without giving that form up.
    ASSERT_TRUE(source.ConvertToPalette());
    std::unique_ptr<MemoryImage> whole = app.CopyImage(&source);
    EXPECT_TRUE(source.HasPalette());
    EXPECT_EQ(pixelsOf(*whole), pixels);
}

// Two threads ask for the same new entries at the same moment, again and again, while a third cleans up
// as the main loop does: every request for a file that exists must see its image, never a half-made entry.
TEST_F(ImageRegistryTest, TwoThreadsAskingForTheSameImagesBothGetThem)
{
    temp.Write("big.tga", Tga(256, 256, 0xFF123456));
    constexpr int kRounds = 200;
    // The barrier makes both requesters start each round together. The cleaner is not part of it.
    std::barrier start(2);
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    auto requester = [&](int seed) {
        // Holds a handle from some rounds across later ones: seed 0 keeps rounds 0, 3, 6 and so
        // on, seed 1 keeps rounds 2, 5, 8, so entries that are held and entries that are freed sit
        // side by side.
        SharedImageHandle kept;
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            // A fresh variant each round makes a fresh entry that both threads race to load.
            SharedImageHandle handle = app.GetSharedImage("big", std::to_string(round), nullptr);
            MemoryImage* image = handle.GetImage();
            // Checks the first pixel too, not just the size, to catch an entry seen before its
            // bits were filled.
            if (!image || image->width != 256 || image->bits[0] != 0xFF123456) {
                ++missing;
            }
            // Copy-constructs and then copy-assigns, so the handle counts are changed under
            // contention as well.
            SharedImageHandle copy(handle);
            if ((round + seed) % 3 == 0) {
                kept = copy;
            }
        }
    };
    std::thread cleaner([&] {
        while (!done) {
            app.CleanSharedImages();
            std::this_thread::yield();
        }
    });
    std::thread first(requester, 0);
    std::thread second(requester, 1);
    first.join();
    second.join();
    // Set only after both requesters finish, so the cleaner runs for the whole race.
    done = true;
    cleaner.join();
    EXPECT_EQ(missing, 0);
    // Each thread's kept handle was destroyed with its lambda, so this last clean-up empties the
    // map.
    app.CleanSharedImages();
    EXPECT_TRUE(app.sharedImageMap.empty());
}

} // namespace
