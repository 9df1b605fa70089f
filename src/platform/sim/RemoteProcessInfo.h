#pragma once
// The process's view of the simulated Mac through kelvara-simd. The state is
// asked once and kept until the machine announces a power-state change, so
// the engine's read on every battery status costs no round trip.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/ProcessInfo.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteProcessInfo final : public ProcessInfo {
public:
    explicit RemoteProcessInfo(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    bool isLowPowerModeEnabled() override;
    // Called on SystemEvent::PowerStateChanged: the next read asks again.
    void powerStateChanged();

private:
    std::shared_ptr<RemoteLink> link_;
    std::mutex mutex_;
    std::optional<bool> lowPowerMode_;
};

}  // namespace kelvara::platform::sim
