#pragma once
// The user clients one client of the simulated Mac has open, each handle
// naming the service class it was opened on. Thread-safe.
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "platform/IOKit.h"

namespace kelvara::sim {

class UserClientTable {
public:
    // Handles come from next, which may be shared by several tables so that
    // none repeats another's.
    explicit UserClientTable(std::atomic<platform::io_connect_t>& next) : next_(next) {}

    // The SMC's and the power root domain's are the user clients the machine has.
    static bool hasUserClient(const std::string& serviceClass);

    platform::io_connect_t open(const std::string& serviceClass);
    bool close(platform::io_connect_t handle);
    // kIOReturnNotOpen for an unknown handle, kIOReturnUnsupported for one
    // opened on another class.
    platform::kern_return_t check(platform::io_connect_t handle, const std::string& serviceClass) const;
    std::size_t size() const;

private:
    std::atomic<platform::io_connect_t>& next_;
    mutable std::mutex mutex_;
    std::map<platform::io_connect_t, std::string> open_;
};

}  // namespace kelvara::sim
