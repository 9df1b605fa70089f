// Low-power, high-power, optimised charging and the MagSafe light over the
// simulated Mac and a fake helper, in virtual time.
#include <gtest/gtest.h>

#include "app/charge/ChargeServiceFixture.h"
#include "app/charge/HelperVersion.h"

namespace kelvara::app::testing {
namespace {

// Digit runs are compared as numbers, so 0.1.100 beats 0.1.27 and 0.1.062 equals 0.1.62. 0.1 lacks
// a third part and falls short of 0.1.27, while 0.2 passes. An unknown version passes and an empty
// one fails.
TEST(HelperVersion, ComparesDigitRunsByValue) {
    struct Case {
        const char* version;
        const char* minimum;
        bool offered;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"0.1.9", "0.1.27", false},
             {"0.1.27", "0.1.27", true},
             {"0.1.100", "0.1.27", true},
             {"0.2", "0.1.27", true},
             {"0.1.61", "0.1.62", false},
             {"0.1.062", "0.1.62", true},
             {"0.1", "0.1.27", false},
             {"unknown", "0.1.62", true},
             {"", "0.1.27", false},
         }) {
        EXPECT_EQ(helperVersionAtLeast(c.version, c.minimum), c.offered) << c.version << " vs " << c.minimum;
    }
}

struct PowerModes : ChargeEngineTest {
    // Keeps only helper calls that begin with setLowPowerMode; rfind at position 0 is a prefix
    // test.
    std::vector<std::string> lowPowerCalls() const {
        std::vector<std::string> out;
        for (const auto& c : helper->calls) {
            if (c.rfind("setLowPowerMode", 0) == 0) out.push_back(c);
        }
        return out;
    }
};

// The helper's version decides whether the per-source settings are offered.
TEST_F(PowerModes, PerSourceSettingsFollowTheHelperVersion) {
    struct Case {
        const char* version;
        bool available;
    };
    // For each helper version the engine is rebuilt against a machine with low-power mode on.
    // Below 0.1.27 the per-source settings are hidden, the whole-system flag still reads on, the
    // needs-new-helper message shows, and a per-source request sends nothing.
    for (const auto& c : std::initializer_list<Case>{{"0.1.9", false}, {"0.1.27", true}, {"unknown", true}}) {
        helper->version = c.version;
        machine.setLowPowerMode(true, true, true);
        // Reset before start() so a fresh engine reads the new helper version.
        engine.reset();
        start(70, false);
        EXPECT_EQ(engine->lowPowerSettingsAvailable(), c.available) << c.version;
        EXPECT_EQ(engine->lowPowerOnBattery(), c.available) << c.version;
        EXPECT_TRUE(engine->isLowPowerModeEnabled()) << c.version;
        if (c.available) {
            EXPECT_EQ(engine->lowPowerSettingsMessage(), std::nullopt);
        } else {
            EXPECT_EQ(engine->lowPowerSettingsMessage(), std::string(ChargeService::kLowPowerNeedsNewHelper));
            engine->setLowPowerMode(false, true);
            main.runUntilIdle();
            EXPECT_TRUE(lowPowerCalls().empty()) << c.version;
        }
    }
}

// A policy arrives as two back-to-back requests; the second waits for the
// first reply instead of being dropped.
TEST_F(PowerModes, APolicysTwoRequestsAreBothApplied) {
    start();
    ASSERT_TRUE(engine->lowPowerSettingsAvailable());
    machine.setLowPowerMode(false, true, true);
    main.runUntilIdle();

    // The two calls show the mapping: (true, true) is on for battery and (false, false) is off for
    // the adapter. The second is sent only after the first reply.
    engine->setLowPowerMode(true, true);
    engine->setLowPowerMode(false, false);
    // The busy flag stays set from the two requests until their replies arrive.
    EXPECT_TRUE(engine->isUpdatingLowPowerMode());
    main.runUntilIdle();

    EXPECT_EQ(lowPowerCalls(), (std::vector<std::string>{"setLowPowerMode on battery", "setLowPowerMode off adapter"}));
    EXPECT_TRUE(machine.lowPowerMode().battery);
    EXPECT_FALSE(machine.lowPowerMode().adapter);
    EXPECT_TRUE(engine->lowPowerOnBattery());
    EXPECT_FALSE(engine->lowPowerOnAdapter());
    EXPECT_FALSE(engine->isUpdatingLowPowerMode());
}

TEST_F(PowerModes, ARefusedPerSourceRequestShowsTheHelpersText) {
    start();
    // Only the adapter request is refused, and its text becomes both the error and the settings
    // message.
    helper->failures["setLowPowerMode on adapter"] = "当前系统未提供完整的分电源低电量策略";
    engine->setLowPowerMode(true, false);
    main.runUntilIdle();
    EXPECT_EQ(engine->lastError(), std::string("当前系统未提供完整的分电源低电量策略"));
    EXPECT_EQ(engine->lowPowerSettingsMessage(), std::string("当前系统未提供完整的分电源低电量策略"));
    EXPECT_FALSE(engine->isUpdatingLowPowerMode());
}

// Both in-flight flags are let go when the link drops the request, and the
// next request is sent again.
TEST_F(PowerModes, ADroppedLinkReleasesTheInFlightFlags) {
    start();
    // A hung helper never replies, so both requests stay in flight until the link drops.
    helper->hung = true;
    engine->setLowPowerMode(true, true);
    engine->setSystemOptimisedChargingDisabled(true);
    main.runUntilIdle();
    ASSERT_TRUE(engine->isUpdatingLowPowerMode());
    ASSERT_TRUE(engine->isUpdatingSmartCharging());

    link->killHelper();
    main.runUntilIdle();
    EXPECT_FALSE(engine->isUpdatingLowPowerMode());
    EXPECT_FALSE(engine->isUpdatingSmartCharging());

    helper->hung = false;
    // Five seconds pass before the refresh, and the per-source settings must be offered again
    // before the next requests.
    main.advance(seconds(5));
    engine->refreshLowPowerModeStatus();
    main.runUntilIdle();
    ASSERT_TRUE(engine->lowPowerSettingsAvailable());
    engine->setLowPowerMode(true, true);
    bool switched = false;
    engine->setSystemOptimisedChargingDisabled(true, [&](bool ok, std::string) { switched = ok; });
    main.runUntilIdle();
    // The count includes the hung request, so two means exactly one new request was sent.
    EXPECT_EQ(lowPowerCalls().size(), 2u);
    EXPECT_TRUE(machine.lowPowerMode().battery);
    EXPECT_TRUE(switched);
}

TEST_F(PowerModes, WholeSystemSwitchMirrorsTheSystemAndStoresTheChoice) {
    start();
    // The toggle is stored in defaults as well as applied to the system.
    engine->toggleLowPowerMode();
    main.runUntilIdle();
    EXPECT_TRUE(engine->isLowPowerModeEnabled());
    EXPECT_EQ(defaults->object("isLowPowerModeEnabled"), platform::PropertyValue::boolean(true));

    link->present = false;
    xpc->disconnect();
    main.runUntilIdle();
    // With the helper gone the switch-off fails: the state stays on and an error is shown.
    engine->disableLowPowerMode();
    main.runUntilIdle();
    EXPECT_TRUE(engine->isLowPowerModeEnabled());
    EXPECT_NE(engine->lastError(), std::nullopt);
}

// Policy "battery only": the top-up on battery, the previous limit back on
// the adapter.
TEST_F(PowerModes, HighPowerOnBatteryOnly) {
    // (true, false) asks for high power on battery only. Unplugged, the mode is active with the
    // limit raised to 100; plugging in ends it and restores the previous 80.
    start(70, false);
    engine->setHighPowerMode(true, false);
    main.runUntilIdle();
    EXPECT_TRUE(engine->isHighPowerModeActive());
    EXPECT_EQ(engine->chargeLimit(), 100);
    EXPECT_TRUE(log.contains("[ChargeService] 高功率模式开启（plugged=0）"));

    publish(70, true);
    EXPECT_FALSE(engine->isHighPowerModeActive());
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_TRUE(log.contains("[ChargeService] 高功率模式关闭（plugged=1）"));
}

// At a limit that is already 100 no top-up is needed, so entering high power posts no notice.
TEST_F(PowerModes, HighPowerAtALimitOf100IssuesNoTopUp) {
    start(70, false);
    engine->setChargeLimit(100);
    main.runUntilIdle();
    notices->posted.clear();
    engine->setHighPowerMode(true, true);
    main.runUntilIdle();
    EXPECT_TRUE(engine->isHighPowerModeActive());
    EXPECT_EQ(engine->chargeLimit(), 100);
    EXPECT_TRUE(notices->posted.empty());
}

// The delegate's provider decides; its policy replaces what was set directly.
TEST_F(PowerModes, TheProvidersPolicyReplacesTheStoredOne) {
    start(70, true);
    // A provider returning {false, false} overrides the (true, true) request, so the mode stays
    // off. Changing it to {false, true} and reapplying while plugged in turns the mode on.
    ChargeService::PowerTargets policy{false, false};
    engine->highPowerTargetsProvider = [&] { return policy; };
    engine->setHighPowerMode(true, true);
    EXPECT_FALSE(engine->isHighPowerModeActive());
    policy = {false, true};
    engine->applyHighPowerModeForCurrentSource();
    EXPECT_TRUE(engine->isHighPowerModeActive());
}

// Entering high-power mode during a discharge with charging off queues an
// end-discharge and a charging-on into one slot: the machine must be left
// charging, with no forced discharge.
TEST_F(PowerModes, HighPowerEntryEndsARunningDischarge) {
    // Two seconds and a reading at 90 establish the forced discharge before high power is entered
    // for the adapter.
    start(90, true);
    engine->setAutoDischarge(true);
    advance(2);
    publish(90, true);
    advance(2);
    ASSERT_TRUE(machine.status().dischargeForced);
    ASSERT_TRUE(engine->isDischarging());
    helper->calls.clear();

    // Entry here queues the end of the discharge and charging on together, and both must be
    // applied.
    engine->setHighPowerMode(false, true);
    advance(2);
    publish(90, true);
    advance(2);
    EXPECT_TRUE(engine->isHighPowerModeActive());
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_FALSE(machine.status().chargeInhibited);
    EXPECT_FALSE(engine->isDischarging());
    EXPECT_TRUE(engine->isChargingEnabled());
}

TEST_F(PowerModes, OptimisedChargingSwitchedTwiceAnswersOnlyTheFirst) {
    start();
    // A first read establishes that optimised charging is on before it is switched.
    engine->refreshSmartChargingState();
    main.runUntilIdle();
    ASSERT_EQ(engine->systemSmartChargingEnabled(), std::optional<bool>(true));

    std::vector<std::string> answers;
    engine->setSystemOptimisedChargingDisabled(true, [&](bool ok, std::string text) {
        answers.push_back((ok ? "ok:" : "failed:") + text);
    });
    // The second request arrives while the first is in flight. Its callback is never called, and
    // no second helper call is sent.
    engine->setSystemOptimisedChargingDisabled(true, [&](bool, std::string) { answers.push_back("second"); });
    main.runUntilIdle();

    // Success is reported with an empty text.
    EXPECT_EQ(answers, (std::vector<std::string>{"ok:"}));
    EXPECT_EQ(helper->count("setSystemSmartCharging off"), 1);
    EXPECT_EQ(machine.smartCharge().state().smartChargingState, 0u);
    EXPECT_EQ(engine->systemSmartChargingEnabled(), std::optional<bool>(false));
    EXPECT_EQ(engine->smartChargingStatusMessage(), std::nullopt);
    EXPECT_FALSE(engine->isUpdatingSmartCharging());
}

TEST_F(PowerModes, OptimisedChargingSwitchFailures) {
    struct Case {
        const char* version;
        bool connected;
        const char* refusal;
        std::string text;
    };
    // Helper 0.1.61 is too old and a disconnected 0.1.62 cannot be reached, so both give the
    // needs-new-helper text. A connected 0.1.62 that refuses passes the helper's own text through.
    for (const auto& c : std::initializer_list<Case>{
             {"0.1.61", true, nullptr, ChargeService::kSmartChargingNeedsNewHelper},
             {"0.1.62", false, nullptr, ChargeService::kSmartChargingNeedsNewHelper},
             {"0.1.62", true, "系统拒绝了优化电池充电设置", "系统拒绝了优化电池充电设置"},
         }) {
        helper->version = c.version;
        helper->failures.clear();
        if (c.refusal) helper->failures["setSystemSmartCharging off"] = c.refusal;
        engine.reset();
        // Restored each round, since the disconnected case clears it.
        link->present = true;
        start();
        if (!c.connected) {
            link->present = false;
            xpc->disconnect();
            main.runUntilIdle();
        }
        std::optional<std::pair<bool, std::string>> answer;
        engine->setSystemOptimisedChargingDisabled(true, [&](bool ok, std::string text) { answer.emplace(ok, text); });
        main.runUntilIdle();
        ASSERT_TRUE(answer) << c.version;
        EXPECT_EQ(*answer, std::make_pair(false, c.text)) << c.version;
        EXPECT_EQ(engine->smartChargingStatusMessage(), c.text) << c.version;
        EXPECT_FALSE(engine->isUpdatingSmartCharging());
        // In every case the machine's optimised charging stays on.
        EXPECT_EQ(machine.smartCharge().state().smartChargingState, 1u);
    }
}

// The in-process read: a failure shows only until a state has been read;
// a Mac without optimised charging says so.
TEST_F(PowerModes, OptimisedChargingReads) {
    start();
    const platform::PowerUIError error{"PowerUI", 5, "读取失败"};
    // A failed read before any successful one shows the error and leaves support unknown.
    powerUI.setError("isSmartChargingCurrentlyEnabled:", error);
    engine->refreshSmartChargingState();
    main.runUntilIdle();
    EXPECT_EQ(engine->smartChargingStatusMessage(), std::string("读取失败"));
    EXPECT_EQ(engine->systemSmartChargingSupported(), std::nullopt);

    powerUI.setError("isSmartChargingCurrentlyEnabled:", std::nullopt);
    engine->refreshSmartChargingState();
    main.runUntilIdle();
    EXPECT_EQ(engine->systemSmartChargingSupported(), std::optional<bool>(true));
    EXPECT_EQ(engine->systemSmartChargingEnabled(), std::optional<bool>(true));
    EXPECT_EQ(engine->smartChargingStatusMessage(), std::nullopt);

    powerUI.setError("isSmartChargingCurrentlyEnabled:", error);
    // The machine turns optimised charging off while reads fail. The engine keeps the last value
    // it read, true, and shows no error, since a state has already been read.
    machine.smartCharge().update([](sim::SmartChargeState& s) {
        s.smartChargingState = 0;
        return true;
    });
    engine->refreshSmartChargingState();
    main.runUntilIdle();
    EXPECT_EQ(engine->systemSmartChargingEnabled(), std::optional<bool>(true));
    EXPECT_EQ(engine->smartChargingStatusMessage(), std::nullopt);

    powerUI.setError("isSmartChargingCurrentlyEnabled:", std::nullopt);
    auto state = powerUI.state();
    // A machine that reports no optimised charging is shown as unsupported, with its own message.
    state.obcSupported = false;
    powerUI.setState(state);
    engine->refreshSmartChargingState();
    main.runUntilIdle();
    EXPECT_EQ(engine->systemSmartChargingSupported(), std::optional<bool>(false));
    EXPECT_EQ(engine->smartChargingStatusMessage(), std::string(ChargeService::kSmartChargingUnsupported));
}

// The light's failure shows nothing, and an error shown for something else
// stays.
TEST_F(PowerModes, TheLightKeepsAnUnrelatedError) {
    start();
    engine->setMagSafeLEDMode(MagSafeLEDMode::alwaysOn);
    main.runUntilIdle();
    EXPECT_EQ(helper->count("setMagSafeLEDMode alwaysOn"), 1);

    // The failing normal-mode write must not replace the error already shown, which is set
    // directly on lastError here.
    helper->failures["setMagSafeLEDMode normal"] = "SMC 写入失败";
    engine->lastError = std::string("充电命令失败");
    engine->setMagSafeLEDMode(MagSafeLEDMode::normal);
    main.runUntilIdle();
    EXPECT_EQ(engine->lastError(), std::string("充电命令失败"));

    // Without the helper the link's own error stays shown.
    link->present = false;
    xpc->disconnect();
    main.runUntilIdle();
    engine->setMagSafeLEDMode(MagSafeLEDMode::alwaysOff);
    main.runUntilIdle();
    // Without the helper the choice is still stored and logged.
    EXPECT_EQ(defaults->object("magsafeLEDMode"), platform::PropertyValue::string("alwaysOff"));
    EXPECT_NE(engine->lastError(), std::nullopt);
    EXPECT_TRUE(log.contains("alwaysOff"));
}

}  // namespace
}  // namespace kelvara::app::testing
