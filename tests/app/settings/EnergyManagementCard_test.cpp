// The energy-management card: the policy shown from the system's switches,
// the two-step low-power request, the high-power reaction and the readout.
#include <gtest/gtest.h>

#include <cmath>

#include "BatteryCareFixture.h"
#include "app/charge/LowPowerPolicyRequest.h"

namespace kelvara::app::testing {
namespace {

using P = LowPowerModePolicy;

TEST(EnergyManagementCardTest, PolicyShownIsDerivedFromTheTwoSwitches) {
    const std::vector<std::pair<LowPowerSwitches, P>> cases = {
        {{false, false}, P::alwaysOff}, {{true, true}, P::alwaysOn},
        {{true, false}, P::batteryOnly}, {{false, true}, P::adapterOnly}};
    for (const auto& [switches, policy] : cases) {
        EXPECT_EQ(LowPowerPolicyRequest::policy(switches), policy);
        EXPECT_EQ(LowPowerPolicyRequest::switches(policy), switches);
    }
}

TEST(EnergyManagementCardTest, PowerStatusText) {
    struct Case {
        bool plugged, charging, live;
        double power, input;
        const char* text;
    };
    const std::vector<Case> cases = {
        {false, false, false, -7.5, 0, "放电中 · 7.5 W"},
        {true, true, false, -0.4, 0, "充电中 · 0.0 W"},
        {true, true, false, -0.0, 0, "充电中 · 0.0 W"},
        {true, true, false, 36.26, 0, "充电中 · 36.3 W"},
        {true, false, true, 0, 12.34, "电源已连接 · 实际输入 12.3 W"},
        {true, false, false, 0, 12.34, "电源已连接"},
        {false, false, false, NAN, 0, "放电中 · — W"},
    };
    for (const auto& c : cases) {
        BatteryStatus s;
        s.isPluggedIn = c.plugged;
        s.isCharging = c.charging;
        s.hasLivePowerTelemetry = c.live;
        s.power = c.power;
        s.adapterInputPower = c.input;
        EXPECT_EQ(EnergyManagementCardModel::powerStatusText(s), c.text);
    }
}

struct EnergyCardTest : BatteryCareTest {
    EnergyManagementCardState card() { return *state().energyManagement; }
    std::vector<std::string> lowPowerCommands() const {
        std::vector<std::string> out;
        for (const auto& c : helper->calls) {
            if (c.rfind("setLowPowerMode", 0) == 0) out.push_back(c);
        }
        return out;
    }
    void openWithSwitches() {
        open(BatteryCareFocus::energy);
        page->appeared();
        main.runUntilIdle();
        ASSERT_TRUE(engine->lowPowerSettingsAvailable());
        helper->calls.clear();
    }
    void choose(P policy) { EnergyManagementCardModel::lowPowerChosen(*engine, *settings, policy); }
};

TEST_F(EnergyCardTest, PolicyGoesBatterySideFirstThenTheAdapterSide) {
    openWithSwitches();
    const std::vector<std::pair<P, std::vector<std::string>>> cases = {
        {P::alwaysOn, {"setLowPowerMode on battery", "setLowPowerMode on adapter"}},
        {P::adapterOnly, {"setLowPowerMode off battery", "setLowPowerMode on adapter"}},
        {P::batteryOnly, {"setLowPowerMode on battery", "setLowPowerMode off adapter"}},
    };
    for (const auto& [policy, expected] : cases) {
        helper->calls.clear();
        helper->holdReplies = true;
        choose(policy);
        EXPECT_EQ(lowPowerCommands(), std::vector<std::string>{expected[0]});
        main.runUntilIdle();
        // While the request is in flight the low-power picker is disabled.
        EXPECT_FALSE(card().lowPowerPickerEnabled);
        EXPECT_EQ(settings->lowPowerModePolicy(), policy);
        helper->releaseAll();
        main.runUntilIdle();
        EXPECT_EQ(lowPowerCommands(), expected);
        helper->holdReplies = false;
        helper->releaseAll();
        main.runUntilIdle();
        // The picker moves once the engine has read the switches back.
        EXPECT_EQ(card().lowPowerPolicy, policy);
        EXPECT_TRUE(card().lowPowerPickerEnabled);
        EXPECT_FALSE(card().message);
    }
}

// A battery side that fails stops the sequence: the adapter side is not
// sent and the failure stays on the card.
TEST_F(EnergyCardTest, FailedBatterySideStopsTheSequence) {
    openWithSwitches();
    helper->failures["setLowPowerMode on battery"] = "pmset 执行失败";
    choose(P::alwaysOn);
    main.runUntilIdle();
    EXPECT_EQ(lowPowerCommands(), std::vector<std::string>{"setLowPowerMode on battery"});
    EXPECT_EQ(card().message, "pmset 执行失败");
    EXPECT_EQ(card().lowPowerPolicy, P::alwaysOff);
    // The choice is stored all the same.
    EXPECT_EQ(settings->lowPowerModePolicy(), P::alwaysOn);
}

// A battery side that cannot be sent (another request in flight, or no
// per-source settings) sends nothing at all.
TEST_F(EnergyCardTest, BatterySideNotSentSendsNothing) {
    openWithSwitches();
    helper->holdReplies = true;
    engine->setLowPowerMode(true, true);
    helper->calls.clear();
    choose(P::adapterOnly);
    helper->holdReplies = false;
    helper->releaseAll();
    main.runUntilIdle();
    EXPECT_TRUE(lowPowerCommands().empty());

    bool answered = true;
    engine->lowPowerSettingsAvailable = false;
    LowPowerPolicyRequest::send(*engine, P::alwaysOn, [&](bool ok) { answered = ok; });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(lowPowerCommands().empty());
}

// The sequence does not live in the page: closing it while the battery
// side is in flight still sends the adapter side.
TEST_F(EnergyCardTest, ClosingThePageMidwayStillSendsTheAdapterSide) {
    openWithSwitches();
    helper->holdReplies = true;
    choose(P::alwaysOn);
    close();
    helper->holdReplies = false;
    helper->releaseAll();
    main.runUntilIdle();
    EXPECT_EQ(lowPowerCommands(),
              (std::vector<std::string>{"setLowPowerMode on battery", "setLowPowerMode on adapter"}));
    EXPECT_TRUE(machine.lowPowerMode().battery);
    EXPECT_TRUE(machine.lowPowerMode().adapter);
}

// The engine takes a new high-power policy only when it changes, whoever
// changed it; opening the page does nothing.
TEST_F(EnergyCardTest, HighPowerReactsOnlyToAChange) {
    settings->highPowerModePolicy = P::alwaysOn;
    open(BatteryCareFocus::energy);
    EXPECT_FALSE(engine->isHighPowerModeActive());
    EnergyManagementCardModel::highPowerChosen(*settings, P::alwaysOn);
    main.runUntilIdle();
    EXPECT_FALSE(engine->isHighPowerModeActive());
    // On the adapter, battery-only keeps it off; adapter-only turns it on.
    settings->highPowerModePolicy = P::batteryOnly;
    main.runUntilIdle();
    EXPECT_FALSE(engine->isHighPowerModeActive());
    EnergyManagementCardModel::highPowerChosen(*settings, P::adapterOnly);
    main.runUntilIdle();
    EXPECT_TRUE(engine->isHighPowerModeActive());
    EXPECT_TRUE(card().showsHighPowerLine);
    EXPECT_EQ(card().highPowerPolicy, P::adapterOnly);
}

TEST_F(EnergyCardTest, StatusBoxAndReadout) {
    openWithSwitches();
    BatteryStatus status = battery->status();
    status.isPluggedIn = true;
    status.isCharging = false;
    battery->status = status;
    main.runUntilIdle();
    engine->lowPowerSettingsMessage = std::string(ChargeService::kLowPowerNeedsNewHelper);
    engine->isLowPowerModeEnabled = true;
    main.runUntilIdle();
    const auto s = card();
    EXPECT_EQ(s.message, ChargeService::kLowPowerNeedsNewHelper);
    EXPECT_TRUE(s.showsLowPowerBadge);
    EXPECT_EQ(s.timeLabel, "剩余时间");
    EXPECT_EQ(s.timeText, "--");
}

}  // namespace
}  // namespace kelvara::app::testing
