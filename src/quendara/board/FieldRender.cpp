/*
 * Draws the board and keeps its effects moving. The constructor fixes the board's pixel origin and
 * square cell size from the board's getters. Draw paints in layers: cell backs, cell fronts, the
 * lower effects, the particles, the bricks, then the upper effects, so that later layers cover
 * earlier ones. Update advances both effect lists once per fixed update, and Tick advances them,
 * and the particles, by the frame's time. IsBusy looks only at the two effect lists.
 */
#include "board/FieldRender.h"

#include "bricks/BrickHelper.h"
#include "effects/GfxManager.h"
#include "effects/ParticleManager.h"
#include "graphics/Graphics.h"

// boardRect is built from originX, originY, cellW and cellH, which holds only because those fields
// are declared before it in the class; cellH takes the same size as cellW, so cells are square.
FieldRender::FieldRender()
    : originX(GetBoardOriginX()), originY(GetBoardOriginY()), cellW(GetCellSize()), cellH(GetCellSize()),
      boardRect(originX, originY, kFieldWidth * cellW, kFieldHeight * cellH), lower(std::make_unique<GfxManager>()),
      upper(std::make_unique<GfxManager>()), particles(std::make_unique<ParticleManager>(0.0f))
{}

FieldRender::~FieldRender() = default;

void FieldRender::AddLowerEffect(std::unique_ptr<gfxBase> effect)
{
    lower->AddEffect(std::move(effect), false);
}

void FieldRender::AddUpperEffect(std::unique_ptr<gfxBase> effect)
{
    upper->AddEffect(std::move(effect), false);
}

void FieldRender::CellCentre(int x, int y, int& px, int& py) const
{
    // With originX 100 and cellW 40, cell x = 2 gives 100 + 80 + 20 = 200.
    px = originX + x * cellW + cellW / 2;
    py = originY + y * cellH + cellH / 2;
}

// Holes draw their front (the frame's inner corners) but never a back; bricks draw themselves where
// their own pixel position and offset put them.
void FieldRender::Draw(Tolm::Graphics& g)
{
    // Each cell draws at its own local origin; translating back after every cell keeps the offsets
    // from adding up, and Push/PopState restores whatever else the cells change.
    g.PushState();
    for (int i = 0; i < kFieldSlots; ++i) {
        const int x = i % kFieldWidth;
        const int y = i / kFieldWidth;
        CellBase* cell = GetCell(x, y);
        // Holes get no back, but the second pass still draws their front.
        if (cell->GetKind() == kCellHole) {
            continue;
        }
        const int px = originX + x * cellW;
        const int py = originY + y * cellH;
        g.Translate(px, py);
        cell->DrawBack(g);
        g.Translate(-px, -py);
    }
    for (int i = 0; i < kFieldSlots; ++i) {
        const int x = i % kFieldWidth;
        const int y = i / kFieldWidth;
        const int px = originX + x * cellW;
        const int py = originY + y * cellH;
        g.Translate(px, py);
        GetCell(x, y)->DrawFront(g);
        g.Translate(-px, -py);
    }
    lower->DrawEffects(g);
    particles->DrawEmitters(g);
    // Bricks are not translated: they carry their own pixel position.
    for (int i = 0; i < kFieldSlots; ++i) {
        BrickBase* brick = GetBrick(i % kFieldWidth, i / kFieldWidth);
        if (brick->GetType() != kBrickEmpty) {
            brick->Draw(g);
        }
    }
    upper->DrawEffects(g);
    g.PopState();
}

void FieldRender::Update()
{
    lower->UpdateEffects();
    upper->UpdateEffects();
}

void FieldRender::Tick(float dt)
{
    lower->TickEffects(dt);
    upper->TickEffects(dt);
    particles->UpdateEmitters(dt);
}

bool FieldRender::IsBusy() const
{
    // Particles are left out, so a board with only particles still alive counts as idle.
    return !lower->IsEmpty() || !upper->IsEmpty();
}
