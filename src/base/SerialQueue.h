#pragma once
// A labelled serial queue: blocks run one at a time, in the order queued.
// Normally backed by a worker thread of its own; tests back it with an
// Executor so that everything runs in virtual time on one thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/Executor.h"

namespace kelvara {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    SerialQueue(std::string label, Executor& executor);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> fn);
    // Waits for every earlier block, then runs fn. Called on the queue
    // itself (or on an executor-backed queue) it runs fn at once instead
    // of deadlocking.
    void sync(const std::function<void()>& fn);
    bool isCurrent() const;

private:
    void work();

    std::string label_;
    Executor* executor_ = nullptr;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> blocks_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace kelvara
