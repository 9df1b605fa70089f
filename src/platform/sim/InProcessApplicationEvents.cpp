/*
 * Keeps observers in a shared State under a mutex. post() snapshots them and queues on each
 * observer's executor a task that checks the observer's alive flag when it runs. A Subscription
 * clears its flag and erases its entry through a weak_ptr, so cancelling still works after this
 * object is gone. The destructor clears every flag, so deliveries already queued do not run.
 */
#include "platform/sim/InProcessApplicationEvents.h"

#include <vector>

namespace kelvara::platform::sim {

InProcessApplicationEvents::InProcessApplicationEvents() : state_(std::make_shared<State>()) {}

InProcessApplicationEvents::~InProcessApplicationEvents() {
    std::lock_guard lock(state_->mutex);
    // Deliveries already queued on executors see the flag and are dropped.
    for (auto& [id, observer] : state_->observers) observer.alive->store(false);
}

Subscription InProcessApplicationEvents::observe(Executor& deliverOn, std::function<void(ApplicationEvent)> fn) {
    auto alive = std::make_shared<std::atomic<bool>>(true);
    std::uint64_t id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        state_->observers.emplace(id, Observer{&deliverOn, std::move(fn), alive});
    }
    std::weak_ptr<State> weakState = state_;
    return Subscription([weakState, id, alive] {
        // The flag is cleared before erasing, so a delivery already queued for this observer is
        // dropped too.
        alive->store(false);
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            state->observers.erase(id);
        }
    });
}

void InProcessApplicationEvents::post(ApplicationEvent event) {
    std::vector<Observer> targets;
    {
        std::lock_guard lock(state_->mutex);
        // Copied under the lock so callbacks run without it; observers added or cancelled during
        // delivery do not change this post's targets.
        for (const auto& [id, observer] : state_->observers) targets.push_back(observer);
    }
    for (auto& target : targets) {
        target.executor->post([fn = target.fn, alive = target.alive, event] {
            // Checked when the task runs, so a cancellation between post and run drops the event.
            if (alive->load()) fn(event);
        });
    }
}

}  // namespace kelvara::platform::sim
