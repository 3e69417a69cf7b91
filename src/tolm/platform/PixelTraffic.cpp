/*
 * Keeps one relaxed atomic counter per Transfer, indexed by the enumerator's value, in a
 * function-local static so the array exists before the first Note. The counts are plain totals and
 * order no other memory.
 */
#include "platform/PixelTraffic.h"

#include <array>
#include <atomic>

namespace Platform::PixelTraffic {

namespace {

// WindowUpdate must stay the last enumerator, or any enumerator after it would index past the
// array.
constexpr std::size_t kTransfers = std::size_t(Transfer::WindowUpdate) + 1;

std::array<std::atomic<int64_t>, kTransfers>& Counts()
{
    static std::array<std::atomic<int64_t>, kTransfers> counts{};
    return counts;
}

} // namespace

void Note(Transfer transfer, int64_t bytes)
{
    Counts()[std::size_t(transfer)].fetch_add(bytes, std::memory_order_relaxed);
}

int64_t Bytes(Transfer transfer)
{
    return Counts()[std::size_t(transfer)].load(std::memory_order_relaxed);
}

int64_t Uploaded()
{
    // ReadBack and WindowUpdate are left out of this sum.
    return Bytes(Transfer::TargetUpload) + Bytes(Transfer::TextureUpload) + Bytes(Transfer::BlitUpload) +
           Bytes(Transfer::PictureUpload);
}

void Reset()
{
    for (std::atomic<int64_t>& count : Counts()) {
        count.store(0, std::memory_order_relaxed);
    }
}

} // namespace Platform::PixelTraffic
