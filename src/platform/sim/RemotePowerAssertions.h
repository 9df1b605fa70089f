#pragma once
// Power assertions through kelvara-simd: owned by this process (the daemon
// reads the pid from the connection) and taken back when it ends.
#include <memory>

#include "platform/PowerAssertions.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemotePowerAssertions final : public PowerAssertions {
public:
    explicit RemotePowerAssertions(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    kern_return_t createWithName(const std::string& type, int level, const std::string& name,
                                 IOPMAssertionID* id) override;
    kern_return_t release(IOPMAssertionID id) override;
    std::optional<std::map<std::int64_t, PropertyValue>> assertionsByProcess() override;

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
