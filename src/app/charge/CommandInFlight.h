#pragma once
// The one helper command in flight, as the link's thread sees it. Its reply
// may land while the main thread is blocked waiting for it (at quit), so
// whoever waits is told on the landing thread, not through the main loop.
#include <functional>
#include <mutex>
#include <vector>

namespace kelvara::app {

class CommandInFlight {
public:
    // Main thread: a command leaves.
    void takeOff();
    // Any thread: its reply arrived, or the call failed or timed out.
    void land();
    // Runs next once nothing is in flight: at once when nothing is, else on
    // the thread the reply lands on.
    void whenLanded(std::function<void()> next);

private:
    std::mutex mutex_;
    bool flying_ = false;
    std::vector<std::function<void()>> waiting_;
};

}  // namespace kelvara::app
