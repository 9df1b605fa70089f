#include "platform/UserNotifications.h"

#include <mutex>

namespace kelvara::platform {

namespace {
std::mutex g_mutex;
std::shared_ptr<UserNotificationCenter> g_current;
}  // namespace

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::current() {
    std::lock_guard lock(g_mutex);
    return g_current;
}

void UserNotificationCenter::setCurrent(std::shared_ptr<UserNotificationCenter> center) {
    std::lock_guard lock(g_mutex);
    g_current = std::move(center);
}

}  // namespace kelvara::platform
