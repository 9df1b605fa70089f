#pragma once
#include "base/Clock.h"

namespace kelvara::app {

// How long quitting waits on the wall for the helper's last replies. A
// loaded machine can take seconds for the SMC writes through the helper,
// and a shorter wait leaves the battery held after quit; only a hung helper
// makes a quit take this long.
inline constexpr Duration kQuitHandBackBound{10.0};

}  // namespace kelvara::app
