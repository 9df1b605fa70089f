#include "platform/IOReport.h"

#include <atomic>

namespace kelvara::platform {

namespace {
std::atomic<IOReport*> g_current{nullptr};
}

IOReport* IOReport::current() { return g_current.load(); }

void IOReport::setCurrent(IOReport* ioreport) { g_current.store(ioreport); }

}  // namespace kelvara::platform
