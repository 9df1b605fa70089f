/*
 * Checks the simulated power manager: how registered clients are asked and told about sleep, how
 * long a silent client is waited for, which assertions block which sleeps, the privileged root
 * domain call that keeps a closed lid awake, and how user idleness turns the display off and then
 * asks for idle sleep. Each message carries a note, and a client answers by passing that note back
 * through allowPowerChange.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sim/Machine.h"

using namespace kelvara;
using namespace kelvara::sim;

namespace {

// The message codes a client receives, taken from MachinePower.
constexpr std::uint32_t kCan = MachinePower::kMessageCanSystemSleep;
constexpr std::uint32_t kWill = MachinePower::kMessageSystemWillSleep;
constexpr std::uint32_t kOn = MachinePower::kMessageSystemHasPoweredOn;

// A power client that records its messages and answers only when told.
struct Client {
    Client(Machine& m, const char* label) : machine(m) {
        // The callback captures this, so a Client must not be copied or moved after registering.
        id = m.power().registerClient(label, [this](std::uint32_t msg, std::uint32_t note) {
            received.push_back({msg, note});
        });
    }
    // Answers the most recent message by returning its note; this needs at least one message
    // received.
    void allowLast() { machine.power().allowPowerChange(id, received.back().second); }
    Machine& machine;
    std::uint32_t id = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> received;
};

bool asleep(const Machine& m) { return m.status().sleeping; }

}  // namespace

TEST(MachinePower, IdleSleepAsksThenAnnouncesAndSleepsOnceEveryClientAllowed) {
    Machine m;
    Client a(m, "a"), b(m, "b");
    // An unforced sleep first asks every client whether it may sleep, with a nonzero note.
    ASSERT_TRUE(m.requestSleep(false).started);
    ASSERT_EQ(a.received.size(), 1u);
    EXPECT_EQ(a.received[0].first, kCan);
    EXPECT_NE(a.received[0].second, 0u);

    a.allowLast();
    EXPECT_EQ(a.received.size(), 1u) << "will-sleep waits for every client's can-sleep answer";
    // A note no message carries is ignored, so b still counts as unanswered.
    m.power().allowPowerChange(b.id, a.received[0].second + 1000);  // a stale identifier does nothing
    EXPECT_EQ(a.received.size(), 1u);
    b.allowLast();
    ASSERT_EQ(a.received.size(), 2u);
    EXPECT_EQ(a.received[1].first, kWill);
    // Will-sleep carries a fresh note, so an answer to can-sleep cannot stand in for it.
    EXPECT_NE(a.received[1].second, a.received[0].second);

    a.allowLast();
    EXPECT_FALSE(asleep(m));
    b.allowLast();
    // The machine sleeps only once both clients have answered will-sleep, and no client is named
    // late.
    EXPECT_TRUE(asleep(m));
    EXPECT_TRUE(m.power().lastLateClients().empty());

    m.wake();
    EXPECT_EQ(a.received.back().first, kOn);
    // Waking tells every client the system has powered on.
    EXPECT_EQ(b.received.back().first, kOn);
}

TEST(MachinePower, ALateClientIsWaitedForThirtySimulatedSecondsThenNamed) {
    Machine m;
    Client quiet(m, "quiet-client");
    // A forced sleep skips the can-sleep question and sends only will-sleep.
    m.requestSleep(true);  // a forced sleep is only announced
    ASSERT_EQ(quiet.received.size(), 1u);
    EXPECT_EQ(quiet.received[0].first, kWill);
    m.step(seconds(29));
    EXPECT_FALSE(asleep(m));
    m.step(seconds(1.5));
    EXPECT_TRUE(asleep(m));
    // An unanswered client holds sleep off for thirty simulated seconds; after 30.5 s the machine
    // sleeps and names the client by its label.
    EXPECT_EQ(m.power().lastLateClients(), std::vector<std::string>{"quiet-client"});
}

TEST(MachinePower, SystemSleepAssertionsStopIdleSleepButNotForcedSleepOrTheLid) {
    Machine m;
    auto& p = m.power();
    // An unknown assertion type is refused with id 0.
    EXPECT_EQ(p.createAssertion(10, "x", "NoSuchType", "n"), 0u);
    std::uint32_t display = p.createAssertion(10, "x", "PreventUserIdleDisplaySleep", "Kelvara: display");
    EXPECT_TRUE(m.requestSleep(false).started) << "a display assertion does not keep the system awake";
    m.wake();

    std::uint32_t held = p.createAssertion(42, "KelvaraHelper", "PreventSystemSleep", "Kelvara: hold");
    ASSERT_NE(held, 0u);
    auto refused = m.requestSleep(false);
    EXPECT_FALSE(refused.started);
    ASSERT_TRUE(refused.holder);
    EXPECT_EQ(refused.holder->owner, "KelvaraHelper");
    EXPECT_EQ(refused.holder->name, "Kelvara: hold");
    // The refusal names the blocking assertion, and its level reads 255.
    EXPECT_EQ(refused.holder->level, 255);
    EXPECT_FALSE(asleep(m));

    m.closeLid();
    // A closed lid sleeps the machine despite the system sleep assertion.
    EXPECT_TRUE(asleep(m));
    m.openLid();
    EXPECT_FALSE(asleep(m));

    // The owner's exit takes its assertions back.
    p.releaseAssertionsOf(42);
    ASSERT_EQ(p.assertions().size(), 1u);
    // Only owner 42's assertion goes; the display assertion, owned by 10, stays.
    EXPECT_EQ(p.assertions()[0].id, display);
    EXPECT_TRUE(m.requestSleep(false).started);
    EXPECT_TRUE(asleep(m));
}

TEST(MachinePower, RootDomainClamshellMethodNeedsPrivilegeAndKeepsAClosedLidAwake) {
    Machine m;
    auto& p = m.power();
    // Method 12 is refused without privilege; another method, no argument or an argument other
    // than 0 or 1 is a bad argument.
    EXPECT_EQ(p.rootDomainCall(false, 12, {0}), platform::kIOReturnNotPrivileged);
    EXPECT_EQ(p.rootDomainCall(true, 11, {0}), platform::kIOReturnBadArgument);
    EXPECT_EQ(p.rootDomainCall(true, 12, {}), platform::kIOReturnBadArgument);
    EXPECT_EQ(p.rootDomainCall(true, 12, {2}), platform::kIOReturnBadArgument);
    EXPECT_FALSE(p.clamshellSleepDisabled());
    ASSERT_FALSE(m.registryEntries("IOPMrootDomain").empty());

    // Argument 0 disables clamshell sleep, and 1 below restores it.
    EXPECT_EQ(p.rootDomainCall(true, 12, {0}), platform::kIOReturnSuccess);
    EXPECT_TRUE(m.status().clamshellSleepDisabled);
    m.closeLid();
    EXPECT_FALSE(asleep(m));
    // value_or is given the opposite of the expected value, so a missing Clamshell entry fails the
    // check.
    EXPECT_TRUE(m.registryEntries("AppleSmartBattery").at(0).at("Clamshell").asBoolean().value_or(false));
    m.openLid();
    EXPECT_FALSE(m.registryEntries("AppleSmartBattery").at(0).at("Clamshell").asBoolean().value_or(true));

    EXPECT_EQ(p.rootDomainCall(true, 12, {1}), platform::kIOReturnSuccess);
    m.closeLid();
    EXPECT_TRUE(asleep(m));
}

TEST(MachinePower, IdlenessTurnsTheDisplayOffUnlessHeldThenRequestsIdleSleep) {
    Machine m;
    auto& p = m.power();
    // 599 idle seconds are not yet enough to turn the display off or start a sleep.
    EXPECT_FALSE(p.userIdle(seconds(599)).started);
    EXPECT_TRUE(p.displayOn());
    std::uint32_t display = p.createAssertion(7, "Kelvara", "PreventUserIdleDisplaySleep", "Kelvara: display");
    p.userIdle(seconds(700));
    // The display assertion keeps the display on through 700 idle seconds.
    EXPECT_TRUE(p.displayOn());
    p.releaseAssertion(display);
    p.userIdle(seconds(700));
    EXPECT_FALSE(p.displayOn());
    // Once released, the display goes off at 700 s, but the system stays awake.
    EXPECT_FALSE(asleep(m));

    p.createAssertion(7, "Kelvara", "PreventUserIdleSystemSleep", "Kelvara: awake");
    // An idle system sleep assertion refuses idle sleep even after an hour.
    EXPECT_FALSE(p.userIdle(seconds(3600)).started);
    EXPECT_FALSE(asleep(m));
    p.releaseAssertionsOf(7);
    EXPECT_TRUE(p.userIdle(seconds(3600)).started);
    EXPECT_TRUE(asleep(m));
    m.wake();
    // Waking turns the display back on.
    EXPECT_TRUE(p.displayOn());
}
