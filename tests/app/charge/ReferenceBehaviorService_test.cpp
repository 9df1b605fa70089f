// The sleep and display behaviour service over the simulated machine's
// assertions, in virtual time.
#include "app/charge/ReferenceBehaviorService.h"

#include <gtest/gtest.h>

#include "app/charge/ChargeServiceFixture.h"
#include "app/charge/SentSystemEvents.h"
#include "platform/sim/InProcessPowerAssertions.h"

namespace kelvara::app::testing {
namespace {

// Builds on the charge engine fixture's machine, main executor, helper and engine; the service's
// assertions are recorded under process 4242.
struct ReferenceBehaviorTest : ChargeEngineTest {
    SentSystemEvents events;
    platform::sim::InProcessPowerAssertions assertions{machine, 4242, "Kelvara"};
    // Tests change this settings object directly, and the service applies each change after main
    // runs.
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(nullptr, nullptr, nullptr);
    int screenSavers = 0;
    std::unique_ptr<ReferenceBehaviorService> service;

    // Passing an engine lets the service act on sleep and wake; running main once applies the
    // current settings before the test checks anything.
    void startService(ChargeService* engineGiven = nullptr) {
        ReferenceBehaviorDependencies deps;
        deps.systemEvents = &events;
        deps.assertions = &assertions;
        deps.iokit = &simulated.iokit();
        deps.startScreenSaver = [this] { ++screenSavers; };
        service = std::make_unique<ReferenceBehaviorService>(main, std::move(deps));
        service->start(settings, engineGiven);
        main.runUntilIdle();
    }
    // Lists each assertion held by process 4242 as "type name", or nothing when it holds none.
    std::vector<std::string> held() {
        std::vector<std::string> out;
        auto list = assertions.assertionsByProcess();
        if (!list) return out;
        auto mine = list->find(4242);
        if (mine == list->end() || !mine->second.asArray()) return out;
        for (const auto& entry : *mine->second.asArray()) {
            const auto* dict = entry.asDict();
            out.push_back(*dict->at("AssertType").asString() + " " + *dict->at("AssertName").asString());
        }
        return out;
    }
};

// Each preference holds its own assertion; the two coexist, and turning both off releases
// everything.
TEST_F(ReferenceBehaviorTest, PreferencesHoldAndReleaseTheirAssertions) {
    startService();
    EXPECT_TRUE(held().empty());
    settings->displayOffWhenInactivePolicy = DisplayOffPolicy::keepOn;
    main.runUntilIdle();
    EXPECT_EQ(held(), (std::vector<std::string>{"PreventUserIdleDisplaySleep Kelvara: Keep Display On"}));
    settings->completelyDisableSleep = true;
    main.runUntilIdle();
    EXPECT_EQ(held().size(), 2u);
    settings->displayOffWhenInactivePolicy = DisplayOffPolicy::mirrorMacOS;
    main.runUntilIdle();
    EXPECT_EQ(held(), (std::vector<std::string>{"PreventUserIdleSystemSleep Kelvara: Disable Sleep Completely"}));
    settings->completelyDisableSleep = false;
    main.runUntilIdle();
    EXPECT_TRUE(held().empty());
}

TEST_F(ReferenceBehaviorTest, ClosingTheLidStartsTheScreenSaverOncePerClosing) {
    settings->lockScreenWhenClosed = true;
    startService();
    machine.closeLid();
    // One poll interval after the lid closes, the screen saver starts; further polls while the lid
    // stays closed do not start it again.
    advance(ReferenceBehaviorService::kClamshellPollInterval);
    EXPECT_EQ(screenSavers, 1);
    advance(3 * ReferenceBehaviorService::kClamshellPollInterval);
    EXPECT_EQ(screenSavers, 1);
    // Off and on again forgets the lid, so a lid already closed counts.
    settings->lockScreenWhenClosed = false;
    main.runUntilIdle();
    // Turning the preference off stops the polling entirely.
    EXPECT_FALSE(service->isClamshellPolling());
    settings->lockScreenWhenClosed = true;
    // Re-enabled with the lid still closed, the first poll counts as a new closing.
    advance(ReferenceBehaviorService::kClamshellPollInterval);
    EXPECT_EQ(screenSavers, 2);
    machine.openLid();
    advance(ReferenceBehaviorService::kClamshellPollInterval);
    machine.closeLid();
    advance(ReferenceBehaviorService::kClamshellPollInterval);
    // Opening the lid between polls lets the next closing count again, giving 3.
    EXPECT_EQ(screenSavers, 3);
}

TEST_F(ReferenceBehaviorTest, SleepPausesChargingOnlyWhenTheEngineChargesAndThePreferenceAsks) {
    start(60);
    settings->stopChargingWhenSleeping = true;
    startService(engine.get());
    // With the preference on and the engine charging, sleep sends disableCharging and wake sends
    // enableCharging.
    events.send(platform::SystemEvent::WillSleep);
    main.runUntilIdle();
    EXPECT_EQ(helper->commands(), (std::vector<std::string>{"disableCharging"}));
    events.send(platform::SystemEvent::DidWake);
    main.runUntilIdle();
    EXPECT_EQ(helper->commands(), (std::vector<std::string>{"disableCharging", "enableCharging"}));

    // Switched off during the sleep: the wake leaves charging stopped.
    helper->calls.clear();
    events.send(platform::SystemEvent::WillSleep);
    main.runUntilIdle();
    // Turning the preference off during sleep means the wake does not re-enable charging.
    settings->stopChargingWhenSleeping = false;
    events.send(platform::SystemEvent::DidWake);
    main.runUntilIdle();
    EXPECT_EQ(helper->commands(), (std::vector<std::string>{"disableCharging"}));
}

TEST_F(ReferenceBehaviorTest, WithoutAnEngineSleepAndWakeChangeNothing) {
    start(60);
    settings->stopChargingWhenSleeping = true;
    startService();
    // Without an engine, the service registers no observer for system events, so the helper
    // receives no commands.
    EXPECT_FALSE(events.observer);
    EXPECT_TRUE(helper->commands().empty());
}

}  // namespace
}  // namespace kelvara::app::testing
