/*
 * Holds the process-wide IOReport loader as an atomic, non-owning pointer, null until setCurrent
 * installs one.
 */
#include "platform/IOReport.h"

#include <atomic>

namespace kelvara::platform {

namespace {
std::atomic<IOReport*> g_currentIOReport{nullptr};
}

IOReport* IOReport::current() { return g_currentIOReport.load(); }

void IOReport::setCurrent(IOReport* ioreport) { g_currentIOReport.store(ioreport); }

}  // namespace kelvara::platform
