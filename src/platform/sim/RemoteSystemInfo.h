#pragma once
// sysctl values of the simulated Mac through kelvara-simd.
#include <memory>

#include "platform/SystemInfo.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteSystemInfo final : public SystemInfo {
public:
    explicit RemoteSystemInfo(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    std::optional<std::string> stringValue(const std::string& name) override;
    std::optional<std::int64_t> intValue(const std::string& name) override;

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
