#include "platform/DistributedNotificationCenter.h"

#include <mutex>

namespace kelvara::platform {

namespace {

std::mutex& centerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<DistributedNotificationCenter>& centerStorage() {
    static std::shared_ptr<DistributedNotificationCenter> center;
    return center;
}

}  // namespace

std::shared_ptr<DistributedNotificationCenter> DistributedNotificationCenter::defaultCenter() {
    std::lock_guard lock(centerMutex());
    return centerStorage();
}

void DistributedNotificationCenter::setDefaultCenter(std::shared_ptr<DistributedNotificationCenter> center) {
    std::lock_guard lock(centerMutex());
    centerStorage() = std::move(center);
}

}  // namespace kelvara::platform
