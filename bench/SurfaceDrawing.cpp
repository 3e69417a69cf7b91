// Drawing into locked display surfaces beside SDL2 and pixman on the same pixels, on 5-6-5 and x8-8-8:
// an 800 x 600 picture with soft alpha and a 64 x 64 sprite drawn 100 times, untinted, tinted and added
// (against SDL_BlitSurface blending, with a colour and alpha modulation, and adding, and pixman's OVER
// and ADD of premultiplied pixels), fills (against SDL_FillRect and pixman_fill), half-alpha fills and the
// modal windows' dim (against pixman's OVER of the premultiplied colour), a 400 x 300 picture
// stretched to 800 x 600 (against SDL_BlitScaled) and the sprite turned by half a radian 100 times
// (against pixman with a bilinear transform), and row copies of the frame (memcpy). The sprites again onto a
// screen rewritten before every hundred of them, outside the timing, as every frame rewrites it, and the
// untinted blends against SDL2's run-length encoding too; the stretch against pixman's nearest filter as
// well. Our benchmarks' labels name the kernel version that drew them. Read the figures as ratios.
#include "app/TolmAppBase.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "platform/DirectDrawSeam.h"
#include "platform/VideoSystem.h"
#include "platform/Window.h"
#include "support/KernelLabel.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pixman.h>
#include <random>
#include <string>
#include <vector>

using namespace Tolm;
using Platform::SurfaceLayout;

namespace {

// The frame matches the game's 800 x 600 screen; every Stage's target, pictures and counters are
// sized from these.
constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;
// Sprite placements below are reduced modulo the frame minus these sizes, so every sprite lands
// wholly inside the frame.
constexpr int SpriteSize = 64;
constexpr int SpriteDraws = 100;
// Ours passes this as the blit colour, SDL2 as a colour and alpha modulation, and pixman only as
// its alpha (220 * 257 = 56540 in 16 bits), since a solid mask there carries no colour.
const Color Tint(255, 200, 120, 220);

// Soft round blobs over noise: a third clear, a third opaque, a third in between, as sprites are.
std::vector<uint32_t> Picture(int width, int height, uint32_t seed)
{
    // A fixed seed makes each picture the same on every run; the three seeds give the frame, half
    // and sprite different noise.
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each 64-pixel tile holds one blob: dx and dy run from -31.5 to 31.5 about its
            // centre.
            double dx = (x % 64) - 31.5;
            double dy = (y % 64) - 31.5;
            double edge = 32 - std::sqrt(dx * dx + dy * dy);
            // Alpha is 0 outside radius 32 and 255 from 8 pixels inside it, with a ramp between;
            // at distance 28, edge is 4 and alpha is 128.
            uint32_t alpha = edge <= 0 ? 0 : edge >= 8 ? 255 : uint32_t(edge * 32);
            // The low 24 bits are random colour, so the pixels behind the alpha never repeat.
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = alpha << 24 | (random() & 0x00FFFFFF);
        }
    }
    return pixels;
}

// A display on SDL's dummy driver with a screen-sized surface image, the pictures as software images, and
// the surface's pixels seen by SDL2 and pixman.
class Stage
{
public:
    // Each benchmark builds its own Stage, so every one starts from the same display and the same
    // screen pixels.
    explicit Stage(SurfaceLayout layout)
    {
        // The last argument 0 keeps any SDL_VIDEODRIVER already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Platform::InitVideo();
        // The desktop is declared in the layout under test before the display and window are made.
        Platform::DirectDrawSeam::SetDesktop({1024, 768, layout, 60});
        app = std::make_unique<TolmAppBase>();
        app->width = FrameWidth;
        app->height = FrameHeight;
        app->autoEnable3D = false;
        display = std::make_unique<DDInterface>(app.get());
        window = Platform::Window::Create("Bench", {0, 0, FrameWidth, FrameHeight, false});
        // A failed window or Init leaves ready false; the constructor still runs on, but the
        // surface is not locked and SDL2 and pixman get no view of it.
        ready = window && display->Init(window->Handle(), true) == kResultOk;
        target = std::make_unique<DDImage>(display.get());
        std::vector<uint32_t> black(std::size_t(FrameWidth) * FrameHeight, 0xFF203040);
        target->SetBits(black.data(), FrameWidth, FrameHeight, true);
        // Short-circuit: the surface is created and locked only if the display came up, and it
        // stays locked for the Stage's whole life.
        ready = ready && target->CreateSurface() && target->LockSurface();
        frame = Load(Picture(FrameWidth, FrameHeight, 1), FrameWidth, FrameHeight);
        half = Load(Picture(FrameWidth / 2, FrameHeight / 2, 2), FrameWidth / 2, FrameHeight / 2);
        sprite = Load(Picture(SpriteSize, SpriteSize, 3), SpriteSize, SpriteSize);
        if (ready) {
            const Platform::DDSURFACEDESC2& lock = target->lockDesc;
            // The snapshot takes pitch times height bytes, row padding included, so Rewrite
            // restores the surface exactly as made.
            background.assign(static_cast<const uint8_t*>(lock.surface),
                              static_cast<const uint8_t*>(lock.surface) + std::size_t(lock.pitch) * FrameHeight);
            // SDL2 and pixman wrap the locked surface's own memory and pitch, so all three
            // libraries draw into the same pixels and no copy is ever needed.
            uint32_t sdlFormat = layout == SurfaceLayout::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
            sdlTarget = SDL_CreateRGBSurfaceWithFormatFrom(lock.surface, FrameWidth, FrameHeight,
                                                           int(SDL_BITSPERPIXEL(sdlFormat)), lock.pitch, sdlFormat);
            pixmanTarget =
                pixman_image_create_bits(layout == SurfaceLayout::Rgb565 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, FrameWidth,
                                         FrameHeight, static_cast<uint32_t*>(lock.surface), lock.pitch);
        }
    }
    // The SDL2 and pixman views point into the locked memory, so they go first; unlocking comes
    // next, then the target, display, app and window, then the seam's reset.
    ~Stage()
    {
        if (sdlTarget) {
            SDL_FreeSurface(sdlTarget);
        }
        if (pixmanTarget) {
            pixman_image_unref(pixmanTarget);
        }
        if (ready) {
            target->UnlockSurface();
        }
        target.reset();
        display.reset();
        app.reset();
        window.reset();
        Platform::DirectDrawSeam::Reset();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // One picture in three forms: our image, an SDL2 surface of straight pixels, and a pixman
    // image of premultiplied ones.
    struct Source
    {
        std::unique_ptr<MemoryImage> image;
        SDL_Surface* sdl = nullptr;
        pixman_image_t* pixman = nullptr;
        std::vector<uint32_t> premultiplied;
    };

    // The screen's pixels as made, which a rewrite puts back.
    void Rewrite() const { std::memcpy(target->lockDesc.surface, background.data(), background.size()); }

    // Benchmarks check this before timing and skip with an error when it is false.
    bool ready = false;
    std::vector<uint8_t> background;
    std::unique_ptr<TolmAppBase> app;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<Platform::Window> window;
    std::unique_ptr<DDImage> target;
    SDL_Surface* sdlTarget = nullptr;
    pixman_image_t* pixmanTarget = nullptr;
    std::shared_ptr<Source> frame;
    std::shared_ptr<Source> half;
    std::shared_ptr<Source> sprite;

private:
    // The image for us, its straight pixels for SDL2 and premultiplied ones for pixman.
    static std::shared_ptr<Source> Load(const std::vector<uint32_t>& pixels, int width, int height)
    {
        // The deleter frees the SDL2 surface and unrefs the pixman image before Source goes, and
        // with it the premultiplied vector the pixman image reads.
        auto source = std::shared_ptr<Source>(new Source, [](Source* s) {
            SDL_FreeSurface(s->sdl);
            pixman_image_unref(s->pixman);
            delete s;
        });
        source->image = std::make_unique<MemoryImage>();
        source->image->SetBits(pixels.data(), width, height, true);
        // Copied row by row because the surface's pitch may differ from width * 4.
        source->sdl = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < height; ++y) {
            std::memcpy(static_cast<uint8_t*>(source->sdl->pixels) + std::ptrdiff_t(y) * source->sdl->pitch,
                        pixels.data() + std::size_t(y) * std::size_t(width), std::size_t(width) * 4);
        }
        // Blending by default; Sdl sets each case's mode again before it measures.
        SDL_SetSurfaceBlendMode(source->sdl, SDL_BLENDMODE_BLEND);
        source->premultiplied = pixels;
        for (uint32_t& p : source->premultiplied) {
            // Each channel is multiplied by alpha with rounding: a channel of 200 at alpha 128
            // gives (25600 + 127) / 255 = 100.
            uint32_t a = p >> 24;
            auto c = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
            p = a << 24 | c(16) | c(8) | c(0);
        }
        // The image reads premultiplied in place, so that vector must not be resized while the
        // image lives.
        source->pixman =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, source->premultiplied.data(), width * 4);
        return source;
    }
};

// The three blits each library is asked for: a plain blend, a tinted blend and an additive one.
enum class Draw
{
    Plain,
    Tinted,
    Added,
};

// One registered blit: pixel layout, draw kind, and whether the sprite is drawn 100 times or the
// frame once.
struct BlitCase
{
    SurfaceLayout layout;
    Draw draw;
    bool sprites;
    // The screen rewritten before each iteration.
    bool rewritten;
};

// A rewritten screen costs a copy of it per iteration: a fixed count keeps those cases short.
constexpr int RewrittenFrames = 300;

// The frame once, or the sprite 100 times over the frame, per iteration.
template <typename Blit>
void MeasureBlits(benchmark::State& state, Stage& stage, const BlitCase& c, Blit blit)
{
    // A Stage without a display is reported, not timed.
    if (!stage.ready) {
        state.SkipWithError("no display");
        return;
    }
    auto draw = [&] {
        if (c.sprites) {
            for (int i = 0; i < SpriteDraws; ++i) {
                // Positions step by 97 and 53 modulo 736 and 536; for i = 10 they are (234, 530),
                // whose bottom edge at 594 stays inside the frame.
                blit(*stage.sprite, (i * 97) % (FrameWidth - SpriteSize), (i * 53) % (FrameHeight - SpriteSize));
            }
        } else {
            // The frame at the origin covers the whole screen.
            blit(*stage.frame, 0, 0);
        }
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        // Without rewrites, library timing runs and each iteration draws onto the previous
        // iteration's result.
        if (!c.rewritten) {
            draw();
            continue;
        }
        // The restore runs before the clock starts, so SetIterationTime reports only the draws;
        // this requires the manual time that registration sets for these cases.
        stage.Rewrite();
        auto start = std::chrono::steady_clock::now();
        draw();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Items count source pixels, clear ones included: 409 600 a sprite iteration, 480 000 a frame
    // one.
    int64_t pixels = c.sprites ? int64_t(SpriteDraws) * SpriteSize * SpriteSize : int64_t(FrameWidth) * FrameHeight;
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
}

// The kernel our blit runs on the layout, or none where each pixel takes the surface's rule.
const char* OperationOf(const BlitCase& c)
{
    // Gives the label the kernel our blit uses for this layout and draw; the empty return is
    // reached only by a value outside the enum.
    bool sixteen = c.layout == SurfaceLayout::Rgb565;
    switch (c.draw) {
    case Draw::Plain:
        return sixteen ? "blendSpread16" : "blendPremultiplied";
    case Draw::Tinted:
        return sixteen ? "blendMaskedTinted16" : "blendPremultipliedTinted";
    case Draw::Added:
        return sixteen ? "per pixel" : "addOntoSurface";
    }
    return "";
}

void Ours(benchmark::State& state, BlitCase c)
{
    Stage stage(c.layout);
    // White leaves the sprite untinted; mode 1 is the additive draw, 0 the normal one.
    Color color = c.draw == Draw::Tinted ? Tint : Color::White;
    int mode = c.draw == Draw::Added ? 1 : 0;
    MeasureBlits(state, stage, c, [&](Stage::Source& s, int x, int y) {
        stage.target->Blit(s.image.get(), x, y, Rect(0, 0, s.image->width, s.image->height), color, mode);
    });
    // The label is set after measuring, from the kernel version KernelLabel reports for the
    // operation.
    state.SetLabel(KernelLabel(OperationOf(c)));
}

void Sdl(benchmark::State& state, BlitCase c, bool runLengths)
{
    Stage stage(c.layout);
    // Both sources are set up, because the case draws either the frame or the sprite.
    for (Stage::Source* s : {stage.frame.get(), stage.sprite.get()}) {
        SDL_SetSurfaceBlendMode(s->sdl, c.draw == Draw::Added ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        if (c.draw == Draw::Tinted) {
            SDL_SetSurfaceColorMod(s->sdl, uint8_t(Tint.red), uint8_t(Tint.green), uint8_t(Tint.blue));
            SDL_SetSurfaceAlphaMod(s->sdl, uint8_t(Tint.alpha));
        }
        // Encoding is switched per case, so the plain sdl2 and sdl2_rle cases differ only in this
        // flag.
        SDL_SetSurfaceRLE(s->sdl, runLengths ? 1 : 0);
    }
    MeasureBlits(state, stage, c, [&](Stage::Source& s, int x, int y) {
        SDL_Rect at{x, y, s.sdl->w, s.sdl->h};
        SDL_BlitSurface(s.sdl, nullptr, stage.sdlTarget, &at);
    });
    if (runLengths) {
        // The flag is read after the blits have run, so the label shows whether SDL2 actually
        // encoded the sprite.
        state.SetLabel((stage.sprite->sdl->flags & SDL_RLEACCEL) != 0 ? "run-length encoded" : "not encoded");
    }
}

void Pixman(benchmark::State& state, BlitCase c)
{
    Stage stage(c.layout);
    pixman_image_t* mask = nullptr;
    // Only tinted draws get a mask; a null mask composites the source alone.
    if (c.draw == Draw::Tinted) {
        pixman_color_t tint{uint16_t(Tint.alpha * 257), uint16_t(Tint.alpha * 257), uint16_t(Tint.alpha * 257),
                            uint16_t(Tint.alpha * 257)};
        mask = pixman_image_create_solid_fill(&tint);
    }
    pixman_op_t op = c.draw == Draw::Added ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    MeasureBlits(state, stage, c, [&](Stage::Source& s, int x, int y) {
        // The source's origin is drawn at (x, y) over the sprite's full width and height.
        pixman_image_composite32(op, s.pixman, mask, stage.pixmanTarget, 0, 0, 0, 0, x, y, s.image->width,
                                 s.image->height);
    });
    if (mask) {
        pixman_image_unref(mask);
    }
    state.SetLabel(c.draw == Draw::Tinted ? "alpha mask only" : "");
}

template <typename Fill>
void MeasureFrame(benchmark::State& state, Stage& stage, Fill fill)
{
    if (!stage.ready) {
        state.SkipWithError("no display");
        return;
    }
    // No rewrite here: fills overwrite or blend the same whole frame each time, and items are its
    // 480 000 pixels.
    for (auto _ : state) {
        fill();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FrameWidth * FrameHeight);
}

void FillOurs(benchmark::State& state, SurfaceLayout layout, int alpha)
{
    Stage stage(layout);
    MeasureFrame(state, stage,
                 [&] { stage.target->FillRect(Rect(0, 0, FrameWidth, FrameHeight), Color(40, 120, 200, alpha), 0); });
}

// SDL_FillRect writes an opaque colour, so alpha is ignored and this runs only among the opaque
// cases.
void FillSdl(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    MeasureFrame(state, stage,
                 [&] { SDL_FillRect(stage.sdlTarget, nullptr, SDL_MapRGB(stage.sdlTarget->format, 40, 120, 200)); });
}

// An opaque colour is stored (SRC); a translucent one, premultiplied, composited OVER the pixels.
void FillPixman(benchmark::State& state, SurfaceLayout layout, int alpha)
{
    Stage stage(layout);
    // Premultiplied, then widened to 16 bits by * 257: at alpha 128, a channel of 200 becomes 100,
    // then 25700; at 255 each channel stays exact.
    auto premultiplied = [alpha](int c) { return uint16_t((c * alpha + 127) / 255 * 257); };
    pixman_color_t colour{premultiplied(40), premultiplied(120), premultiplied(200), uint16_t(alpha * 257)};
    // OVER with an opaque colour would store the same result, so SRC is pixman's plain fill.
    pixman_op_t op = alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    pixman_box32_t box{0, 0, FrameWidth, FrameHeight};
    MeasureFrame(state, stage, [&] { pixman_image_fill_boxes(op, stage.pixmanTarget, &colour, 1, &box); });
}

// The dim a modal window lays over the whole screen: black at alpha 80.
void DimOurs(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    MeasureFrame(state, stage,
                 [&] { stage.target->FillRect(Rect(0, 0, FrameWidth, FrameHeight), Color(0, 0, 0, 80), 0); });
}

void DimPixman(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    // Premultiplied black is all zero colour; only the alpha, 80 * 257, is set.
    pixman_color_t colour{0, 0, 0, 80 * 257};
    pixman_box32_t box{0, 0, FrameWidth, FrameHeight};
    MeasureFrame(state, stage, [&] { pixman_image_fill_boxes(PIXMAN_OP_OVER, stage.pixmanTarget, &colour, 1, &box); });
}

void RowCopies(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    // The source buffer is as large as the surface, but only rowBytes of each row are read.
    std::vector<uint8_t> copy(std::size_t(stage.target->lockDesc.pitch) * FrameHeight);
    // Rows are 1600 or 3200 bytes; the surface pitch may be longer, so rows are copied one by one
    // and its padding is left alone.
    std::size_t rowBytes = std::size_t(FrameWidth) * (layout == SurfaceLayout::Rgb565 ? 2 : 4);
    MeasureFrame(state, stage, [&] {
        for (int y = 0; y < FrameHeight; ++y) {
            std::memcpy(static_cast<uint8_t*>(stage.target->lockDesc.surface) +
                            std::ptrdiff_t(y) * stage.target->lockDesc.pitch,
                        copy.data() + std::size_t(y) * rowBytes, rowBytes);
        }
    });
}

void StretchOurs(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    MeasureFrame(state, stage, [&] {
        // The 400 x 300 half picture is stretched over the full 800 x 600 destination, clipped to
        // the frame.
        stage.target->StretchBlit(stage.half->image.get(), Rect(0, 0, FrameWidth, FrameHeight),
                                  Rect(0, 0, FrameWidth / 2, FrameHeight / 2), Rect(0, 0, FrameWidth, FrameHeight),
                                  Color::White, 0, true);
    });
}

void StretchSdl(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    // Null rectangles stretch the whole source over the whole target.
    MeasureFrame(state, stage, [&] { SDL_BlitScaled(stage.half->sdl, nullptr, stage.sdlTarget, nullptr); });
}

// The same nearest samples: each destination pixel takes the texel at half its place.
void StretchPixman(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    pixman_transform_t half;
    // The transform maps destination to source, so a scale of 0.5 halves each coordinate:
    // destination column 799 reads source column 399.
    pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(stage.half->pixman, &half);
    pixman_image_set_filter(stage.half->pixman, PIXMAN_FILTER_NEAREST, nullptr, 0);
    MeasureFrame(state, stage, [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, stage.half->pixman, nullptr, stage.pixmanTarget, 0, 0, 0, 0, 0, 0,
                                 FrameWidth, FrameHeight);
    });
    // The shared source is left untransformed after the case.
    pixman_image_set_transform(stage.half->pixman, nullptr);
}

template <typename Turn>
void MeasureTurns(benchmark::State& state, Stage& stage, Turn turn)
{
    if (!stage.ready) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < SpriteDraws; ++i) {
            // The + 32 offset and the ranges minus twice the sprite keep each 88-pixel box on
            // screen: x tops out at 703, whose box ends at 779 < 800, and y at 503, ending at 579
            // < 600.
            turn((i * 97) % (FrameWidth - 2 * SpriteSize) + 32, (i * 53) % (FrameHeight - 2 * SpriteSize) + 32);
        }
        benchmark::ClobberMemory();
    }
    // Items count the sprite's 4096 pixels per draw, not the larger box each turned draw covers.
    state.SetItemsProcessed(int64_t(state.iterations()) * SpriteDraws * SpriteSize * SpriteSize);
}

void TurnOurs(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    MeasureTurns(state, stage, [&](int x, int y) {
        // The angle 0.5 and centre (32, 32) match the ones the pixman case builds its matrix from.
        stage.target->BlitRotated(stage.sprite->image.get(), float(x), float(y), Rect(0, 0, SpriteSize, SpriteSize),
                                  Rect(0, 0, FrameWidth, FrameHeight), Color::White, 0, 0.5, 32, 32);
    });
}

void TurnPixman(benchmark::State& state, SurfaceLayout layout, int)
{
    Stage stage(layout);
    // Destination to source: about the sprite's centre, turned back by the angle.
    double c = std::cos(0.5);
    double s = std::sin(0.5);
    // Filtering is set once; the transform is rebuilt for every draw, since each has its own
    // centre.
    pixman_image_set_filter(stage.sprite->pixman, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    MeasureTurns(state, stage, [&](int x, int y) {
        double cx = x + 32.0;
        double cy = y + 32.0;
        pixman_transform_t transform;
        pixman_transform_init_identity(&transform);
        // Each row is source = M (dest - centre) + 32, so the destination centre (cx, cy) samples
        // source texel centre (32, 32).
        pixman_f_transform_t f{{{c, -s, 32 - c * cx + s * cy}, {s, c, 32 - s * cx - c * cy}, {0, 0, 1}}};
        // The matrix is written in doubles and converted to pixman's fixed point.
        pixman_transform_from_pixman_f_transform(&transform, &f);
        pixman_image_set_transform(stage.sprite->pixman, &transform);
        // Only the box the turned sprite covers, 64 x (cos + sin) < 88 pixels a side.
        int left = x - 12;
        int top = y - 12;
        // The source origin is passed as (left, top), the same as the destination's, because the
        // matrix is built in absolute screen coordinates.
        pixman_image_composite32(PIXMAN_OP_OVER, stage.sprite->pixman, nullptr, stage.pixmanTarget, left, top, 0, 0,
                                 left, top, 88, 88);
    });
    pixman_image_set_transform(stage.sprite->pixman, nullptr);
}

int RegisterAll()
{
    // The kernels are measured at their first use: here, not inside a benchmark's timing.
    ActiveBlendKernels();
    for (SurfaceLayout layout : {SurfaceLayout::Rgb565, SurfaceLayout::Xrgb8888}) {
        std::string suffix = layout == SurfaceLayout::Rgb565 ? "/565" : "/x888";
        // Three shapes: the frame once, the sprites, and the sprites over a rewritten screen; the
        // frame is never rewritten.
        for (auto [sprites, rewritten] : {std::pair(false, false), std::pair(true, false), std::pair(true, true)}) {
            std::string size = rewritten ? "sprites_rewritten" : sprites ? "sprites" : "frame";
            const std::pair<Draw, const char*> draws[] = {
                {Draw::Plain, "blend"}, {Draw::Tinted, "tinted"}, {Draw::Added, "add"}};
            for (const auto& [draw, name] : draws) {
                BlitCase c{layout, draw, sprites, rewritten};
                std::string base = size + "_" + name;
                // Every case is in microseconds; rewritten ones use manual time and a fixed 300
                // iterations.
                auto add = [&](const std::string& reference, auto function) {
                    auto* benchmark =
                        benchmark::RegisterBenchmark((base + "/" + reference + suffix).c_str(), function, c)
                            ->Unit(benchmark::kMicrosecond);
                    if (rewritten) {
                        benchmark->UseManualTime()->Iterations(RewrittenFrames);
                    }
                };
                add("ours", Ours);
                // The lambdas fix runLengths, since registration passes only the BlitCase.
                add("sdl2", [](benchmark::State& state, BlitCase drawn) { Sdl(state, drawn, false); });
                // SDL's encoding serves untinted blended draws only.
                if (draw == Draw::Plain) {
                    add("sdl2_rle", [](benchmark::State& state, BlitCase drawn) { Sdl(state, drawn, true); });
                }
                add("pixman", Pixman);
            }
        }
        // These share one signature so a single loop can register them; they run with alpha 255,
        // which only FillOurs and FillPixman read, so here those two fill opaquely.
        const std::pair<const char*, void (*)(benchmark::State&, SurfaceLayout, int)> others[] = {
            {"fill/ours", FillOurs},
            {"fill/sdl2", FillSdl},
            {"fill/pixman", FillPixman},
            {"copy/rows", RowCopies},
            {"stretch_2x/ours", StretchOurs},
            {"stretch_2x/sdl2", StretchSdl},
            {"stretch_2x/pixman", StretchPixman},
            {"turn/ours", TurnOurs},
            {"turn/pixman", TurnPixman},
        };
        for (const auto& [name, function] : others) {
            benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), function, layout, 255)
                ->Unit(benchmark::kMicrosecond);
        }
        // Alpha 128 for the half fills; the dim functions ignore it and always use alpha 80;
        // FillSdl is left out because it cannot blend.
        const std::pair<const char*, void (*)(benchmark::State&, SurfaceLayout, int)> translucent[] = {
            {"fill_half/ours", FillOurs},
            {"fill_half/pixman", FillPixman},
            {"dim/ours", DimOurs},
            {"dim/pixman", DimPixman},
        };
        for (const auto& [name, function] : translucent) {
            benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), function, layout, 128)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

// Registration runs during static initialisation, before the benchmark library's main lists the
// cases.
const int registered = RegisterAll();

} // namespace
