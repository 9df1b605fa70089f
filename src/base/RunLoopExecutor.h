#pragma once
// The plain main loop of the helper and the simulator: run() serves tasks on
// the calling thread until stop().
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "base/Executor.h"

namespace kelvara {

class RunLoopExecutor final : public Executor {
public:
    TaskId postAfter(Duration delay, std::function<void()> fn) override;
    void cancel(TaskId id) override;
    const Clock& clock() const override { return SystemClock::instance(); }
    bool isCurrent() const override;

    void run();
    // Safe from any thread, and from a task; run() returns after that task.
    void stop();

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::pair<MonoTime, TaskId>, std::function<void()>> tasks_;
    std::map<TaskId, MonoTime> dueOf_;
    TaskId nextId_ = 1;
    bool stopping_ = false;
    std::thread::id runner_;
};

}  // namespace kelvara
