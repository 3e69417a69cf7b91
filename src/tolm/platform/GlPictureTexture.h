// The window's picture as the OpenGL presenter's texture.
#pragma once

#include "platform/GlDevice.h"
#include "platform/ScreenPresenter.h"

#include <cstdint>
#include <memory>

namespace Platform {

struct GlPictureFunctions;

class GlPictureTexture
{
public:
    // On the context, current now and at every call after; null when it lacks the entry points.
    static std::unique_ptr<GlPictureTexture> Create(GlContext& context);
    // With the context current.
    ~GlPictureTexture();
    GlPictureTexture(const GlPictureTexture&) = delete;
    GlPictureTexture& operator=(const GlPictureTexture&) = delete;

    // The area of the picture into the texture, bound to texture unit 0.
    void Upload(const PresentedPicture& picture, const ScreenRect& area);
    uint32_t Texture() const { return texture; }

private:
    GlPictureTexture();
    bool SetUp(GlContext& context);

    std::unique_ptr<GlPictureFunctions> gl;
    uint32_t texture = 0;
    int width = 0;
    int height = 0;
    int stored = 0;
    uint32_t format = 0;
    uint32_t type = 0;
};

} // namespace Platform
