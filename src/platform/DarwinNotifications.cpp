#include "platform/DarwinNotifications.h"

#include <mutex>

namespace kelvara::platform {

namespace {

std::mutex& centerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<DarwinNotifications>& centerStorage() {
    static std::shared_ptr<DarwinNotifications> center;
    return center;
}

}  // namespace

std::shared_ptr<DarwinNotifications> DarwinNotifications::defaultCenter() {
    std::lock_guard lock(centerMutex());
    return centerStorage();
}

void DarwinNotifications::setDefaultCenter(std::shared_ptr<DarwinNotifications> center) {
    std::lock_guard lock(centerMutex());
    centerStorage() = std::move(center);
}

}  // namespace kelvara::platform
