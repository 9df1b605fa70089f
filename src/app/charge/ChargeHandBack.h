#pragma once
// The last commands the engine sends before the application exits. Their
// replies arrive on the helper link's thread; each follow-up step must run
// on the main thread, which at quit is blocked waiting for exactly these
// replies. So a step runs either from the main loop (when nobody waits) or
// from waitFor() on the waiting main thread, whichever comes first.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/Executor.h"

namespace kelvara::app {

class ChargeHandBack : public std::enable_shared_from_this<ChargeHandBack> {
public:
    explicit ChargeHandBack(Executor& main) : main_(main) {}
    ChargeHandBack(const ChargeHandBack&) = delete;
    ChargeHandBack& operator=(const ChargeHandBack&) = delete;

    // A hand-back with nothing to send.
    static std::shared_ptr<ChargeHandBack> finished(Executor& main);

    // Runs step once on the main thread. Safe from any thread.
    void schedule(std::function<void()> step);
    // The sequence is over. Safe from any thread.
    void finish();
    bool isFinished() const;

    // Main thread: runs the steps handed back meanwhile until finish() or
    // until bound has passed on the wall; true when finished.
    bool waitFor(Duration bound);

private:
    struct Step {
        std::function<void()> fn;
        bool taken = false;
    };
    void run(const std::shared_ptr<Step>& step);

    Executor& main_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Step>> steps_;
    bool finished_ = false;
};

}  // namespace kelvara::app
