#pragma once
// The last commands the engine sends before the application exits. Their
// replies arrive on the helper link's thread; each follow-up step must run
// on the main thread, which at quit is blocked waiting for exactly these
// replies. So a step runs either from the main loop (when nobody waits) or
// from waitFor() on the waiting main thread, whichever comes first. A
// hand-back names its parts, so that one that did not finish can say what
// was left undone.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Executor.h"

namespace kelvara::app {

// What a quit hands back to the system, in the order it is sent.
enum class HandBackPart { discharge, charging, lidSleep };

class ChargeHandBack : public std::enable_shared_from_this<ChargeHandBack> {
public:
    explicit ChargeHandBack(Executor& main, std::vector<HandBackPart> parts = {})
        : main_(main), unfinished_(std::move(parts)) {}
    ChargeHandBack(const ChargeHandBack&) = delete;
    ChargeHandBack& operator=(const ChargeHandBack&) = delete;

    // A hand-back with nothing to send.
    static std::shared_ptr<ChargeHandBack> finished(Executor& main);

    // Runs step once on the main thread. Safe from any thread.
    void schedule(std::function<void()> step);
    // The helper answered for one part. Safe from any thread.
    void done(HandBackPart part);
    // The sequence is over. Safe from any thread.
    void finish();
    bool isFinished() const;
    // The parts the helper has not answered for; none once finished.
    std::vector<HandBackPart> unfinished() const;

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
    std::vector<HandBackPart> unfinished_;
    bool finished_ = false;
};

}  // namespace kelvara::app
