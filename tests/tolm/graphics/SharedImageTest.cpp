/*
 * Checks the reference counting of SharedImageHandle over a SharedImage entry. Handles made with
 * FromShared or copied from another handle raise the entry's referenceCount, and each Release
 * lowers it. The release that brings the count to zero sets the flag the entry points at, and
 * after that the handle yields no image. A handle can instead hold a private MemoryImage: copies
 * of the handle see it, but only a handle whose ownsPrivateImage is set deletes it. Each test
 * reads the owner's side through Entry's counter and flag.
 */
#include "graphics/SharedImage.h"

#include "graphics/MemoryImageRegistry.h"

#include <gtest/gtest.h>

using namespace Tolm;

namespace {

// An entry as the application's table holds it, with the flag its owner watches.
struct Entry
{
    // Starts false so a test can see the exact release that turns it true.
    std::atomic<bool> released{false};
    SharedImage shared;

    // The image and the flag pointer are set up before any handle is made from shared, so every
    // handle sees a complete entry; releasedFlag points into this object, so an Entry must outlive
    // its handles.
    Entry()
    {
        shared.image = std::make_unique<MemoryImage>();
        shared.releasedFlag = &released;
    }
};

TEST(SharedImageHandleTest, CopiesCountAndTheLastReleaseTellsTheOwnerOnce)
{
    Entry entry;
    // FromShared takes the first reference and each copy adds one, so three handles give a count
    // of 3, all reaching the same image.
    SharedImageHandle first = SharedImageHandle::FromShared(&entry.shared);
    SharedImageHandle second(first);
    SharedImageHandle third(second);
    EXPECT_EQ(entry.shared.referenceCount, 3);
    EXPECT_EQ(third.GetImage(), entry.shared.image.get());
    // Releasing two of the three leaves a count of 1, and the flag stays false: only the last
    // reference tells the owner.
    first.Release();
    second.Release();
    EXPECT_EQ(entry.shared.referenceCount, 1);
    EXPECT_FALSE(entry.released);
    // The count reaches 0 and the flag is set once; the released handle then gives null rather
    // than the image it used to reach.
    third.Release();
    EXPECT_EQ(entry.shared.referenceCount, 0);
    EXPECT_TRUE(entry.released);
    EXPECT_EQ(third.GetImage(), nullptr);
}

TEST(SharedImageHandleTest, ReleasingAnEmptyHandleDoesNothing)
{
    // A default handle refers to nothing, so Release must leave it as it was.
    SharedImageHandle empty;
    empty.Release();
    EXPECT_EQ(empty.GetImage(), nullptr);
    EXPECT_EQ(empty.GetSharedImage(), nullptr);
}

TEST(SharedImageHandleTest, AssigningFromAPrivateOnlyHandleLeavesTheTargetEmpty)
{
    Entry entry;
    MemoryImage own;
    SharedImageHandle source;
    // The source has only a private image and no shared entry.
    source.AssignPrivate(&own);
    SharedImageHandle target = SharedImageHandle::FromShared(&entry.shared);
    // The assignment drops target's shared reference (count 1 to 0, so the flag is set) and does
    // not pass on the source's private image, so target ends empty while source keeps &own.
    target = source;
    EXPECT_EQ(target.GetImage(), nullptr);
    EXPECT_EQ(entry.shared.referenceCount, 0);
    EXPECT_TRUE(entry.released);
    EXPECT_EQ(source.GetImage(), &own);
}

TEST(SharedImageHandleTest, PrivateImageComesFirstAndOnlyItsOwnerDeletesIt)
{
    Entry entry;
    // Allocated with new because the handle deletes it once ownsPrivateImage is set below.
    auto* own = new MemoryImage;
    SharedImageHandle holder;
    holder.AssignPrivate(own);
    EXPECT_EQ(holder.GetImage(), own);
    EXPECT_EQ(holder.GetSharedImage(), nullptr);
    {
        // A copy sees the private image but never deletes it.
        SharedImageHandle copy(holder);
        EXPECT_EQ(copy.GetImage(), own);
        EXPECT_FALSE(copy.ownsPrivateImage);
    }
    // Set by hand so this handle owns the image; the registry count then shows the deletion.
    holder.ownsPrivateImage = true;
    // AssignShared deletes the owned private image, so the registry holds one MemoryImage fewer
    // afterwards.
    const size_t before = MemoryImageRegistry::Instance().GetMemoryImageCount();
    holder.AssignShared(&entry.shared);
    EXPECT_EQ(MemoryImageRegistry::Instance().GetMemoryImageCount(), before - 1);
    EXPECT_EQ(holder.GetImage(), entry.shared.image.get());
    EXPECT_TRUE(holder.ownsPrivateImage);
}

TEST(SharedImageHandleTest, AssigningAHandleToItselfOrItsOwnEntryKeepsTheReference)
{
    Entry entry;
    SharedImageHandle handle = SharedImageHandle::FromShared(&entry.shared);
    SharedImageHandle& alias = handle;
    // Self-assignment through an alias, then reassigning the entry the handle already holds, must
    // not release the reference and take it again: the count stays 1 and the flag stays false.
    handle = alias;
    handle.AssignShared(&entry.shared);
    EXPECT_EQ(entry.shared.referenceCount, 1);
    EXPECT_FALSE(entry.released);
    EXPECT_EQ(handle.GetImage(), entry.shared.image.get());
}

} // namespace
