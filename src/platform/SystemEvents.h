#pragma once
// Notifications the system sends about power: power-source changes, sleep
// and wake, the lid. Each observer runs on the executor it names.
#include <functional>

#include "base/Executor.h"
#include "base/Signal.h"

namespace kelvara::platform {

enum class SystemEvent {
    PowerSourceChanged,
    WillSleep,
    DidWake,
    LidClosed,
    LidOpened,
    // The process's low-power state changed (pmset or the power source).
    PowerStateChanged,
    // The wall clock was set or the time zone changed.
    ClockChanged,
};

const char* systemEventName(SystemEvent event);

class SystemEvents {
public:
    virtual ~SystemEvents() = default;
    [[nodiscard]] virtual Subscription observe(Executor& deliverOn, std::function<void(SystemEvent)> fn) = 0;
};

}  // namespace kelvara::platform
