/*
 * Under one mutex, whenLanded queues callbacks while a command flies, and land clears the flag and
 * runs the queued callbacks.
 */
#include "app/charge/CommandInFlight.h"

namespace kelvara::app {

void CommandInFlight::takeOff() {
    std::lock_guard lock(mutex_);
    flying_ = true;
}

void CommandInFlight::land() {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(mutex_);
        flying_ = false;
        waiting.swap(waiting_);
    }
    // Run outside the lock, so a callback may call back in.
    for (auto& next : waiting) next();
}

void CommandInFlight::whenLanded(std::function<void()> next) {
    {
        std::lock_guard lock(mutex_);
        if (flying_) {
            waiting_.push_back(std::move(next));
            return;
        }
    }
    next();
}

}  // namespace kelvara::app
