// The upgrade panel's slot sparkle circles the first open slot's buy button: every face of the button
// (to buy, pressed, bought, too dear, and the mask that darkens it) has the middle of what it shows on
// the sparkle's centre, in every slot, so that moving a face's pill inside its picture cannot leave the
// sparkle circling empty wood beside it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Tolm {
class MemoryImage;
}

// picture gives the loaded picture of an id, or null. Appends a line for every problem.
void CheckBuyButtonFaces(const std::function<Tolm::MemoryImage*(const std::string&)>& picture,
                         std::vector<std::string>& problems);
