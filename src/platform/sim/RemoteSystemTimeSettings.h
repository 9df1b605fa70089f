#pragma once
// The simulated Mac's time zone and wall clock, asked of kelvara-simd.
#include <memory>

#include "platform/SystemTimeSettings.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteSystemTimeSettings final : public SystemTimeSettings {
public:
    explicit RemoteSystemTimeSettings(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}
    std::optional<State> read() override;

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
