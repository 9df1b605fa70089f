#pragma once
// The simulated Mac's power notifications, each handed to the observer's own
// executor.
#include "platform/SystemEvents.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessSystemEvents final : public SystemEvents {
public:
    explicit InProcessSystemEvents(kelvara::sim::Machine& machine) : machine_(machine) {}
    [[nodiscard]] Subscription observe(Executor& deliverOn, std::function<void(SystemEvent)> fn) override;

private:
    kelvara::sim::Machine& machine_;
};

}  // namespace kelvara::platform::sim
