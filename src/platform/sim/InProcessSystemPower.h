#pragma once
// Sleep and wake messages of a Machine in the same process, posted to the
// registrant's executor; nothing runs after the registration ends.
#include <string>

#include "platform/SystemPower.h"
#include "sim/Machine.h"

namespace kelvara::platform::sim {

class InProcessSystemPower final : public SystemPower {
public:
    InProcessSystemPower(kelvara::sim::Machine& machine, std::string label)
        : machine_(machine), label_(std::move(label)) {}

    std::unique_ptr<SystemPowerRegistration> registerForSystemPower(Executor& deliverOn, Callback callback) override;

private:
    kelvara::sim::Machine& machine_;
    std::string label_;
};

}  // namespace kelvara::platform::sim
