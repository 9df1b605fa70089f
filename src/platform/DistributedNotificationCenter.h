#pragma once
// Notifications posted by name to every process of the user's session.
// Posting never fails and never waits for the observers.
#include <functional>
#include <memory>
#include <string>

#include "base/Executor.h"
#include "base/Signal.h"

namespace kelvara::platform {

class DistributedNotificationCenter {
public:
    virtual ~DistributedNotificationCenter() = default;

    // Posts name with no object and no user information, for immediate
    // delivery.
    virtual void post(const std::string& name) = 0;
    // fn runs on deliverOn for every later post of name, until the
    // subscription ends.
    [[nodiscard]] virtual Subscription observe(const std::string& name, Executor& deliverOn,
                                               std::function<void(const std::string& name)> fn) = 0;

    // The process-wide centre, installed at start-up; null until then.
    static std::shared_ptr<DistributedNotificationCenter> defaultCenter();
    static void setDefaultCenter(std::shared_ptr<DistributedNotificationCenter> center);
};

}  // namespace kelvara::platform
