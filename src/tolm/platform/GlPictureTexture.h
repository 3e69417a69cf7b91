// The window's picture as the OpenGL presenter's texture. An upload sends only what changed since the last
// one: the texture's pixels are kept in memory as well, and the picture is compared with them a band of
// rows at a time, each band's changed columns going to the card as one rectangle. A frame at rest sends
// nothing; a new size or layout sends the whole picture. On a graphics card the upload crosses the bus,
// which costs more than the comparison.
#pragma once

#include "platform/GlDevice.h"
#include "platform/ScreenPresenter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

struct GlPictureFunctions;

class GlPictureTexture
{
public:
    // Rows compared and sent together: a band's changes go as one rectangle.
    static constexpr int kBandRows = 16;

    // On the context, current now and at every call after; null when it lacks the entry points.
    static std::unique_ptr<GlPictureTexture> Create(GlContext& context);
    // With the context current.
    ~GlPictureTexture();
    GlPictureTexture(const GlPictureTexture&) = delete;
    GlPictureTexture& operator=(const GlPictureTexture&) = delete;

    // The area of the picture into the texture, bound to texture unit 0: 0 when the texture took it, else
    // the OpenGL error, after which the next upload sends the whole area.
    uint32_t Upload(const PresentedPicture& picture, const ScreenRect& area);
    uint32_t Texture() const { return texture; }
    // The context is gone or cannot be made current: the texture went with it, and is not deleted.
    void Abandon();

private:
    GlPictureTexture();
    bool SetUp(GlContext& context);
    // Rows and bytes of the area's rows, packed, that an upload sent.
    struct SentRectangle
    {
        int firstRow;
        int lastRow;
        std::size_t left;
        std::size_t right;
    };

    // Sends the band's changed columns, if any, noting them in `sent`.
    void SendBand(const uint8_t* rows, int32_t pitch, int top, int count);

    std::unique_ptr<GlPictureFunctions> gl;
    uint32_t texture = 0;
    int width = 0;
    int height = 0;
    int stored = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    int bytes = 0;
    // What the texture holds, rows packed.
    std::vector<uint8_t> held;
    // What the upload under way sent, taken into `held` once the card took it.
    std::vector<SentRectangle> sent;
};

} // namespace Platform
