/*
 * Observers live in a shared State under a mutex, each with a name, executor, callback and alive
 * flag. post() delivers only to observers whose name matches exactly, queuing a task that checks
 * the flag when it runs. Cancelling clears the flag and erases the observer through a weak_ptr, so
 * it works after the center is gone. The destructor clears every flag, so queued deliveries are
 * dropped.
 */
#include "platform/sim/InProcessNotificationCenter.h"

#include <vector>

namespace kelvara::platform::sim {

InProcessNotificationCenter::InProcessNotificationCenter() : state_(std::make_shared<State>()) {}

InProcessNotificationCenter::~InProcessNotificationCenter() {
    std::lock_guard lock(state_->mutex);
    for (auto& [id, observer] : state_->observers) observer.alive->store(false);
}

void InProcessNotificationCenter::post(const std::string& name) {
    std::vector<Observer> targets;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& [id, observer] : state_->observers) {
            // Matching is by exact name; a post with no matching observer queues nothing.
            if (observer.name == name) targets.push_back(observer);
        }
    }
    for (auto& target : targets) {
        target.executor->post([fn = target.fn, alive = target.alive, name] {
            // Checked when the task runs, so an observer cancelled after the post still gets
            // nothing.
            if (alive->load()) fn(name);
        });
    }
}

Subscription InProcessNotificationCenter::observe(const std::string& name, Executor& deliverOn,
                                                  std::function<void(const std::string& name)> fn) {
    auto alive = std::make_shared<std::atomic<bool>>(true);
    std::uint64_t id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        state_->observers.emplace(id, Observer{name, &deliverOn, std::move(fn), alive});
    }
    std::weak_ptr<State> weakState = state_;
    return Subscription([weakState, id, alive] {
        // Cleared first, so a delivery already queued for this observer is dropped.
        alive->store(false);
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            state->observers.erase(id);
        }
    });
}

}  // namespace kelvara::platform::sim
