/*
 * Queues steps for the main loop, while another thread blocked in waitFor may take and run them
 * itself. Each step is shared by the list and the posted callback and runs once, by whichever
 * takes it first. done crosses parts off, and finish clears them all and wakes any waiter.
 */
#include "app/charge/ChargeHandBack.h"

#include <algorithm>
#include <chrono>

namespace kelvara::app {

std::shared_ptr<ChargeHandBack> ChargeHandBack::finished(Executor& main) {
    auto handBack = std::make_shared<ChargeHandBack>(main);
    // Already finished, with no parts outstanding.
    handBack->finish();
    return handBack;
}

void ChargeHandBack::schedule(std::function<void()> step) {
    auto entry = std::make_shared<Step>(Step{std::move(step), false});
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(entry);
    }
    changed_.notify_all();
    // shared_from_this needs the object owned by a shared_ptr and keeps it alive until the posted
    // call runs.
    main_.post([self = shared_from_this(), entry] { self->run(entry); });
}

void ChargeHandBack::run(const std::shared_ptr<Step>& step) {
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        // The taken flag, set under the lock, decides which of the two paths runs the step.
        if (step->taken) return;
        step->taken = true;
        std::erase(steps_, step);
        // The other copy of the step (queued on the main loop) must not keep
        // what the step holds alive.
        fn = std::move(step->fn);
        step->fn = nullptr;
    }
    // Called outside the lock, so the step may itself schedule, call done or finish.
    fn();
}

void ChargeHandBack::done(HandBackPart part) {
    std::lock_guard lock(mutex_);
    std::erase(unfinished_, part);
}

void ChargeHandBack::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        unfinished_.clear();
    }
    changed_.notify_all();
}

bool ChargeHandBack::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::vector<HandBackPart> ChargeHandBack::unfinished() const {
    std::lock_guard lock(mutex_);
    return unfinished_;
}

bool ChargeHandBack::waitFor(Duration bound) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(bound);
    std::unique_lock lock(mutex_);
    while (true) {
        if (!steps_.empty()) {
            auto step = steps_.front();
            lock.unlock();
            run(step);
            lock.lock();
            continue;
        }
        if (finished_) return true;
        // On timeout the finished flag is returned unless a step arrived at that moment, which is
        // run first; a spurious wake just loops.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && steps_.empty()) return finished_;
    }
}

}  // namespace kelvara::app
