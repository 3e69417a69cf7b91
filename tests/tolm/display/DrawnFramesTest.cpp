// What the window shows when the present leaves uncompared the parts of a frame drawn as in the frames
// before: after every kind of drawing call onto the screen, after the call goes, and after its source
// image changes, the window shows the draw surface pixel for pixel; and a write nobody told of is caught
// by the rows a present compares all the same.
#include "DisplayFixture.h"
#include "core/Matrix.h"
#include "graphics/MemoryImage.h"

#include <SDL.h>
#include <functional>
#include <vector>

using Platform::DDSURFACEDESC2;

namespace {

using Draw = std::function<void(Tolm::DDImage& screen, Tolm::MemoryImage& sprite)>;

// A call moved by (dx, dy).
using MovedDraw = std::function<void(Tolm::DDImage& screen, Tolm::MemoryImage& sprite, int dx, int dy)>;

// A named call that takes an offset, so one test can both move it and hold it still.
struct Case
{
    const char* what;
    MovedDraw draw;
};

const Tolm::Color kWhite(255, 255, 255);
const Tolm::Color kTint(250, 120, 60, 150);

// Each frame repaints the whole screen from a fixed backdrop and then draws one call, so the
// window should always match the draw surface. A pixel left out of a told area shows up as a
// mismatch.
class DrawnFramesTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        backdrop.Create(800, 600);
        uint32_t* pixels = backdrop.GetBits();
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                // Every pixel is opaque, and neighbours always differ: a step right adds 7 to red
                // and a step down adds 5 to green. For example, (1, 0) is red 7, green 0, blue 1,
                // and (0, 1) is red 0, green 5, blue 1.
                pixels[y * 800 + x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 |
                                      uint32_t((x ^ y) & 0xFF);
            }
        }
        // The pixels were written through GetBits, so the image is told its bits changed before it
        // is drawn.
        backdrop.NoteBitsChanged();
        PaintSprite(0);
    }

    // 40 x 30, soft everywhere but never clear: every pixel of it is drawn.
    void PaintSprite(uint32_t shift)
    {
        sprite.Create(40, 30);
        uint32_t* pixels = sprite.GetBits();
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Alpha runs from 80 to 255, since the remainder is at most 175. At (39, 29), 156
                // + 87 = 243, and 243 % 176 = 67 gives 147, so no pixel is clear.
                uint32_t alpha = uint32_t(80 + (x * 4 + y * 3) % 176);
                pixels[y * 40 + x] =
                    alpha << 24 | ((uint32_t(x * 6) + shift) & 0xFF) << 16 | uint32_t(y * 8) << 8 | 0x40;
            }
        }
        sprite.NoteBitsChanged();
    }

    // A frame as the game draws one: the backdrop over everything, then the call, inside one lock; then
    // whatever else writes the draw surface before the present.
    void Frame(const Draw& draw, const std::function<void()>& after = nullptr)
    {
        Tolm::DDImage& screen = *display->GetScreenImage();
        ASSERT_TRUE(screen.LockSurface());
        // The backdrop covers all 800 x 600 each frame, so whatever the call drew a frame ago is
        // painted over unless it is drawn again.
        screen.Blit(&backdrop, 0, 0, Tolm::Rect(0, 0, 800, 600), kWhite, Tolm::DrawModeNormal);
        if (draw) {
            draw(screen, sprite);
        }
        screen.UnlockSurface();
        // after runs once the lock is let go and before the present, so its writes reach the
        // window only through what the present compares.
        if (after) {
            after();
        }
        ASSERT_TRUE(display->Redraw(nullptr)) << display->errorText;
    }

    uint32_t ShownAt(int x, int y) const
    {
        SDL_Surface* shown = SDL_GetWindowSurface(window->SdlWindow());
        // The window surface is read as 4 bytes a pixel with the top byte dropped, as WrongPixels
        // drops the draw surface's.
        return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shown->pixels) + y * shown->pitch + x * 4) & 0xFFFFFF;
    }

    // Window pixels unlike the draw surface's.
    int WrongPixels()
    {
        DDSURFACEDESC2 desc;
        // A read-only lock, since the check only reads.
        EXPECT_EQ(display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT | Platform::DDLOCK_READONLY),
                  Platform::DD_OK);
        int wrong = 0;
        for (int y = 0; y < 600; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(desc.surface) + y * desc.pitch);
            for (int x = 0; x < 800; ++x) {
                // Only the colour bytes are compared, and every one of the 800 x 600 places is
                // checked.
                wrong += ShownAt(x, y) != (row[x] & 0xFFFFFF) ? 1 : 0;
            }
        }
        display->drawSurface->Unlock(nullptr);
        return wrong;
    }

    // A write into the draw surface that claims to be told and is not.
    void WriteUntold(int x, int y, uint32_t colour)
    {
        DDSURFACEDESC2 desc;
        ASSERT_EQ(display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT), Platform::DD_OK);
        // TellDrawing is called with no area after it, so the lock counts as told, yet (x, y) lies
        // in no told area. Only a compared row can bring it to the window.
        display->drawSurface->TellDrawing();
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.surface) + y * desc.pitch)[x] = colour;
        display->drawSurface->Unlock(nullptr);
    }

    Platform::DrawnAreas& Drawn() { return *display->drawSurface->Drawn(); }

    Tolm::MemoryImage backdrop;
    Tolm::MemoryImage sprite;
};

// Each call near the middle of the screen, moved by (dx, dy).
std::vector<Case> EveryCall()
{
    using Tolm::Rect;
    Tolm::Matrix3 turned;
    // Scaled by 1.7 and 1.3 and then turned by 0.5, so BlitMatrix covers a stretched, tilted
    // shape.
    turned.Scale(1.7f, 1.3f);
    turned.Rotate(0.5f);
    const Rect all(0, 0, 800, 600);
    const Rect whole(0, 0, 40, 30);
    // Every call lands near the middle, about x 300 to 470 and y 200 to 345. Modes 0 and 1 and
    // colours kWhite and kTint each appear among the cases.
    return {
        {"FillRect", [](auto& s, auto&, int dx, int dy) { s.FillRect(Rect(301 + dx, 203 + dy, 50, 41), kTint, 0); }},
        {"FillRect additive",
         [](auto& s, auto&, int dx, int dy) { s.FillRect(Rect(301 + dx, 203 + dy, 50, 41), kTint, 1); }},
        {"DrawRect", [](auto& s, auto&, int dx, int dy) { s.DrawRect(Rect(310 + dx, 209 + dy, 61, 47), kTint, 0); }},
        {"DrawLine",
         [](auto& s, auto&, int dx, int dy) { s.DrawLine(305.5 + dx, 201.2 + dy, 470.3 + dx, 333.9 + dy, kTint, 0); }},
        {"DrawLine additive",
         [](auto& s, auto&, int dx, int dy) { s.DrawLine(470.3 + dx, 201.2 + dy, 305.5 + dx, 333.9 + dy, kTint, 1); }},
        {"DrawLineSmooth", [](auto& s, auto&, int dx,
                              int dy) { s.DrawLineSmooth(305.5 + dx, 333.9 + dy, 470.3 + dx, 201.2 + dy, kTint, 0); }},
        {"FillSpansWithCoverage",
         [](auto& s, auto&, int dx, int dy) {
             std::vector<Tolm::FillSpan> spans;
             std::vector<unsigned char> coverage(64 * 16);
             for (int row = 0; row < 16; ++row) {
                 // Each of the 16 rows starts one further down and right than the last, and its
                 // third value falls from 40 to 25.
                 spans.push_back({250 + dy + row, 320 + dx + row, 40 - row});
                 for (int x = 0; x < 64; ++x) {
                     // Coverage wraps at 256 through the cast: row 15, x 63 gives 252 + 135 = 387,
                     // which is stored as 131.
                     coverage[std::size_t(row * 64 + x)] = (unsigned char)(x * 4 + row * 9);
                 }
             }
             // The coverage block is 64 wide and placed at (320 + dx, 250 + dy), so it moves with
             // the spans.
             s.FillSpansWithCoverage(spans.data(), int(spans.size()), kTint, 0, coverage.data(), 320 + dx, 250 + dy, 64,
                                     0);
         }},
        {"Blit",
         [whole](auto& s, auto& sprite, int dx, int dy) { s.Blit(&sprite, 333 + dx, 222 + dy, whole, kWhite, 0); }},
        {"Blit tinted additive",
         [whole](auto& s, auto& sprite, int dx, int dy) { s.Blit(&sprite, 333 + dx, 222 + dy, whole, kTint, 1); }},
        {"BlitMirror", [whole](auto& s, auto& sprite, int dx,
                               int dy) { s.BlitMirror(&sprite, 333 + dx, 222 + dy, whole, kWhite, 0); }},
        {"BlitF",
         [whole, all](auto& s, auto& sprite, int dx, int dy) {
             s.BlitF(&sprite, 333.4f + float(dx), 222.7f + float(dy), whole, all, kWhite, 0);
         }},
        {"BlitRotated",
         [whole, all](auto& s, auto& sprite, int dx, int dy) {
             s.BlitRotated(&sprite, 380.3f + float(dx), 260.6f + float(dy), whole, all, kWhite, 0, 0.6, 20.0f, 15.0f);
         }},
        {"BlitRotated clipped",
         [whole](auto& s, auto& sprite, int dx, int dy) {
             s.BlitRotated(&sprite, 380.3f + float(dx), 260.6f + float(dy), whole, Rect(390, 250, 30, 40), kTint, 1,
                           2.1, 5.0f, 25.0f);
         }},
        {"StretchBlit fast",
         [whole, all](auto& s, auto& sprite, int dx, int dy) {
             s.StretchBlit(&sprite, Rect(300 + dx, 200 + dy, 97, 71), whole, all, kWhite, 0, true);
         }},
        {"StretchBlit smooth",
         [whole, all](auto& s, auto& sprite, int dx, int dy) {
             s.StretchBlit(&sprite, Rect(300 + dx, 200 + dy, 97, 71), whole, all, kTint, 0, false);
         }},
        {"StretchBlitMirror",
         [whole](auto& s, auto& sprite, int dx, int dy) {
             s.StretchBlitMirror(&sprite, Rect(300 + dx, 200 + dy, 97, 71), whole, Rect(320, 0, 480, 600), kWhite, 0,
                                 true);
         }},
        {"BlitMatrix",
         [turned, whole, all](auto& s, auto& sprite, int dx, int dy) {
             s.BlitMatrix(&sprite, 400.5f + float(dx), 300.25f + float(dy), turned, all, kWhite, 0, whole, true);
         }},
        {"BlitTexturedTriangles",
         [all](auto& s, auto& sprite, int dx, int dy) {
             // Two triangles share the edge from (470, 230) to (330, 330) and together make one
             // four-sided shape.
             const Tolm::TexVertex corners[6] = {{310, 210, 0, 0, 0}, {470, 230, 1, 0, 0xFF80FF80},
                                                 {330, 330, 0, 1, 0}, {470, 230, 1, 0, 0xFF80FF80},
                                                 {455, 345, 1, 1, 0}, {330, 330, 0, 1, 0}};
             // Only these two values take dx and dy, so they move the whole shape while the
             // corners stay as written.
             s.BlitTexturedTriangles(&sprite, corners, 2, all, kWhite, 0, 0.5f + float(dx), 0.25f + float(dy), true);
         }},
    };
}

} // namespace

// The call moves a pixel at each frame through every place in a tile, right and down, then back left and
// up, so that each of its edges crosses into tiles it had left alone: a pixel it writes outside the area
// it told would stay unshown there.
TEST_F(DrawnFramesTest, TheWindowShowsEveryCallWhereverItMovesWhenItsSourceChangesAndWhenItGoes)
{
    // Each call starts on a new window, with the display set up again and the sprite repainted.
    for (const Case& c : EveryCall()) {
        SCOPED_TRACE(c.what);
        PaintSprite(0);
        ASSERT_EQ(InitWindowed(), Tolm::kResultOk) << display->errorText;
        for (int i = 0; i < 4; ++i) {
            Frame(nullptr);
        }
        // The frames so far are alike, so the moving call that follows is the first change the
        // tracker sees.
        ASSERT_TRUE(Drawn().AllSame(300)) << "the last present took the frame before's word for every run";
        int wrongFrames = 0;
        for (int frame = 0; frame < 2 * Platform::kPresentRun; ++frame) {
            // step climbs from 0 to kPresentRun - 1 and then falls back, with frame kPresentRun
            // giving kPresentRun - 1 again. dy wraps at kTileRows, so the call also shifts within
            // a tile's rows.
            int step = frame < Platform::kPresentRun ? frame : 2 * Platform::kPresentRun - 1 - frame;
            Frame([&](auto& s, auto& image) { c.draw(s, image, step, step % Platform::DrawnAreas::kTileRows); });
            // Frames are counted, not pixels, so one bad frame reads as 1 however many pixels it
            // got wrong.
            wrongFrames += WrongPixels() != 0 ? 1 : 0;
        }
        EXPECT_EQ(wrongFrames, 0);
        auto still = [&](auto& s, auto& image) { c.draw(s, image, 0, 0); };
        // Three frames of the same call at rest, each drawn where the frame before drew it.
        Frame(still);
        Frame(still);
        Frame(still);
        EXPECT_EQ(WrongPixels(), 0) << "the same call again";
        // Same call, same place, new red in every pixel: the window must follow the source's
        // contents, not just the call's arguments.
        PaintSprite(0x80);
        Frame(still);
        EXPECT_EQ(WrongPixels(), 0) << "its source changed";
        // With the call gone, its area must show the backdrop again.
        Frame(nullptr);
        EXPECT_EQ(WrongPixels(), 0) << "the call went";
        // No call wrote outside what it told, so tracking is still on.
        EXPECT_EQ(Drawn().Misses(), 0);
        EXPECT_TRUE(Drawn().Tracking());
    }
}

TEST_F(DrawnFramesTest, AWriteNobodyToldOfIsCaughtByTheRowsComparedAllTheSame)
{
    ASSERT_EQ(InitWindowed(), Tolm::kResultOk) << display->errorText;
    for (int i = 0; i < 3; ++i) {
        Frame(nullptr);
    }
    // Row 100 is compared in one present in kCheckedRows: until then, the runs vouched for are not.
    auto untold = [this] { WriteUntold(500, 100, 0x00FF00FF); };
    Frame(nullptr, untold);
    int presents = 1;
    // The loop runs until a present shows the write or kCheckedRows presents have passed.
    while (ShownAt(500, 100) != 0xFF00FF && presents < Platform::DrawnAreas::kCheckedRows) {
        // No miss is counted while row 100 has not yet been compared.
        EXPECT_EQ(Drawn().Misses(), 0);
        EXPECT_NE(ShownAt(500, 100), 0xFF00FFu) << "not compared: the window keeps the backdrop";
        Frame(nullptr, untold);
        ++presents;
    }
    EXPECT_GT(presents, 1) << "the write was not compared at once";
    EXPECT_EQ(ShownAt(500, 100), 0xFF00FFu) << "a checked row found it";
    // The single miss turns tracking off and writes a line to the debug output.
    EXPECT_EQ(Drawn().Misses(), 1);
    EXPECT_FALSE(Drawn().Tracking());
    EXPECT_NE(output.lines.find("a drawing call wrote outside the area it told"), std::string::npos);
    // With tracking off, an untold write shows at the very next present.
    Frame(nullptr, [this] { WriteUntold(10, 10, 0x000000FF); });
    EXPECT_EQ(WrongPixels(), 0) << "from then on every run is compared";
}

TEST_F(DrawnFramesTest, AnUntoldLockCountsTheWholeSurfaceAsDrawn)
{
    ASSERT_EQ(InitWindowed(), Tolm::kResultOk) << display->errorText;
    for (int i = 0; i < 3; ++i) {
        Frame(nullptr);
    }
    DDSURFACEDESC2 desc;
    // No TellDrawing here, so the lock tells nothing and the whole surface is taken as drawn.
    ASSERT_EQ(display->drawSurface->Lock(nullptr, &desc, Platform::DDLOCK_WAIT), Platform::DD_OK);
    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.surface) + 123 * desc.pitch)[456] = 0x00123456;
    display->drawSurface->Unlock(nullptr);
    ASSERT_TRUE(display->Redraw(nullptr));
    // So the write shows at the first present and counts as no miss.
    EXPECT_EQ(ShownAt(456, 123), 0x123456u);
    EXPECT_EQ(WrongPixels(), 0);
    EXPECT_EQ(Drawn().Misses(), 0);
}
