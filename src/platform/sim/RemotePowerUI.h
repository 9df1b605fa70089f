#pragma once
// PowerUI's smart-charge client of the simulated Mac through kelvara-simd:
// the machine holds the native limit and optimised charging, so the helper
// and the application see the same values. Every call is one round trip; a
// lost link comes back through the error out-parameter (or as false where a
// method has none). The class exists only where the machine offers it.
#include <memory>
#include <mutex>

#include "platform/PowerUI.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemotePowerUI final : public PowerUI {
public:
    explicit RemotePowerUI(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    bool loadFramework(const std::string& path) override;
    std::shared_ptr<PowerUIClass> classNamed(const std::string& name) override;

private:
    class Client;
    class Class;

    std::shared_ptr<RemoteLink> link_;
    std::mutex mutex_;
    bool loaded_ = false;
};

}  // namespace kelvara::platform::sim
