/*
 * Checks that ManualExecutor, whose clock moves only when the test advances it, runs due tasks in
 * time order and skips cancelled ones. It also checks Timer built on top of it, for repeating,
 * replacement from its own callback, and cleanup on destruction.
 */
#include "base/ManualExecutor.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Timer.h"

using namespace kelvara;

TEST(ManualExecutor, RunsTasksInDueOrderAndMovesTheClock) {
    ManualExecutor ex;
    auto start = ex.now();
    std::vector<std::pair<int, double>> ran;
    // Each task records its tag and the seconds elapsed since start when it runs, so order and
    // timing are checked together.
    auto at = [&](int tag) { return [&, tag] { ran.emplace_back(tag, Duration(ex.now() - start).count()); }; };
    ex.postAfter(seconds(2), at(2));
    ex.postAfter(seconds(1), at(1));
    ex.post(at(0));
    auto cancelled = ex.postAfter(seconds(1.5), at(99));
    ex.cancel(cancelled);

    // Advancing 1.5 s runs the immediate task at 0 and the 1 s task at 1. The cancelled 1.5 s task
    // never runs, and the 2 s task is not yet due.
    ex.advance(seconds(1.5));
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], std::make_pair(0, 0.0));
    EXPECT_EQ(ran[1], std::make_pair(1, 1.0));
    EXPECT_DOUBLE_EQ(Duration(ex.now() - start).count(), 1.5);

    // The last task sees the clock at its due time, 2, not at the end of the advance.
    ex.advance(seconds(10));
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[2], std::make_pair(2, 2.0));
}

TEST(ManualExecutor, TasksPostedForNowByATaskRunInTheSameAdvance) {
    ManualExecutor ex;
    int count = 0;
    ex.post([&] {
        ++count;
        ex.post([&] { ++count; });
    });
    // The nested task is posted for now, so runUntilIdle runs it in the same call.
    ex.runUntilIdle();
    EXPECT_EQ(count, 2);
}

TEST(Timer, RepeatsWithoutCatchingUpAndStopsWhenDestroyed) {
    ManualExecutor ex;
    int ticks = 0;
    {
        Timer timer(ex);
        timer.start(seconds(1), true, [&] { ++ticks; });
        // Over 3.5 s a repeating 1 s timer fires at 1, 2 and 3 only.
        ex.advance(seconds(3.5));
        EXPECT_EQ(ticks, 3);
        EXPECT_TRUE(timer.isActive());
    }
    // Destroying the timer left no pending task, so more time adds no ticks.
    ex.advance(seconds(5));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(ex.pendingCount(), 0u);
}

TEST(Timer, RestartFromItsOwnCallbackReplacesTheSchedule) {
    ManualExecutor ex;
    Timer timer(ex);
    std::vector<double> firedAt;
    auto start = ex.now();
    timer.start(seconds(1), true, [&] {
        firedAt.push_back(Duration(ex.now() - start).count());
        if (firedAt.size() == 1) timer.start(seconds(30), true, [&] { firedAt.push_back(Duration(ex.now() - start).count()); });
    });
    // The first tick, at 1 s, restarts the timer with 30 s, so the next fire is at 31 s and the
    // old 1 s schedule never runs again.
    ex.advance(seconds(40));
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_DOUBLE_EQ(firedAt[1], 31.0);
}
