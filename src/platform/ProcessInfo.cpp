#include "platform/ProcessInfo.h"

#include <atomic>

namespace kelvara::platform {

namespace {
std::atomic<ProcessInfo*> g_current{nullptr};
}

ProcessInfo* ProcessInfo::current() { return g_current.load(); }

void ProcessInfo::setCurrent(ProcessInfo* processInfo) { g_current.store(processInfo); }

}  // namespace kelvara::platform
