#pragma once
// Power assertions on a Machine in the same process, owned by the given
// process identifier.
#include <string>

#include "platform/PowerAssertions.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessPowerAssertions final : public PowerAssertions {
public:
    InProcessPowerAssertions(kelvara::sim::Machine& machine, std::int64_t pid, std::string owner)
        : machine_(machine), pid_(pid), owner_(std::move(owner)) {}

    kern_return_t createWithName(const std::string& type, int level, const std::string& name,
                                 IOPMAssertionID* id) override;
    kern_return_t release(IOPMAssertionID id) override;
    std::optional<std::map<std::int64_t, PropertyValue>> assertionsByProcess() override;

    // The machine's per-process list, shared with the daemon's answer.
    static std::map<std::int64_t, PropertyValue> byProcess(const kelvara::sim::Machine& machine);

private:
    kelvara::sim::Machine& machine_;
    std::int64_t pid_;
    std::string owner_;
};

}  // namespace kelvara::platform::sim
