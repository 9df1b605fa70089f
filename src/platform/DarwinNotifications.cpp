/*
 * Keeps the process-wide centre in a mutex-guarded shared pointer, and each reader gets its own
 * copy, so a centre in use outlives a later replacement.
 */
#include "platform/DarwinNotifications.h"

#include <mutex>

namespace kelvara::platform {

namespace {

// Built on first call, so both are ready whenever the first caller arrives.
std::mutex& darwinCenterMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<DarwinNotifications>& darwinCenterStorage() {
    static std::shared_ptr<DarwinNotifications> center;
    return center;
}

}  // namespace

std::shared_ptr<DarwinNotifications> DarwinNotifications::defaultCenter() {
    std::lock_guard lock(darwinCenterMutex());
    return darwinCenterStorage();
}

void DarwinNotifications::setDefaultCenter(std::shared_ptr<DarwinNotifications> center) {
    std::lock_guard lock(darwinCenterMutex());
    darwinCenterStorage() = std::move(center);
}

}  // namespace kelvara::platform
