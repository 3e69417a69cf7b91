/*
 * Buffered reading of a pak file for the image decoders. Read serves small requests from a
 * 4096-byte buffer that Refill fills, and once the buffer is drained it sends any request of at
 * least a buffer's length straight to the file through ReadDirect. The file position runs ahead of
 * what the caller has read by the bytes still buffered, so Remaining adds those bytes back and
 * Seek discards them.
 */
#include "graphics/ImageFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Tolm::ImageLib {

// A failed open leaves the handle null; the reading paths check for it, so such a file just reads
// nothing.
ImageFile::ImageFile(const std::string& name) : handle(PakFOpen(name.c_str(), "rb")) {}

ImageFile::~ImageFile()
{
    if (handle) {
        PakFClose(handle);
    }
}

size_t ImageFile::ReadDirect(void* target, size_t count)
{
    size_t total = 0;
    while (total < count) {
        // Each pak read takes an int count, so larger requests go in chunks of INT_MAX; only a
        // read returning 0 or less ends the loop, and a short read continues it.
        int asked = int(std::min<size_t>(count - total, INT_MAX));
        int got = PakFRead(static_cast<uint8_t*>(target) + total, 1, asked, handle);
        if (got <= 0) {
            break;
        }
        total += size_t(got);
    }
    return total;
}

bool ImageFile::Refill()
{
    bufferStart = 0;
    bufferEnd = handle ? ReadDirect(buffer, sizeof buffer) : 0;
    return bufferEnd > 0;
}

size_t ImageFile::Read(void* target, size_t count)
{
    uint8_t* out = static_cast<uint8_t*>(target);
    size_t total = 0;
    while (total < count) {
        if (bufferStart == bufferEnd) {
            // Large reads skip the buffer; small ones go through it.
            if (count - total >= sizeof buffer) {
                // Everything buffered has already been copied out at this point, so the direct
                // read continues in file order.
                return total + (handle ? ReadDirect(out + total, count - total) : 0);
            }
            if (!Refill()) {
                break;
            }
        }
        size_t taken = std::min(count - total, bufferEnd - bufferStart);
        std::memcpy(out + total, buffer + bufferStart, taken);
        bufferStart += taken;
        total += taken;
    }
    return total;
}

bool ImageFile::Skip(size_t count)
{
    // Skipping reads and discards in 256-byte steps, which keeps the buffer in step with the
    // position; an early end of file returns false.
    uint8_t scratch[256];
    while (count > 0) {
        size_t step = std::min(count, sizeof scratch);
        if (Read(scratch, step) != step) {
            return false;
        }
        count -= step;
    }
    return true;
}

size_t ImageFile::Remaining()
{
    const long here = handle ? PakFTell(handle) : -1;
    // Finds the end by seeking there and back; a failed tell or seek, or an end before the current
    // position, reports 0.
    if (here < 0 || PakFSeek(handle, 0, SEEK_END) != 0) {
        return 0;
    }
    const long end = PakFTell(handle);
    if (PakFSeek(handle, here, SEEK_SET) != 0 || end < here) {
        return 0;
    }
    // The pak position lies past the buffered bytes, so the unread ones are added back: 100 bytes
    // left in the file and 30 in the buffer give 130.
    return size_t(end - here) + (bufferEnd - bufferStart);
}

int ImageFile::Seek(long offset)
{
    bufferStart = bufferEnd = 0;
    return handle ? PakFSeek(handle, offset, SEEK_SET) : -1;
}

} // namespace Tolm::ImageLib
