/*
 * Turns board events into visual effects at the cells' centres: particles, effects over or under
 * the bricks, and global effects. It also runs the whole board's appear, hold and disappear. Each
 * cell and brick is given a hold effect for its wait, then a fade, both queued through
 * StartEffect. The board's texts are placed over the middle of the screen. IsBusy adds these
 * animations to FieldRender's own busy check, and Update steps FieldRender before calling Step.
 */
#include "board/FieldGfx.h"

#include "app/TolmAppBase.h"
#include "bricks/BrickHelper.h"
#include "bricks/GfxBrickEffects.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "effects/GfxDelay.h"
#include "effects/GfxManager.h"
#include "effects/GlobalParticles.h"
#include "gameeffects/GfxCellExplode.h"
#include "gameeffects/GfxFluids.h"
#include "gameeffects/GfxFlyText.h"
#include "gameeffects/GfxFlyingBrick.h"
#include "gameeffects/GfxSwirlText.h"
#include "hud/GfxTimerFluids.h"
#include "resources/ResourceLookups.h"

namespace {

// Where the lightning's streams come from: its button on the bonus panel.
constexpr float kFluidSourceX = 398;
constexpr float kFluidSourceY = 536;
// The brick's glow step.
constexpr int kBrickGlow = 3;

// Brick and cell effects and states.
constexpr int kEffectFadeIn = 1;
constexpr int kEffectFadeOut = 2;
constexpr int kEffectHold = 6;
constexpr int kBrickHidden = 4;
constexpr int kCellHidden = 5;

// The appear and disappear: the fades' lengths, the bricks' lag behind their cells, and the wait per
// step of the patterns.
constexpr float kCellFadeIn = 0.4f;
constexpr float kBrickFadeIn = 0.5f;
constexpr float kCellFadeOut = 0.4f;
constexpr float kBrickFadeOut = 0.5f;
constexpr float kBrickLag = 0.3f;
constexpr float kDiagonalStep = 0.005f;
constexpr float kCentreStep = 0.02f;

// The texts' font and their rise.
constexpr const char* kBoardFont = "FONT_BOARD_TEXT";
constexpr float kLongChainRise = 65;
constexpr float kLongChainSpeed = 0.004f;
constexpr float kNoMovesHold = 200;

// The diagonal pattern opens from the top and left edges to the bottom-right corner.
float DiagonalWait(int x, int y)
{
    // Cells in row 0 or column 0 wait nothing, and the wait grows with x·y. For example, (4, 3)
    // waits 12 × 0.005 = 0.06 s.
    return float(x * y) * kDiagonalStep;
}

// The centre pattern opens from all four edges to the middle.
float CentreWait(int x, int y)
{
    // a and b are the distances to the nearer side, taking columns 0 to 15 and rows 0 to 11. For
    // example, (9, 2) gives a = 6 and b = 2, so the cell waits 12 × 0.02 = 0.24 s, while edge
    // cells wait 0.
    const int a = x <= 7 ? x : 15 - x;
    const int b = y <= 5 ? y : 11 - y;
    return float(a * b) * kCentreStep;
}

int ScreenCentreX()
{
    return Tolm::gTolmApp->width / 2;
}

int ScreenCentreY()
{
    return Tolm::gTolmApp->height / 2;
}

} // namespace

void FieldGfx::Update()
{
    FieldRender::Update();
    Step();
}

bool FieldGfx::IsBusy() const
{
    // The cheap checks run first; after them, every slot is scanned, with x = i % width and y = i
    // / width.
    if (FieldRender::IsBusy() || GlobalEffectsPending()) {
        return true;
    }
    for (int i = 0; i < kFieldSlots; ++i) {
        const int x = i % kFieldWidth;
        const int y = i / kFieldWidth;
        if (GetBrick(x, y)->IsAnimating() || GetCell(x, y)->IsAnimating()) {
            return true;
        }
    }
    return false;
}

void FieldGfx::AddBrickExplode(int x, int y)
{
    int cx = 0;
    int cy = 0;
    CellCentre(x, y, cx, cy);
    SpawnGlobalParticles("brick_explode", cx, cy);
    // FieldActions calls this before replacing the slot's brick, so the shrinking effect is built
    // from the brick that is going.
    AddLowerEffect(std::make_unique<GfxBrickExplode>(cx, cy, *GetBrick(x, y)));
}

void FieldGfx::AddCellExplode(int kind, int x, int y)
{
    int cx = 0;
    int cy = 0;
    CellCentre(x, y, cx, cy);
    AddUpperEffect(std::make_unique<GfxCellExplode>(kind, cx, cy));
}

void FieldGfx::AddExpandEffect(int x, int y, BrickBase* brick)
{
    int cx = 0;
    int cy = 0;
    CellCentre(x, y, cx, cy);
    // The real brick glows, while the swelling copy is a separate upper effect.
    brick->SetVisualState(kBrickGlow, false);
    AddUpperEffect(std::make_unique<GfxBrickExpand>(cx, cy, *brick));
}

void FieldGfx::AddFlyScore(int amount, int x, int y)
{
    int cx = 0;
    int cy = 0;
    CellCentre(x, y, cx, cy);
    AddUpperEffect(std::make_unique<GfxFlyScore>(amount, float(cx), float(cy)));
}

void FieldGfx::AddTimerFluids(int x, int y, float amount)
{
    int cx = 0;
    int cy = 0;
    CellCentre(x, y, cx, cy);
    AddGlobalEffect(std::make_unique<GfxTimerFluids>(cx, cy, amount), false);
}

// The stream makes its own draws first; the start delay is drawn after it.
void FieldGfx::AddFluids(int x, int y, std::unique_ptr<baseCallback> callback)
{
    int cx = 0;
    int cy = 0;
    CellCentre(x, y, cx, cy);
    auto fluids = std::make_unique<GfxFluids>(kFluidSourceX, kFluidSourceY, float(cx), float(cy), std::move(callback));
    // Each stream waits a random 0 to 1.2 s, so the strikes of a lightning series land at
    // different times.
    fluids->AddStartDelay(RandomFloat(0.0f, 1.2f));
    AddUpperEffect(std::move(fluids));
}

void FieldGfx::AddSwapEffect(int x1, int y1, int x2, int y2, std::unique_ptr<baseCallback> callback)
{
    // The callback runs after a random 0.2 to 1.0 s. The two expands are built from the bricks
    // that still stand in their old slots.
    AddUpperEffect(std::make_unique<GfxDelay>(RandomFloat(0.2f, 1.0f), std::move(callback)));
    for (const auto& [x, y] : {FieldPosition(x1, y1), FieldPosition(x2, y2)}) {
        int cx = 0;
        int cy = 0;
        CellCentre(x, y, cx, cy);
        AddUpperEffect(std::make_unique<GfxBrickExpand>(cx, cy, *GetBrick(x, y)));
    }
}

void FieldGfx::AddFlyingBrick(int type, int fromX, int fromY, int toX, int toY, std::unique_ptr<baseCallback> callback)
{
    Tolm::Image* image = nullptr;
    GetBrickImage(type, image);
    // The flight runs between the cells' top-left corners, not their centres.
    AddUpperEffect(std::make_unique<GfxFlyingBrick>(image, float(originX + fromX * cellW),
                                                    float(originY + fromY * cellH), float(originX + toX * cellW),
                                                    float(originY + toY * cellH), std::move(callback)));
}

void FieldGfx::AddLiveBonusParticles(int x, int y)
{
    int cx = 0;
    int cy = 0;
    CellCentre(x, y, cx, cy);
    SpawnGlobalParticles("bonus_live", cx, cy);
}

void FieldGfx::HighlightCell(int x, int y)
{
    // Cells outside the grid are ignored.
    if (x >= 0 && x < kFieldWidth && y >= 0 && y < kFieldHeight) {
        GetCell(x, y)->SetFlag(kCellHighlight);
    }
}

void FieldGfx::HighlightType(int type)
{
    for (int i = 0; i < kFieldSlots; ++i) {
        if (GetBrickType(i % kFieldWidth, i / kFieldWidth) == type) {
            GetCell(i % kFieldWidth, i / kFieldWidth)->SetFlag(kCellHighlight);
        }
    }
}

void FieldGfx::ClearHighlights()
{
    for (int i = 0; i < kFieldSlots; ++i) {
        // Every cell is cleared, whether or not it was highlighted.
        GetCell(i % kFieldWidth, i / kFieldWidth)->ClearFlag(kCellHighlight);
    }
}

template <typename Visit>
void FieldGfx::ForEachSlot(Visit&& visit)
{
    for (int i = 0; i < kFieldSlots; ++i) {
        const int x = i % kFieldWidth;
        const int y = i / kFieldWidth;
        visit(x, y, GetBrick(x, y), GetCell(x, y));
    }
}

void FieldGfx::ResetBoardVisuals()
{
    ForEachSlot([](int x, int y, BrickBase* brick, CellBase* cell) {
        cell->StopAnimations();
        brick->StopAnimations();
        brick->SetCell(x, y);
        // Each slot is stopped, put back on its cell and then hidden, so a later ShowBoard fades
        // in from nothing.
        cell->SetVisualState(kCellHidden);
        brick->SetVisualState(kBrickHidden, false);
    });
}

void FieldGfx::HoldAll(float delay)
{
    ForEachSlot([delay](int, int, BrickBase* brick, CellBase* cell) {
        cell->StartEffect(kEffectHold, delay);
        brick->StartEffect(kEffectHold, delay, false);
    });
}

void FieldGfx::ShowBoard(float delay)
{
    // A positive delay holds the board first. A zero delay plays the sound at once, and a negative
    // delay plays no sound and adds no hold.
    if (delay > 0) {
        HoldAll(delay);
    }
    if (delay >= 0) {
        QueueSound("SOUND_FIELD_APPEAR", delay);
    }
    // The centre pattern is chosen about half the time, the diagonal otherwise.
    const bool centre = RandomBelow(2) == 1;
    ForEachSlot([centre](int x, int y, BrickBase* brick, CellBase* cell) {
        const float wait = centre ? CentreWait(x, y) : DiagonalWait(x, y);
        // Each brick waits 0.3 s longer than its cell. For example, on the diagonal, cell (4, 3)
        // starts fading in at 0.06 s and its brick at 0.36 s.
        cell->StartEffect(kEffectHold, wait);
        cell->StartEffect(kEffectFadeIn, kCellFadeIn);
        brick->StartEffect(kEffectHold, wait + kBrickLag, false);
        brick->StartEffect(kEffectFadeIn, kBrickFadeIn, false);
    });
}

// The bricks start fading at once, ahead of whatever they were doing, and fade again after it, so that a
// brick still sliding when the board goes is gone too.
void FieldGfx::HideBoard(float delay)
{
    if (delay > 0) {
        HoldAll(delay);
    }
    // Unlike ShowBoard, the sound is queued whatever the delay.
    QueueSound("SOUND_FIELD_DISAPPEAR", delay);
    ForEachSlot([](int x, int y, BrickBase* brick, CellBase* cell) {
        // Only the cells follow the diagonal pattern; the bricks get no wait of their own.
        cell->StartEffect(kEffectHold, DiagonalWait(x, y));
        cell->StartEffect(kEffectFadeOut, kCellFadeOut);
        brick->StartEffect(kEffectFadeOut, kBrickFadeOut, true);
        brick->StartEffect(kEffectFadeOut, kBrickFadeOut, false);
    });
}

const char* FieldGfx::ComboTextId(int count)
{
    // A count of 4 or below uses "combo", 4 uses "combo4", 5 uses "combo5", and 6 or more use
    // "combo6".
    return count < 4 ? "combo" : count == 4 ? "combo4" : count == 5 ? "combo5" : "combo6";
}

void FieldGfx::ShowComboText(int count)
{
    // The text is the localized word followed by the count.
    const std::string text = Tolm::FormatString("%s %d", Tolm::GetLocalizedText(ComboTextId(count)).c_str(), count);
    AddUpperEffect(std::make_unique<GfxSwirlText>(text, GetFontById(kBoardFont), ScreenCentreX(), ScreenCentreY()));
}

void FieldGfx::ShowLongChainText(float multiplier)
{
    // The id's number is picked at random, so the wording of the praise varies.
    const std::string id = Tolm::FormatString("long_chain%d", RandomRange(1, 3));
    // For example, a multiplier of 1.5 shows as "x1.5" after the text.
    const std::string text = Tolm::FormatString("%s x%.1f", Tolm::GetLocalizedText(id).c_str(), double(multiplier));
    auto fly =
        std::make_unique<GfxFlyText>(text, float(ScreenCentreX()), float(ScreenCentreY()), GetFontById(kBoardFont));
    fly->SetRiseDistance(kLongChainRise);
    fly->SetProgressSpeed(kLongChainSpeed);
    AddUpperEffect(std::move(fly));
}

void FieldGfx::ShowNoMovesText()
{
    auto swirl = std::make_unique<GfxSwirlText>(Tolm::GetLocalizedText("no_moves"), GetFontById(kBoardFont),
                                                ScreenCentreX(), ScreenCentreY());
    // The no-moves text holds longer than the default swirl.
    swirl->hold = kNoMovesHold;
    AddUpperEffect(std::move(swirl));
}
