#pragma once
// The 5 s tick a settings page refreshes from. It starts with its first
// observer and stops at the first tick nobody observes, or when the page
// that holds it goes away.
#include <functional>

#include "base/Executor.h"
#include "base/Signal.h"
#include "base/Timer.h"

namespace kelvara::app {

class SettingsPageRefreshTimer {
public:
    SettingsPageRefreshTimer(Executor& main, Duration interval) : main_(main), timer_(main), interval_(interval) {}

    [[nodiscard]] Subscription subscribe(std::function<void()> fn) {
        auto subscription = tick_.connect([fn = std::move(fn)] { fn(); });
        if (!timer_.isActive()) {
            timer_.start(interval_, true, [this] {
                if (tick_.size() == 0) {
                    timer_.stop();
                    return;
                }
                tick_.emit();
            });
        }
        return subscription;
    }
    Duration interval() const { return interval_; }
    bool isRunning() const { return timer_.isActive(); }
    // The main thread's executor the tick runs on; pages post their own work there.
    Executor& executor() const { return main_; }

private:
    Executor& main_;
    Signal<> tick_;
    Timer timer_;
    Duration interval_;
};

}  // namespace kelvara::app
