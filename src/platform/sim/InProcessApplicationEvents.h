#pragma once
// Application activation within this process: whoever plays the toolkit
// (a test, or a run without a display) posts the events.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ApplicationEvents.h"

namespace kelvara::platform::sim {

class InProcessApplicationEvents final : public ApplicationEvents {
public:
    InProcessApplicationEvents();
    ~InProcessApplicationEvents() override;

    [[nodiscard]] Subscription observe(Executor& deliverOn, std::function<void(ApplicationEvent)> fn) override;
    void post(ApplicationEvent event);

private:
    struct Observer {
        Executor* executor;
        std::function<void(ApplicationEvent)> fn;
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
