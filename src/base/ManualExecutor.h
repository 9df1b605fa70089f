#pragma once
// Virtual-time executor for tests: nothing runs until the test advances time,
// and then tasks run in due order on the caller's thread.
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "base/Executor.h"

namespace kelvara {

class ManualExecutor final : public Executor {
public:
    ManualExecutor();

    TaskId postAfter(Duration delay, std::function<void()> fn) override;
    void cancel(TaskId id) override;
    const Clock& clock() const override { return clock_; }
    ManualClock& manualClock() { return clock_; }
    bool isCurrent() const override;

    // Runs every task that falls due within d, moving the clock to each
    // task's due time; the clock ends exactly d later.
    void advance(Duration d);
    // Runs what is due now, including what those tasks post for now.
    void runUntilIdle();
    std::size_t pendingCount() const;

private:
    bool runOneDueBy(MonoTime limit);

    ManualClock clock_;
    mutable std::mutex mutex_;
    std::map<std::pair<MonoTime, TaskId>, std::function<void()>> tasks_;
    TaskId nextId_ = 1;
    std::thread::id owner_;
};

}  // namespace kelvara
