#pragma once
// Quitting gives lid-closed sleep back: the sleep card promises that the
// system default returns when the application closes, and a Mac that never
// sleeps with its lid shut overheats in a bag. The helper is asked for its
// own flag, and only a set flag is cleared.
#include <memory>

#include "app/charge/ChargeHandBack.h"
#include "base/Executor.h"

namespace kelvara::app {

class XPCClient;

// The returned hand-back finishes once the helper has answered both
// questions (at once without a helper); the caller waits on it, bounded.
std::shared_ptr<ChargeHandBack> giveBackClamshellSleep(Executor& main, std::shared_ptr<XPCClient> xpcClient);

}  // namespace kelvara::app
