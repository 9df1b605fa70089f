#pragma once
// System events that a test sends itself: the sleep, wake and power-source
// notifications a service observes.
#include <functional>

#include "platform/SystemEvents.h"

namespace kelvara::app::testing {

class SentSystemEvents final : public platform::SystemEvents {
public:
    Subscription observe(Executor&, std::function<void(platform::SystemEvent)> fn) override {
        observer = std::move(fn);
        return {};
    }
    void send(platform::SystemEvent event) {
        if (observer) observer(event);
    }
    std::function<void(platform::SystemEvent)> observer;
};

}  // namespace kelvara::app::testing
