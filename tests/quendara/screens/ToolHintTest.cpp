// A tool's one-time bubble as the player sees it on the game screen: it opens as soon as the tool's own
// bonus bricks have charged it to exactly one whole charge, its arrow points at the middle of the tool's
// button, the bubble lies towards the screen's middle, and its text sits in the bubble's text box.
#include "GameScreenFixture.h"
#include "board/BonusButtonBase.h"
#include "board/BonusPanel.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "profile/UserProfile.h"
#include "support/DrawLog.h"
#include "windows/HintWindow.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kKeyEnter = 13;

// The arrow has faded in 50 updates after the bubble appeared.
constexpr int kLookAfter = 60;

class ToolHintTest : public GameScreenFixture
{};

// Where the bubble's middle goes: from the point towards the screen's middle, as far as the arrow is
// long and half as far again times the cosine of its turn. The program takes the direction from a fast
// inverse square root, a fifth of a percent off at most, so a place may differ by a pixel.
Tolm::Rect BubbleAt(int x, int y, int width, int height, int arrowWidth)
{
    const float dx = float(400 - x);
    const float dy = float(300 - y);
    const float length = std::sqrt(dx * dx + dy * dy);
    const float nx = dx / length;
    const float ny = dy / length;
    const float angle = 3.1415925f - std::atan2(ny, nx);
    const float distance = float(arrowWidth) * (std::fabs(std::cos(angle) * 0.5f) + 1.0f);
    int left = int(float(x) + nx * distance) - width / 2;
    int top = int(float(y) + ny * distance) - height / 2;
    left = std::max(left, 0);
    top = std::max(top, 0);
    left = std::min(left, 800 - width);
    top = std::min(top, 600 - height);
    return Tolm::Rect(left, top, width, height);
}

struct Seen
{
    int kind = -1;
    int targetX = 0;
    int targetY = 0;
    Tolm::Rect rect;
    std::vector<DrawLog::Draw> draws;
    std::string text;
};

} // namespace

TEST_F(ToolHintTest, EachToolsBubbleOpensAtOneChargePointsAtItsButtonAndHoldsItsTextInTheBox)
{
    struct Tool
    {
        const char* name;
        int id;
        // The button's place in the bar, which lies at (50, 510).
        int buttonX;
    };
    const Tool tools[] = {
        {"hammer", 0, 162}, {"bomb", 1, 246}, {"lightning", 2, 325}, {"mixer", 3, 404}, {"destroy", 4, 492},
    };
    const Tolm::Image* frame = GetImageById("BONUS_BUTTON");
    Tolm::Image* bubble = GetImageById("HINT_WINDOW_FIELD");
    Tolm::Image* arrow = GetImageById("HINT_ARROW");
    ASSERT_TRUE(frame && bubble && arrow);
    const int pointsPerCharge = app.GetIntProperty("set_bonus_points");
    ASSERT_GE(pointsPerCharge, 1);
    BonusPanel* panel = BonusPanel::Instance();

    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        UserProfile::SetHintMaskHigh(UserProfile::GetHintMaskHigh() & ~(1u << tool.id));
        panel->ResetCharges();
        for (int brick = 0; brick < pointsPerCharge; ++brick) {
            panel->AddCharge(27 + tool.id, 1);
        }
        ASSERT_EQ(panel->GetButton(tool.id)->GetCharge(), 1.0f) << "exactly one whole charge";

        Seen seen;
        int openFor = 0;
        const int charged = app.updateCount;
        int opened = -1;
        script = [&] {
            HintWindow* hint = OpenHint();
            if (!hint || hint->pendingResult != Tolm::Dialog::kNoResult) {
                return;
            }
            opened = opened < 0 ? app.updateCount : opened;
            if (++openFor < kLookAfter) {
                return;
            }
            seen = {HintKind(*hint), hint->targetX, hint->targetY, hint->GetRect(), {}, hint->text};
            DrawLog log(800, 600);
            Tolm::Graphics g(&log);
            g.Translate(hint->x, hint->y);
            hint->Draw(&g);
            seen.draws = log.draws;
            hint->KeyDown(kKeyEnter);
        };
        RunUntil([&] { return seen.kind >= 0; }, 300);
        script = nullptr;
        RunUntil([] { return OpenHint() == nullptr; }, 300);
        panel->ResetCharges();

        EXPECT_EQ(seen.kind, 32 + tool.id);
        // The button's next update opens it; its wait's first update sees it.
        EXPECT_GT(opened, charged);
        EXPECT_LE(opened, charged + 2);
        const int pointX = 50 + tool.buttonX + frame->GetFrameWidth() / 2;
        const int pointY = 510 + 23 + frame->GetFrameHeight() / 2;
        EXPECT_EQ(seen.targetX, pointX);
        EXPECT_EQ(seen.targetY, pointY);
        const Tolm::Rect place = BubbleAt(pointX, pointY, bubble->GetWidth(), bubble->GetHeight(), arrow->GetWidth());
        EXPECT_NEAR(seen.rect.x, place.x, 1);
        EXPECT_NEAR(seen.rect.y, place.y, 1);
        EXPECT_EQ(seen.rect.width, place.width);
        EXPECT_EQ(seen.rect.height, place.height);

        // The arrow first, opaque once faded in, turned to point from the bubble's side at the button.
        ASSERT_GE(seen.draws.size(), 2u);
        const DrawLog::Draw& first = seen.draws.front();
        EXPECT_EQ(first.source, arrow);
        EXPECT_EQ(first.color, 0xFFFFFFFFu);
        const float towardsX = float(400 - pointX);
        const float towardsY = float(300 - pointY);
        const float length = std::sqrt(towardsX * towardsX + towardsY * towardsY);
        EXPECT_NEAR(first.angle, 3.1415925 - std::atan2(towardsY / length, towardsX / length), 0.01);
        EXPECT_EQ(seen.draws[1].source, bubble) << "the bubble over the arrow's inner end";
        EXPECT_EQ(seen.draws[1].x, float(seen.rect.x));
        EXPECT_EQ(seen.draws[1].y, float(seen.rect.y));

        // The text last: white, word-wrapped into the box 15 pixels in from the sides and the foot and 20
        // from the top, its lines 20 apart and centred.
        DrawLog box(800, 600);
        Tolm::Graphics g(&box);
        g.SetFont(GetFontById("FONT_HINT_WINDOW_TEXT"));
        g.SetColor(Tolm::Color::White);
        g.DrawWrappedText(Tolm::Rect(seen.rect.x + 15, seen.rect.y + 20, seen.rect.width - 30, seen.rect.height - 35),
                          seen.text, 20, 0);
        ASSERT_FALSE(box.draws.empty());
        ASSERT_GE(seen.draws.size(), box.draws.size() + 2);
        const std::size_t textStart = seen.draws.size() - box.draws.size();
        for (std::size_t i = 0; i < box.draws.size(); ++i) {
            const DrawLog::Draw& drawn = seen.draws[textStart + i];
            const DrawLog::Draw& expected = box.draws[i];
            EXPECT_EQ(drawn.source, expected.source) << "letter " << i;
            EXPECT_EQ(drawn.x, expected.x) << "letter " << i;
            EXPECT_EQ(drawn.y, expected.y) << "letter " << i;
            EXPECT_EQ(drawn.color, expected.color) << "letter " << i;
        }
    }
}
