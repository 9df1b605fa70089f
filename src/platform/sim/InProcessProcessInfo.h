#pragma once
// The process's view of the simulated Mac in this process.
#include "platform/ProcessInfo.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessProcessInfo final : public ProcessInfo {
public:
    explicit InProcessProcessInfo(kelvara::sim::Machine& machine) : machine_(machine) {}
    bool isLowPowerModeEnabled() override { return machine_.isLowPowerModeEnabled(); }

private:
    kelvara::sim::Machine& machine_;
};

}  // namespace kelvara::platform::sim
