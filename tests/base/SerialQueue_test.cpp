/*
 * Checks SerialQueue in its two forms. On its own thread, async blocks run in posting order, sync
 * waits behind them, a nested sync on the queue runs inline, and destruction drains queued work.
 * On a ManualExecutor, nothing runs until the test drives the executor.
 */
#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/ManualExecutor.h"

using namespace kelvara;

TEST(SerialQueue, ThreadQueueRunsBlocksInOrderAndSyncWaitsForEarlierOnes) {
    SerialQueue queue("com.kelvara.test");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) queue.async([&order, i] { order.push_back(i); });
    std::size_t seenBySync = 0;
    // sync is queued behind all 100 async blocks, so it sees every one. order needs no lock
    // because it is only touched on the queue or after sync returns.
    queue.sync([&] { seenBySync = order.size(); });
    EXPECT_EQ(seenBySync, 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(SerialQueue, SyncFromTheQueueItselfRunsInsteadOfDeadlocking) {
    SerialQueue queue("com.kelvara.test");
    bool inner = false;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        // Queued, this would wait on itself; because the queue is current, it runs in place.
        queue.sync([&] { inner = true; });
    });
    EXPECT_TRUE(inner);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DestructionRunsWhatWasAlreadyQueued) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("com.kelvara.test");
        // ran is atomic because the queue's thread writes it while this thread reads it.
        for (int i = 0; i < 10; ++i) queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 10);
}

TEST(SerialQueue, ExecutorBackedQueueRunsOnlyWhenTheTestAdvances) {
    ManualExecutor ex;
    SerialQueue queue("com.kelvara.test", ex);
    int ran = 0;
    queue.async([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    ex.runUntilIdle();
    EXPECT_EQ(ran, 1);
}
