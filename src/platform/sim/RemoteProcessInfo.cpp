#include "platform/sim/RemoteProcessInfo.h"

namespace kelvara::platform::sim {

bool RemoteProcessInfo::isLowPowerModeEnabled() {
    {
        std::lock_guard lock(mutex_);
        if (lowPowerMode_) return *lowPowerMode_;
    }
    auto reply = link_->request("pmset.get");
    // Unreadable: off, and the next read asks again.
    auto flag = [&](const char* name) {
        auto it = reply->find(name);
        return it != reply->end() && it->is_boolean() && it->get<bool>();
    };
    if (!reply || !reply->is_object()) return false;
    const bool enabled = flag(flag("onBattery") ? "battery" : "adapter");
    std::lock_guard lock(mutex_);
    lowPowerMode_ = enabled;
    return enabled;
}

void RemoteProcessInfo::powerStateChanged() {
    std::lock_guard lock(mutex_);
    lowPowerMode_.reset();
}

}  // namespace kelvara::platform::sim
