/*
 * Builds the upgrade panel from five slots and a continue button, animates its slide and hover
 * highlights, and chooses where the sparkle goes. The constructor places the panel just below the
 * screen. Show sets the slide target, and each UpdateFraction moves the panel to the slide value.
 * It then copies the new position into every slot for hover tests and fires the slide callback
 * once the slide rests. Update tests each slot against the widget manager's last mouse position.
 * RefreshSlots reads the profile and the buildings factory to set each buy button's state and the
 * sparkle. Draw paints the panel itself and defers the sparkles and the hint to an overlay pass.
 */
#include "town/UpgradePanel.h"

#include "app/TolmAppBase.h"
#include "gameeffects/RoundFly.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "profile/UserProfile.h"
#include "resources/ResourceLookups.h"
#include "town/BaseTownBuilding.h"
#include "town/BuildingHint.h"
#include "town/BuildingsFactory.h"
#include "town/TownUpgradeButton.h"
#include "widgets/WidgetManager.h"

namespace {

// Slot x positions in panel coordinates, 134 or 135 pixels apart.
constexpr int kSlotX[UpgradePanel::kSlots] = {1, 135, 270, 405, 540};
constexpr int kSlotY = 19;
// The buy button's place in its slot.
constexpr int kButtonX = 13;
constexpr int kButtonY = 89;
constexpr int kContinueX = 664;
constexpr int kContinueY = 90;
constexpr float kSlideSpeed = 3.0f;
constexpr float kHighlightSpeed = 0.08f;
// Where the slot sparkle circles, in slot steps of 135 pixels: round the buy
// button.
constexpr int kSparkleStep = 135;
constexpr int kSparkleX = 55;
constexpr int kSparkleY = 128;
constexpr float kSparkleRadiusX = 40;
constexpr float kSparkleRadiusY = 20;
// The highlight's first step once the mouse comes, so that its sound plays only
// from rest.
constexpr float kHighlightStarted = 0.0001f;

// Gives 0 for a missing image, so a panel or slot without art measures 0.
int HeightOf(Tolm::Image* image)
{
    return image ? image->GetHeight() : 0;
}

int WidthOf(Tolm::Image* image)
{
    return image ? image->GetWidth() : 0;
}

} // namespace

// The button's id is the slot plus kFirstBuyId, so slot 3 reports 5. The button becomes a child of
// the panel, but the slot owns and deletes it.
UpgradePanelSlot::UpgradePanelSlot(UpgradePanel* owner, int slot, int x, int y, Tolm::ButtonListener* listener)
    : button(new TownUpgradeButton(slot + UpgradePanel::kFirstBuyId, listener)), slotX(x), slotY(y),
      buttonId(slot + UpgradePanel::kFirstBuyId), panel(owner), slotImage(GetImageById("UPGRADE_PANEL_SLOT")),
      highlightImage(GetImageById("UPGRADE_PANEL_SLOT_HILIGHT"))
{
    highlight.speed = kHighlightSpeed;
    // Places the button at the slot's origin plus (13, 89), in panel coordinates.
    button->Move(x + kButtonX, y + kButtonY);
    panel->AddWidget(button);
}

UpgradePanelSlot::~UpgradePanelSlot()
{
    // Takes the button out of the panel before deleting it, so the panel keeps no pointer to freed
    // memory.
    panel->RemoveWidget(button);
    delete button;
}

void UpgradePanelSlot::HoverTest(int mouseX, int mouseY)
{
    // The mouse is in screen coordinates; subtracting the panel position copied in by
    // UpdateFraction gives panel coordinates.
    const int mx = mouseX - panelX;
    const int my = mouseY - panelY;
    // Bounds are inclusive; the width is the fixed 128 and the height is the slot image's.
    over = mx >= slotX && mx <= slotX + kWidth && my >= slotY && my <= slotY + HeightOf(slotImage);
    if (!over) {
        highlight.target = 0;
        return;
    }
    highlight.target = 1;
    // The sound plays only from exact rest. Nudging current off 0 keeps a second test, run before
    // the highlight has moved, from playing it again.
    if (highlight.current == 0) {
        PlaySoundById("SOUND_UPGRADE_SLOT_ENTER");
        highlight.current = kHighlightStarted;
    }
}

void UpgradePanelSlot::Draw(Tolm::Graphics* g)
{
    g->PushState();
    g->Translate(slotX, slotY);
    g->DrawImage(slotImage, 0, 0);
    // The highlight's alpha is current × 255, so 0.5 gives 127.
    if (highlight.current > 0) {
        g->SetTintImages(true);
        g->SetColor(Tolm::Color(255, 255, 255, int(highlight.current * 255)));
        g->DrawImage(highlightImage, 0, 0);
        g->SetTintImages(false);
    }
    // Centres the preview in the slot width less the 40-pixel post; a 128-wide slot with a 60-wide
    // preview puts it at x = (128 − 60 − 40) / 2 = 14.
    if (preview) {
        const int slotWidth = WidthOf(slotImage);
        const int slotHeight = HeightOf(slotImage);
        // The slot keeps 40 pixels at its right for its post.
        g->DrawImage(preview, (slotWidth - preview->GetWidth() - 40) / 2, (slotHeight - preview->GetHeight()) / 2);
    }
    g->PopState();
}

UpgradePanel::UpgradePanel(Tolm::ButtonListener* listener)
    : background(GetImageById("UPGRADE_PANEL_BACKGROUND")), foreground(GetImageById("UPGRADE_PANEL_FOREGROUND")),
      continueButton(new UpgradePanelContinueButton(kContinueId, listener)), hint(std::make_unique<BuildingHint>())
{
    clip = false;
    mouseVisible = false;
    // The panel starts with its top at the screen's height, wholly out of view.
    Resize(0, ScreenHeight(), WidthOf(background), HeightOf(background));
    slide.speed = kSlideSpeed;
    // All three slide values start there, so the first update causes no jump.
    slide.current = slide.target = slide.previous = float(ScreenHeight());
    continueButton->Move(kContinueX, kContinueY);
    AddWidget(continueButton);
    for (int slot = 0; slot < kSlots; ++slot) {
        slots[std::size_t(slot)] = std::make_unique<UpgradePanelSlot>(this, slot, kSlotX[slot], kSlotY, listener);
    }
    // Centred on the screen while the panel is fully shown.
    hint->SetPosition((Tolm::gTolmApp->width - hint->GetWidth()) / 2 - x,
                      (Tolm::gTolmApp->height - hint->GetHeight()) / 2 - (ScreenHeight() - height));
    // The continue sparkle circles the button's centre with radii of half its size; the slot
    // sparkle's centre is set later by RefreshSlots.
    continueSparkle = std::make_unique<RoundFly>(float(continueButton->x + continueButton->width / 2),
                                                 float(continueButton->y + continueButton->height / 2),
                                                 float(continueButton->width / 2), float(continueButton->height / 2));
    slotSparkle = std::make_unique<RoundFly>(0.0f, 0.0f, kSparkleRadiusX, kSparkleRadiusY);
}

UpgradePanel::~UpgradePanel()
{
    // The slots are dropped first, so their destructors take their buttons out while the panel is
    // still whole.
    for (auto& slot : slots) {
        slot.reset();
    }
    RemoveWidget(continueButton);
    delete continueButton;
}

int UpgradePanel::ScreenHeight() const
{
    return Tolm::gTolmApp->height;
}

void UpgradePanel::Show(bool show, bool animate, std::unique_ptr<baseCallback> callback)
{
    // Shown, the panel's bottom sits on the screen's bottom edge: a 768-high screen and a 200-high
    // panel give y 568. Hidden, its top sits at 768.
    slide.target = float(show ? ScreenHeight() - height : ScreenHeight());
    if (!animate) {
        slide.current = slide.target;
        // A jump moves the panel now; the callback still fires in the next UpdateFraction, since
        // current already equals the target.
        Move(x, int(slide.current));
    }
    slideCallback = std::move(callback);
    if (!show) {
        hint->shown = false;
    }
}

bool UpgradePanel::IsHidden() const
{
    // While the panel is sliding out, current differs from the target, so it does not yet count as
    // hidden.
    return slide.current == slide.target && slide.target == float(ScreenHeight());
}

int UpgradePanel::SlotToBuildingId(int slot) const
{
    // Group g holds buildings 5g to 5g + 4; in group 2, slot 3 maps to building 13.
    return slot + kSlots * UserProfile::GetBuildingGroup();
}

void UpgradePanel::RefreshSlots()
{
    // open counts slots that are neither bought nor unaffordable; first is the lowest such slot.
    int open = kSlots;
    int first = -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int id = SlotToBuildingId(slot);
        const BaseTownBuilding* building = BuildingsFactory::Instance()->GetById(id);
        TownUpgradeButton& button = BuyButton(slot);
        // Every button is reset to Buy and then overridden; a missing building counts as not
        // enough funds.
        button.SetState(TownUpgradeButton::State::Buy);
        slots[std::size_t(slot)]->preview = building ? building->GetPreviewImage() : nullptr;
        if (UserProfile::IsBuildingBuilt(id)) {
            button.SetState(TownUpgradeButton::State::Bought);
            --open;
        } else if (!building || UserProfile::GetGold() < building->GetCostGold() ||
                   UserProfile::GetFood() < building->GetCostFood() ||
                   UserProfile::GetSupplies() < building->GetCostSupplies()) {
            button.SetState(TownUpgradeButton::State::NotEnough);
            --open;
        } else if (first < 0) {
            first = slot;
        }
    }
    // While any slot can be bought, the sparkle circles the first of them at x = first × 135 + 55,
    // so first 2 gives 325. Otherwise it circles the continue button.
    if (open > 0) {
        continueSparkle->SetActive(false);
        if (first >= 0) {
            slotSparkle->SetActive(true);
            slotSparkle->SetCentre(first * kSparkleStep + kSparkleX, kSparkleY);
        }
        return;
    }
    slotSparkle->SetActive(false);
    continueSparkle->SetActive(true);
}

void UpgradePanel::SelectSlot(int slot)
{
    // Out-of-range and bought slots are ignored; a slot lacking funds still shows its hint.
    if (slot < 0 || slot >= kSlots || BuyButton(slot).GetState() == TownUpgradeButton::State::Bought) {
        return;
    }
    selectedId = SlotToBuildingId(slot);
    hint->SetBuilding(selectedId);
    hint->shown = true;
}

void UpgradePanel::HideHint(bool animate)
{
    hint->shown = false;
    if (!animate) {
        hint->SnapFade();
    }
}

void UpgradePanel::RefreshHint()
{
    hint->Load();
}

void UpgradePanel::Update()
{
    Tolm::Widget::Update();
    const Tolm::WidgetManager* widgets = Tolm::gTolmApp->widgetManager.get();
    for (auto& slot : slots) {
        slot->HoverTest(widgets->lastMouseX, widgets->lastMouseY);
    }
    hint->UpdateFadeTarget();
}

void UpgradePanel::UpdateFraction(float dt)
{
    for (auto& slot : slots) {
        slot->highlight.Update(dt);
    }
    slide.Update(dt);
    // The panel's position is the slide value truncated to an int.
    Move(x, int(slide.current));
    for (auto& slot : slots) {
        // The slots get the position after the move, so the next hover test matches where the
        // panel is drawn.
        slot->panelX = x;
        slot->panelY = y;
    }
    if (slide.current == slide.target) {
        // This is checked on every frame at rest; the header promises that the callback runs only
        // once.
        InvokeOnce(slideCallback);
    }
    hint->UpdateFade(dt);
    continueSparkle->Update(dt);
    slotSparkle->Update(dt);
}

void UpgradePanel::Draw(Tolm::Graphics* g)
{
    g->DrawImage(background, 0, 0);
    for (auto& slot : slots) {
        slot->Draw(g);
    }
    g->DrawImage(foreground, 0, 0);
    // Hands the sparkles and the hint to an overlay pass, so they are not covered by the panel's
    // art.
    DeferOverlay(1);
}

void UpgradePanel::DrawOverlay(Tolm::Graphics* g, int)
{
    // The continue sparkle draws under the hint and the slot sparkle over it.
    continueSparkle->Draw(*g);
    hint->Draw(*g);
    slotSparkle->Draw(*g);
}
