#pragma once
// Darwin notifications within this process: every post reaches the matching
// registrations on their executors. Registrations can be made to fail, as
// the system's registration can.
#include <atomic>
#include <string>

#include "platform/DarwinNotifications.h"
#include "platform/sim/ObserverHub.h"

namespace kelvara::platform::sim {

class InProcessDarwinNotifications final : public DarwinNotifications {
public:
    std::uint32_t post(const std::string& name) override;
    [[nodiscard]] Registration observe(const std::string& name, Executor& deliverOn,
                                       std::function<void()> fn) override;

    // Later registrations answer this status; kStatusOK lets them succeed.
    void setRegistrationStatus(std::uint32_t status) { registrationStatus_ = status; }
    std::size_t registrationCount(const std::string& name) const { return hub_.count(name); }

private:
    ObserverHub<> hub_;
    std::atomic<std::uint32_t> registrationStatus_{kStatusOK};
};

}  // namespace kelvara::platform::sim
