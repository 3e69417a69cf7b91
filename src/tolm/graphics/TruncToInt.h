// The drawing arithmetic's (int) of a float or double. It lives with the platform's line pixels, which
// step lines by the same arithmetic as the software ones.
#pragma once

#include "platform/TruncToInt.h"

namespace Tolm {

using Platform::TruncToInt;

} // namespace Tolm
