/*
 * Stores the process's workspace in a global guarded by a mutex. current() returns a shared copy
 * that outlives a later setCurrent.
 */
#include "platform/Workspace.h"

#include <mutex>

namespace kelvara::platform {

namespace {
std::mutex g_workspaceMutex;
std::shared_ptr<Workspace> g_currentWorkspace;
}  // namespace

std::shared_ptr<Workspace> Workspace::current() {
    std::lock_guard lock(g_workspaceMutex);
    return g_currentWorkspace;
}

void Workspace::setCurrent(std::shared_ptr<Workspace> workspace) {
    std::lock_guard lock(g_workspaceMutex);
    g_currentWorkspace = std::move(workspace);
}

}  // namespace kelvara::platform
