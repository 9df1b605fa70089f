/*
 * Answers sysctl string and integer queries by passing the name straight to the machine.
 */
#pragma once
// sysctl values of the simulated Mac's profile.
#include "platform/SystemInfo.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessSystemInfo final : public SystemInfo {
public:
    // Holds only a reference, so the machine must outlive this object.
    explicit InProcessSystemInfo(kelvara::sim::Machine& machine) : machine_(machine) {}
    std::optional<std::string> stringValue(const std::string& name) override { return machine_.sysctlString(name); }
    std::optional<std::int64_t> intValue(const std::string& name) override { return machine_.sysctlInt(name); }

private:
    kelvara::sim::Machine& machine_;
};

}  // namespace kelvara::platform::sim
