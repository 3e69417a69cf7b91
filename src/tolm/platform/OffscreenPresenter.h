// The OpenGL presenter's upload without a window, for tests and benchmarks: each picture goes into a
// GlPictureTexture on an off-screen context, as the presenter sends it to a graphics card, and a frame copy
// waiting on the picture lands as it would; a texture of the context (the 3D device's finished frame) is
// taken as the presenter takes it, sending nothing. Nothing is drawn: the last picture shown can be read
// back from whichever texture held it. Not part of the game.
#pragma once

#include "platform/GlPictureTexture.h"
#include "platform/ScreenPresenter.h"

#include <memory>
#include <vector>

namespace Platform {

struct OffscreenPresenterFunctions;

class OffscreenPresenter : public ScreenPresenter
{
public:
    // Null when the context lacks what the texture needs.
    static std::unique_ptr<OffscreenPresenter> Create(GlContext& context);
    ~OffscreenPresenter() override;

    bool Present(const PresentedPicture& picture, const ScreenRect& area, const ScreenRect& destination,
                 bool waitForVerticalBlank, std::string& error) override;
    bool UsesOpenGL() const override { return true; }
    bool PresentsTexture(const PresentedTexture& texture) const override;
    bool PresentTexture(const PresentedTexture& texture, const ScreenRect& area, const ScreenRect& destination,
                        bool waitForVerticalBlank, std::string& error) override;
    GlPictureTexture& Texture() { return *texture; }
    // The last present's area as 0x00RRGGBB rows, read from the texture it was shown from (empty before
    // any); how many presents showed a texture of the 3D device.
    std::vector<uint32_t> Shown();
    int TexturesShown() const { return texturesShown; }

private:
    OffscreenPresenter(GlContext& context, std::unique_ptr<GlPictureTexture> texture);

    GlContext& context;
    std::unique_ptr<GlPictureTexture> texture;
    std::unique_ptr<OffscreenPresenterFunctions> gl;
    // The texture the last present showed, and its area there.
    uint32_t shownTexture = 0;
    ScreenRect shownArea;
    int texturesShown = 0;
};

} // namespace Platform
