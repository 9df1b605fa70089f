/*
 * Exercises BatteryService against the simulated machine through CountingPlatform, which forwards
 * registry queries while counting battery reads and can fail them or substitute a scripted battery
 * entry. Each test builds the service with make(), records every status publication in published,
 * and steers time, activation, sleep and power notices through the manual executor and the
 * simulation. Read counts over advanced time show the refresh cadence; the published list shows
 * when snapshots are deduplicated, deferred or kept after failures. Later tests script registry
 * entries to check the battery-supplying hysteresis, port caching and the breakdown threshold.
 */
#include "app/model/BatteryService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessApplicationEvents.h"
#include "platform/sim/InProcessPlatform.h"
#include "support/ForwardingPlatform.h"
#include "sim/Machine.h"

using namespace kelvara;
using app::BatteryService;
using app::BatteryStatus;
using platform::ApplicationEvent;
using platform::PropertyDict;
using platform::PropertyValue;

namespace {

// The simulated Mac's platform, with registry reads counted and failures on
// demand.
class CountingPlatform final : public kelvara::testing::ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    // Counts before the failing and script checks, so failed and scripted battery reads are
    // counted too; an empty list is how a failed read is played.
    std::vector<PropertyDict> matchingEntryProperties(const std::string& serviceClass) override {
        if (serviceClass == "AppleSmartBattery") ++batteryReads;
        if (failing) return {};
        if (script) return {*script};
        return ForwardingPlatform::matchingEntryProperties(serviceClass);
    }

    int batteryReads = 0;
    bool failing = false;
    // Replaces the machine's battery entry when set.
    std::optional<PropertyDict> script;
};

// Energy source that keeps the last load it was asked about and counts baseline resets; the wake
// test expects one reset per did-wake.
class FakeEnergy final : public app::EnergyBreakdownSource {
public:
    std::optional<app::EnergyBreakdown> currentBreakdown(double systemLoadWatts) override {
        lastLoad = systemLoadWatts;
        return breakdown;
    }
    app::EnergyChannelAssessment assessment() override { return assessmentValue; }
    void resetBaseline() override { ++resets; }

    std::optional<app::EnergyBreakdown> breakdown;
    app::EnergyChannelAssessment assessmentValue;
    double lastLoad = 0;
    int resets = 0;
};

struct BatteryServiceTest : ::testing::Test {
    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform simulated{machine, false, main};
    CountingPlatform platform{simulated};
    platform::sim::InProcessApplicationEvents appEvents;
    std::shared_ptr<app::SettingsManager> settings = std::make_shared<app::SettingsManager>(nullptr, nullptr, nullptr);
    std::shared_ptr<FakeEnergy> energy = std::make_shared<FakeEnergy>();
    std::unique_ptr<BatteryService> service;
    std::vector<BatteryStatus> published;
    Subscription publications;

    void make(app::BatteryServiceHooks hooks = {}) {
        // A test may pass its own queue executor to control when background reads finish;
        // otherwise they run on main.
        if (!hooks.queueExecutor) hooks.queueExecutor = &main;
        hooks.energy = energy;
        service = std::make_unique<BatteryService>(main, platform, &appEvents, settings, std::move(hooks));
        // Records each publication, so published.size() counts distinct snapshots including the
        // construction's.
        publications = service->status.observeChanges([this](const BatteryStatus& s) { published.push_back(s); });
        main.runUntilIdle();
    }

    void resignActive() {
        appEvents.post(ApplicationEvent::WillResignActive);
        main.runUntilIdle();
    }

    // Battery reads made while main advances s seconds; s = 0 still runs work already due, such as
    // a power notice's read.
    int readsDuring(double s) {
        int before = platform.batteryReads;
        main.advance(seconds(s));
        return platform.batteryReads - before;
    }
};

// Plugged-in entry with telemetry in milliwatts: 30000 in, 10000 load, and batteryWatts × 1000 as
// a real, so −1.0 W is stored as −1000.
PropertyDict pluggedEntry(bool charging, double batteryWatts, std::int64_t level = 80) {
    return {
        {"CurrentCapacity", PropertyValue::integer(level)},
        {"ExternalConnected", PropertyValue::boolean(true)},
        {"IsCharging", PropertyValue::boolean(charging)},
        {"PowerTelemetryData",
         PropertyValue::dict({{"SystemPowerIn", PropertyValue::integer(30000)},
                              {"SystemLoad", PropertyValue::integer(10000)},
                              {"BatteryPower", PropertyValue::real(batteryWatts * 1000.0)}})},
    };
}

}  // namespace

TEST_F(BatteryServiceTest, ConstructionReadsOnceAndPublishesTheMachinesBattery) {
    make();
    // Construction makes exactly one synchronous read and one publication, before start() creates
    // any timer.
    EXPECT_EQ(platform.batteryReads, 1);
    ASSERT_EQ(published.size(), 1u);
    const BatteryStatus& s = service->status.get();
    EXPECT_TRUE(s.isPluggedIn);
    EXPECT_GT(s.maxCapacity, 0);
    EXPECT_TRUE(s.hasLivePowerTelemetry);
    // power must be the reported amperage times voltage divided by 1000.
    EXPECT_DOUBLE_EQ(s.power, static_cast<double>(s.amperage) * s.voltage / 1000.0);
    EXPECT_FALSE(service->refreshTimerInterval().has_value());  // no timer before start()
    // The constructed service registers itself as the shared instance.
    EXPECT_EQ(BatteryService::shared(), service.get());
}

TEST_F(BatteryServiceTest, RateFollowsPanelAndActivation) {
    make();
    service->start();
    EXPECT_EQ(service->refreshTimerInterval(), seconds(1.0));
    EXPECT_TRUE(service->isInstantTimerRunning());
    // Active and started: one read a second, so 10 in 10 s.
    EXPECT_EQ(readsDuring(10), 10);

    resignActive();
    EXPECT_EQ(service->refreshTimerInterval(), seconds(30.0));
    EXPECT_FALSE(service->isInstantTimerRunning());
    // Inactive: every 30 s, so 2 in 60 s, and no instant requests.
    EXPECT_EQ(readsDuring(60), 2);

    service->setPanelOpen(true);  // reads at once, then every second
    EXPECT_EQ(service->refreshTimerInterval(), seconds(1.0));
    EXPECT_TRUE(service->isInstantTimerRunning());
    service->setPanelOpen(false);
    EXPECT_EQ(service->refreshTimerInterval(), seconds(30.0));
    EXPECT_FALSE(service->isInstantTimerRunning());

    // Becoming active again restores the one-second rate even with the panel closed.
    appEvents.post(ApplicationEvent::DidBecomeActive);
    int before = platform.batteryReads;
    main.runUntilIdle();
    EXPECT_EQ(platform.batteryReads, before + 1);  // becoming active refreshes
    EXPECT_EQ(service->refreshTimerInterval(), seconds(1.0));
    EXPECT_TRUE(service->isInstantTimerRunning());
}

TEST_F(BatteryServiceTest, NoTimerFromWillSleepToDidWakeButPowerNoticesStillRefresh) {
    make();
    service->start();
    machine.sleep();
    main.runUntilIdle();
    EXPECT_FALSE(service->refreshTimerInterval().has_value());
    EXPECT_FALSE(service->isInstantTimerRunning());
    // Asleep, neither timer runs: 0 reads in 120 s.
    EXPECT_EQ(readsDuring(120), 0);

    machine.setAdapterConnected(false);
    // A power-source notice is handled even while asleep: one read, and the unplug is published.
    EXPECT_EQ(readsDuring(0), 1);
    EXPECT_FALSE(service->status.get().isPluggedIn);

    resignActive();  // activation while asleep starts nothing
    EXPECT_FALSE(service->refreshTimerInterval().has_value());

    machine.wake();
    EXPECT_EQ(readsDuring(0), 1);  // did-wake reads at once
    EXPECT_EQ(energy->resets, 1);
    // The app resigned active while asleep, so waking resumes the 30 s rate rather than 1 s; one
    // read in the next 30 s confirms it.
    EXPECT_EQ(service->refreshTimerInterval(), seconds(30.0));
    EXPECT_EQ(readsDuring(30), 1);
}

TEST_F(BatteryServiceTest, PublishesOnlyWhenTheSnapshotDiffers) {
    make();
    service->start();
    main.advance(seconds(20));
    EXPECT_EQ(published.size(), 1u);  // twenty reads of an unchanged machine

    // The first tick after a real change publishes a second snapshot.
    machine.setHardwarePercent(40);
    main.advance(seconds(1));
    ASSERT_EQ(published.size(), 2u);
    EXPECT_LT(published.back().hardwarePercentage, 41);
}

TEST_F(BatteryServiceTest, QuietModeDefersTheNewestSnapshotUntilItEndsOrTheWatchdogFires) {
    make();
    // While quiet, snapshots read are held back instead of published.
    service->beginPresentationTransition();
    machine.setHardwarePercent(50);
    service->refreshNow();
    machine.setHardwarePercent(45);
    service->refreshNow();
    // Half a second in, both reads (50, then 45) are held and only the construction's snapshot has
    // been published.
    main.advance(seconds(0.5));
    EXPECT_EQ(published.size(), 1u);
    service->endPresentationTransition();
    ASSERT_EQ(published.size(), 2u);  // only the newer one
    EXPECT_LT(published.back().hardwarePercentage, 46);

    // Second round with no end call: nothing at 0.9 s, published at 1.0 s, so the watchdog ends
    // quiet mode one second after the begin.
    service->beginPresentationTransition();
    machine.setHardwarePercent(30);
    service->refreshNow();
    main.advance(seconds(0.9));
    EXPECT_EQ(published.size(), 2u);
    main.advance(seconds(0.1));
    EXPECT_FALSE(service->isPresentationQuiet());
    EXPECT_EQ(published.size(), 3u);
}

TEST_F(BatteryServiceTest, PreferenceChangeRepublishesWithTheOtherPercentage) {
    // 66.6 makes the hardware and macOS percentages differ, so switching the preference is
    // visible.
    machine.setHardwarePercent(66.6);
    make();
    const BatteryStatus& s = service->status.get();
    ASSERT_NE(s.hardwarePercentage, s.macOSPercentage);
    // With default settings the hardware figure is shown.
    EXPECT_EQ(s.percentage, s.hardwarePercentage);
    settings->useHardwareBatteryPercentage = false;
    // The settings change is delivered through main; draining it republishes with the macOS
    // figure.
    main.runUntilIdle();
    EXPECT_EQ(service->status.get().percentage, service->status.get().macOSPercentage);
}

TEST_F(BatteryServiceTest, FailedReadKeepsTheLastGoodSnapshotAndLogsOnce) {
    make();
    const double level = service->status.get().percentage;
    LogCapture log;
    platform.failing = true;
    // Two failing reads, one synchronous and one through the queue, publish nothing, keep the last
    // level and log a single line between them.
    service->refreshNow();
    service->refresh();
    main.runUntilIdle();
    EXPECT_EQ(published.size(), 1u);
    EXPECT_EQ(service->status.get().percentage, level);
    EXPECT_EQ(log.lines().size(), 1u);

    platform.failing = false;
    machine.setHardwarePercent(20);
    // The first good read after failures publishes again.
    service->refreshNow();
    EXPECT_EQ(published.size(), 2u);
}

TEST_F(BatteryServiceTest, WithoutAnyGoodReadTheEmptySnapshotStands) {
    // Every read fails from construction on, so the status keeps its default values: 0 % and
    // unplugged.
    platform.failing = true;
    make();
    EXPECT_EQ(service->status.get().percentage, 0);
    EXPECT_FALSE(service->status.get().isPluggedIn);
}

TEST_F(BatteryServiceTest, SlowBackgroundReadDoesNotOverwriteANewerSynchronousOne) {
    ManualExecutor queue;
    app::BatteryServiceHooks hooks;
    // A separate queue executor lets the test finish the background read before a synchronous one
    // and deliver its result after it.
    hooks.queueExecutor = &queue;
    make(hooks);
    queue.runUntilIdle();  // the construction's read
    main.runUntilIdle();

    // refresh() reads on the queue and posts the result to main; draining only the queue reads the
    // old level and leaves that result waiting.
    service->refresh();
    queue.runUntilIdle();  // read the old level; its result waits for the main thread
    machine.setHardwarePercent(25);
    // A synchronous read of the new 25 % publishes first; the older background result delivered
    // afterwards must not replace it.
    service->refreshNow();
    const double fresh = service->status.get().hardwarePercentage;
    main.runUntilIdle();
    EXPECT_EQ(service->status.get().hardwarePercentage, fresh);
}

TEST_F(BatteryServiceTest, BatterySupplyingHysteresis) {
    make();
    struct Step {
        bool charging;
        double watts;
        bool supplying;
    };
    // Traced here: two consecutive not-charging samples at −1.0 W are needed to enter; once in,
    // −0.5 W holds and −0.1 W leaves; a charging flag blocks entry whatever the power.
    const Step steps[] = {
        {true, 5.0, false},    // charging
        {false, -1.0, false},  // first qualifying sample
        {false, -1.0, true},   // second
        {false, -0.5, true},   // above the entry threshold, below the exit
        {false, -0.1, false},  // exits
        {true, -0.5, false},   // charging while slightly discharging never counts
        {true, -0.5, false},
        {true, -0.6, false},
    };
    int i = 0;
    for (const auto& step : steps) {
        platform.script = pluggedEntry(step.charging, step.watts);
        service->refreshNow();
        EXPECT_EQ(service->status.get().isBatterySupplyingSystem, step.supplying) << "step " << i;
        ++i;
    }

    // Unplugging makes the state stable: just after plugging in it holds
    // until the battery power rises above -0.15 W.
    PropertyDict unplugged = pluggedEntry(false, -8.0);
    // Same telemetry with the adapter reported disconnected; a single unplugged sample sets the
    // state.
    unplugged["ExternalConnected"] = PropertyValue::boolean(false);
    platform.script = unplugged;
    service->refreshNow();
    EXPECT_TRUE(service->status.get().isBatterySupplyingSystem);
    // Plugged in again at −0.3 W the state holds, −0.3 not being above −0.15; +0.2 W releases it.
    platform.script = pluggedEntry(false, -0.3);
    service->refreshNow();
    EXPECT_TRUE(service->status.get().isBatterySupplyingSystem);
    platform.script = pluggedEntry(false, 0.2);
    service->refreshNow();
    EXPECT_FALSE(service->status.get().isBatterySupplyingSystem);
}

TEST_F(BatteryServiceTest, PortsAreReadEveryFiveSecondsForcedOnPanelOpenAndBridgeBriefEmptyReads) {
    int portReads = 0;
    std::vector<app::TypeCPortInfo> ports(1);
    ports[0].portNumber = 1;
    app::BatteryServiceHooks hooks;
    // Counts calls and returns the current ports, so clearing the vector below plays empty reads.
    hooks.readPorts = [&] {
        ++portReads;
        return ports;
    };
    make(hooks);
    EXPECT_EQ(portReads, 1);
    main.advance(seconds(1));
    // One second after construction a refresh still uses the cached ports, which are read at most
    // every five seconds.
    service->refreshNow();
    EXPECT_EQ(portReads, 1);  // cached
    // Opening the panel forces a port read regardless of the cache.
    service->setPanelOpen(true);
    EXPECT_EQ(portReads, 2);  // forced

    ports.clear();
    main.advance(seconds(10));
    // Ten seconds of empty reads do not yet clear the shown port.
    EXPECT_EQ(service->status.get().typeCPorts.size(), 1u);
    main.advance(seconds(21));
    // By 31 s of empty reads the port is gone. One-second refreshes would mean about 31 reads;
    // under 12 shows ports stay on the five-second schedule.
    EXPECT_TRUE(service->status.get().typeCPorts.empty());
    EXPECT_LT(portReads, 12);
}

TEST_F(BatteryServiceTest, BreakdownIsAppliedAboveTheMinimumLoadWithTheReadersAssessment) {
    app::EnergyBreakdown breakdown;
    breakdown.soc = 3;
    breakdown.display = 2;
    breakdown.other = 1;
    breakdown.hasDisplay = true;
    breakdown.hasAvailableComponents = true;
    energy->breakdown = breakdown;
    app::PowerChannelReading channel;
    channel.id = "cpu";
    // One channel with a wall-clock time; the status must copy both.
    energy->assessmentValue = {{channel}, main.wallNow()};
    make();
    const BatteryStatus& s = service->status.get();
    EXPECT_TRUE(s.hasPowerBreakdown);
    EXPECT_TRUE(s.hasSoCPower);
    EXPECT_EQ(s.socPower, 3);
    // The load handed to the breakdown source is the status's own system load.
    EXPECT_EQ(energy->lastLoad, s.systemLoadPower);
    ASSERT_EQ(s.powerChannels.size(), 1u);
    EXPECT_EQ(s.powerChannelsSampleAt, energy->assessmentValue.at);

    energy->lastLoad = 0;
    platform.script = pluggedEntry(false, 0);
    (*platform.script)["PowerTelemetryData"] =
        PropertyValue::dict({{"SystemPowerIn", PropertyValue::integer(0)},
                             {"SystemLoad", PropertyValue::integer(40)},
                             {"BatteryPower", PropertyValue::integer(0)}});
    // SystemLoad 40 mW is 0.04 W, below the minimum; lastLoad was zeroed first so any call would
    // show, and the breakdown flag clears.
    service->refreshNow();
    EXPECT_EQ(energy->lastLoad, 0);  // 0.04 W: not asked
    EXPECT_FALSE(service->status.get().hasPowerBreakdown);
}
