#pragma once
// A quit whose hand-back the helper left unanswered says so before the
// application ends: the log names every part left undone, and when
// charging may stay held a notice tells the user until when.
#include <vector>

#include "app/charge/ChargeHandBack.h"
#include "base/Clock.h"

namespace kelvara::app {

// How long the notice may take to reach the system; only a quit the helper
// did not answer waits for it.
inline constexpr Duration kUnfinishedHandBackNoticeBound{3.0};

// Main thread, at quit; returns once the notice is posted or the bound has
// passed. Nothing is said when parts is empty.
void reportUnfinishedHandBack(const std::vector<HandBackPart>& parts);

}  // namespace kelvara::app
