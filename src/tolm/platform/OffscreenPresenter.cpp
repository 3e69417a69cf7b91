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
    texture->Upload(picture, area);
    return true;
}

} // namespace Platform
