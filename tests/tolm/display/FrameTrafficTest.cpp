// What a 3D frame moves between memory and the graphics card, drawn as the game draws and presented through
// the OpenGL presenter's texture: our Direct3D on Mesa's off-screen context, the window's pictures going
// into a texture there as the presenter sends them to a card (OffscreenPresenter.h). The bytes are counted
// by PixelTraffic; every expected count is worked out by hand.
#include "DisplayFixture.h"
#include "graphics/MemoryImage.h"
#include "platform/GlDevice.h"
#include "platform/OffscreenGlContext.h"
#include "platform/OffscreenPresenter.h"
#include "platform/PixelTraffic.h"

#include <vector>

using namespace Platform;
using PixelTraffic::Transfer;
using Tolm::Color;
using Tolm::Rect;

namespace {

class FrameTrafficTest : public OffscreenDisplay3DTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OffscreenDisplay3DTest::SetUp());
        picture = std::make_unique<Tolm::MemoryImage>();
        std::vector<uint32_t> pixels(64 * 64);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        }
        picture->SetBits(pixels.data(), 64, 64, true);
    }
    void TearDown() override
    {
        picture.reset();
        OffscreenDisplay3DTest::TearDown();
        PixelTraffic::Reset();
    }
    std::unique_ptr<ScreenPresenter> MakePresenter() override
    {
        std::unique_ptr<ScreenPresenter> presenter = OffscreenPresenter::Create(*context);
        EXPECT_TRUE(presenter) << "no presenter on the off-screen context";
        return presenter;
    }

    // A frame as the game draws one, the whole screen anew: a backdrop, a picture, and a mark where given;
    // then presented.
    void Frame(const Rect* mark = nullptr)
    {
        Tolm::DDImage& screen = *display->GetScreenImage();
        screen.FillRect(Rect(0, 0, 800, 600), Color(40, 60, 80), 0);
        screen.Blit(picture.get(), 100, 100, Rect(0, 0, 64, 64), Color::White, 0);
        if (mark) {
            screen.FillRect(*mark, Color::White, 0);
        }
        ASSERT_TRUE(display->Redraw(nullptr));
    }

    std::unique_ptr<Tolm::MemoryImage> picture;
};

} // namespace

// The frame drawn again as it was sends the card nothing: the picture's texture is there, and the window's
// picture did not change. A white mark of 40 x 10 sends its 40 x 10 x 4 bytes when it comes and again when
// it goes. The frame is read back whole each time (800 x 600 x 4 bytes), for the present.
TEST_F(FrameTrafficTest, AFrameAtRestSendsNothingAndAChangeItsRectangle)
{
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_NO_FATAL_FAILURE(Frame());
    }
    const Rect mark(300, 200, 40, 10);
    struct Step
    {
        const char* name;
        const Rect* mark;
        int64_t picture;
    };
    const Step steps[] = {{"at rest", nullptr, 0},
                          {"marked", &mark, 40 * 10 * 4},
                          {"marked again", &mark, 0},
                          {"unmarked", nullptr, 40 * 10 * 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        PixelTraffic::Reset();
        ASSERT_NO_FATAL_FAILURE(Frame(step.mark));
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::PictureUpload), step.picture);
        EXPECT_EQ(PixelTraffic::Uploaded(), step.picture) << "only the window's picture";
        EXPECT_EQ(PixelTraffic::Bytes(Transfer::ReadBack), 800 * 600 * 4);
    }
}
