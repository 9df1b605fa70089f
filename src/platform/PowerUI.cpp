#include "platform/PowerUI.h"

#include <atomic>

namespace kelvara::platform {

namespace {
std::atomic<PowerUI*> g_current{nullptr};
}

PowerUI* PowerUI::current() { return g_current.load(); }

void PowerUI::setCurrent(PowerUI* powerUI) { g_current.store(powerUI); }

}  // namespace kelvara::platform
