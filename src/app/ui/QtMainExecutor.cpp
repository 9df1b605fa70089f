#include "app/ui/QtMainExecutor.h"

#include <QThread>
#include <QTimerEvent>
#include <cmath>
#include <limits>

namespace kelvara::ui {

QtMainExecutor::QtMainExecutor(QObject* parent) : QObject(parent) {}

TaskId QtMainExecutor::postAfter(Duration delay, std::function<void()> fn) {
    // A non-finite or negative delay runs on the next turn.
    if (!std::isfinite(delay.count()) || delay < Duration::zero()) delay = Duration::zero();
    // Beyond any run of the program, and within the clock's range.
    if (delay > seconds(1e9)) delay = seconds(1e9);
    TaskId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        const MonoTime due = clock_->monoNow() + std::chrono::duration_cast<MonoTime::duration>(delay);
        tasks_.emplace(Key{due, id}, std::move(fn));
        dueOf_.emplace(id, due);
        if (!isCurrent()) {
            requestRearmLocked();
            return id;
        }
    }
    rearm();
    return id;
}

void QtMainExecutor::cancel(TaskId id) {
    {
        std::lock_guard lock(mutex_);
        auto due = dueOf_.find(id);
        if (due == dueOf_.end()) return;
        const Key key{due->second, id};
        const bool wasFirst = tasks_.begin()->first == key;
        tasks_.erase(key);
        dueOf_.erase(due);
        if (!wasFirst) return;
        if (!isCurrent()) {
            requestRearmLocked();
            return;
        }
    }
    rearm();
}

bool QtMainExecutor::isCurrent() const { return QThread::currentThread() == thread(); }

void QtMainExecutor::requestRearmLocked() {
    if (rearmRequested_) return;
    rearmRequested_ = true;
    // Runs what is already due right away rather than through a zero timer.
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                std::lock_guard lock(mutex_);
                rearmRequested_ = false;
            }
            runDue();
        },
        Qt::QueuedConnection);
}

void QtMainExecutor::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The event loop's timers repeat; this one is armed afresh for what is left.
    timer_.stop();
    runDue();
}

void QtMainExecutor::runDue() {
    // Only what is due now and was posted before this turn: a task that posts
    // for now again waits for the next turn of the loop instead of starving it.
    const MonoTime now = clock_->monoNow();
    TaskId last;
    {
        std::lock_guard lock(mutex_);
        last = nextId_ - 1;
    }
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            auto it = tasks_.begin();
            while (it != tasks_.end() && it->first.first <= now && it->first.second > last) ++it;
            if (it == tasks_.end() || it->first.first > now) break;
            fn = std::move(it->second);
            dueOf_.erase(it->first.second);
            tasks_.erase(it);
        }
        // Armed for the rest before the task runs, so a task that spins a
        // nested event loop still lets the others run.
        rearm();
        fn();
    }
    rearm();
}

void QtMainExecutor::rearm() {
    MonoTime earliest;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
            timer_.stop();
            return;
        }
        earliest = tasks_.begin()->first.first;
    }
    if (timer_.isActive() && armedFor_ == earliest) return;
    // A wait beyond the timer's range ends early and is armed again.
    const double ms = std::ceil(Duration(earliest - clock_->monoNow()).count() * 1000.0);
    const int interval = ms <= 0 ? 0 : int(std::min(ms, double(std::numeric_limits<int>::max())));
    timer_.start(interval, Qt::PreciseTimer, this);
    armedFor_ = earliest;
}

}  // namespace kelvara::ui
