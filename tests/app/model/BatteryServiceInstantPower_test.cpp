/*
 * Drives BatteryService's one-second instant power path with every source scripted: the SMC hook
 * returns the test's smc value, the helper hook keeps each reply callback until the test calls it,
 * and the energy source records the load it was asked about. All work, background queue included,
 * runs on one ManualExecutor, so nothing happens until a test advances or drains it. The tests
 * check how readings patch the status, when the breakdown is requested, how helper replies,
 * time-outs and unplugs are handled, and how old a registry sample may be and still stand in.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/model/BatteryService.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessApplicationEvents.h"
#include "platform/sim/InProcessPlatform.h"
#include "sim/Machine.h"

using namespace kelvara;
using app::BatteryService;
using app::BatteryStatus;
using app::PowerDataFreshness;
using Telemetry = app::InstantPowerReader::Telemetry;

namespace {

// Energy source whose answer the test sets; each currentBreakdown call records the load it was
// given, so a test can clear askedFor and then see whether the service asked at all.
class ScriptedBreakdown final : public app::EnergyBreakdownSource {
public:
    std::optional<app::EnergyBreakdown> currentBreakdown(double systemLoadWatts) override {
        askedFor = systemLoadWatts;
        return breakdown;
    }
    app::EnergyChannelAssessment assessment() override { return {}; }
    void resetBaseline() override {}

    std::optional<app::EnergyBreakdown> breakdown;
    std::optional<double> askedFor;
};

// The simulated Mac's registry with a scripted SMC reader and helper: the
// reader answers `smc` on the instant-read queue, the helper keeps each
// reply for the test to answer (or answers at once when disconnected).
struct InstantPowerTest : ::testing::Test {
    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform platform{machine, false, main};
    platform::sim::InProcessApplicationEvents appEvents;
    std::shared_ptr<app::SettingsManager> settings = std::make_shared<app::SettingsManager>(nullptr, nullptr, nullptr);
    std::shared_ptr<ScriptedBreakdown> energy = std::make_shared<ScriptedBreakdown>();
    // What the SMC hook returns on each instant request; while it is empty the request goes on to
    // the helper, as the helper test shows.
    std::optional<Telemetry> smc;
    // When false, the helper hook answers at once with zeros and a false flag instead of keeping
    // the reply.
    bool helperConnected = true;
    // Unanswered reply callbacks in request order; calling one later plays a slow helper.
    std::vector<shared::TelemetryReply> helperCalls;
    std::unique_ptr<BatteryService> service;
    // Counts powerDisplay changes, used to see exactly when a time-out publishes.
    int displayUpdates = 0;
    Subscription displayObserver;

    void make() {
        app::BatteryServiceHooks hooks;
        // Using main as the queue executor puts background reads on the same manual clock, so each
        // request runs only when the test drives main.
        hooks.queueExecutor = &main;
        hooks.energy = energy;
        hooks.readInstantPower = [this] { return smc; };
        hooks.readHelperInstantPower = [this](shared::TelemetryReply reply) {
            if (!helperConnected) return reply(0, 0, 0, 0, false);
            helperCalls.push_back(std::move(reply));
        };
        service = std::make_unique<BatteryService>(main, platform, &appEvents, settings, std::move(hooks));
        displayObserver = service->powerDisplay.observeChanges([this](const auto&) { ++displayUpdates; });
        // Drains the construction's registry read, so each test starts from a published status.
        main.runUntilIdle();
    }

    // One instant request at once, then one a second; the registry is read
    // only when a test asks.
    void openPanel() {
        service->setPanelOpen(true);
        service->stop();
        // Runs the immediate instant request, so the status already reflects smc on return.
        main.runUntilIdle();
    }

    // Moves only the wall time back one hour, while advance() keeps moving the executor's own time
    // forward; tests call it just before the age that matters.
    void setWallClockBack() { main.manualClock().setWall(main.wallNow() - std::chrono::hours(1)); }

    const BatteryStatus& status() const { return service->status.get(); }
};

}  // namespace

TEST_F(InstantPowerTest, ReadingPatchesTheStatusWithTheSystemLoadAndAsksForTheBreakdownAboveTheMinimum) {
    app::EnergyBreakdown breakdown;
    breakdown.soc = 3;
    breakdown.hasAvailableComponents = true;
    energy->breakdown = breakdown;
    make();
    // Set before opening the panel so the immediate request already finds a reading.
    smc = Telemetry{60, 0, 0, 15};
    openPanel();
    struct Row {
        Telemetry reading;
        double load;
        bool breakdownAsked;
    };
    // Load is input minus battery power, floored at zero: 60 − 15 = 45, 10 − 15 = −5 → 0, 0 − (−8)
    // = 8, 0 − (−0.04) = 0.04. The breakdown is asked for at 45 and 8 but not at 0 or 0.04, so the
    // minimum lies above 0.04 W and at most 8 W.
    const Row rows[] = {
        {{60, 0, 0, 15}, 45, true},
        {{10, 0, 0, 15}, 0, false},  // never negative
        {{0, 0, 0, -8}, 8, true},
        {{0, 0, 0, -0.04}, 0.04, false},
    };
    for (const auto& row : rows) {
        smc = row.reading;
        // Cleared per row so askedFor reflects only this reading's request.
        energy->askedFor.reset();
        // One second fires the next instant request, which reads the new smc value.
        main.advance(seconds(1));
        const BatteryStatus& s = status();
        EXPECT_DOUBLE_EQ(s.adapterInputPower, row.reading.dcInWatts);
        EXPECT_DOUBLE_EQ(s.batteryChargePower, row.reading.batteryWatts);
        EXPECT_DOUBLE_EQ(s.systemLoadPower, row.load);
        EXPECT_TRUE(s.hasLivePowerTelemetry);
        EXPECT_EQ(energy->askedFor.has_value(), row.breakdownAsked) << row.load;
        EXPECT_EQ(s.socPower, 3) << row.load;  // without a new breakdown the old one stays
    }
    // Every request found an SMC reading, so the helper was never asked.
    EXPECT_TRUE(helperCalls.empty());
    EXPECT_EQ(service->powerDisplay.get().freshness, PowerDataFreshness::fresh);
}

TEST_F(InstantPowerTest, ZeroVoltsAndAmpsKeepThePreviousAdapterFigures) {
    make();
    // Telemetry fields are input watts, volts, amps and battery watts, as the adapter checks below
    // show.
    smc = Telemetry{60, 15, 2, 15};
    openPanel();
    EXPECT_DOUBLE_EQ(status().adapterVoltage, 15);
    EXPECT_DOUBLE_EQ(status().adapterCurrent, 2);
    // This reading still replaces the input watts (61), but its 0 V and 0 A leave the 15 V and 2 A
    // from the first one.
    smc = Telemetry{61, 0, 0, 15};
    main.advance(seconds(1));
    EXPECT_DOUBLE_EQ(status().adapterInputPower, 61);
    EXPECT_DOUBLE_EQ(status().adapterVoltage, 15);
    EXPECT_DOUBLE_EQ(status().adapterCurrent, 2);
}

TEST_F(InstantPowerTest, HelperAnswersWhenTheSMCDoesNotAndAReadingFromBeforeAnUnplugIsNotMerged) {
    make();
    // smc stays empty, so the opening request goes to the connected helper and waits for the test.
    openPanel();
    ASSERT_EQ(helperCalls.size(), 1u);
    // Helper reply: 50 W input at 20 V and 2.5 A, 10 W battery, flagged valid.
    helperCalls[0](50, 20, 2.5, 10, true);
    main.runUntilIdle();
    EXPECT_DOUBLE_EQ(status().adapterInputPower, 50);
    EXPECT_EQ(service->powerDisplay.get().freshness, PowerDataFreshness::fresh);

    main.advance(seconds(1));
    ASSERT_EQ(helperCalls.size(), 2u);
    // Unplugged before the second reply arrives; the 70 W answer to a request made while plugged
    // in is dropped and the display turns unavailable.
    machine.setAdapterConnected(false);
    main.runUntilIdle();
    ASSERT_FALSE(status().isPluggedIn);
    helperCalls[1](70, 20, 3.5, 10, true);
    main.runUntilIdle();
    EXPECT_NE(status().adapterInputPower, 70);
    EXPECT_EQ(service->powerDisplay.get().freshness, PowerDataFreshness::unavailable);
}

TEST_F(InstantPowerTest, UnansweredRequestTimesOutAfterTwoSecondsUnlessANewerOneWasMade) {
    make();
    // Inactive, only the open panel keeps the instant timer going, so closing it ends new
    // requests; with smc empty and the helper connected, every request stays unanswered.
    appEvents.post(platform::ApplicationEvent::WillResignActive);
    openPanel();  // the first request, left unanswered
    const int afterOpen = displayUpdates;
    main.advance(seconds(1.5));  // a second request at 1 s supersedes it
    EXPECT_EQ(displayUpdates, afterOpen);

    service->setPanelOpen(false);  // no further requests
    main.advance(seconds(1.4));  // 2.9 s: only the 1 s request's time-out is due (at 3 s)
    EXPECT_EQ(displayUpdates, afterOpen);
    main.advance(seconds(0.1));
    // At 3.0 s the 1 s request's time-out fires and publishes exactly one display change.
    EXPECT_EQ(displayUpdates, afterOpen + 1);
}

TEST_F(InstantPowerTest, RegistryPowerStandsInForAMissingReadingUpToTwoSeconds) {
    struct Case {
        double age;
        PowerDataFreshness freshness;
    };
    // 1.5 s is inside the two-second window and shows registry power as fresh; 2.5 s is past it
    // and shows unavailable.
    for (const Case c : {Case{1.5, PowerDataFreshness::fresh}, Case{2.5, PowerDataFreshness::unavailable}}) {
        helperConnected = false;
        // Each case builds a new service while main's time keeps running, so ages count from this
        // construction.
        make();  // reads the registry, which carries live power, at 0 s
        main.advance(seconds(c.age - 1));
        setWallClockBack();  // ages are not measured on it
        // start() then stop() leaves only the instant timer, whose first request fires a second
        // later, when the construction's sample is exactly c.age old; the disconnected helper
        // fails at once, leaving only that sample.
        service->start();
        service->stop();  // only the instant timer runs
        main.advance(seconds(1));
        const auto& shown = service->powerDisplay.get();
        EXPECT_EQ(shown.freshness, c.freshness) << c.age;
        if (c.freshness == PowerDataFreshness::fresh) {
            // Fresh here means the registry's own adapter input is what is shown.
            EXPECT_NEAR(shown.status.adapterInputPower, machine.batteryState().adapterInputWatts, 0.01);
        }
    }
}

TEST_F(InstantPowerTest, RegistryRefreshUsesASampleUnderFiveSecondsOld) {
    make();
    smc = Telemetry{60, 0, 0, 15};
    openPanel();  // merged at 0 s
    smc.reset();
    helperConnected = false;
    const double registryInput = machine.batteryState().adapterInputWatts;
    // The registry's input must differ from 60 W by over 1 W so the status shows which source won.
    ASSERT_GT(std::abs(registryInput - 60), 1);

    main.advance(seconds(4.9));
    // At 4.9 s the merged instant sample is under five seconds old, so the registry read keeps its
    // 60 W.
    service->refresh();
    main.runUntilIdle();
    EXPECT_DOUBLE_EQ(status().adapterInputPower, 60);
    setWallClockBack();  // ages are not measured on it
    main.advance(seconds(0.1));
    // At 5.0 s the sample is no longer under five seconds old, and the registry's input takes
    // over.
    service->refresh();
    main.runUntilIdle();
    EXPECT_NEAR(status().adapterInputPower, registryInput, 0.01);
}
