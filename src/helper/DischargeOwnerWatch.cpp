/*
 * Tracks which client owns a discharge. When that client closes, it posts a grace task that calls
 * endDischarge unless ownership is claimed first. Every field is guarded by mutex_. Each grace
 * task carries the generation current when it was posted, so a task that runs after being
 * cancelled or replaced does nothing.
 */
#include "helper/DischargeOwnerWatch.h"

namespace kelvara::helper {

DischargeOwnerWatch::DischargeOwnerWatch(Executor& timers, std::function<void()> endDischarge, Duration grace)
    : timers_(timers), endDischarge_(std::move(endDischarge)), grace_(grace) {}

DischargeOwnerWatch::~DischargeOwnerWatch() {
    std::lock_guard lock(mutex_);
    cancelGraceLocked();
}

DischargeOwnerWatch::ClientId DischargeOwnerWatch::clientAdmitted() {
    std::lock_guard lock(mutex_);
    const ClientId client = nextClient_++;
    // While a grace period runs, the next admitted client becomes the owner and the discharge goes
    // on.
    if (graceTimer_) {
        cancelGraceLocked();
        owner_ = client;
    }
    return client;
}

void DischargeOwnerWatch::dischargeStartedBy(ClientId client) {
    std::lock_guard lock(mutex_);
    cancelGraceLocked();
    owner_ = client;
}

void DischargeOwnerWatch::clientClosed(ClientId client) {
    std::lock_guard lock(mutex_);
    if (owner_ != client) return;
    owner_.reset();
    cancelGraceLocked();
    const std::uint64_t generation = ++generation_;
    graceTimer_ = timers_.postAfter(grace_, [this, generation] {
        {
            std::lock_guard lock(mutex_);
            // A cancel can come too late for a task already under way; the null timer or changed
            // generation catches that.
            if (!graceTimer_ || generation != generation_) return;
            graceTimer_.reset();
        }
        // Called outside the lock, so endDischarge can call back into this object without
        // deadlocking.
        endDischarge_();
    });
}

void DischargeOwnerWatch::cancelGraceLocked() {
    if (graceTimer_) timers_.cancel(*graceTimer_);
    graceTimer_.reset();
}

}  // namespace kelvara::helper
