#include "platform/GlPictureTexture.h"

#include "platform/PixelTraffic.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace Platform {

#define PLATFORM_GL_PICTURE_FUNCTIONS(X)                                                                               \
    X(glActiveTexture)                                                                                                 \
    X(glBindTexture)                                                                                                   \
    X(glDeleteTextures)                                                                                                \
    X(glGenTextures)                                                                                                   \
    X(glPixelStorei)                                                                                                   \
    X(glTexImage2D)                                                                                                    \
    X(glTexParameteri)                                                                                                 \
    X(glTexSubImage2D)

struct GlPictureFunctions
{
#define PLATFORM_GL_PICTURE_MEMBER(name) decltype(&::name) name = nullptr;
    PLATFORM_GL_PICTURE_FUNCTIONS(PLATFORM_GL_PICTURE_MEMBER)
#undef PLATFORM_GL_PICTURE_MEMBER

    bool Load(GlContext& context)
    {
        bool complete = true;
#define PLATFORM_GL_PICTURE_LOAD(name)                                                                                 \
    name = reinterpret_cast<decltype(name)>(context.ProcAddress(#name));                                               \
    complete = complete && name != nullptr;
        PLATFORM_GL_PICTURE_FUNCTIONS(PLATFORM_GL_PICTURE_LOAD)
#undef PLATFORM_GL_PICTURE_LOAD
        return complete;
    }
};

namespace {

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
    default:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    }
}

bool TakesAsItIs(SurfaceLayout layout)
{
    return layout == SurfaceLayout::Rgb565 || layout == SurfaceLayout::Bgr565 || layout == SurfaceLayout::Rgb555 ||
           layout == SurfaceLayout::Xbgr8888 || layout == SurfaceLayout::Xrgb4444 || layout == SurfaceLayout::Xrgb8888;
}

} // namespace

std::unique_ptr<GlPictureTexture> GlPictureTexture::Create(GlContext& context)
{
    std::unique_ptr<GlPictureTexture> picture(new GlPictureTexture());
    return picture->SetUp(context) ? std::move(picture) : nullptr;
}

GlPictureTexture::GlPictureTexture() : gl(std::make_unique<GlPictureFunctions>()) {}

GlPictureTexture::~GlPictureTexture()
{
    if (texture != 0) {
        gl->glDeleteTextures(1, &texture);
    }
}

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

void GlPictureTexture::Upload(const PresentedPicture& picture, const ScreenRect& area)
{
    TextureFormat wanted = TextureFormatOf(picture.layout);
    std::vector<uint32_t> converted;
    const uint8_t* rows = nullptr;
    int32_t pitch = 0;
    int rowBytes = 4;
    if (TakesAsItIs(picture.layout)) {
        rowBytes = BytesPerPixel(picture.layout);
        pitch = picture.pitch;
        rows = picture.pixels + std::size_t(area.y) * std::size_t(pitch) + std::size_t(area.x) * std::size_t(rowBytes);
    } else {
        converted = ScreenPresenter::ToRgbRows(picture, area);
        pitch = area.width * 4;
        rows = reinterpret_cast<const uint8_t*>(converted.data());
    }
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / rowBytes);
    if (area.width != width || area.height != height || wanted.stored != stored || wanted.type != type) {
        width = area.width;
        height = area.height;
        stored = wanted.stored;
        format = wanted.format;
        type = wanted.type;
        gl->glTexImage2D(GL_TEXTURE_2D, 0, stored, width, height, 0, format, type, rows);
    } else {
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, rows);
    }
    PixelTraffic::Note(PixelTraffic::Transfer::PictureUpload, int64_t(width) * height * rowBytes);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace Platform
