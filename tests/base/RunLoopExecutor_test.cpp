#include "base/RunLoopExecutor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <future>
#include <string>
#include <thread>

namespace kelvara {
namespace {

// The times the thread gave up the processor of its own accord: each sleep
// of the loop that ended counts one.
long voluntarySwitches(pid_t tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
    return -1;
}

// Whether the thread sleeps (waits for an event) rather than runs or
// waits for a lock it was handed.
bool asleep(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'S';
}

TEST(RunLoopExecutor, OnlyANewEarliestTaskWakesTheLoopAndCancelledTasksNeverRun) {
    RunLoopExecutor loop;
    std::thread runner([&] { loop.run(); });
    std::promise<pid_t> started;
    bool cancelledRan = false;
    TaskId first = 0;
    // Posted on the loop's own thread: nothing to wake.
    loop.post([&] {
        first = loop.postAfter(seconds(3600), [&] { cancelledRan = true; });
        started.set_value(gettid());
    });
    const pid_t tid = started.get_future().get();
    // Measured from the loop's sleep until the first task's time.
    for (int i = 0; i < 10000 && !asleep(tid); ++i) std::this_thread::yield();
    const long before = voluntarySwitches(tid);
    ASSERT_GE(before, 0);

    // Later than what the loop already waits for: no reason to wake it.
    for (int i = 0; i < 40; ++i) loop.postAfter(seconds(7200 + i), [] {});
    loop.cancel(first);
    std::promise<void> done;
    loop.postAfter(seconds(0.02), [&] { done.set_value(); });
    done.get_future().get();
    const long woken = voluntarySwitches(tid) - before;
    loop.stop();
    runner.join();

    EXPECT_FALSE(cancelledRan);
    // The first post, the cancel, the last post and the loop's own waits:
    // a handful, not one per task posted.
    EXPECT_LT(woken, 10);
}

}  // namespace
}  // namespace kelvara
