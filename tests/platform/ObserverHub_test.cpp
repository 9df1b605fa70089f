/*
 * Tests ObserverHub, which keeps observers by name and serves each post to every observer of that
 * name. Each delivery is queued on the executor that observer registered with, not run at once.
 * observe returns a handle whose reset unsubscribes. A post already queued is dropped if that
 * observer leaves or the hub is destroyed before the executor runs it.
 */
#include "platform/sim/ObserverHub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ManualExecutor.h"

using namespace kelvara;
using kelvara::platform::sim::ObserverHub;

namespace {

using Seen = std::vector<std::pair<std::string, int>>;

}  // namespace

TEST(ObserverHub, PostsReachTheObserversOfTheirNameOnTheirExecutor) {
    ManualExecutor first;
    ManualExecutor second;
    ObserverHub<std::string, int> hub;
    Seen seenA, seenB, seenOther;
    auto a = hub.observe("power", first, [&](std::string s, int n) { seenA.emplace_back(s, n); });
    auto b = hub.observe("power", second, [&](std::string s, int n) { seenB.emplace_back(s, n); });
    auto other = hub.observe("lid", first, [&](std::string s, int n) { seenOther.emplace_back(s, n); });
    // count covers only observers of the given name, so the lid observer is not included.
    EXPECT_EQ(hub.count("power"), 2u);

    hub.post("power", "adapter", 1);
    hub.post("power", "battery", 2);
    EXPECT_TRUE(seenA.empty());
    first.runUntilIdle();
    EXPECT_EQ(seenA, (Seen{{"adapter", 1}, {"battery", 2}}));
    // Running first delivers, in post order, only to observers bound to it; b waits for second.
    EXPECT_TRUE(seenB.empty());
    EXPECT_TRUE(seenOther.empty());
    second.runUntilIdle();
    EXPECT_EQ(seenB, seenA);
}

TEST(ObserverHub, QueuedDeliveriesDropWhenTheObserverOrTheHubEnds) {
    ManualExecutor ex;
    auto hub = std::make_unique<ObserverHub<>>();
    int leaver = 0, stayer = 0;
    auto leaving = hub->observe("n", ex, [&] { ++leaver; });
    auto staying = hub->observe("n", ex, [&] { ++stayer; });

    hub->post("n");
    // Leaving after the post but before the run drops the queued call, and count falls at once.
    leaving.reset();
    EXPECT_EQ(hub->count("n"), 1u);
    ex.runUntilIdle();
    EXPECT_EQ(leaver, 0);
    EXPECT_EQ(stayer, 1);

    hub->post("n");
    // Destroying the hub while a post is still queued drops that delivery as well.
    hub.reset();
    ex.runUntilIdle();
    EXPECT_EQ(stayer, 1);
    // Ending the subscription after the hub is harmless.
    staying.reset();
}
