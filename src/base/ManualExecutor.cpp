/*
 * Holds tasks in a map keyed by due time then id, so tasks due at the same time run in posting
 * order. advance and runUntilIdle drain them one at a time through runOneDueBy, which moves the
 * virtual clock to each task's due time.
 */
#include "base/ManualExecutor.h"

namespace kelvara {

ManualExecutor::ManualExecutor() : owner_(std::this_thread::get_id()) {}

TaskId ManualExecutor::postAfter(Duration delay, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (delay < Duration::zero()) delay = Duration::zero();
    TaskId id = nextId_++;
    auto due = clock_.monoNow() + std::chrono::duration_cast<MonoTime::duration>(delay);
    tasks_.emplace(std::make_pair(due, id), std::move(fn));
    return id;
}

void ManualExecutor::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    // A linear scan, because the map is keyed by due time, not id; an unknown id does nothing.
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (it->first.second == id) {
            tasks_.erase(it);
            return;
        }
    }
}

bool ManualExecutor::isCurrent() const { return std::this_thread::get_id() == owner_; }

bool ManualExecutor::runOneDueBy(MonoTime limit) {
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty() || tasks_.begin()->first.first > limit) return false;
        auto it = tasks_.begin();
        // An overdue task runs at the current time; the clock never moves backward.
        if (it->first.first > clock_.monoNow()) clock_.advance(it->first.first - clock_.monoNow());
        fn = std::move(it->second);
        tasks_.erase(it);
    }
    // Runs outside the lock, so a task can post or cancel without deadlocking on mutex_.
    fn();
    return true;
}

void ManualExecutor::advance(Duration d) {
    MonoTime limit = clock_.monoNow() + std::chrono::duration_cast<MonoTime::duration>(d);
    while (runOneDueBy(limit)) {
    }
    if (clock_.monoNow() < limit) clock_.advance(limit - clock_.monoNow());
}

void ManualExecutor::runUntilIdle() {
    while (runOneDueBy(clock_.monoNow())) {
    }
}

std::size_t ManualExecutor::pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace kelvara
