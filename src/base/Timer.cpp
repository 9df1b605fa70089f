#include "base/Timer.h"

namespace kelvara {

void Timer::start(Duration interval, bool repeats, std::function<void()> fn) {
    stop();
    interval_ = interval;
    repeats_ = repeats;
    fn_ = std::make_shared<std::function<void()>>(std::move(fn));
    schedule();
}

void Timer::stop() {
    if (pending_ != 0) executor_->cancel(pending_);
    pending_ = 0;
    fn_.reset();
}

void Timer::schedule() {
    std::weak_ptr<std::function<void()>> weak = fn_;
    pending_ = executor_->postAfter(interval_, [this, weak] {
        // A stopped or restarted timer has dropped the function this task knew.
        auto fn = weak.lock();
        if (!fn) return;
        pending_ = 0;
        if (repeats_) schedule();
        (*fn)();
    });
}

}  // namespace kelvara
