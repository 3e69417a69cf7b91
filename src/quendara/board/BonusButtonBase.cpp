/*
 * Keeps one bonus tool's charge and draws its button. Every charge change passes through
 * AddPoints, which AddOneCharge and UseCharge call with plus or minus pointsPerCharge; it reports
 * whole charges crossed, opens the gate and lights panel-front lights numbered 3 * id + whole - 1.
 * UpdateFraction eases fillY toward the line that matches the charge, and Draw paints the charged
 * or filling look only in the ready state, with the gate always on top.
 */
#include "board/BonusButtonBase.h"

#include "app/TolmAppBase.h"
#include "board/BonusPanel.h"
#include "board/BonusPanelFront.h"
#include "board/Level.h"
#include "core/Random.h"
#include "effects/GlobalParticles.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceLookups.h"
#include "windows/FieldHints.h"

#include <cmath>
#include <iterator>

namespace {

// A charge left this close to nothing after a change is nothing.
constexpr float kChargeResidue = 0.01f;
// Pixels per update period.
constexpr float kFillSpeed = 0.5f;
// Radians per update period while usable.
constexpr float kGlowPhaseSpeed = 0.05f;
// The start phase is drawn below it, so the buttons glow out of step.
constexpr float kGlowPhaseSpan = 200.0f;
// The glow's alpha swings between 175 and 255.
constexpr int kGlowAlpha = 215;
// The sign sets the alpha to 215 + 40 * sin(phase).
constexpr float kGlowSwing = -40.0f;

// Every charge step divides by it: a value below 1 would charge without end or not at all.
int ReadPointsPerCharge()
{
    const int points = Tolm::gTolmApp->GetIntProperty("set_bonus_points");
    if (points >= 1) {
        return points;
    }
    // A bad setting is logged and replaced by 1 instead of halting.
    Tolm::gTolmApp->WriteErrorLog("set_bonus_points is " + std::to_string(points) +
                                  "; one bonus brick makes a charge.");
    return 1;
}

// A missing image counts as size 0 in the centring below.
int WidthOf(const Tolm::Image* image)
{
    return image ? image->GetWidth() : 0;
}

int HeightOf(const Tolm::Image* image)
{
    return image ? image->GetHeight() : 0;
}

} // namespace

BonusButtonBase::BonusButtonBase(int id, const BonusButtonLook& look, BonusPanel* panel)
    : Tolm::ButtonWidget(id, panel), pointsPerCharge(ReadPointsPerCharge()), frameImage(GetImageById("BONUS_BUTTON")),
      glowImage(GetImageById(look.glow)), glowPhase(RandomFloat(0.0f, kGlowPhaseSpan)), hint(look.hint)
{
    buttonImage = GetImageById(look.icon);
    if (frameImage) {
        width = frameImage->GetFrameWidth();
        height = frameImage->GetFrameHeight();
    }
    // Frame 80 wide, icon 50, shiftX 3: iconX = 15 + 3 = 18.
    iconX = (WidthOf(frameImage) - WidthOf(buttonImage)) / 2 + look.shiftX;
    iconY = (HeightOf(frameImage) - HeightOf(buttonImage)) / 2 + look.shiftY;
    // Starts empty: the fill line sits at the bottom.
    fillY = float(height);
    gate = std::make_unique<RoundButtonGate>(width / 2, width / 2);
}

BonusButtonBase::~BonusButtonBase() = default;

void BonusButtonBase::Update()
{
    lineGlow.Advance();
    // While usable, the hint is offered on every update.
    if (charge >= 1) {
        ShowHint(BonusPanel::kScreenX, BonusPanel::kScreenY);
    }
}

void BonusButtonBase::UpdateFraction(float dt)
{
    StepFill(dt);
    gate->Update(dt);
    if (charge >= 1) {
        // The glow only pulses while the tool is usable.
        glowPhase += dt * kGlowPhaseSpeed;
    }
}

void BonusButtonBase::Draw(Tolm::Graphics* g)
{
    // In any other state, the armed one included, only the gate is drawn.
    if (state == kReady) {
        DrawReady(g);
    }
    gate->Draw(g);
}

bool BonusButtonBase::ApplyAt(int, int)
{
    return true;
}

void BonusButtonBase::ResetCharge()
{
    charge = 0.0f;
    fillY = float(height);
}

void BonusButtonBase::SetCharge(float value)
{
    charge = value > kMaxCharge ? kMaxCharge : value;
}

void BonusButtonBase::SetGate(bool open, float delaySeconds)
{
    // A close is sent even when open is asked but the level lacks the tool and it holds no charge.
    if (open && (Level::Instance()->IsTypeAvailable(BonusType()) || charge > 0)) {
        gate->Open(delaySeconds);
    } else {
        gate->Close(delaySeconds);
    }
}

void SpawnBonusAppearParticles(int index)
{
    // Over the middles of the bonus panel's five buttons.
    constexpr int kMiddleX[] = {236, 320, 400, 480, 567};
    if (index >= 0 && index < int(std::size(kMiddleX))) {
        SpawnGlobalParticles("bonus_appear", kMiddleX[index], 560);
    }
}

// The whole charges are taken before the clamp: a step past three still reports reaching three.
int BonusButtonBase::AddPoints(int points)
{
    // pointsPerCharge 4, charge 2.5, points 4: sum 3.5, clamped to 3, newWhole 3, so light 3 * id
    // + 2 goes on and 3 is returned.
    const int oldWhole = int(charge);
    const float sum = charge + float(points) / float(pointsPerCharge);
    const int newWhole = int(sum);
    charge = sum < 0.0f ? 0.0f : sum;
    charge = charge > kMaxCharge ? kMaxCharge : charge;
    // Runs after the clamps, so 0.005 left by a subtraction becomes 0.
    charge = charge < kChargeResidue ? 0.0f : charge;
    if (charge > 0.0f) {
        gate->Open(0.0f);
    }
    // A step crossing 1 returns 1 at once, even if it also passes 2, and lights nothing.
    if (oldWhole < 1 && newWhole >= 1) {
        SpawnBonusAppearParticles(id);
        return 1;
    }
    SpawnUpdatedParticles(newWhole);
    if (oldWhole < newWhole && (newWhole == 2 || newWhole == 3)) {
        BonusPanelFront::Instance()->LightOn(3 * id + newWhole - 1);
        return newWhole;
    }
    return 0;
}

// At most once an update, also when the charge goes down; not at three.
void BonusButtonBase::SpawnUpdatedParticles(int newWhole)
{
    const int update = Tolm::gTolmApp->updateCount;
    if (newWhole < 3 && update != lastParticleUpdate) {
        SpawnGlobalParticles("bonus_updated", x + width / 2 + BonusPanel::kScreenX,
                             y + height / 2 + BonusPanel::kScreenY);
    }
    lastParticleUpdate = update;
}

int BonusButtonBase::AddOneCharge()
{
    return AddPoints(pointsPerCharge);
}

int BonusButtonBase::UseCharge()
{
    const float before = charge;
    // Its return is ignored; the count comes from the charge before. Charge 2.4 leaves 1.4,
    // switches off light 3 * id + 1 and returns 2.
    AddPoints(-pointsPerCharge);
    // The empty position, so a fraction left under one fills up again from the bottom.
    fillY = float(height);
    const int whole = int(before);
    if (whole > 0) {
        BonusPanelFront::Instance()->LightOff(3 * id + whole - 1);
    }
    return whole;
}

void BonusButtonBase::ShowHint(int panelX, int panelY)
{
    ShowFieldHint(hint, x + width / 2 + panelX, y + height / 2 + panelY);
}

void BonusButtonBase::StepFill(float dt)
{
    if (charge >= 1) {
        return;
    }
    // Height 80, charge 0.25: the target is 60, reached at 0.5 pixels per period.
    const float target = float(height) * (1.0f - charge);
    if (fillY < target) {
        fillY = std::min(fillY + dt * kFillSpeed, target);
    } else if (fillY > target) {
        fillY = std::max(fillY - dt * kFillSpeed, target);
    }
}

void BonusButtonBase::DrawReady(Tolm::Graphics* g)
{
    g->PushState();
    if (charge >= 1) {
        DrawCharged(g);
    } else {
        DrawFilling(g);
    }
    g->PopState();
}

void BonusButtonBase::DrawCharged(Tolm::Graphics* g)
{
    g->DrawImage(frameImage, 0, 0);
    if (glowImage) {
        g->SetTintImages(true);
        g->SetColor(Tolm::Color(255, 255, 255, kGlowAlpha - int(std::sin(glowPhase) * kGlowSwing)));
        g->SetDrawMode(Tolm::DrawModeAdditive);
        // Shifted by half the size difference, so the glow is centred on the icon.
        g->DrawImage(glowImage, iconX - (WidthOf(glowImage) - WidthOf(buttonImage)) / 2,
                     iconY - (HeightOf(glowImage) - HeightOf(buttonImage)) / 2);
        g->SetTintImages(false);
        g->SetDrawMode(Tolm::DrawModeNormal);
    }
    g->DrawImage(buttonImage, iconX, iconY);
}

// Only the part of the icon below the fill line shows; the line glows on top while anything is held.
void BonusButtonBase::DrawFilling(Tolm::Graphics* g)
{
    const int fill = int(fillY);
    // Fill 60 in a height of 80 leaves rows 60 to 79 visible.
    g->IntersectClip(0, fill, width, height - fill);
    g->DrawImage(buttonImage, iconX, iconY);
    g->ResetClip();
    if (charge > 0) {
        lineGlow.SetPosition(float(width) * 0.5f, fillY);
        lineGlow.Draw(g);
    }
}
