#pragma once
// How long one helper method may take at most, known to both programs: the
// helper bounds its slowest work (the power-management tool) by it, and the
// application waits longer than this for any reply, so a slow call reaches
// it as the helper's own failure reply rather than as a broken link.
#include "base/Clock.h"

namespace kelvara::shared {

inline constexpr Duration kHelperLongestCall{10.0};

}  // namespace kelvara::shared
