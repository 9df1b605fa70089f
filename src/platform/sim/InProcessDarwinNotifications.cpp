#include "platform/sim/InProcessDarwinNotifications.h"

#include <vector>

namespace kelvara::platform::sim {

InProcessDarwinNotifications::InProcessDarwinNotifications() : state_(std::make_shared<State>()) {}

InProcessDarwinNotifications::~InProcessDarwinNotifications() {
    std::lock_guard lock(state_->mutex);
    for (auto& [id, observer] : state_->observers) observer.alive->store(false);
}

std::uint32_t InProcessDarwinNotifications::post(const std::string& name) {
    std::vector<Observer> targets;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& [id, observer] : state_->observers) {
            if (observer.name == name) targets.push_back(observer);
        }
    }
    for (auto& target : targets) {
        target.executor->post([fn = target.fn, alive = target.alive] {
            if (alive->load()) fn();
        });
    }
    return kStatusOK;
}

DarwinNotifications::Registration InProcessDarwinNotifications::observe(const std::string& name, Executor& deliverOn,
                                                                        std::function<void()> fn) {
    auto alive = std::make_shared<std::atomic<bool>>(true);
    std::uint64_t id;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->registrationStatus != kStatusOK) return Registration{state_->registrationStatus, {}};
        id = state_->nextId++;
        state_->observers.emplace(id, Observer{name, &deliverOn, std::move(fn), alive});
    }
    std::weak_ptr<State> weakState = state_;
    return Registration{kStatusOK, Subscription([weakState, id, alive] {
                            alive->store(false);
                            if (auto state = weakState.lock()) {
                                std::lock_guard lock(state->mutex);
                                state->observers.erase(id);
                            }
                        })};
}

void InProcessDarwinNotifications::setRegistrationStatus(std::uint32_t status) {
    std::lock_guard lock(state_->mutex);
    state_->registrationStatus = status;
}

std::size_t InProcessDarwinNotifications::registrationCount(const std::string& name) const {
    std::lock_guard lock(state_->mutex);
    std::size_t n = 0;
    for (const auto& [id, observer] : state_->observers) n += observer.name == name ? 1 : 0;
    return n;
}

}  // namespace kelvara::platform::sim
