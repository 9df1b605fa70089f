// The sleep service over the charge engine and the real helper client, in
// virtual time, with the sleep and wake notifications sent by the test.
#include "app/charge/SleepService.h"

#include <gtest/gtest.h>

#include "app/charge/ChargeServiceFixture.h"
#include "app/charge/SentSystemEvents.h"

namespace kelvara::app::testing {
namespace {

// Keeps the service in a unique_ptr so a test can destroy it and build a new one against the same
// engine, helper client, defaults and events.
struct SleepServiceTest : ChargeEngineTest {
    SentSystemEvents events;
    std::unique_ptr<SleepService> service;

    // start() must come first because the constructor dereferences engine. The idle run lets the
    // service finish the work it queued while it was being built.
    void startService() {
        start();
        service = std::make_unique<SleepService>(main, *engine, battery, xpc, defaults, events);
        main.runUntilIdle();
    }
    // rfind with position 0 is a prefix test, so this keeps only the helper calls that begin with
    // the configuration call's name, in the order they were made.
    std::vector<std::string> configurations() const {
        std::vector<std::string> out;
        for (const auto& c : helper->calls) {
            if (c.rfind("configureSleepBehavior", 0) == 0) out.push_back(c);
        }
        return out;
    }
    // Destroys the service in the destructor body, while the engine, executor and event source it
    // was built from still exist.
    ~SleepServiceTest() override { service.reset(); }
};

TEST_F(SleepServiceTest, StoredPreferencesBecomeTheHelpersConfiguration) {
    // Each optional left empty means that key is not stored at all. In the expected text the three
    // fields after the call name are the stop-charging flag, the prevent-sleep flag and the limit,
    // with "-" for off.
    struct Case {
        std::optional<platform::PropertyValue> mode, stop, prevent;
        SleepMode expectedMode;
        std::string expected;
    };
    // The rows show how the mode combines with the stored flags. preventSleep turns prevent on
    // over a stored false. stopCharging turns stop on over a stored false. An unknown mode string
    // falls back to continueMode and keeps the stored flags. With nothing stored, stop is on and
    // prevent is off.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, SleepMode::continueMode, "configureSleepBehavior stop - 80"},
        {platform::PropertyValue::string("preventSleep"), platform::PropertyValue::boolean(false),
         platform::PropertyValue::boolean(false), SleepMode::preventSleep, "configureSleepBehavior - prevent 80"},
        {platform::PropertyValue::string("hibernate"), platform::PropertyValue::boolean(false), std::nullopt,
         SleepMode::continueMode, "configureSleepBehavior - - 80"},
        {platform::PropertyValue::string("stopCharging"), platform::PropertyValue::boolean(false),
         platform::PropertyValue::boolean(true), SleepMode::stopCharging, "configureSleepBehavior stop prevent 80"},
        // Values of another type count as missing.
        {platform::PropertyValue::integer(2), platform::PropertyValue::string("no"), platform::PropertyValue::integer(1),
         SleepMode::continueMode, "configureSleepBehavior stop - 80"},
    };
    // The engine is started once. Only the service is rebuilt per case, so each constructor reads
    // the defaults anew.
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Clearing first keeps keys from the previous case from leaking into this one.
        defaults->values.clear();
        if (c.mode) defaults->set(SleepService::kSleepModeKey, *c.mode);
        if (c.stop) defaults->set(SleepService::kStopChargingOnSleepKey, *c.stop);
        if (c.prevent) defaults->set(SleepService::kPreventSleepAboveLimitKey, *c.prevent);
        // The old service goes before the log is cleared, so nothing it sends lands in this case's
        // calls.
        service.reset();
        helper->calls.clear();
        service = std::make_unique<SleepService>(main, *engine, battery, xpc, defaults, events);
        main.runUntilIdle();
        EXPECT_EQ(service->sleepMode(), c.expectedMode);
        // The ASSERT guards back() below against an empty list. Only the last push is compared,
        // since that is the configuration the helper is left with.
        ASSERT_FALSE(configurations().empty());
        EXPECT_EQ(configurations().back(), c.expected);
    }
}

// Neither setter needs an idle run: each one stores its value and pushes at once. Stop stays at
// its default (on) for the first push and is off for the second.
TEST_F(SleepServiceTest, SettersStoreAndPush) {
    startService();
    helper->calls.clear();
    service->setSleepMode(SleepMode::preventSleep);
    service->setStopChargingOnSleep(false);
    EXPECT_EQ(configurations(), (std::vector<std::string>{"configureSleepBehavior stop prevent 80",
                                                          "configureSleepBehavior - prevent 80"}));
    EXPECT_EQ(*defaults->object(SleepService::kSleepModeKey)->asString(), "preventSleep");
    EXPECT_EQ(defaults->object(SleepService::kStopChargingOnSleepKey)->asBoolean(), false);
}

// A limit change reaches the service through the engine, so it needs the idle run. While the
// helper is gone, nothing is sent. On reconnecting, one push carries the newest limit (85) and the
// newest mode together.
TEST_F(SleepServiceTest, LimitChangesPushAndADisconnectedHelperGetsTheCurrentValuesOnConnecting) {
    startService();
    helper->calls.clear();
    engine->setChargeLimit(90);
    main.runUntilIdle();
    EXPECT_EQ(configurations(), (std::vector<std::string>{"configureSleepBehavior stop - 90"}));

    link->present = false;
    xpc->disconnect();
    main.runUntilIdle();
    helper->calls.clear();
    engine->setChargeLimit(85);
    service->setSleepMode(SleepMode::preventSleep);
    main.runUntilIdle();
    EXPECT_TRUE(configurations().empty());

    link->present = true;
    xpc->connect();
    main.runUntilIdle();
    ASSERT_FALSE(configurations().empty());
    EXPECT_EQ(configurations().back(), "configureSleepBehavior stop prevent 85");
}

// The status is asked for once at startup. Over 30 one-second publishes it is asked for twice,
// which is at most once per 15 s. Without the helper it reads false and is not asked for at all.
TEST_F(SleepServiceTest, StatusIsAskedAtMostEvery15sAndTurnsFalseWithoutTheHelper) {
    helper->sleepPrevented = true;
    startService();
    EXPECT_TRUE(service->isSleepPrevented());
    helper->calls.clear();
    for (int second = 1; second <= 30; ++second) {
        advance(1);
        publish(70);
    }
    EXPECT_EQ(helper->count("getSleepPreventionStatus"), 2);

    link->present = false;
    xpc->disconnect();
    main.runUntilIdle();
    helper->calls.clear();
    advance(15);
    publish(71);
    EXPECT_FALSE(service->isSleepPrevented());
    EXPECT_EQ(helper->count("getSleepPreventionStatus"), 0);
}

// Moving the wall clock back two hours does not cause a query. Only 15 s of monotonic time since
// the startup query does.
TEST_F(SleepServiceTest, StatusSpacingFollowsMonotonicTimeNotTheWallClock) {
    startService();
    helper->calls.clear();
    main.manualClock().setWall(main.clock().wallNow() - std::chrono::hours(2));
    publish(71);
    EXPECT_EQ(helper->count("getSleepPreventionStatus"), 0);
    advance(15);
    publish(72);
    EXPECT_EQ(helper->count("getSleepPreventionStatus"), 1);
}

// Calls the observer directly, which relies on the service having subscribed in its constructor.
// Waking pushes the configuration synchronously. The engine's delayed recheck then runs with no
// service and sends nothing.
TEST_F(SleepServiceTest, WakePushesAtOnceAndTheEngineLooksAgainOneSecondLater) {
    startService();
    events.observer(platform::SystemEvent::WillSleep);
    EXPECT_TRUE(service->isSleeping());
    helper->calls.clear();
    events.observer(platform::SystemEvent::DidWake);
    EXPECT_FALSE(service->isSleeping());
    EXPECT_EQ(configurations(), (std::vector<std::string>{"configureSleepBehavior stop - 80"}));
    helper->calls.clear();
    // The engine's look a second later needs nothing more once the
    // service is gone.
    service.reset();
    main.advance(seconds(SleepService::kRecheckAfterWake));
    EXPECT_TRUE(configurations().empty());
}

}  // namespace
}  // namespace kelvara::app::testing
