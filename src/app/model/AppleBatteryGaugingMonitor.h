#pragma once
// Watches for the system's own battery calibration (gauging), announced by
// its charging-to-full override notification, so that charge control can
// stand aside while it runs. No detection exists yet: a refresh only lowers
// a raised flag, so charge control is never suspended by this watcher.
#include <memory>

#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/Signal.h"
#include "base/Timer.h"
#include "platform/DarwinNotifications.h"

namespace kelvara::app {

class AppleBatteryGaugingMonitor {
public:
    static constexpr const char* kOverrideNotification = "com.apple.system.powersources.chargingtofulloverride";
    static constexpr double kPollInterval = 3.0;

    // notifications may be null: registration then fails and is retried by
    // the next start().
    AppleBatteryGaugingMonitor(Executor& main, std::shared_ptr<platform::DarwinNotifications> notifications);
    ~AppleBatteryGaugingMonitor();
    AppleBatteryGaugingMonitor(const AppleBatteryGaugingMonitor&) = delete;
    AppleBatteryGaugingMonitor& operator=(const AppleBatteryGaugingMonitor&) = delete;

    // The first watcher made in this process, null before and after it.
    static AppleBatteryGaugingMonitor* shared();

    // Registers for the notification unless already registered, restarts
    // the 3 s poll and refreshes at once. Main thread.
    void start();
    void refreshState();

    bool isRegistered() const { return registered_; }

    Published<bool> isGaugingActive{false};
    Published<bool> firstChargePhaseComplete{false};

private:
    Executor& main_;
    std::shared_ptr<platform::DarwinNotifications> notifications_;
    bool registered_ = false;
    Subscription registration_;
    Timer pollTimer_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
