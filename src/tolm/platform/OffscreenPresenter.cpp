#include "platform/OffscreenPresenter.h"

namespace Platform {

std::unique_ptr<OffscreenPresenter> OffscreenPresenter::Create(GlContext& context)
{
    if (!context.MakeCurrent()) {
        return nullptr;
    }
    std::unique_ptr<GlPictureTexture> texture = GlPictureTexture::Create(context);
    return texture ? std::unique_ptr<OffscreenPresenter>(new OffscreenPresenter(context, std::move(texture))) : nullptr;
}

bool OffscreenPresenter::Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect&, bool,
                                 std::string& error)
{
    if (!context.MakeCurrent()) {
        error = "the off-screen context cannot be made current";
        return false;
    }
    CopyArea(picture, area);
    if (uint32_t failure = texture->Upload(picture, area); failure != 0) {
        error = "OpenGL error " + std::to_string(failure) + " in the picture's upload";
        return false;
    }
    return true;
}

} // namespace Platform
