// The OpenGL presenter's upload without a window, for tests and benchmarks: each picture goes into a
// GlPictureTexture on an off-screen context, as the presenter sends it to a graphics card, and a frame copy
// waiting on the picture lands as it would. Nothing is drawn: the texture is there to be read. Not part of
// the game.
#pragma once

#include "platform/GlPictureTexture.h"
#include "platform/ScreenPresenter.h"

#include <memory>

namespace Platform {

class OffscreenPresenter : public ScreenPresenter
{
public:
    // Null when the context lacks what the texture needs.
    static std::unique_ptr<OffscreenPresenter> Create(GlContext& context);

    bool Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect& destination,
                 bool waitForVerticalBlank, std::string& error) override;
    bool UsesOpenGL() const override { return true; }
    GlPictureTexture& Texture() { return *texture; }

private:
    OffscreenPresenter(GlContext& context, std::unique_ptr<GlPictureTexture> texture)
        : context(context), texture(std::move(texture))
    {}

    GlContext& context;
    std::unique_ptr<GlPictureTexture> texture;
};

} // namespace Platform
