/*
 * Serves delayed tasks on the thread that calls run(). tasks_ is ordered by due time and then by
 * id, so tasks due at the same time run in posting order. dueOf_ maps each id to its due time so
 * cancel can rebuild the key. Both maps change only under mutex_, and each task runs with the lock
 * released, so a task may post, cancel or stop.
 */
#include "base/RunLoopExecutor.h"

namespace kelvara {

TaskId RunLoopExecutor::postAfter(Duration delay, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    // A negative delay is treated as zero, so the task is due at once.
    if (delay < Duration::zero()) delay = Duration::zero();
    TaskId id = nextId_++;
    auto due = clock().monoNow() + std::chrono::duration_cast<MonoTime::duration>(delay);
    auto it = tasks_.emplace(std::make_pair(due, id), std::move(fn)).first;
    dueOf_.emplace(id, due);
    // The loop sleeps until its earliest task: only a new earliest, posted
    // from another thread, is worth waking it for.
    if (it == tasks_.begin() && runner_ != std::this_thread::get_id()) wake_.notify_one();
    return id;
}

void RunLoopExecutor::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    auto due = dueOf_.find(id);
    if (due == dueOf_.end()) return;
    const auto key = std::make_pair(due->second, id);
    const bool wasFirst = tasks_.begin()->first == key;
    tasks_.erase(key);
    dueOf_.erase(due);
    // The loop would otherwise wake at the cancelled task's time for nothing.
    if (wasFirst && runner_ != std::this_thread::get_id()) wake_.notify_one();
}

bool RunLoopExecutor::isCurrent() const {
    std::lock_guard lock(mutex_);
    return runner_ == std::this_thread::get_id();
}

void RunLoopExecutor::run() {
    std::unique_lock lock(mutex_);
    runner_ = std::this_thread::get_id();
    stopping_ = false;
    while (!stopping_) {
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto due = tasks_.begin()->first.first;
        // An early or spurious wake just loops and checks the earliest task again, which may have
        // changed meanwhile.
        if (due > clock().monoNow()) {
            wake_.wait_until(lock, due);
            continue;
        }
        auto fn = std::move(tasks_.begin()->second);
        // The task leaves both maps before it runs, so cancelling its own id from inside it does
        // nothing.
        dueOf_.erase(tasks_.begin()->first.second);
        tasks_.erase(tasks_.begin());
        lock.unlock();
        fn();
        lock.lock();
    }
    runner_ = {};
}

void RunLoopExecutor::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
}

}  // namespace kelvara
