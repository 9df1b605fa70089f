#pragma once
// Distributed notifications within this process: one hub that delivers every
// post to the matching observers on their executors.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/DistributedNotificationCenter.h"

namespace kelvara::platform::sim {

class InProcessNotificationCenter final : public DistributedNotificationCenter {
public:
    InProcessNotificationCenter();
    ~InProcessNotificationCenter() override;

    void post(const std::string& name) override;
    [[nodiscard]] Subscription observe(const std::string& name, Executor& deliverOn,
                                       std::function<void(const std::string& name)> fn) override;

private:
    struct Observer {
        std::string name;
        Executor* executor;
        std::function<void(const std::string&)> fn;
        // Cleared when the subscription ends, so queued deliveries drop.
        std::shared_ptr<std::atomic<bool>> alive;
    };
    struct State {
        std::mutex mutex;
        std::map<std::uint64_t, Observer> observers;
        std::uint64_t nextId = 1;
    };
    std::shared_ptr<State> state_;
};

}  // namespace kelvara::platform::sim
