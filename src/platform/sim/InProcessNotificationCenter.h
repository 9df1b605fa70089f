#pragma once
// Distributed notifications within this process: one hub that delivers every
// post to the matching observers on their executors.
#include <string>

#include "platform/DistributedNotificationCenter.h"
#include "platform/sim/ObserverHub.h"

namespace kelvara::platform::sim {

class InProcessNotificationCenter final : public DistributedNotificationCenter {
public:
    void post(const std::string& name) override { hub_.post(name, name); }
    [[nodiscard]] Subscription observe(const std::string& name, Executor& deliverOn,
                                       std::function<void(const std::string& name)> fn) override {
        return hub_.observe(name, deliverOn, std::move(fn));
    }

private:
    ObserverHub<std::string> hub_;
};

}  // namespace kelvara::platform::sim
