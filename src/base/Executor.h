#pragma once
// Where work runs: every timer and every hand-back to a thread goes through an
// Executor, so tests can drive time instead of sleeping.
#include <cstdint>
#include <functional>

#include "base/Clock.h"

namespace kelvara {

using TaskId = std::uint64_t;

class Executor {
public:
    virtual ~Executor() = default;

    TaskId post(std::function<void()> fn) { return postAfter(Duration::zero(), std::move(fn)); }
    // Runs fn once the delay has passed on this executor's monotonic clock.
    virtual TaskId postAfter(Duration delay, std::function<void()> fn) = 0;
    // Cancelling a task that already ran, or an unknown id, does nothing.
    virtual void cancel(TaskId id) = 0;
    virtual const Clock& clock() const = 0;
    // True on the thread that runs this executor's tasks.
    virtual bool isCurrent() const = 0;

    MonoTime now() const { return clock().monoNow(); }
    WallTime wallNow() const { return clock().wallNow(); }
};

}  // namespace kelvara
