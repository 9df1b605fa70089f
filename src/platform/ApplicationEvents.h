#pragma once
// The application's own activation: it became the active application, or is
// about to give that up. Sent by the user-interface toolkit, not the machine.
#include <functional>

#include "base/Executor.h"
#include "base/Signal.h"

namespace kelvara::platform {

enum class ApplicationEvent {
    DidBecomeActive,
    WillResignActive,
};

class ApplicationEvents {
public:
    virtual ~ApplicationEvents() = default;
    [[nodiscard]] virtual Subscription observe(Executor& deliverOn, std::function<void(ApplicationEvent)> fn) = 0;
};

}  // namespace kelvara::platform
