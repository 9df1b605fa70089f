#pragma once
// The application's main thread: tasks run on the Qt event loop of the
// thread that created the executor. Posting is safe from any thread.
#include <QObject>
#include <functional>
#include <map>
#include <mutex>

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
    void setClock(const Clock& clock) { clock_ = &clock; }
    bool isCurrent() const override;

private:
    void run(TaskId id);

    mutable std::mutex mutex_;
    std::map<TaskId, std::function<void()>> tasks_;
    TaskId nextId_ = 1;
    const Clock* clock_ = &SystemClock::instance();
};

}  // namespace kelvara::ui
