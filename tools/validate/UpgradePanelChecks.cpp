#include "UpgradePanelChecks.h"

#include "core/StringUtils.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// Where the panel lays its slots out and where, in the panel, the sparkle circles round a slot's button.
constexpr int kSlotX[] = {1, 135, 270, 405, 540};
constexpr int kSlotY = 19;
constexpr int kButtonX = 13;
constexpr int kButtonY = 89;
constexpr int kSparkleStep = 135;
constexpr int kSparkleX = 55;
constexpr int kSparkleY = 128;
// How far a face's middle may lie from the sparkle's centre.
constexpr int kTolerance = 2;
// A pixel at least this opaque is part of what a face shows; its soft shadow is not.
constexpr uint32_t kShown = 128;

const char* const kFaces[] = {"UPGRADE_BUTTON_BUY", "UPGRADE_BUTTON_BUY_DOWN", "UPGRADE_BUTTON_BOUGHT",
                              "UPGRADE_BUTTON_NOT", "UPGRADE_BUTTON_MASK"};

struct Box
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool Empty() const { return right < left; }
    // Twice the middle, to keep half pixels.
    int MiddleX2() const { return left + right + 1; }
    int MiddleY2() const { return top + bottom + 1; }
};

// The box round the first frame's shown pixels.
Box ShownBox(Tolm::MemoryImage& image)
{
    Box box{image.GetFrameWidth(), image.GetFrameHeight(), -1, -1};
    const uint32_t* bits = image.GetBits();
    for (int y = 0; bits && y < image.GetFrameHeight(); ++y) {
        for (int x = 0; x < image.GetFrameWidth(); ++x) {
            if ((bits[std::size_t(y) * std::size_t(image.GetWidth()) + std::size_t(x)] >> 24) >= kShown) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

} // namespace

void CheckBuyButtonFaces(const std::function<Tolm::MemoryImage*(const std::string&)>& picture,
                         std::vector<std::string>& problems)
{
    for (const char* id : kFaces) {
        Tolm::MemoryImage* image = picture(id);
        if (!image) {
            continue;
        }
        const Box box = ShownBox(*image);
        if (box.Empty()) {
            problems.push_back(std::string(id) + ": the buy button's face shows nothing");
            continue;
        }
        for (int slot = 0; slot < int(std::size(kSlotX)); ++slot) {
            // The sparkle's centre, twice over, relative to the button's corner.
            const int sparkleX2 = 2 * (slot * kSparkleStep + kSparkleX - kSlotX[slot] - kButtonX);
            const int sparkleY2 = 2 * (kSparkleY - kSlotY - kButtonY);
            if (std::abs(box.MiddleX2() - sparkleX2) > 2 * kTolerance ||
                std::abs(box.MiddleY2() - sparkleY2) > 2 * kTolerance) {
                problems.push_back(Tolm::FormatString(
                    "%s: in slot %d the face shows its middle at (%.1f, %.1f) of the button, the slot's sparkle "
                    "circles round (%d, %d)",
                    id, slot, box.MiddleX2() / 2.0, box.MiddleY2() / 2.0, sparkleX2 / 2, sparkleY2 / 2));
            }
        }
    }
}
