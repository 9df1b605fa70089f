#pragma once
// Sleep and wake messages of the simulated Mac through kelvara-simd: the
// daemon waits for this process's answers as power management would.
#include <memory>

#include "platform/SystemPower.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteSystemPower final : public SystemPower {
public:
    explicit RemoteSystemPower(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    std::unique_ptr<SystemPowerRegistration> registerForSystemPower(Executor& deliverOn, Callback callback) override;

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
