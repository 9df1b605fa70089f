/*
 * Keeps the process's center in a global guarded by a mutex. current() hands out a shared copy, so
 * holders keep a center alive after setCurrent replaces or clears it.
 */
#include "platform/UserNotifications.h"

#include <mutex>

namespace kelvara::platform {

namespace {
std::mutex g_notificationCenterMutex;
std::shared_ptr<UserNotificationCenter> g_currentNotificationCenter;
}  // namespace

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::current() {
    std::lock_guard lock(g_notificationCenterMutex);
    return g_currentNotificationCenter;
}

void UserNotificationCenter::setCurrent(std::shared_ptr<UserNotificationCenter> center) {
    std::lock_guard lock(g_notificationCenterMutex);
    g_currentNotificationCenter = std::move(center);
}

}  // namespace kelvara::platform
