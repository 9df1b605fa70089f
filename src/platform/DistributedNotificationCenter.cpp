/*
 * Keeps the process-wide distributed centre in a shared pointer guarded by a mutex, so
 * setDefaultCenter and defaultCenter may run on different threads.
 */
#include "platform/DistributedNotificationCenter.h"

#include <mutex>

namespace kelvara::platform {

namespace {

std::mutex& distributedCenterMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<DistributedNotificationCenter>& distributedCenterStorage() {
    static std::shared_ptr<DistributedNotificationCenter> center;
    return center;
}

}  // namespace

// Copies the pointer under the lock, so the caller's centre outlives a later replacement.
std::shared_ptr<DistributedNotificationCenter> DistributedNotificationCenter::defaultCenter() {
    std::lock_guard lock(distributedCenterMutex());
    return distributedCenterStorage();
}

void DistributedNotificationCenter::setDefaultCenter(std::shared_ptr<DistributedNotificationCenter> center) {
    std::lock_guard lock(distributedCenterMutex());
    distributedCenterStorage() = std::move(center);
}

}  // namespace kelvara::platform
