/*
 * Holds the process-wide process information as an atomic, non-owning pointer; current() stays
 * null until setCurrent installs one.
 */
#include "platform/ProcessInfo.h"

#include <atomic>

namespace kelvara::platform {

namespace {
std::atomic<ProcessInfo*> g_currentProcessInfo{nullptr};
}

ProcessInfo* ProcessInfo::current() { return g_currentProcessInfo.load(); }

void ProcessInfo::setCurrent(ProcessInfo* processInfo) { g_currentProcessInfo.store(processInfo); }

}  // namespace kelvara::platform
