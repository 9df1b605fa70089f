/*
 * Runs blocks either on a worker thread, started by the one-label constructor, or by posting each
 * block to an executor. The worker takes blocks from blocks_ under mutex_ and runs each with the
 * lock released. The destructor sets stopping_, wakes the worker and joins it.
 */
#include "base/SerialQueue.h"

#include <future>

namespace kelvara {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    worker_ = std::thread([this] { work(); });
}

SerialQueue::SerialQueue(std::string label, Executor& executor)
    : label_(std::move(label)), executor_(&executor) {}

SerialQueue::~SerialQueue() {
    // An executor-backed queue never started a worker thread, so there is nothing to stop or join.
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    worker_.join();
}

void SerialQueue::async(std::function<void()> fn) {
    if (executor_) {
        executor_->post(std::move(fn));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(fn));
    }
    cv_.notify_one();
}

void SerialQueue::sync(const std::function<void()>& fn) {
    if (executor_ || isCurrent()) {
        fn();
        return;
    }
    std::promise<void> done;
    // The block captures fn and done by reference, which holds only because this call waits until
    // done is set.
    async([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

bool SerialQueue::isCurrent() const {
    if (executor_) return executor_->isCurrent();
    return std::this_thread::get_id() == worker_.get_id();
}

void SerialQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return stopping_ || !blocks_.empty(); });
        // Drain what was queued before the queue goes away.
        if (blocks_.empty()) return;
        auto fn = std::move(blocks_.front());
        blocks_.pop_front();
        lock.unlock();
        fn();
        lock.lock();
    }
}

}  // namespace kelvara
