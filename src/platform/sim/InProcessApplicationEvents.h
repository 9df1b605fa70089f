#pragma once
// Application activation within this process: whoever plays the toolkit
// (a test, or a run without a display) posts the events.
#include "platform/ApplicationEvents.h"
#include "platform/sim/ObserverHub.h"

namespace kelvara::platform::sim {

class InProcessApplicationEvents final : public ApplicationEvents {
public:
    [[nodiscard]] Subscription observe(Executor& deliverOn, std::function<void(ApplicationEvent)> fn) override {
        return hub_.observe({}, deliverOn, std::move(fn));
    }
    void post(ApplicationEvent event) { hub_.post({}, event); }

private:
    ObserverHub<ApplicationEvent> hub_;
};

}  // namespace kelvara::platform::sim
