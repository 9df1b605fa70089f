#include "app/ui/QtMainExecutor.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kelvara::ui {

QtMainExecutor::QtMainExecutor(QObject* parent) : QObject(parent) {}

TaskId QtMainExecutor::postAfter(Duration delay, std::function<void()> fn) {
    TaskId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        tasks_.emplace(id, std::move(fn));
    }
    // A non-finite or negative delay runs on the next turn.
    const double ms = std::isfinite(delay.count()) ? std::max(0.0, std::ceil(delay.count() * 1000.0)) : 0.0;
    const int interval = int(std::min(ms, double(std::numeric_limits<int>::max())));
    QMetaObject::invokeMethod(
        this, [this, id, interval]() { QTimer::singleShot(interval, Qt::PreciseTimer, this, [this, id]() { run(id); }); },
        Qt::QueuedConnection);
    return id;
}

void QtMainExecutor::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    tasks_.erase(id);
}

bool QtMainExecutor::isCurrent() const { return QThread::currentThread() == thread(); }

void QtMainExecutor::run(TaskId id) {
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        auto it = tasks_.find(id);
        if (it == tasks_.end()) return;
        fn = std::move(it->second);
        tasks_.erase(it);
    }
    fn();
}

}  // namespace kelvara::ui
