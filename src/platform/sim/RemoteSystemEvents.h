#pragma once
// Power-source, sleep, wake and lid notifications of the simulated Mac,
// streamed by kelvara-simd and posted to each observer's executor.
#include <memory>

#include "platform/SystemEvents.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteSystemEvents final : public SystemEvents {
public:
    explicit RemoteSystemEvents(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    [[nodiscard]] Subscription observe(Executor& deliverOn, std::function<void(SystemEvent)> fn) override {
        return link_->observe(deliverOn, std::move(fn));
    }

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
