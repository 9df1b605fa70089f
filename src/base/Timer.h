#pragma once
// A run-loop timer on an Executor: one-shot or repeating, invalidated by its
// owner or when it is destroyed.
#include <functional>
#include <memory>

#include "base/Executor.h"

namespace kelvara {

class Timer {
public:
    explicit Timer(Executor& executor) : executor_(&executor) {}
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Replaces any earlier schedule. A repeating timer fires every interval
    // after the start, never catching up on missed ticks.
    void start(Duration interval, bool repeats, std::function<void()> fn);
    void stop();
    bool isActive() const { return pending_ != 0; }
    Duration interval() const { return interval_; }

private:
    void schedule();

    Executor* executor_;
    Duration interval_{};
    bool repeats_ = false;
    std::shared_ptr<std::function<void()>> fn_;
    TaskId pending_ = 0;
};

}  // namespace kelvara
