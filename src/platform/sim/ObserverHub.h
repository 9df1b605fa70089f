/*
 * Keeps named observers in a map inside one shared State, each with its executor, callback and
 * alive flag. Subscriptions hold only a weak pointer to State. Ending one after the hub is gone
 * therefore just clears its flag.
 */
#pragma once
// Observers that each take a post on their own executor, registered under a
// name (empty where there is only one kind of post). A delivery still queued
// when its observer leaves, or when the hub ends, is dropped. Thread-safe.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "base/Executor.h"
#include "base/Signal.h"

namespace kelvara::platform::sim {

template <class... Args>
class ObserverHub {
public:
    using Fn = std::function<void(Args...)>;

    ObserverHub() : state_(std::make_shared<State>()) {}
    ~ObserverHub() {
        std::lock_guard lock(state_->mutex);
        // Queued deliveries hold their own callback and flag, not the State, so clearing the flags
        // is what stops them.
        for (auto& [id, observer] : state_->observers) observer.alive->store(false);
    }
    ObserverHub(const ObserverHub&) = delete;
    ObserverHub& operator=(const ObserverHub&) = delete;

    [[nodiscard]] Subscription observe(const std::string& name, Executor& deliverOn, Fn fn) {
        auto alive = std::make_shared<std::atomic<bool>>(true);
        std::uint64_t id;
        {
            std::lock_guard lock(state_->mutex);
            // Ids start at 1 and only increase, so an unsubscribe arriving late cannot erase a
            // newer observer.
            id = state_->nextId++;
            state_->observers.emplace(id, Observer{name, &deliverOn, std::make_shared<Fn>(std::move(fn)), alive});
        }
        std::weak_ptr<State> weakState = state_;
        return Subscription([weakState, id, alive] {
            alive->store(false);
            if (auto state = weakState.lock()) {
                std::lock_guard lock(state->mutex);
                state->observers.erase(id);
            }
        });
    }

    void post(const std::string& name, Args... args) {
        // Matches are copied under the lock and posted after it is released. An executor that runs
        // tasks inline can therefore subscribe or unsubscribe from a callback without deadlocking
        // on the mutex.
        std::vector<Observer> targets;
        {
            std::lock_guard lock(state_->mutex);
            for (const auto& [id, observer] : state_->observers) {
                if (observer.name == name) targets.push_back(observer);
            }
        }
        for (auto& target : targets) {
            // Arguments are copied into the tuple, so references passed to post need not outlive
            // the delivery.
            target.executor->post([fn = target.fn, alive = target.alive, values = std::make_tuple(args...)] {
                if (alive->load()) std::apply(*fn, values);
            });
        }
    }

    std::size_t count(const std::string& name) const {
        std::lock_guard lock(state_->mutex);
        std::size_t n = 0;
        // Names match exactly, so observers registered under the empty name count only for
        // count("").
        for (const auto& [id, observer] : state_->observers) n += observer.name == name ? 1 : 0;
        return n;
    }
    bool empty() const {
        std::lock_guard lock(state_->mutex);
        return state_->observers.empty();
    }

private:
    struct Observer {
        std::string name;
        Executor* executor;
        std::shared_ptr<Fn> fn;
        // Cleared when the subscription ends, so queued deliveries drop.
        std::shared_ptr<std::atomic<bool>> alive;
    };
    struct State {
        mutable std::mutex mutex;
        std::map<std::uint64_t, Observer> observers;
        std::uint64_t nextId = 1;
    };
    std::shared_ptr<State> state_;
};

}  // namespace kelvara::platform::sim
