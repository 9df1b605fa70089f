/*
 * Checks which system events a machine sends to its observers and when: one per real change of
 * power source, power state, sleep or lid, none for repeats, none for time passing alone, and none
 * after the subscription is reset. Observers are reached through a Subscription returned by
 * observe, which may outlive the machine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/Machine.h"
#include "sim/SmcTestBlock.h"

using namespace kelvara;
using namespace kelvara::sim;
using platform::SystemEvent;

namespace {

struct Recorder {
    // The callback appends to events, so it must not run once the vector is gone.
    explicit Recorder(Machine& m) : sub(m.observe([this](SystemEvent e) { events.push_back(e); })) {}
    // Hands back everything seen since the last call and leaves the list empty, so each check sees
    // only the events of the steps before it.
    std::vector<SystemEvent> take() { return std::exchange(events, {}); }
    std::vector<SystemEvent> events;
    // Declared after events so it is destroyed first, ending the callback before the vector it
    // writes to.
    Subscription sub;
};

}  // namespace

TEST(MachineEvents, PowerChangesSleepAndLidReachObservers) {
    Machine m;
    Recorder r(m);
    using E = SystemEvent;

    m.setAdapterConnected(false);
    EXPECT_EQ(r.take(), std::vector<E>{E::PowerSourceChanged});
    // The adapter is already out, so nothing is announced.
    m.setAdapterConnected(false);
    EXPECT_TRUE(r.take().empty());
    m.setAdapterConnected(true);
    EXPECT_EQ(r.take(), std::vector<E>{E::PowerSourceChanged});

    // Inhibiting charging changes the charging state.
    sim::testing::call(m, sim::testing::request("CH0B", 6, 1, {2}));
    EXPECT_EQ(r.take(), std::vector<E>{E::PowerSourceChanged});

    m.sleep();
    // A second sleep while asleep adds no event, so the expected list holds one WillSleep before
    // the first DidWake.
    m.sleep();
    m.wake();
    m.closeLid();  // closing the lid sleeps, opening it wakes
    m.openLid();
    // Closing the lid announces LidClosed before WillSleep, and opening it announces LidOpened
    // before DidWake.
    EXPECT_EQ(r.take(), (std::vector<E>{E::WillSleep, E::DidWake, E::LidClosed, E::WillSleep, E::LidOpened,
                                        E::DidWake}));

    // After the reset the callback is no longer called.
    r.sub.reset();
    m.setAdapterConnected(false);
    EXPECT_TRUE(r.take().empty());
}

TEST(MachineEvents, PercentageChangesAnnounceAndTimeAloneDoesNot) {
    // The second field is the starting percentage, the same slot Rig fills with its percent.
    Machine m(MachineProfile::appleSiliconSequoia(), Machine::Options{true, 50, false});
    m.setSystemLoad(0);
    Recorder r(m);
    // With no load, sixty seconds pass without an announcement.
    m.step(seconds(60));
    EXPECT_TRUE(r.take().empty());
    m.setSystemLoad(60);
    m.step(seconds(120));
    // A 60 W load over 120 s moves the percentage, and that is announced.
    EXPECT_FALSE(r.take().empty());
}

TEST(MachineEvents, SubscriptionMayOutliveTheMachine) {
    Subscription sub;
    {
        Machine m;
        sub = m.observe([](SystemEvent) {});
    }
    // The machine is already destroyed here, and resetting the subscription must still be
    // harmless.
    sub.reset();
}

// What a process is told is the switch of the power source in use; a change
// of it, by pmset or by the adapter, is announced once.
TEST(MachineEvents, TheProcesssLowPowerStateFollowsThePowerSourceInUse) {
    Machine m;
    Recorder r(m);
    using E = SystemEvent;
    ASSERT_TRUE(m.status().adapterConnected);

    m.setLowPowerMode(true, false, true);
    // The adapter is in, and this setting leaves the process's low power state off, so nothing is
    // announced.
    EXPECT_FALSE(m.isLowPowerModeEnabled());
    EXPECT_TRUE(r.take().empty());

    m.setAdapterConnected(false);
    EXPECT_TRUE(m.isLowPowerModeEnabled());
    // Unplugging switches the source in use to one with the mode on, so the source change and the
    // state change arrive together.
    EXPECT_EQ(r.take(), (std::vector<E>{E::PowerSourceChanged, E::PowerStateChanged}));

    m.setLowPowerMode(true, true, false);
    EXPECT_FALSE(m.isLowPowerModeEnabled());
    EXPECT_EQ(r.take(), std::vector<E>{E::PowerStateChanged});
    m.setLowPowerMode(true, true, false);
    // Repeating the same setting changes nothing and announces nothing.
    EXPECT_TRUE(r.take().empty());
}
