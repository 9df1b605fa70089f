#pragma once
// The application's main thread: tasks run on the Qt event loop of the
// thread that created the executor. Posting is safe from any thread.
// One timer, armed for the earliest task, serves every delayed task, so a
// task costs one wake-up and a cancelled one none.
#include <QBasicTimer>
#include <QObject>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "base/Executor.h"

namespace kelvara::ui {

class QtMainExecutor final : public QObject, public Executor {
    Q_OBJECT
public:
    explicit QtMainExecutor(QObject* parent = nullptr);

    TaskId postAfter(Duration delay, std::function<void()> fn) override;
    void cancel(TaskId id) override;
    const Clock& clock() const override { return *clock_; }
    // The Mac's clock in place of the host's; it must outlive the executor.
    // Its monotonic time must be the host's, which the event loop's timers keep.
    void setClock(const Clock& clock) { clock_ = &clock; }
    bool isCurrent() const override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    using Key = std::pair<MonoTime, TaskId>;
    void runDue();
    // Points the timer at the earliest task, or stops it; main thread only.
    void rearm();
    // From another thread: asks the main thread to rearm once.
    void requestRearmLocked();

    mutable std::mutex mutex_;
    std::map<Key, std::function<void()>> tasks_;
    std::map<TaskId, MonoTime> dueOf_;
    TaskId nextId_ = 1;
    bool rearmRequested_ = false;
    const Clock* clock_ = &SystemClock::instance();
    // Main thread only.
    QBasicTimer timer_;
    MonoTime armedFor_{};
};

}  // namespace kelvara::ui
