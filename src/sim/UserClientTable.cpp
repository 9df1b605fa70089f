/*
 * Tracks the user-client handles open on the simulated machine and maps each one to its service
 * class under a mutex. The handle numbers themselves come from an atomic counter that several
 * tables may share.
 */
#include "sim/UserClientTable.h"

namespace kelvara::sim {

using platform::io_connect_t;

bool UserClientTable::hasUserClient(const std::string& serviceClass) {
    return serviceClass == "AppleSMC" || serviceClass == "IOPMrootDomain";
}

io_connect_t UserClientTable::open(const std::string& serviceClass) {
    // The handle is drawn from the shared atomic before locking, so concurrent opens on any table
    // sharing the counter never get the same value.
    const io_connect_t handle = next_++;
    std::lock_guard lock(mutex_);
    open_[handle] = serviceClass;
    return handle;
}

bool UserClientTable::close(io_connect_t handle) {
    std::lock_guard lock(mutex_);
    return open_.erase(handle) != 0;
}

platform::kern_return_t UserClientTable::check(io_connect_t handle, const std::string& serviceClass) const {
    std::lock_guard lock(mutex_);
    auto it = open_.find(handle);
    if (it == open_.end()) return platform::kIOReturnNotOpen;
    // A handle opened on a different class is reported as unsupported, not as not open.
    return it->second == serviceClass ? platform::kIOReturnSuccess : platform::kIOReturnUnsupported;
}

std::size_t UserClientTable::size() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

}  // namespace kelvara::sim
