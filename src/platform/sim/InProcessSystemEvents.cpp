/*
 * Forwards the machine's events to an observer on its chosen executor. The flag is checked before
 * posting and again on the executor.
 */
#include "platform/sim/InProcessSystemEvents.h"

#include <atomic>
#include <memory>

namespace kelvara::platform::sim {

Subscription InProcessSystemEvents::observe(Executor& deliverOn, std::function<void(SystemEvent)> fn) {
    // The flag stops deliveries already posted when the observer leaves.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    auto shared = std::make_shared<std::function<void(SystemEvent)>>(std::move(fn));
    Executor* executor = &deliverOn;
    auto inner = machine_.observe([alive, shared, executor](SystemEvent e) {
        if (!alive->load()) return;
        executor->post([alive, shared, e] {
            if (alive->load()) (*shared)(e);
        });
    });
    // Held through a shared_ptr so the copyable closure can own the machine subscription. Ending
    // it also resets that subscription.
    auto holder = std::make_shared<Subscription>(std::move(inner));
    return Subscription([alive, holder] {
        alive->store(false);
        holder->reset();
    });
}

}  // namespace kelvara::platform::sim
