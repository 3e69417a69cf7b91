/*
 * Present makes the context current, runs CopyArea, uploads the area into the GlPictureTexture and
 * records that texture as shown. PresentTexture only records a texture of the same context, with
 * no GL work. Shown reads back whichever texture was recorded last, through a framebuffer that
 * lives only for the call. The readback entry points are loaded by Create, after the texture
 * exists, so every other method may assume they are present.
 */
#include "platform/OffscreenPresenter.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace Platform {

// One list of names serves two uses: each name becomes a pointer member and a lookup in Load. A
// function added here gets both.
#define PLATFORM_OFFSCREEN_PRESENTER_FUNCTIONS(X)                                                                      \
    X(glBindFramebuffer)                                                                                               \
    X(glDeleteFramebuffers)                                                                                            \
    X(glFramebufferTexture2D)                                                                                          \
    X(glGenFramebuffers)                                                                                               \
    X(glPixelStorei)                                                                                                   \
    X(glReadPixels)

struct OffscreenPresenterFunctions
{
// Each pointer has the type of the prototype that GL_GLEXT_PROTOTYPES declares.
#define PLATFORM_OFFSCREEN_PRESENTER_MEMBER(name) decltype(&::name) name = nullptr;
    PLATFORM_OFFSCREEN_PRESENTER_FUNCTIONS(PLATFORM_OFFSCREEN_PRESENTER_MEMBER)
#undef PLATFORM_OFFSCREEN_PRESENTER_MEMBER

    bool Load(GlContext& context)
    {
        bool complete = true;
// Every name is looked up even after one fails. The result is false if any pointer stayed null.
#define PLATFORM_OFFSCREEN_PRESENTER_LOAD(name)                                                                        \
    name = reinterpret_cast<decltype(name)>(context.ProcAddress(#name));                                               \
    complete = complete && name != nullptr;
        PLATFORM_OFFSCREEN_PRESENTER_FUNCTIONS(PLATFORM_OFFSCREEN_PRESENTER_LOAD)
#undef PLATFORM_OFFSCREEN_PRESENTER_LOAD
        return complete;
    }
};

std::unique_ptr<OffscreenPresenter> OffscreenPresenter::Create(GlContext& context)
{
    // The texture is created while this context is current.
    if (!context.MakeCurrent()) {
        return nullptr;
    }
    std::unique_ptr<GlPictureTexture> texture = GlPictureTexture::Create(context);
    if (!texture) {
        return nullptr;
    }
    std::unique_ptr<OffscreenPresenter> presenter(new OffscreenPresenter(context, std::move(texture)));
    // A missing entry point discards the presenter, and the texture with it.
    return presenter->gl->Load(context) ? std::move(presenter) : nullptr;
}

OffscreenPresenter::OffscreenPresenter(GlContext& context, std::unique_ptr<GlPictureTexture> texture)
    : context(context), texture(std::move(texture)), gl(std::make_unique<OffscreenPresenterFunctions>())
{}

OffscreenPresenter::~OffscreenPresenter() = default;

bool OffscreenPresenter::Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect&, bool,
                                 std::string& error)
{
    if (!context.MakeCurrent()) {
        error = "the off-screen context cannot be made current";
        return false;
    }
    CopyArea(picture, area);
    texture->Upload(picture, area);
    shownTexture = texture->Texture();
    // The readback rectangle starts at the texture's corner and has the area's size.
    shownArea = {0, 0, area.width, area.height};
    return true;
}

bool OffscreenPresenter::PresentsTexture(const PresentedTexture& given) const
{
    // Only a texture named by this very context can be read back here.
    return given.context == static_cast<const GlContext*>(&context);
}

bool OffscreenPresenter::PresentTexture(const PresentedTexture& given, const ScreenRect& area, const ScreenRect&, bool,
                                        std::string&)
{
    // The given rectangle will be read from that texture as it stands when Shown is called.
    shownTexture = given.name;
    shownArea = area;
    ++texturesShown;
    return true;
}

std::vector<uint32_t> OffscreenPresenter::Shown()
{
    // A texture name of 0 means nothing has been presented yet, so the result is empty.
    if (shownTexture == 0 || !context.MakeCurrent()) {
        return {};
    }
    GLuint framebuffer = 0;
    gl->glGenFramebuffers(1, &framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shownTexture, 0);
    // For example, a 640 by 480 area gives 307200 pixels.
    std::vector<uint32_t> rows(std::size_t(shownArea.width) * std::size_t(shownArea.height));
    // Pixels of 4 bytes keep every row a multiple of 4, so the rows come back with no padding.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA with 8_8_8_8_REV packs each pixel as 0xAARRGGBB in one integer, whatever the byte
    // order.
    gl->glReadPixels(shownArea.x, shownArea.y, shownArea.width, shownArea.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     rows.data());
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glDeleteFramebuffers(1, &framebuffer);
    for (uint32_t& pixel : rows) {
        // Clears the alpha byte, leaving 0x00RRGGBB.
        pixel &= 0xFFFFFF;
    }
    return rows;
}

} // namespace Platform
