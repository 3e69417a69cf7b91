// The OpenGL presenter's texture on Mesa's off-screen context, as the presenter fills it on a graphics card:
// the bytes each upload sends to the card (counted by PixelTraffic) and what the texture then holds, read
// back through a framebuffer.
#include "platform/GlPictureTexture.h"

#include "platform/OffscreenGlContext.h"
#include "platform/PixelTraffic.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Platform;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Change
{
    int x;
    int y;
    // XOR'd into the pixel: 0x01 changes only its lowest byte.
    uint32_t flip;
};

class GlPictureTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        context = OffscreenGlContext::Create();
        ASSERT_TRUE(context) << "Mesa gives no off-screen OpenGL 3.3 context";
        texture = GlPictureTexture::Create(*context);
        ASSERT_TRUE(texture);
        PixelTraffic::Reset();
        for (int i = 0; i < kWidth * kHeight; ++i) {
            pixels.push_back(uint32_t(i) * 2654435761u & 0xFFFFFF);
        }
    }
    void TearDown() override
    {
        texture.reset();
        context.reset();
        PixelTraffic::Reset();
    }

    // The picture's area into the texture; the bytes sent.
    int64_t Upload(const PresentedPicture& picture, const ScreenRect& area)
    {
        int64_t before = PixelTraffic::Bytes(PixelTraffic::Transfer::PictureUpload);
        texture->Upload(picture, area);
        return PixelTraffic::Bytes(PixelTraffic::Transfer::PictureUpload) - before;
    }
    int64_t UploadWhole()
    {
        PresentedPicture picture{reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight,
                                 SurfaceLayout::Xrgb8888};
        return Upload(picture, {0, 0, kWidth, kHeight});
    }
    // The whole picture's upload while a pixel buffer of 4 bytes is bound for unpacking: the picture's
    // address then reads as an offset far past that buffer's end, which OpenGL refuses with
    // GL_INVALID_OPERATION, as a driver refuses an upload it cannot take. The upload's answer.
    uint32_t UploadRefused()
    {
        auto get = [this](const char* name) { return context->ProcAddress(name); };
        auto genBuffers = reinterpret_cast<PFNGLGENBUFFERSPROC>(get("glGenBuffers"));
        auto bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(get("glBindBuffer"));
        auto bufferData = reinterpret_cast<PFNGLBUFFERDATAPROC>(get("glBufferData"));
        auto deleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(get("glDeleteBuffers"));
        GLuint buffer = 0;
        genBuffers(1, &buffer);
        bindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        bufferData(GL_PIXEL_UNPACK_BUFFER, 4, nullptr, GL_STREAM_DRAW);
        PresentedPicture picture{reinterpret_cast<const uint8_t*>(pixels.data()), kWidth * 4, kWidth, kHeight,
                                 SurfaceLayout::Xrgb8888};
        uint32_t failure = texture->Upload(picture, {0, 0, kWidth, kHeight});
        bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        deleteBuffers(1, &buffer);
        return failure;
    }

    // The texture's texels, rows of `width`, in the layout's own words.
    template <typename Word>
    std::vector<Word> Held(int width, int height, GLenum format, GLenum type)
    {
        auto get = [this](const char* name) { return context->ProcAddress(name); };
        auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
        auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
        auto attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(get("glFramebufferTexture2D"));
        auto deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
        auto pixelStore = reinterpret_cast<decltype(&glPixelStorei)>(get("glPixelStorei"));
        auto readPixels = reinterpret_cast<decltype(&glReadPixels)>(get("glReadPixels"));
        GLuint framebuffer = 0;
        genFramebuffers(1, &framebuffer);
        bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->Texture(), 0);
        std::vector<Word> texels(std::size_t(width) * std::size_t(height));
        pixelStore(GL_PACK_ALIGNMENT, 1);
        readPixels(0, 0, width, height, format, type, texels.data());
        bindFramebuffer(GL_FRAMEBUFFER, 0);
        deleteFramebuffers(1, &framebuffer);
        return texels;
    }
    std::vector<uint32_t> HeldRgb()
    {
        std::vector<uint32_t> texels = Held<uint32_t>(kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
        for (uint32_t& texel : texels) {
            texel &= 0xFFFFFF;
        }
        return texels;
    }

    std::unique_ptr<OffscreenGlContext> context;
    std::unique_ptr<GlPictureTexture> texture;
    std::vector<uint32_t> pixels;
};

} // namespace

// An 800 x 600 x8-8-8 picture goes whole at first (800 x 600 x 4 bytes); the same picture again sends
// nothing.
TEST_F(GlPictureTextureTest, AFrameAtRestSendsNothing)
{
    EXPECT_EQ(UploadWhole(), 1920000);
    EXPECT_EQ(UploadWhole(), 0);
    EXPECT_EQ(UploadWhole(), 0);
    EXPECT_EQ(HeldRgb(), pixels);
}

// Each change sends its rectangle of whole pixels, a band of 16 rows at a time: within one band the
// rectangle that holds all of its changes, pixels that did not change between them included.
TEST_F(GlPictureTextureTest, AChangeSendsItsRectangleBandByBand)
{
    struct Case
    {
        const char* name;
        std::vector<Change> changes;
        int64_t bytes;
    };
    std::vector<Change> block;
    for (int y = 50; y < 70; ++y) {
        for (int x = 100; x < 130; ++x) {
            block.push_back({x, y, 0x00FFFFFF});
        }
    }
    const Case cases[] = {
        // 30 x 20 pixels across the bands of rows 48-63 and 64-79.
        {"a block", block, 30 * 20 * 4},
        {"one byte of a pixel", {{5, 7, 0x01}}, 4},
        {"the last pixel", {{799, 599, 0x800000}}, 4},
        // Rows 200 to 205 are in the band of rows 192-207: columns 10 to 700.
        {"two pixels of one band", {{10, 200, 0x10}, {700, 205, 0x10}}, 691 * 6 * 4},
        {"two pixels of two bands", {{10, 10, 0x10}, {700, 500, 0x10}}, 4 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texture = GlPictureTexture::Create(*context);
        ASSERT_TRUE(texture);
        UploadWhole();
        for (const Change& change : c.changes) {
            pixels[std::size_t(change.y * kWidth + change.x)] ^= change.flip;
        }
        EXPECT_EQ(UploadWhole(), c.bytes);
        EXPECT_EQ(HeldRgb(), pixels);
        EXPECT_EQ(UploadWhole(), 0);
    }
}

// A 5-6-5 picture in a surface whose rows are longer than the area shown: two bytes a pixel, the area's
// own rows only; a picture of another size goes whole.
TEST_F(GlPictureTextureTest, APaddedSixteenBitAreaSendsItsOwnPixels)
{
    constexpr int kPitchPixels = 104;
    std::vector<uint16_t> words(std::size_t(kPitchPixels) * 50);
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = uint16_t(i * 40503u);
    }
    PresentedPicture picture{reinterpret_cast<const uint8_t*>(words.data()), kPitchPixels * 2, kPitchPixels, 50,
                             SurfaceLayout::Rgb565};
    const ScreenRect area{2, 3, 100, 40};
    EXPECT_EQ(Upload(picture, area), 100 * 40 * 2);
    // Outside the area: nothing to send.
    words[0] ^= 0xFFFF;
    words[std::size_t(45 * kPitchPixels + 50)] ^= 0xFFFF;
    EXPECT_EQ(Upload(picture, area), 0);
    // The area's last pixel, at (101, 42) in the surface.
    words[std::size_t(42 * kPitchPixels + 101)] ^= 0x0841;
    EXPECT_EQ(Upload(picture, area), 2);
    std::vector<uint16_t> held = Held<uint16_t>(100, 40, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(held[std::size_t(y * 100 + x)], words[std::size_t((y + 3) * kPitchPixels + x + 2)])
                << x << ", " << y;
        }
    }
    EXPECT_EQ(Upload(picture, {0, 0, 100, 50}), 100 * 50 * 2);
}

// An upload the card refuses says so, and leaves nothing it sent counted as held: the next upload of the
// same picture sends it whole (800 x 600 x 4 bytes), and the texture then shows it. Were the refused pixels
// taken as held, the next upload would send nothing and the area would stay stale.
TEST_F(GlPictureTextureTest, ARefusedUploadIsSentAgainWhole)
{
    struct Case
    {
        const char* name;
        // Uploaded before the refused one.
        bool uploadedBefore;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {"the first, whole picture", false, {}},
        {"a change of one pixel", true, {{400, 300, 0xFFFFFF}}},
        {"changes in two bands", true, {{10, 10, 0x10}, {700, 500, 0x10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texture = GlPictureTexture::Create(*context);
        ASSERT_TRUE(texture);
        if (c.uploadedBefore) {
            ASSERT_EQ(UploadWhole(), 1920000);
        }
        for (const Change& change : c.changes) {
            pixels[std::size_t(change.y * kWidth + change.x)] ^= change.flip;
        }
        EXPECT_EQ(UploadRefused(), uint32_t(GL_INVALID_OPERATION));
        EXPECT_EQ(UploadWhole(), 1920000);
        EXPECT_EQ(HeldRgb(), pixels);
        EXPECT_EQ(UploadWhole(), 0);
    }
}

// A texture abandoned with its context is left to the context: its destructor deletes nothing, where
// one not abandoned deletes its texture.
TEST_F(GlPictureTextureTest, AnAbandonedTextureIsNotDeleted)
{
    auto isTexture = reinterpret_cast<decltype(&glIsTexture)>(context->ProcAddress("glIsTexture"));
    GLuint name = texture->Texture();
    ASSERT_TRUE(isTexture(name));
    texture.reset();
    EXPECT_FALSE(isTexture(name));
    texture = GlPictureTexture::Create(*context);
    ASSERT_TRUE(texture);
    name = texture->Texture();
    texture->Abandon();
    texture.reset();
    EXPECT_TRUE(isTexture(name));
}
