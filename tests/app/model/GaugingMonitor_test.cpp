/*
 * Tests the gauging monitor's start-up, its handling of notifications and polls, and the lookup of
 * the battery registry entry. Each fixture owns a manual executor, an in-process notification
 * center, a monitor built on both, and an observer that counts changes of isGaugingActive. Queued
 * tasks run only when a test advances or drains the executor, so the timing is fully controlled.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/model/AppleBatteryGaugingMonitor.h"
#include "app/model/IOKitBatteryRegistry.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessDarwinNotifications.h"
#include "platform/sim/InProcessIOKit.h"
#include "sim/Machine.h"

using namespace kelvara;
using kelvara::app::AppleBatteryGaugingMonitor;
using Notifications = kelvara::platform::sim::InProcessDarwinNotifications;

namespace {

constexpr const char* kName = AppleBatteryGaugingMonitor::kOverrideNotification;

// Member order matters: the monitor is constructed after the executor and notifications it uses.
// The counting subscription comes after the monitor, so it is released first on teardown.
struct GaugingFixture : ::testing::Test {
    ManualExecutor main;
    std::shared_ptr<Notifications> notifications = std::make_shared<Notifications>();
    AppleBatteryGaugingMonitor monitor{main, notifications};
    int activeChanges = 0;
    Subscription counter = monitor.isGaugingActive.observeChanges([this](const bool&) { ++activeChanges; });
};

}  // namespace

// A second start neither registers again nor adds a second poll timer. start also makes this
// instance the one shared() returns.
TEST_F(GaugingFixture, StartingTwiceRegistersOnceAndKeepsOnePollTimer) {
    monitor.start();
    monitor.start();
    EXPECT_TRUE(monitor.isRegistered());
    EXPECT_EQ(notifications->registrationCount(kName), 1u);
    EXPECT_EQ(main.pendingCount(), 1u);  // the poll timer alone
    EXPECT_EQ(AppleBatteryGaugingMonitor::shared(), &monitor);
}

TEST_F(GaugingFixture, FailedRegistrationIsLoggedPollsAnywayAndIsRetried) {
    LogCapture log;
    // A nonzero status makes registration fail, and that status value appears in the log line.
    notifications->setRegistrationStatus(5);
    monitor.start();
    EXPECT_FALSE(monitor.isRegistered());
    EXPECT_TRUE(log.contains("[AppleBatteryGauging] 通知注册失败: 5"));

    // Polling still runs after a failed registration: within 3 s it lowers a flag that was raised
    // by hand.
    monitor.isGaugingActive = true;
    main.advance(seconds(3.0));
    EXPECT_FALSE(monitor.isGaugingActive.get());  // lowered by the poll

    notifications->setRegistrationStatus(platform::DarwinNotifications::kStatusOK);
    // Calling start again retries the registration, and afterward exactly one registration exists.
    monitor.start();
    EXPECT_TRUE(monitor.isRegistered());
    EXPECT_EQ(notifications->registrationCount(kName), 1u);
}

TEST_F(GaugingFixture, RefreshOnlyLowersARaisedFlagWithOneLogLine) {
    LogCapture log;
    monitor.start();
    // With the flag already false, a notification plus 9 s of polling changes nothing and logs
    // nothing.
    notifications->post(kName);
    main.advance(seconds(9.0));
    EXPECT_EQ(activeChanges, 0);
    EXPECT_TRUE(log.lines().empty());

    monitor.isGaugingActive = true;
    monitor.firstChargePhaseComplete = true;
    activeChanges = 0;
    // Only a raised flag is lowered, together with firstChargePhaseComplete. This produces one
    // change event and one log line, and later polls do not repeat it.
    notifications->post(kName);
    main.runUntilIdle();
    EXPECT_FALSE(monitor.isGaugingActive.get());
    EXPECT_FALSE(monitor.firstChargePhaseComplete.get());
    EXPECT_EQ(activeChanges, 1);
    main.advance(seconds(6.0));
    EXPECT_EQ(activeChanges, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("[AppleBatteryGauging] state changed: 0（校准接管已释放）"), std::string::npos);
}

TEST(IOKitBatteryRegistry, FindsTheBatteryEntryOnlyOnAMacWithOne) {
    sim::Machine laptop;
    platform::sim::InProcessIOKit withBattery(laptop, false);
    auto entry = app::IOKitBatteryRegistry::batteryService(withBattery);
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->count("ExternalConnected"));

    // The second machine is built with options that leave its registry without a battery entry, so
    // the lookup returns nothing.
    sim::Machine desktop(sim::MachineProfile::appleSiliconSequoia(), sim::Machine::Options{false, 0, true});
    platform::sim::InProcessIOKit noBattery(desktop, false);
    EXPECT_FALSE(app::IOKitBatteryRegistry::batteryService(noBattery).has_value());
}
