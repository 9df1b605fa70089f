#pragma once
// Keeps a forced discharge tied to the client that asked for it. When that
// client's connection closes and no client comes back within the grace,
// the discharge is ended: its owner is gone (killed, crashed), and nobody
// would stop it before the battery runs flat. A client that comes back in
// time takes the discharge over. Safe from any thread; the end runs on the
// timers' executor.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "base/Executor.h"

namespace kelvara::helper {

class DischargeOwnerWatch {
public:
    using ClientId = std::uint64_t;
    static constexpr double kGrace = 30.0;

    // endDischarge runs on timers when the grace passes. timers must outlive
    // the watch, which is destroyed on their thread or once they stopped.
    DischargeOwnerWatch(Executor& timers, std::function<void()> endDischarge, Duration grace = seconds(kGrace));
    ~DischargeOwnerWatch();
    DischargeOwnerWatch(const DischargeOwnerWatch&) = delete;
    DischargeOwnerWatch& operator=(const DischargeOwnerWatch&) = delete;

    // An admitted client; one waiting for the grace to pass stops it and
    // owns the discharge from now on.
    ClientId clientAdmitted();
    // The client's discharge request succeeded.
    void dischargeStartedBy(ClientId client);
    void clientClosed(ClientId client);

private:
    void cancelGraceLocked();

    Executor& timers_;
    const std::function<void()> endDischarge_;
    const Duration grace_;
    std::mutex mutex_;
    ClientId nextClient_ = 1;
    std::optional<ClientId> owner_;
    std::optional<TaskId> graceTimer_;
    // Tells a grace task that was cancelled while already running from the
    // one now waiting.
    std::uint64_t generation_ = 0;
};

}  // namespace kelvara::helper
