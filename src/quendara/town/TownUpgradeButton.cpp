/*
 * Draws and drives the upgrade panel's buy buttons and its continue button. A buy button takes its
 * face from its state: an image, a localized label and a lock flag. A locked face ignores presses
 * and is never drawn pressed. Both kinds of button ease a hover value towards 0 while the mouse is
 * over them and towards 1 otherwise. They draw a black mask whose alpha follows that value, so the
 * mask fades away under the mouse. Update sets the hover target, UpdateFraction moves the value,
 * and Draw reads it.
 */
#include "town/TownUpgradeButton.h"

#include "app/TolmAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceLookups.h"

namespace {

constexpr float kHoverSpeed = 0.1f;
// The mask's darkest look, at rest, as an alpha.
constexpr float kMaskAlpha = 40.0f;
// Room under the buy button's face that still takes the mouse.
constexpr int kHeightBelowFace = 80;
// Label baselines on the faces.
constexpr int kBuyBaseline = 27;
constexpr int kContinueBaseline = 37;
// The continue label is centred 5 pixels right of the button's middle.
constexpr int kContinueShift = 5;

struct Face
{
    const char* image;
    const char* label;
    bool locked;
};

// Bought and NotEnough give locked faces; Buy, and any value the switch does not name, fall
// through to the unlocked buy face.
Face FaceOf(TownUpgradeButton::State state)
{
    switch (state) {
    case TownUpgradeButton::State::Bought:
        return {"UPGRADE_BUTTON_BOUGHT", "but_bought", true};
    case TownUpgradeButton::State::NotEnough:
        return {"UPGRADE_BUTTON_NOT", "but_funds_not_enough", true};
    case TownUpgradeButton::State::Buy:
        break;
    }
    return {"UPGRADE_BUTTON_BUY", "but_buy_building", false};
}

void DrawPanelLabel(Tolm::Graphics* g, const std::string& text, int centreX, int baseline)
{
    // Without the font no label is drawn; the label is centred on centreX by subtracting half its
    // measured width.
    Tolm::Font* font = GetFontById("FONT_UPGRADE_PANEL");
    if (!font) {
        return;
    }
    g->SetFont(font);
    g->SetColor(Tolm::Color::White);
    g->DrawString(text, centreX - font->StringWidth(text) / 2, baseline);
}

void DrawHoverMask(Tolm::Graphics* g, Tolm::Image* mask, const LiveValue& hover)
{
    g->SetTintImages(true);
    // A hover of 1 (mouse away) gives alpha 40 and a hover of 0 gives a clear mask; a hover of 0.5
    // gives int(20).
    g->SetColor(Tolm::Color(0, 0, 0, int(hover.current * kMaskAlpha)));
    g->DrawImage(mask, 0, 0);
    g->SetTintImages(false);
}

} // namespace

TownUpgradeButton::TownUpgradeButton(int id, Tolm::ButtonListener* listener)
    : Tolm::ButtonWidget(id, listener), mask(GetImageById("UPGRADE_BUTTON_MASK")),
      textScale(float(Tolm::gTolmApp->GetIntPropertyOr("set_buybutton_text_scale_x100", 100)) * 0.01f),
      textOffsetY(Tolm::gTolmApp->GetIntPropertyOr("set_buybutton_text_offset_y", 0))
{
    hover.speed = kHoverSpeed;
    clip = false;
    // Setting the state first loads the buy face, whose frame then sets the button's size below.
    SetState(State::Buy);
    downImage = GetImageById("UPGRADE_BUTTON_BUY_DOWN");
    if (buttonImage) {
        // The widget is 80 pixels taller than its face, so the strip under the face still counts
        // as the button.
        Resize(x, y, buttonImage->GetFrameWidth(), buttonImage->GetFrameHeight() + kHeightBelowFace);
    }
}

void TownUpgradeButton::SetState(State newState)
{
    const Face face = FaceOf(newState);
    state = newState;
    buttonImage = GetImageById(face.image);
    labelText = Tolm::GetLocalizedText(face.label);
    locked = face.locked;
    Invalidate();
}

void TownUpgradeButton::Update()
{
    Tolm::ButtonWidget::Update();
    // isOver is refreshed by the base Update, so the target is read after it.
    hover.target = isOver ? 0.0f : 1.0f;
}

void TownUpgradeButton::UpdateFraction(float dt)
{
    hover.Update(dt);
}

void TownUpgradeButton::Draw(Tolm::Graphics* g)
{
    // A locked face is never drawn pressed, whatever the base reports.
    const bool pressed = !locked && IsButtonDown();
    g->DrawImage(pressed && downImage ? downImage : buttonImage, 0, 0);
    g->PushState();
    // Scales the label about the button's horizontal middle, so it stays centred at any scale; the
    // push and pop keep the scale off the mask.
    g->SetScale(textScale, textScale, float(width / 2), 0);
    DrawPanelLabel(g, labelText, width / 2, textOffsetY + kBuyBaseline + (pressed ? 1 : 0));
    g->PopState();
    DrawHoverMask(g, mask, hover);
}

void TownUpgradeButton::MouseDown(int x, int y, int button, int clickCount)
{
    // A locked button swallows the press before the base sees it, so it plays no sound and reports
    // no click.
    if (locked) {
        return;
    }
    Tolm::ButtonWidget::MouseDown(x, y, button, clickCount);
    PlaySoundById("SOUND_UPGRADE_BUTTON_DOWN");
}

void TownUpgradeButton::MouseUp(int x, int y, int button, int clickCount)
{
    if (locked) {
        return;
    }
    Tolm::ButtonWidget::MouseUp(x, y, button, clickCount);
}

UpgradePanelContinueButton::UpgradePanelContinueButton(int id, Tolm::ButtonListener* listener)
    : BaseButton(id, listener), mask(GetImageById("UPGRADE_BUTTON_CONTINUE_MASK"))
{
    buttonImage = GetImageById("UPGRADE_BUTTON_CONTINUE");
    downImage = GetImageById("UPGRADE_BUTTON_CONTINUE_DOWN");
    hover.speed = kHoverSpeed;
    clip = false;
    // Sizes the button after its image is set, so the size comes from that image.
    SizeToImage();
}

void UpgradePanelContinueButton::Update()
{
    BaseButton::Update();
    hover.target = isOver ? 0.0f : 1.0f;
}

void UpgradePanelContinueButton::UpdateFraction(float dt)
{
    hover.Update(dt);
}

void UpgradePanelContinueButton::Draw(Tolm::Graphics* g)
{
    const bool pressed = IsButtonDown();
    g->DrawImage(pressed && downImage ? downImage : buttonImage, 0, 0);
    DrawPanelLabel(g, Tolm::GetLocalizedText("but_upgrade_continue"), width / 2 + kContinueShift,
                   kContinueBaseline + (pressed ? 1 : 0));
    DrawHoverMask(g, mask, hover);
}
