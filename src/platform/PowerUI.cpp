/*
 * Holds the process-wide PowerUI loader as an atomic, non-owning pointer, null until setCurrent
 * installs one.
 */
#include "platform/PowerUI.h"

#include <atomic>

namespace kelvara::platform {

namespace {
std::atomic<PowerUI*> g_currentPowerUI{nullptr};
}

PowerUI* PowerUI::current() { return g_currentPowerUI.load(); }

void PowerUI::setCurrent(PowerUI* powerUI) { g_currentPowerUI.store(powerUI); }

}  // namespace kelvara::platform
