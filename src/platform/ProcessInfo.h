#pragma once
// What the system tells this process about itself: whether low-power mode
// is on (the setting of the power source in use). A change is announced as
// SystemEvent::PowerStateChanged.
namespace kelvara::platform {

class ProcessInfo {
public:
    virtual ~ProcessInfo() = default;
    virtual bool isLowPowerModeEnabled() = 0;
};

}  // namespace kelvara::platform
