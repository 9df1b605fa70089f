#include "platform/Workspace.h"

#include <mutex>

namespace kelvara::platform {

namespace {
std::mutex g_mutex;
std::shared_ptr<Workspace> g_current;
}  // namespace

std::shared_ptr<Workspace> Workspace::current() {
    std::lock_guard lock(g_mutex);
    return g_current;
}

void Workspace::setCurrent(std::shared_ptr<Workspace> workspace) {
    std::lock_guard lock(g_mutex);
    g_current = std::move(workspace);
}

}  // namespace kelvara::platform
