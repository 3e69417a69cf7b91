/*
 * Keeps one 2D texture in step with an area of the window's picture while sending as little as it
 * can. Create loads the entry points and makes the texture. Upload picks a GL format for the
 * picture's layout: for the six layouts GL reads as they lie, it points straight into the picture,
 * and it converts any other layout to 32-bit rows first. A new size or format respecifies the
 * whole texture; otherwise each band of kBandRows rows goes through SendBand, which compares it
 * with `held` and sends one rectangle that covers its changes. Only after glGetError reports
 * success are the sent rectangles copied into `held`, so `held` never runs ahead of the card.
 */
#include "platform/GlPictureTexture.h"

#include "platform/GlFunctionLoader.h"
#include "platform/PixelTraffic.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cstring>

namespace Platform {

// Every GL call in this file goes through these entry points; a function missing from the list has
// no member in the table, so a call to it does not compile.
#define PLATFORM_GL_PICTURE_FUNCTIONS(X)                                                                               \
    X(glActiveTexture)                                                                                                 \
    X(glBindTexture)                                                                                                   \
    X(glDeleteTextures)                                                                                                \
    X(glGenTextures)                                                                                                   \
    X(glGetError)                                                                                                      \
    X(glPixelStorei)                                                                                                   \
    X(glTexImage2D)                                                                                                    \
    X(glTexParameteri)                                                                                                 \
    X(glTexSubImage2D)

// Complete only in this file, where the constructor and destructor that hold it through unique_ptr
// are defined; Load fails if any listed entry point is missing.
struct GlPictureFunctions
{
    PLATFORM_GL_FUNCTION_TABLE(PLATFORM_GL_PICTURE_FUNCTIONS)
};

namespace {

// The three arguments glTexImage2D and glTexSubImage2D take: the internal format, then the format
// and type describing the bytes in memory.
struct TextureFormat
{
    // Kept as the picture's own layout, so that the upload converts nothing.
    GLint stored;
    GLenum format;
    GLenum type;
};

// How GL reads the layout as it lies in memory; Xrgb8888 for the layouts converted first.
TextureFormat TextureFormatOf(SurfaceLayout layout)
{
    // The _REV types read a word's fields from its low bits up. For example, Rgb555 with GL_BGRA
    // and GL_UNSIGNED_SHORT_1_5_5_5_REV puts blue in bits 0-4, green in 5-9 and red in 10-14, and
    // the unused top bit lands in alpha, which the presenter's shader drops by taking only .rgb.
    switch (layout) {
    case SurfaceLayout::Rgb565:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case SurfaceLayout::Bgr565:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV};
    case SurfaceLayout::Rgb555:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case SurfaceLayout::Xbgr8888:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case SurfaceLayout::Xrgb4444:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    // Xrgb8888, taken as it is, and every converted layout: a 32-bit word 0xXXRRGGBB with blue in
    // its low byte.
    default:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    }
}

// The layouts TextureFormatOf names, with Xrgb8888 reaching its default; every other layout goes
// through ToRgbRows before the upload.
bool TakesAsItIs(SurfaceLayout layout)
{
    return layout == SurfaceLayout::Rgb565 || layout == SurfaceLayout::Bgr565 || layout == SurfaceLayout::Rgb555 ||
           layout == SurfaceLayout::Xbgr8888 || layout == SurfaceLayout::Xrgb4444 || layout == SurfaceLayout::Xrgb8888;
}

// The first and one past the last byte where two rows of `count` bytes differ; they differ somewhere.
std::pair<std::size_t, std::size_t> DifferingBytes(const uint8_t* now, const uint8_t* was, std::size_t count)
{
    // Skips equal stretches 64 bytes at a time, then finishes byte by byte. For example, with
    // count 200 and only byte 130 differing: the chunks at 0 and 64 match and the one at 128 does
    // not, so first walks from 128 to 130; the chunk at 136..199 matches, so end drops to 136 and
    // walks down to 131, giving {130, 131}.
    constexpr std::size_t kChunk = 64;
    std::size_t first = 0;
    while (first + kChunk < count && std::memcmp(now + first, was + first, kChunk) == 0) {
        first += kChunk;
    }
    // Needs no bound, because the caller only passes rows that differ, so a differing byte exists
    // at or after `first`.
    while (now[first] == was[first]) {
        ++first;
    }
    std::size_t end = count;
    // Stops before reaching first + kChunk, so the two scans cannot pass each other.
    while (end > first + kChunk && std::memcmp(now + end - kChunk, was + end - kChunk, kChunk) == 0) {
        end -= kChunk;
    }
    while (now[end - 1] == was[end - 1]) {
        --end;
    }
    return {first, end};
}

} // namespace

// Null when an entry point is missing. The half-made object is then destroyed, and its destructor
// deletes nothing because glGenTextures never ran.
std::unique_ptr<GlPictureTexture> GlPictureTexture::Create(GlContext& context)
{
    std::unique_ptr<GlPictureTexture> picture(new GlPictureTexture());
    return picture->SetUp(context) ? std::move(picture) : nullptr;
}

GlPictureTexture::GlPictureTexture() : gl(std::make_unique<GlPictureFunctions>()) {}

GlPictureTexture::~GlPictureTexture()
{
    // Abandon zeroes the name, so a texture lost with its context is not deleted here.
    if (texture != 0) {
        gl->glDeleteTextures(1, &texture);
    }
}

// Leaves the texture bound on unit 0. Clamping keeps linear filtering at the area's edges from
// pulling texels in from the opposite side.
bool GlPictureTexture::SetUp(GlContext& context)
{
    if (!gl->Load(context)) {
        return false;
    }
    gl->glGenTextures(1, &texture);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

uint32_t GlPictureTexture::Upload(const PresentedPicture& picture, const ScreenRect& area)
{
    TextureFormat wanted = TextureFormatOf(picture.layout);
    std::vector<uint32_t> converted;
    const uint8_t* rows = nullptr;
    int32_t pitch = 0;
    int rowBytes = 4;
    // Points at the area's first pixel inside the picture. For example, an area at x 10, y 4 of an
    // Rgb565 picture with pitch 1280 starts 4 * 1280 + 10 * 2 = 5140 bytes in.
    if (TakesAsItIs(picture.layout)) {
        rowBytes = BytesPerPixel(picture.layout);
        pitch = picture.pitch;
        rows = picture.pixels + std::size_t(area.y) * std::size_t(pitch) + std::size_t(area.x) * std::size_t(rowBytes);
    } else {
        // Converted rows are packed, so the pitch is the area's width times 4 and rowBytes stays
        // 4.
        converted = ScreenPresenter::ToRgbRows(picture, area);
        pitch = area.width * 4;
        rows = reinterpret_cast<const uint8_t*>(converted.data());
    }
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // With alignment 1 and a row length in pixels (a 1280-byte pitch of 2-byte pixels gives 640),
    // GL reads rows of any pitch straight out of the picture. The row length is set back to 0
    // afterwards.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / rowBytes);
    sent.clear();
    // A zero size, left after a failure, differs from any real area, so that upload takes this
    // branch and respecifies the texture.
    if (area.width != width || area.height != height || wanted.stored != stored || wanted.format != format ||
        wanted.type != type) {
        width = area.width;
        height = area.height;
        stored = wanted.stored;
        format = wanted.format;
        type = wanted.type;
        bytes = rowBytes;
        gl->glTexImage2D(GL_TEXTURE_2D, 0, stored, width, height, 0, format, type, rows);
        PixelTraffic::Note(PixelTraffic::Transfer::PictureUpload, int64_t(width) * height * bytes);
        held.resize(std::size_t(width) * std::size_t(bytes) * std::size_t(height));
        // One rectangle covering every row and all of each row's packed bytes, so the whole area
        // is taken into `held` once GL reports no error.
        sent.push_back({0, height - 1, 0, std::size_t(width) * std::size_t(bytes)});
    } else {
        // Bands of 16 rows: a 600-row area gives 38 bands, the last of them 600 - 592 = 8 rows.
        for (int top = 0; top < height; top += kBandRows) {
            SendBand(rows, pitch, top, std::min(kBandRows, height - top));
        }
    }
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The kept copy learns what the texture holds only once the card took it: a copy ahead of the texture
    // would leave the area stale until its pixels changed again. After a failure nothing of the texture is
    // known, and the next upload sends the whole area.
    GLenum failure = gl->glGetError();
    if (failure != GL_NO_ERROR) {
        width = 0;
        height = 0;
        return failure;
    }
    std::size_t packed = std::size_t(width) * std::size_t(bytes);
    // Copies only the sent rectangles, from rows at the picture's pitch into held's packed rows.
    for (const SentRectangle& rectangle : sent) {
        for (int y = rectangle.firstRow; y <= rectangle.lastRow; ++y) {
            std::memcpy(held.data() + std::size_t(y) * packed + rectangle.left,
                        rows + std::size_t(y) * std::size_t(pitch) + rectangle.left, rectangle.right - rectangle.left);
        }
    }
    return 0;
}

void GlPictureTexture::Abandon()
{
    texture = 0;
}

void GlPictureTexture::SendBand(const uint8_t* rows, int32_t pitch, int top, int count)
{
    std::size_t packed = std::size_t(width) * std::size_t(bytes);
    std::size_t first = packed;
    std::size_t end = 0;
    int firstRow = -1;
    int lastRow = -1;
    for (int y = top; y < top + count; ++y) {
        const uint8_t* now = rows + std::size_t(y) * std::size_t(pitch);
        const uint8_t* was = held.data() + std::size_t(y) * packed;
        // Compares whole rows first, so DifferingBytes only sees rows that differ, as it requires.
        if (std::memcmp(now, was, packed) == 0) {
            continue;
        }
        auto [from, to] = DifferingBytes(now, was, packed);
        // The band's rectangle is the union over its rows: changes at bytes 10..12 of row 3 and
        // 40..44 of row 9 send bytes 10..44 of rows 3 to 9, unchanged rows between them included.
        first = std::min(first, from);
        end = std::max(end, to);
        firstRow = firstRow < 0 ? y : firstRow;
        lastRow = y;
    }
    if (firstRow < 0) {
        return;
    }
    // Whole pixels: a change may begin or end inside one.
    std::size_t left = first / std::size_t(bytes) * std::size_t(bytes);
    // With 2-byte pixels, changed bytes 5..9 (end 10) widen to 4..10, which covers pixels 2 to 4,
    // so columns is 3.
    std::size_t right = (end + std::size_t(bytes) - 1) / std::size_t(bytes) * std::size_t(bytes);
    int columns = int((right - left) / std::size_t(bytes));
    int bandRows = lastRow - firstRow + 1;
    // The x offset is in pixels. The source starts at the band's first changed row and byte, and
    // rows step by the unpack row length that Upload set.
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, int(left) / bytes, firstRow, columns, bandRows, format, type,
                        rows + std::size_t(firstRow) * std::size_t(pitch) + left);
    PixelTraffic::Note(PixelTraffic::Transfer::PictureUpload, int64_t(right - left) * bandRows);
    sent.push_back({firstRow, lastRow, left, right});
}

} // namespace Platform
