/*
 * Keeps a process-wide pointer to the first gauging monitor. It registers for the override
 * notification on the main executor and runs a repeating poll, and each notification or tick calls
 * refreshState. refreshState only ever clears the two published flags, and only when gauging was
 * marked active. The constructor claims the shared slot only if it is empty, and the destructor
 * empties it only if it still holds this object.
 */
#include "app/model/AppleBatteryGaugingMonitor.h"

#include <atomic>

#include "base/Log.h"

namespace kelvara::app {

namespace {
// Atomic so that shared() can be read from any thread; the compare-exchange keeps the first
// instance and ignores later ones.
std::atomic<AppleBatteryGaugingMonitor*> g_sharedGaugingMonitor{nullptr};
}

AppleBatteryGaugingMonitor::AppleBatteryGaugingMonitor(Executor& main,
                                                       std::shared_ptr<platform::DarwinNotifications> notifications)
    : main_(main), notifications_(std::move(notifications)), pollTimer_(main) {
    AppleBatteryGaugingMonitor* none = nullptr;
    g_sharedGaugingMonitor.compare_exchange_strong(none, this);
}

AppleBatteryGaugingMonitor::~AppleBatteryGaugingMonitor() {
    AppleBatteryGaugingMonitor* self = this;
    g_sharedGaugingMonitor.compare_exchange_strong(self, nullptr);
}

AppleBatteryGaugingMonitor* AppleBatteryGaugingMonitor::shared() { return g_sharedGaugingMonitor.load(); }

void AppleBatteryGaugingMonitor::start() {
    if (!registered_) {
        // Delivered on the main executor rather than a background queue: the
        // published flags belong to the main thread.
        platform::DarwinNotifications::Registration registration{platform::DarwinNotifications::kStatusFailed, {}};
        // With no notification service the registration stays failed, so start() logs and leaves
        // registered_ false for a later start() to retry.
        if (notifications_) {
            registration = notifications_->observe(kOverrideNotification, main_,
                                                   weakCapture(this, lifetime_, [](auto& self) { self.refreshState(); }));
        }
        if (registration.status != platform::DarwinNotifications::kStatusOK) {
            Log::writef("AppleBatteryGauging", "通知注册失败: %d", static_cast<int>(registration.status));
        } else {
            registered_ = true;
            registration_ = std::move(registration.subscription);
        }
    }
    // Restarted on every start(), whether or not registration succeeded, so the poll also runs
    // when no notification can arrive.
    pollTimer_.start(seconds(kPollInterval), true,
                     weakCapture(this, lifetime_, [](auto& self) { self.refreshState(); }));
    refreshState();
}

void AppleBatteryGaugingMonitor::refreshState() {
    // Returns early when the flag is not raised, so nothing is written or logged without a change.
    if (!isGaugingActive.get()) return;
    isGaugingActive = false;
    firstChargePhaseComplete = false;
    Log::write("AppleBatteryGauging", "state changed: 0（校准接管已释放）");
}

}  // namespace kelvara::app
