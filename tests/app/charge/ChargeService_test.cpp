// The engine's state at start: stored keys, their ranges, the limit's
// normalisation; and the limit and top-up requests.
#include "ChargeServiceFixture.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;
using platform::PropertyValue;

namespace {

// Uses the fixture's default profile, on which limits go through the helper.
struct ChargeStateTest : ChargeEngineTest {};

struct NativeChargeStateTest : ChargeEngineTest {
    // The system's limit stays out of reach here: these cases are about what
    // the engine does before and without it.
    NativeChargeStateTest() : ChargeEngineTest(sim::MachineProfile::appleSiliconTahoe()) { nativeLimit = nullptr; }
};

}  // namespace

// build creates the engine without start, so every value comes from the defaults, and the engine
// becomes the shared instance.
TEST_F(ChargeStateTest, StartsFromTheDefaultsWithoutStoredKeys) {
    build();
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_FALSE(engine->autoDischargeEnabled());
    EXPECT_FALSE(engine->isSailingModeEnabled());
    EXPECT_EQ(engine->sailingLowerLimit(), 75);
    EXPECT_EQ(engine->sailingUpperLimit(), 80);
    EXPECT_TRUE(engine->isOverheatProtectionEnabled());
    EXPECT_DOUBLE_EQ(engine->overheatThreshold(), 38.0);
    EXPECT_DOUBLE_EQ(engine->overheatRecoveryThreshold(), 35.0);
    EXPECT_EQ(engine->calibrationDischargeTarget(), 20);
    EXPECT_EQ(engine->fullChargeRestoreLimit(), 80);
    EXPECT_EQ(engine->chargeMode(), ChargeMode::normal);
    EXPECT_FALSE(engine->nativeLimitNotice().has_value());
    EXPECT_EQ(ChargeService::shared(), engine.get());
}

// Without a helper, control is unavailable with a connection error; after a retry, draining the
// main queue makes control available and clears the error.
TEST_F(ChargeStateTest, ControlBecomesAvailableWhenTheHelperAnswers) {
    link->present = false;
    build();
    EXPECT_FALSE(engine->isControlAvailable());
    EXPECT_EQ(engine->lastError(), std::optional<std::string>("无法连接到 Helper"));
    link->present = true;
    xpc->retryConnection();
    main.runUntilIdle();
    EXPECT_TRUE(engine->isControlAvailable());
    EXPECT_FALSE(engine->lastError().has_value());
}

// Each stored value passes the setter's range: a string limit is ignored, 5 rises to 20 and turns
// low limits on, 250 falls to 100; threshold 0 rises to 35 and pulls recovery to 34; recovery 5
// rises to 20; calibration 100 falls to 50; the restore limit becomes 80 from 100 and, with low
// limits off, from 50.
TEST_F(ChargeStateTest, StoredValuesLoadThroughTheSettersRanges) {
    struct Case {
        const char* key;
        PropertyValue stored;
        std::function<void(ChargeService&)> check;
    };
    const std::vector<Case> cases = {
        {"chargeLimit", PropertyValue::string("60"), [](ChargeService& e) { EXPECT_EQ(e.chargeLimit(), 80); }},
        {"chargeLimit", PropertyValue::integer(5),
         [](ChargeService& e) {
             EXPECT_EQ(e.chargeLimit(), 20);
             EXPECT_TRUE(e.allowChargeLimitsBelow80());
         }},
        {"chargeLimit", PropertyValue::integer(250), [](ChargeService& e) { EXPECT_EQ(e.chargeLimit(), 100); }},
        {"overheatThreshold", PropertyValue::real(0),
         [](ChargeService& e) {
             EXPECT_DOUBLE_EQ(e.overheatThreshold(), 35.0);
             EXPECT_DOUBLE_EQ(e.overheatRecoveryThreshold(), 34.0);
         }},
        {"overheatRecoveryThreshold", PropertyValue::real(5),
         [](ChargeService& e) { EXPECT_DOUBLE_EQ(e.overheatRecoveryThreshold(), 20.0); }},
        {"calibrationDischargeTarget", PropertyValue::integer(100),
         [](ChargeService& e) { EXPECT_EQ(e.calibrationDischargeTarget(), 50); }},
        {"sailingUpperLimit", PropertyValue::integer(40),
         [](ChargeService& e) {
             // An upper of 40 is under the lower default 75 and low limits are off, so 80 stands.
             EXPECT_EQ(e.sailingUpperLimit(), 80);
             EXPECT_EQ(e.sailingLowerLimit(), 75);
         }},
        {"sailingLowerLimit", PropertyValue::integer(95),
         [](ChargeService& e) {
             // A lower of 95 pushes the upper to 97.
             EXPECT_EQ(e.sailingUpperLimit(), 97);
             EXPECT_EQ(e.sailingLowerLimit(), 95);
         }},
        {"fullChargeRestoreLimit", PropertyValue::integer(100),
         [](ChargeService& e) { EXPECT_EQ(e.fullChargeRestoreLimit(), 80); }},
        {"fullChargeRestoreLimit", PropertyValue::integer(50),
         [](ChargeService& e) { EXPECT_EQ(e.fullChargeRestoreLimit(), 80); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Destroying the old engine and emptying the defaults lets each case see only its one key.
        engine.reset();
        defaults->values.clear();
        defaults->values[c.key] = c.stored;
        build();
        c.check(*engine);
    }
}

TEST_F(ChargeStateTest, StoredLimitBelow80SwitchesLowLimitsOnAndKeepsIt) {
    // A stored 60 is kept by switching low limits on, which is stored and logged.
    defaults->values["chargeLimit"] = PropertyValue::integer(60);
    defaults->values["fullChargeRestoreLimit"] = PropertyValue::integer(50);
    build();
    EXPECT_EQ(engine->chargeLimit(), 60);
    EXPECT_TRUE(engine->allowChargeLimitsBelow80());
    EXPECT_EQ(defaults->boolean("allowChargeLimitsBelow80"), true);
    EXPECT_TRUE(log.contains("[ChargeService] 已开启低于 80% 充电限制以保留现有上限 60%"));
    // The restore limit is judged before the switch turns on.
    EXPECT_EQ(engine->fullChargeRestoreLimit(), 80);
}

TEST_F(ChargeStateTest, RestoreLimitBelow80IsKeptWhenLowLimitsAreAllowed) {
    defaults->values["allowChargeLimitsBelow80"] = PropertyValue::boolean(true);
    defaults->values["fullChargeRestoreLimit"] = PropertyValue::integer(50);
    build();
    EXPECT_EQ(engine->fullChargeRestoreLimit(), 50);
}

// On the native path a stored 60 becomes 80, is written back and leaves the native notice.
TEST_F(NativeChargeStateTest, StoredLimitBelow80BecomesEightyWithTheNotice) {
    defaults->values["chargeLimit"] = PropertyValue::integer(60);
    build();
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_EQ(defaults->integer("chargeLimit"), 80);
    EXPECT_EQ(engine->nativeLimitNotice(), std::optional<std::string>(ChargeService::kNativeRefusalNotice));
}

// A second engine leaves the first as shared, and destroying the first clears shared to null
// though the second still exists.
TEST_F(ChargeStateTest, SecondEngineDoesNotReplaceShared) {
    build();
    ChargeServiceHooks hooks;
    hooks.defaults = defaults;
    hooks.systemInfo = &simulated.systemInfo();
    hooks.gauging = gauging.get();
    ChargeService second(main, battery, xpc, hooks);
    EXPECT_EQ(ChargeService::shared(), engine.get());
    engine.reset();
    EXPECT_EQ(ChargeService::shared(), nullptr);
}

TEST_F(ChargeStateTest, LimitRequestsOnTheHelperPath) {
    struct Case {
        bool allowBelow80;
        std::int64_t request;
        std::int64_t expected;
        bool notice;
    };
    // Without low limits 60 is refused to 80 with the helper notice; otherwise each request is
    // clamped to 20–100 without a notice, and every result is stored.
    const Case cases[] = {
        {false, 60, 80, true}, {false, 85, 85, false}, {true, 10, 20, false},
        {true, 150, 100, false}, {true, 60, 60, false},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Setting 90 when the request is 85, and 85 otherwise, makes each request a change from
        // the current limit.
        engine->setChargeLimit(85 == c.request ? 90 : 85);
        engine->setAllowChargeLimitsBelow80(c.allowBelow80);
        engine->setChargeLimit(c.request);
        EXPECT_EQ(engine->chargeLimit(), c.expected);
        EXPECT_EQ(defaults->integer("chargeLimit"), c.expected);
        EXPECT_EQ(engine->nativeLimitNotice().has_value(), c.notice);
        if (c.notice) {
            EXPECT_EQ(*engine->nativeLimitNotice(), ChargeService::kHelperRefusalNotice);
        }
    }
}

TEST_F(ChargeStateTest, RepeatedRefusalLogsOnceAndDoesNotEvaluate) {
    start(80);
    engine->setChargeLimit(85);
    main.advance(seconds(6));
    helper->calls.clear();
    // The refused 60 sets the limit to the minimum 80, not back to 85.
    engine->setChargeLimit(60);
    EXPECT_EQ(engine->chargeLimit(), 80);
    main.advance(seconds(6));
    // Counts log lines containing the quoted phrase the refusal message uses.
    const auto count = [&] {
        int n = 0;
        for (const auto& line : log.lines()) n += line.find("「允许低于 80%」") != std::string::npos;
        return n;
    };
    EXPECT_EQ(count(), 1);
    helper->calls.clear();
    // Repeating the same refusal adds no log line and sends no helper call.
    engine->setChargeLimit(60);
    main.advance(seconds(6));
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(helper->calls.empty());
}

TEST_F(NativeChargeStateTest, NativePathRefusesBelow80EvenWhenAllowed) {
    build();
    engine->setAllowChargeLimitsBelow80(true);
    // The native minimum is 80 whatever the low-limit switch says.
    engine->setChargeLimit(75);
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_EQ(engine->nativeLimitNotice(), std::optional<std::string>(ChargeService::kNativeRefusalNotice));
    EXPECT_EQ(engine->effectiveMinLimit(), 80);
}

TEST_F(ChargeStateTest, SwitchingLowLimitsOffRaisesTheLimitWithoutNotice) {
    start();
    engine->setAllowChargeLimitsBelow80(true);
    engine->setChargeLimit(50);
    // Switching low limits off raises 50 to 80 without the refusal notice.
    engine->setAllowChargeLimitsBelow80(false);
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_FALSE(engine->nativeLimitNotice().has_value());
    EXPECT_TRUE(log.contains("[ChargeService] 低于 80% 充电限制: 已关闭"));
}

TEST_F(ChargeStateTest, TopUpRemembersAndRestoresTheLimit) {
    start();
    engine->setChargeLimit(85);
    // Topping up stores the replaced limit 85 and sets 100; the second toggle returns to 85, and
    // plugged in, no notice is posted.
    engine->toggleFullCharge();
    EXPECT_TRUE(engine->isFullChargeActive());
    EXPECT_EQ(engine->fullChargeRestoreLimit(), 85);
    EXPECT_EQ(defaults->integer("fullChargeRestoreLimit"), 85);
    engine->activateFullCharge();  // already on: nothing
    EXPECT_EQ(engine->chargeLimit(), 100);
    engine->toggleFullCharge();
    EXPECT_EQ(engine->chargeLimit(), 85);
    EXPECT_TRUE(notices->posted.empty());
}

TEST_F(ChargeStateTest, LeavingTopUpNeverGoesBelowTheMinimum) {
    start();
    engine->setAllowChargeLimitsBelow80(true);
    engine->setChargeLimit(60);
    // Setting 100 directly also records 60 as the restore limit; with low limits off, leaving the
    // top-up goes to the minimum 80 instead.
    engine->setChargeLimit(100);
    EXPECT_EQ(engine->fullChargeRestoreLimit(), 60);
    engine->setAllowChargeLimitsBelow80(false);
    engine->toggleFullCharge();
    EXPECT_EQ(engine->chargeLimit(), 80);
}

TEST_F(ChargeStateTest, TopUpUnpluggedPostsTheNoticeAndStillTopsUp) {
    start(70, false);
    // Unplugged, the top-up still sets 100 and posts one notice.
    engine->toggleFullCharge();
    EXPECT_EQ(engine->chargeLimit(), 100);
    EXPECT_EQ(notices->posted, std::vector<std::string>{"topup-unplugged"});
}

TEST_F(ChargeStateTest, DischargeSwitchLeavesTopUpFirst) {
    start();
    engine->setChargeLimit(100);
    // At 100, enabling discharge first leaves the top-up, restoring 80, then stores the setting.
    engine->setAutoDischarge(true);
    EXPECT_TRUE(log.contains("[ChargeService] 开启放电模式：互斥退出充满（还原至 80%）"));
    EXPECT_EQ(engine->chargeLimit(), 80);
    EXPECT_TRUE(engine->autoDischargeEnabled());
    EXPECT_EQ(defaults->boolean("autoDischargeEnabled"), true);
}
