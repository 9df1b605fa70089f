/*
 * Holds the process-wide displays as an atomic, non-owning pointer, null until setCurrent installs
 * one.
 */
#include "platform/Displays.h"

#include <atomic>

namespace kelvara::platform {

namespace {
std::atomic<Displays*> g_current{nullptr};
}

Displays* Displays::current() { return g_current.load(); }

void Displays::setCurrent(Displays* displays) { g_current.store(displays); }

}  // namespace kelvara::platform
