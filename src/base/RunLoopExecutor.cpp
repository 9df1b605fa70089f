#include "base/RunLoopExecutor.h"

namespace kelvara {

TaskId RunLoopExecutor::postAfter(Duration delay, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (delay < Duration::zero()) delay = Duration::zero();
    TaskId id = nextId_++;
    auto due = clock().monoNow() + std::chrono::duration_cast<MonoTime::duration>(delay);
    tasks_.emplace(std::make_pair(due, id), std::move(fn));
    wake_.notify_one();
    return id;
}

void RunLoopExecutor::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (it->first.second == id) {
            tasks_.erase(it);
            return;
        }
    }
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
        if (due > clock().monoNow()) {
            wake_.wait_until(lock, due);
            continue;
        }
        auto fn = std::move(tasks_.begin()->second);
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
