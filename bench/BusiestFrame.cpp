// The busiest frame of play, in software on one thread, beside a memcpy of the 800 x 600 screen, and SDL2
// and pixman compositing the same pictures in the same run. Read the figures as ratios against the 10 ms
// of one update.
//
// A frame is what the game screen does once per update: core time on by 10 ms, the update passes, the
// ticks (dt 1.0) and the draw, onto the opaque screen, of the board (a picture of its tiles and bricks
// drawn once beforehand), the board's effects under and over the bricks, the screen's own effects and the
// global particle layer. Fixed seed, the game's own pictures, fonts and particle effects from the built
// data set. The scenes, measured on the frames of their peak, each rebuilt from the start between runs:
// - big chain: 30 bricks exploding with their "brick_explode" bursts, 3 lightning streams in flight, and
//   "STAGE COMPLETED" as its letters burst; with its streams: the same and the 30 streams of progress
//   the exploded bricks send to the bar.
// - lightning: 25 streams from the lightning's button, started within 1.2 s as the board starts them,
//   at the frames where most of them are in flight at once.
// The references draw, onto the same screen, the board picture and then every picture our frame drew at
// that point (particles, letters, brick cels, each stream's two strips and its droplet) as
// support/DrawLog.h plays a frame. SDL2 and pixman would lay each stream's strip down whole and straight,
// which is not the same work, so the lightning's frame has no such references. The frames are drawn into
// the 2D display's screen image as well, in 32 bits and in 5-6-5, as the game draws on a display without
// 3D (support/SurfaceScreen.h).
// The lightning's streams are also measured alone, drawn over the board picture that goes back under
// every frame outside the timing: ours; pixman compositing the streams' own triangles with the nearest
// texel and their vertices' alpha, the triangles' maps and rows made beforehand, and its floor, as many
// pixels in one rectangle a mesh (support/PixmanTriangles.h); and Mesa's llvmpipe drawing the same
// triangles, texel coordinates and vertex colours with the same filter and blending into a target of its
// own (support/MesaReplay.h).
#include "app/TolmAppBase.h"
#include "bricks/BrickBase.h"
#include "bricks/BrickHelper.h"
#include "bricks/GfxBrickEffects.h"
#include "core/CoreTimer.h"
#include "core/PakInterface.h"
#include "core/Random.h"
#include "effects/GfxManager.h"
#include "effects/GlobalParticles.h"
#include "gameeffects/GfxFluids.h"
#include "gameeffects/GfxParticledText.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "hud/GfxTimerFluids.h"
#include "hud/TimerPanel.h"
#include "resources/ResourceLookups.h"
#include "resources/ResourceManager.h"
#include "support/DrawLog.h"
#include "support/FrameRegistration.h"
#include "support/MesaReplay.h"
#include "support/SurfaceScreen.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace Tolm;

namespace {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
constexpr int Cell = 36;
constexpr int OriginX = 112;
constexpr int OriginY = 70;
constexpr float SourceX = 398;
constexpr float SourceY = 536;
// Frames measured per build of a scene.
constexpr int MeasuredFrames = 5;

class FrameTime : public CoreTimeSource
{
public:
    int GetUpdateCount() const override { return 0; }
    double GetCoreTime() const override { return coreTime; }
    double coreTime = 0;
};

float CentreX(int x)
{
    return float(OriginX + x * Cell + Cell / 2);
}

float CentreY(int y)
{
    return float(OriginY + y * Cell + Cell / 2);
}

// The data set, the board picture and the screen, made once.
struct Game
{
    Game()
    {
        app.width = ScreenWidth;
        app.height = ScreenHeight;
        loaded = GetSharedPakInterface()->AddPakFile(std::string(QUENDARA_BUILD_FOLDER) + "/main.pak");
        for (const char* manifest : {"properties\\resources.xml", "properties\\field.xml", "properties\\blocks.xml",
                                     "properties\\fonts.xml"}) {
            loaded = loaded && app.resourceManager->ParseResourcesFile(manifest);
        }
        for (const char* group : {"Common", "Field", "Blocks", "Fonts"}) {
            loaded = loaded && app.resourceManager->LoadGroup(group);
        }
        ShutdownCore();
        SetCoreTimeSource(&time);
        TickCore();
        screen.Create(ScreenWidth, ScreenHeight);
        screen.ForceAlphaFlags(false, false);
        board.Create(ScreenWidth, ScreenHeight);
        DrawBoard();
    }

    void DrawBoard()
    {
        Graphics g(&board);
        g.SetColor(Color(24, 22, 40));
        g.FillRect(0, 0, ScreenWidth, ScreenHeight);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 16; ++x) {
                g.DrawImage(GetImageById("FIELD_CELL_SIMPLE"), OriginX + x * Cell, OriginY + y * Cell);
                Image* brick = nullptr;
                if (GetBrickImage(1 + (x * 7 + y * 3) % 8, brick)) {
                    g.DrawImageFrame(brick, OriginX + x * Cell, OriginY + y * Cell, 0);
                }
            }
        }
        board.ForceAlphaFlags(false, false);
    }

    bool Ready(benchmark::State& state) const
    {
        if (!loaded) {
            state.SkipWithError("the data set was not found; build it first");
        }
        return loaded;
    }

    TolmAppBase app;
    FrameTime time;
    bool loaded = false;
    MemoryImage board;
    MemoryImage screen;
};

Game& GetGame()
{
    static Game game;
    return game;
}

// The effect lists of the board and the screen with the particle layer, stepped and drawn as the game
// screen does in one frame.
class Scene
{
public:
    Scene()
    {
        delete GlobalParticles::RegisteredInstance();
        GlobalParticles::Instance();
        TimerPanel::Instance();
        SeedRandom(1);
    }
    ~Scene()
    {
        delete GlobalParticles::RegisteredInstance();
        delete TimerPanel::RegisteredInstance();
    }

    void Step()
    {
        Game& game = GetGame();
        game.time.coreTime += 1;
        TickCore();
        GlobalParticles* global = GlobalParticles::Instance();
        lower.UpdateEffects();
        upper.UpdateEffects();
        global->UpdateEffects();
        own.UpdateEffects();
        lower.TickEffects(1);
        upper.TickEffects(1);
        own.TickEffects(1);
        global->Tick(1);
    }
    void Draw(Graphics& g)
    {
        g.DrawImage(&GetGame().board, 0, 0);
        DrawEffects(g);
    }
    // What the frame draws over the board.
    void DrawEffects(Graphics& g)
    {
        lower.DrawEffects(g);
        upper.DrawEffects(g);
        own.DrawEffects(g);
        GlobalParticles::Instance()->Draw(g);
    }
    void Frame(Graphics& g)
    {
        Step();
        Draw(g);
    }

    GfxManager lower;
    GfxManager upper;
    GfxManager own;
    // Lightning streams in flight over the measured frames.
    int streamsInFlight = 0;
};

// 30 cells of a long chain explode, three lightning streams set off, and "STAGE COMPLETED" has faded in
// and held: its letters burst four frames after the measured frames start.
std::unique_ptr<Scene> BigChain(bool withProgressStreams)
{
    auto scene = std::make_unique<Scene>();
    scene->own.AddEffect(
        std::make_unique<GfxParticledText>("STAGE COMPLETED", GetFontById("FONT_BOARD_TEXT"), 400, 300), false);
    for (int k = 0; k < 245; ++k) {
        scene->Step();
    }
    for (int i = 0; i < 30; ++i) {
        const int x = 1 + i % 14;
        const int y = 3 + i / 14 * 2;
        SpawnGlobalParticles("brick_explode", int(CentreX(x)), int(CentreY(y)));
        scene->lower.AddEffect(
            std::make_unique<GfxBrickExplode>(int(CentreX(x)), int(CentreY(y)), BrickBase(1 + i % 8)), false);
        if (withProgressStreams) {
            AddGlobalEffect(std::make_unique<GfxTimerFluids>(int(CentreX(x)), int(CentreY(y)), 1), false);
        }
    }
    for (const auto& [x, y] : {std::pair{2, 1}, std::pair{8, 0}, std::pair{14, 2}}) {
        scene->upper.AddEffect(std::make_unique<GfxFluids>(SourceX, SourceY, CentreX(x), CentreY(y), nullptr), false);
    }
    for (int k = 0; k < 4; ++k) {
        scene->Step();
    }
    return scene;
}

// Streams to 25 cells with their start delays, in the board's order of draws; ticked up to the first of
// the frames where the most are in flight.
std::unique_ptr<Scene> Lightning()
{
    auto scene = std::make_unique<Scene>();
    struct Span
    {
        int first;
        int last;
    };
    std::vector<Span> spans;
    for (int i = 0; i < 25; ++i) {
        const int x = int(RandomBelow(16));
        const int y = int(RandomBelow(12));
        auto stream = std::make_unique<GfxFluids>(SourceX, SourceY, CentreX(x), CentreY(y), nullptr);
        const float delay = RandomFloat(0, 1.2f);
        stream->AddStartDelay(delay);
        // Frames of its delay, then of the front's and the back's runs.
        const int start = int(delay * 100);
        spans.push_back({start, start + int(2 * stream->curve->ChordLength() / 15)});
        scene->upper.AddEffect(std::move(stream), false);
    }
    int peak = 0;
    int most = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const auto flying = std::count_if(spans.begin(), spans.end(), [frame](const Span& s) {
            return s.first <= frame && frame + MeasuredFrames <= s.last;
        });
        if (int(flying) > most) {
            most = int(flying);
            peak = frame;
        }
    }
    for (int k = 0; k < peak; ++k) {
        scene->Step();
    }
    scene->streamsInFlight = most;
    return scene;
}

using SceneMaker = std::unique_ptr<Scene> (*)();

// The board picture and the empty lists: what every frame costs before its effects.
std::unique_ptr<Scene> BoardAlone()
{
    return std::make_unique<Scene>();
}

std::unique_ptr<Scene> BigChainAlone()
{
    return BigChain(false);
}

std::unique_ptr<Scene> BigChainWithStreams()
{
    return BigChain(true);
}

// The scene's frames, each drawn by `draw` (scene, target); the scene is built afresh, untimed, every
// MeasuredFrames frames.
template <typename Draw>
void Frames(benchmark::State& state, SceneMaker make, Draw draw)
{
    std::unique_ptr<Scene> scene;
    int frame = MeasuredFrames;
    for (auto _ : state) {
        if (frame == MeasuredFrames) {
            state.PauseTiming();
            scene.reset();
            scene = make();
            frame = 0;
            state.ResumeTiming();
        }
        draw(*scene);
        ++frame;
    }
    if (scene && scene->streamsInFlight > 0) {
        state.counters["streams"] = scene->streamsInFlight;
    }
}

void BM_Frame(benchmark::State& state, SceneMaker make)
{
    Game& game = GetGame();
    if (!game.Ready(state)) {
        return;
    }
    Graphics g(&game.screen);
    Frames(state, make, [&](Scene& scene) {
        scene.Frame(g);
        benchmark::DoNotOptimize(game.screen.bits.get());
    });
}

// The same frames into the display's screen image, after one untimed frame that makes the pictures'
// display-format words.
void BM_FrameOnSurface(benchmark::State& state, SceneMaker make, Platform::SurfaceLayout layout)
{
    Game& game = GetGame();
    if (!game.Ready(state)) {
        return;
    }
    SurfaceScreen surface(game.app, layout);
    if (!surface.Ready(state)) {
        return;
    }
    auto draw = [&](Scene& scene) {
        surface.Frame([&](Image& into) {
            Graphics g(&into);
            scene.Frame(g);
        });
        benchmark::DoNotOptimize(surface.Image().lockDesc.surface);
    };
    draw(*make());
    Frames(state, make, draw);
    state.SetLabel("into the display's screen image");
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> from(std::size_t(ScreenWidth) * ScreenHeight, 0xFF102030);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}

// A frame's draws as the log wrote them down.
struct Recording
{
    std::vector<DrawLog::Sprite> sprites;
    std::vector<DrawLog::Mesh> meshes;
};

// The board picture's pixels, which every frame lays first.
std::vector<uint32_t> BoardPixels()
{
    MemoryImage& board = GetGame().board;
    const uint32_t* bits = board.GetBits();
    return std::vector<uint32_t>(bits, bits + std::size_t(board.width) * std::size_t(board.height));
}

// The frames' draws recorded once, then played by the reference each iteration; replayOf makes a
// reference's player of one recording. With a `rewrite`, the recording leaves out the board picture, and
// the reference's screen gets the board's pixels from `rewrite` outside the timing before each frame.
template <typename ReplayOf, typename Rewrite>
void Reference(benchmark::State& state, SceneMaker make, ReplayOf replayOf, Rewrite rewrite)
{
    Game& game = GetGame();
    if (!game.Ready(state)) {
        return;
    }
    constexpr bool overBoard = !std::is_same_v<Rewrite, std::nullptr_t>;
    std::vector<Recording> frames;
    {
        std::unique_ptr<Scene> scene = make();
        for (int k = 0; k < MeasuredFrames; ++k) {
            DrawLog log(ScreenWidth, ScreenHeight);
            Graphics g(&log);
            scene->Step();
            if (overBoard) {
                scene->DrawEffects(g);
            } else {
                scene->Draw(g);
            }
            frames.push_back({std::move(log.sprites), std::move(log.meshes)});
        }
    }
    // Each played once before the timing, as a frame before it would have been: llvmpipe compiles its
    // shaders for the draws' states then.
    std::vector<decltype(replayOf(frames.front()))> replays;
    for (const Recording& recording : frames) {
        replays.push_back(replayOf(recording));
        replays.back()->Draw();
    }
    std::size_t sprites = 0;
    int frame = 0;
    for (auto _ : state) {
        if constexpr (overBoard) {
            state.PauseTiming();
            rewrite();
            state.ResumeTiming();
        }
        replays[std::size_t(frame)]->Draw();
        sprites += frames[std::size_t(frame)].sprites.size();
        frame = (frame + 1) % MeasuredFrames;
        benchmark::DoNotOptimize(game.screen.bits.get());
    }
    state.counters["sprites"] = double(sprites) / double(std::max<int64_t>(state.iterations(), 1));
}

void BM_FrameSdl(benchmark::State& state, SceneMaker make)
{
    Reference(
        state, make,
        [](const Recording& recording) { return std::make_unique<SdlReplay>(recording.sprites, GetGame().screen); },
        nullptr);
}

void BM_FramePixman(benchmark::State& state, SceneMaker make)
{
    Reference(
        state, make,
        [](const Recording& recording) { return std::make_unique<PixmanReplay>(recording.sprites, GetGame().screen); },
        nullptr);
}

// The lightning's streams alone over the board picture the frame has just laid, which goes back under
// every frame outside the timing: the update, the board's copy and the screen's other draws are left to
// the whole frame above. Ours draws the frame's effects as the game does.
void BM_StreamsOurs(benchmark::State& state)
{
    Game& game = GetGame();
    if (!game.Ready(state)) {
        return;
    }
    const std::vector<uint32_t> board = BoardPixels();
    Graphics g(&game.screen);
    Frames(state, Lightning, [&](Scene& scene) {
        state.PauseTiming();
        scene.Step();
        std::memcpy(game.screen.GetBits(), board.data(), board.size() * sizeof(uint32_t));
        game.screen.NoteBitsChanged();
        state.ResumeTiming();
        scene.DrawEffects(g);
        benchmark::DoNotOptimize(game.screen.bits.get());
    });
}

// pixman composites the streams' own triangles, texel for texel and row for row where ours draws them,
// everything about the triangles worked out beforehand; or, as its floor, as many pixels in one
// rectangle a mesh (support/PixmanTriangles.h).
void BM_StreamsPixman(benchmark::State& state, PixmanReplay::Meshes meshes)
{
    const std::vector<uint32_t> board = BoardPixels();
    Reference(
        state, Lightning,
        [meshes](const Recording& recording) {
            return std::make_unique<PixmanReplay>(recording.sprites, GetGame().screen, &recording.meshes, meshes);
        },
        [&] { std::memcpy(GetGame().screen.GetBits(), board.data(), board.size() * sizeof(uint32_t)); });
}

// llvmpipe draws the streams' own triangles, texel coordinates and vertex colours, with the nearest texel
// and blending as ours, over the board's pixels in a target of its own.
void BM_StreamsMesa(benchmark::State& state)
{
    MesaContext context(ScreenWidth, ScreenHeight, OSMESA_BGRA, GL_UNSIGNED_BYTE);
    if (!context.Ready()) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    state.SetLabel(context.Name());
    const std::vector<uint32_t> board = BoardPixels();
    Reference(
        state, Lightning,
        [](const Recording& recording) { return std::make_unique<MesaReplay>(recording.sprites, recording.meshes); },
        [&] { context.Rewrite(board); });
}

int RegisterAll()
{
    AddMicroseconds("screen_copy/memcpy", BM_Memcpy);
    const std::pair<const char*, SceneMaker> scenes[] = {{"board_alone", BoardAlone},
                                                         {"big_chain", BigChainAlone},
                                                         {"big_chain_with_progress_streams", BigChainWithStreams}};
    for (const auto& [name, make] : scenes) {
        AddFrameSides(name, BM_Frame, BM_FrameOnSurface, BM_FrameSdl, BM_FramePixman, make);
    }
    // SDL2 and pixman would lay each stream down whole and straight: its comparisons are the streams'.
    AddOurSides("lightning", BM_Frame, BM_FrameOnSurface, Lightning);
    AddMicroseconds("lightning_streams/ours", BM_StreamsOurs);
    AddMicroseconds("lightning_streams/pixman_triangles", BM_StreamsPixman, PixmanReplay::Meshes::Triangles);
    AddMicroseconds("lightning_streams/pixman_floor", BM_StreamsPixman, PixmanReplay::Meshes::TrianglesFloor);
    AddMicroseconds("lightning_streams/llvmpipe", BM_StreamsMesa);
    return 0;
}

const int registered = RegisterAll();

} // namespace
