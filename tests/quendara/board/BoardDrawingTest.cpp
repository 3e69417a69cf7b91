// What the board shows and when: the order in which its cells, effects, particles and bricks are drawn,
// when it counts as busy, and the timings its appear and disappear hand every cell and brick, with their
// sounds. Recording cells, bricks and effects stand in the slots and lists and note what they are asked.
#include "BoardFixture.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "effects/GfxManager.h"
#include "effects/GlobalParticles.h"
#include "effects/ParticleConfig.h"
#include "effects/ParticleConfigManager.h"
#include "effects/ParticleManager.h"
#include "graphics/Graphics.h"
#include "support/DrawLog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The recording pieces draw a one-pixel fill at their own place, in a red that names the piece.
enum Mark
{
    kBack = 1,
    kFront,
    kBrick,
    kLower,
    kUpper,
};

void DrawMark(Tolm::Graphics& g, Mark mark, int x, int y)
{
    g.SetColor(Tolm::Color(mark, 0, 0));
    g.FillRect(x, y, 1, 1);
}

// "kind time", with " front" or " back" for bricks: the effects a piece was handed, in order.
using Journal = std::vector<std::string>;

std::string Entry(int kind, float time)
{
    return Tolm::FormatString("%d %.3f", kind, double(time));
}

class RecordingCell : public CellBase
{
public:
    explicit RecordingCell(int kind) : CellBase(kind) {}
    void DrawBack(Tolm::Graphics& g) override { DrawMark(g, kBack, 0, 0); }
    void DrawFront(Tolm::Graphics& g) override { DrawMark(g, kFront, 0, 0); }
    void StartEffect(int kind, float time) override { journal.push_back(Entry(kind, time)); }
    bool IsAnimating() const override { return animating; }

    Journal journal;
    bool animating = false;
};

class RecordingBrick : public BrickBase
{
public:
    explicit RecordingBrick(int type) : BrickBase(type) {}
    bool Draw(Tolm::Graphics& g) override
    {
        DrawMark(g, kBrick, pixelX, pixelY);
        return true;
    }
    void StartEffect(int kind, float time, bool front) override
    {
        journal.push_back(Entry(kind, time) + (front ? " front" : " back"));
    }
    bool IsAnimating() const override { return animating; }

    Journal journal;
    bool animating = false;
};

// Runs until the list is cleared.
class MarkEffect : public gfxBase
{
public:
    explicit MarkEffect(Mark mark) : mark(mark) {}
    int Update() override { return 0; }
    void Draw(Tolm::Graphics& g) override { DrawMark(g, mark, 0, 0); }

    Mark mark;
};

class BoardDrawingTest : public BoardFixture
{
protected:
    RecordingCell* PutCell(int x, int y, int kind)
    {
        auto cell = std::make_unique<RecordingCell>(kind);
        RecordingCell* kept = cell.get();
        board.PutCell(x, y, std::move(cell));
        return kept;
    }
    RecordingBrick* PutBrick(int x, int y, int type)
    {
        auto brick = std::make_unique<RecordingBrick>(type);
        RecordingBrick* kept = brick.get();
        board.PutBrick(x, y, std::move(brick));
        kept->SetCell(x, y);
        return kept;
    }
    // A recording cell and brick in every slot.
    void FillWithRecorders()
    {
        for (int i = 0; i < kFieldSlots; ++i) {
            PutCell(i % kFieldWidth, i / kFieldWidth, kCellPlayable);
            PutBrick(i % kFieldWidth, i / kFieldWidth, 1);
        }
    }
    const Journal& CellJournal(int x, int y) const { return static_cast<RecordingCell*>(board.GetCell(x, y))->journal; }
    const Journal& BrickJournal(int x, int y) const
    {
        return static_cast<RecordingBrick*>(board.GetBrick(x, y))->journal;
    }

    // The board's draws as words: the marks with their cells, and one "particles" for each run of draws
    // of the particle picture.
    std::string Draws(Tolm::Image* particleImage)
    {
        DrawLog log(800, 600);
        Tolm::Graphics g(&log);
        board.Draw(g);
        static const char* const kNames[] = {"?", "back", "front", "brick", "lower", "upper"};
        std::string words;
        for (const DrawLog::Draw& draw : log.draws) {
            if (draw.source && draw.source == particleImage) {
                if (words.size() < 10 || words.compare(words.size() - 10, 10, " particles") != 0) {
                    words += " particles";
                }
                continue;
            }
            const uint32_t mark = (draw.color >> 16) & 0xFF;
            words += ' ';
            words += draw.source || mark > kUpper ? "?" : kNames[mark];
            if (mark == kBack || mark == kFront || mark == kBrick) {
                words += Tolm::FormatString(" %d,%d", (int(draw.x) - board.originX) / board.cellW,
                                            (int(draw.y) - board.originY) / board.cellH);
            }
        }
        return words;
    }

    // A seed whose first draw of two (the appear's pattern) gives the wanted value.
    static unsigned SeedDrawing(unsigned wanted)
    {
        for (unsigned seed = kSeed;; ++seed) {
            ReferenceRandom reference(seed);
            if (unsigned(reference.Range(0, 1)) == wanted) {
                return seed;
            }
        }
    }

    TestBoard board;
};

} // namespace

// Cell backs of the playable cells, every slot's front (holes too), the effects under the bricks, the
// particles, the bricks that are not empty places, then the effects over them; each exactly once.
TEST_F(BoardDrawingTest, LayersAreDrawnInTheirOrderOnceEach)
{
    LoadParticleEffects();
    ParticleConfig explosion;
    ASSERT_TRUE(GetParticleConfig("brick_explode", explosion));
    ASSERT_NE(explosion.image, nullptr);

    PutCell(0, 0, kCellPlayable);
    PutBrick(0, 0, 1);
    PutCell(1, 0, kCellHole);
    PutBrick(1, 0, kBrickEmpty);
    PutCell(2, 1, kCellPlayable);
    PutBrick(2, 1, 2);
    board.AddUpperEffect(std::make_unique<MarkEffect>(kUpper));
    board.AddLowerEffect(std::make_unique<MarkEffect>(kLower));
    ASSERT_NE(board.particles->SpawnEmitter(explosion, 400, 300), nullptr);
    for (int update = 0; update < 5; ++update) {
        board.particles->UpdateEmitters(1.0f);
    }

    EXPECT_EQ(Draws(explosion.image), " back 0,0 back 2,1 front 0,0 front 1,0 front 2,1 lower particles"
                                      " brick 0,0 brick 2,1 upper");
}

TEST_F(BoardDrawingTest, TheBoardIsBusyWhileAnythingOnItStillRuns)
{
    PutCell(3, 3, kCellPlayable);
    PutBrick(3, 3, 1);
    EXPECT_FALSE(board.IsBusy()) << "nothing runs";

    const struct
    {
        const char* name;
        std::function<void(TestBoard&)> start;
    } cases[] = {
        {"an explosion under the bricks", [](TestBoard& b) { b.AddLowerEffect(std::make_unique<MarkEffect>(kLower)); }},
        {"a text or a stream over them", [](TestBoard& b) { b.AddUpperEffect(std::make_unique<MarkEffect>(kUpper)); }},
        {"a stream flying to the progress bar",
         [](TestBoard&) { AddGlobalEffect(std::make_unique<MarkEffect>(kUpper), false); }},
        {"a brick sliding", [](TestBoard& b) { static_cast<RecordingBrick*>(b.GetBrick(3, 3))->animating = true; }},
        {"a cell fading", [](TestBoard& b) { static_cast<RecordingCell*>(b.GetCell(3, 3))->animating = true; }},
    };
    for (const auto& c : cases) {
        c.start(board);
        EXPECT_TRUE(board.IsBusy()) << c.name;
        board.lower->Clear();
        board.upper->Clear();
        GlobalParticles::Instance()->effects->Clear();
        static_cast<RecordingBrick*>(board.GetBrick(3, 3))->animating = false;
        static_cast<RecordingCell*>(board.GetCell(3, 3))->animating = false;
        EXPECT_FALSE(board.IsBusy()) << c.name << ", over";
    }
    board.AddUpperEffect(std::make_unique<MarkEffect>(kUpper));
    EXPECT_TRUE(board.FieldRender::IsBusy()) << "the upper list alone";
}

// The diagonal pattern waits x * y * 0.005 s, the centre pattern a * b * 0.02 s with a and b the distances
// to the nearer edges; each brick waits 0.3 s more than its cell, and the appear's hold comes first.
TEST_F(BoardDrawingTest, TheAppearHoldsThenFadesEachCellAndItsBrickThreeTenthsLater)
{
    struct Slot
    {
        int x, y;
        const char* cellWait;
        const char* brickWait;
    };
    const struct
    {
        const char* name;
        unsigned pattern;
        std::vector<Slot> slots;
    } cases[] = {
        {"diagonal",
         0,
         {{0, 0, "6 0.000", "6 0.300 back"},
          {3, 2, "6 0.030", "6 0.330 back"},
          {2, 3, "6 0.030", "6 0.330 back"},
          {15, 11, "6 0.825", "6 1.125 back"}}},
        {"centre",
         1,
         {{0, 0, "6 0.000", "6 0.300 back"},
          {3, 2, "6 0.120", "6 0.420 back"},
          {7, 5, "6 0.700", "6 1.000 back"},
          {8, 6, "6 0.700", "6 1.000 back"},
          {10, 9, "6 0.200", "6 0.500 back"},
          {15, 11, "6 0.000", "6 0.300 back"}}},
    };
    for (const auto& c : cases) {
        FillWithRecorders();
        SeedRandom(SeedDrawing(c.pattern));
        board.ShowBoard(0.4f);
        for (const Slot& slot : c.slots) {
            EXPECT_EQ(CellJournal(slot.x, slot.y), (Journal{"6 0.400", slot.cellWait, "1 0.400"}))
                << c.name << " cell " << slot.x << "," << slot.y;
            EXPECT_EQ(BrickJournal(slot.x, slot.y), (Journal{"6 0.400 back", slot.brickWait, "1 0.500 back"}))
                << c.name << " brick " << slot.x << "," << slot.y;
        }
    }
}

// A delay of 0 plays the appear sound at once and holds nothing; a negative delay plays none.
TEST_F(BoardDrawingTest, TheAppearSoundPlaysAtOnceWithoutADelayAndNeverWithANegativeOne)
{
    FillWithRecorders();
    TakeSounds();
    SeedRandom(SeedDrawing(0));
    board.ShowBoard(0.0f);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"SOUND_FIELD_APPEAR"});
    EXPECT_EQ(CellJournal(4, 5), (Journal{"6 0.100", "1 0.400"}));
    EXPECT_EQ(BrickJournal(4, 5), (Journal{"6 0.400 back", "1 0.500 back"}));

    FillWithRecorders();
    board.ShowBoard(-1.0f);
    for (int update = 0; update < 200; ++update) {
        board.Update();
    }
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{});
}

// The disappear: after its hold the cells fade out from the top-left corner; every brick fades at once,
// ahead of whatever it was still doing (a brick sliding when the board goes), and once more after it.
TEST_F(BoardDrawingTest, TheDisappearFadesBricksAtOnceAndAgainAfterWhatTheyWereDoing)
{
    FillWithRecorders();
    TakeSounds();
    board.HideBoard(0.4f);
    const struct
    {
        int x, y;
        const char* cellWait;
    } slots[] = {{0, 0, "6 0.000"}, {3, 2, "6 0.030"}, {15, 11, "6 0.825"}};
    for (const auto& slot : slots) {
        EXPECT_EQ(CellJournal(slot.x, slot.y), (Journal{"6 0.400", slot.cellWait, "2 0.400"}))
            << slot.x << "," << slot.y;
        EXPECT_EQ(BrickJournal(slot.x, slot.y), (Journal{"6 0.400 back", "2 0.500 front", "2 0.500 back"}))
            << slot.x << "," << slot.y;
    }
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{});
    for (int update = 0; update < 45; ++update) {
        board.Update();
    }
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"SOUND_FIELD_DISAPPEAR"});

    FillWithRecorders();
    board.HideBoard(0.0f);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"SOUND_FIELD_DISAPPEAR"});
    EXPECT_EQ(CellJournal(4, 5), (Journal{"6 0.100", "2 0.400"}));
    EXPECT_EQ(BrickJournal(4, 5), (Journal{"2 0.500 front", "2 0.500 back"}));
}
