#pragma once
// Darwin notifications within this process: every post reaches the matching
// registrations on their executors. Registrations can be made to fail, as
// the system's registration can.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/DarwinNotifications.h"

namespace kelvara::platform::sim {

class InProcessDarwinNotifications final : public DarwinNotifications {
public:
    InProcessDarwinNotifications();
    ~InProcessDarwinNotifications() override;

    std::uint32_t post(const std::string& name) override;
    [[nodiscard]] Registration observe(const std::string& name, Executor& deliverOn,
                                       std::function<void()> fn) override;

    // Later registrations answer this status; kStatusOK lets them succeed.
    void setRegistrationStatus(std::uint32_t status);
    std::size_t registrationCount(const std::string& name) const;

private:
    struct Observer {
        std::string name;
        Executor* executor;
        std::function<void()> fn;
        // Cleared when the registration ends, so queued deliveries drop.
        std::shared_ptr<std::atomic<bool>> alive;
    };
    struct State {
        mutable std::mutex mutex;
        std::map<std::uint64_t, Observer> observers;
        std::uint64_t nextId = 1;
        std::uint32_t registrationStatus = kStatusOK;
    };
    std::shared_ptr<State> state_;
};

}  // namespace kelvara::platform::sim
