// The command queue: debounce, tries while a command is in flight, single
// flight, the state reconcile and what failures do to control.
#include "ChargeServiceFixture.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;

namespace {

using Commands = std::vector<std::string>;

struct ChargeDispatchTest : ChargeEngineTest {};

}  // namespace

TEST_F(ChargeDispatchTest, RequestsWithinHalfASecondSendOnlyTheLast) {
    start();
    engine->setAutoDischarge(true);  // below the limit: nothing to do yet
    engine->disableCharging();
    advance(0.2);
    engine->enableDischarge();
    advance(0.2);
    engine->disableCharging();
    advance(0.4);
    EXPECT_TRUE(helper->commands().empty());
    advance(0.2);
    EXPECT_EQ(helper->commands(), Commands{"disableCharging"});
}

// A request made while a command is in flight is tried 0.5, 1.0, 1.5 and
// 2.0 s after it was made, then dropped.
struct TriesCase {
    double releaseAt;  // < 0: never
    double sentAt;     // < 0: never sent
};

struct RequestTriesTest : ChargeDispatchTest, ::testing::WithParamInterface<TriesCase> {};

TEST_P(RequestTriesTest, TriesFourTimesThenDrops) {
    const auto c = GetParam();
    start();
    engine->setAutoDischarge(true);
    helper->holdReplies = true;
    engine->applySleepChargeInhibit(true);  // in flight
    helper->holdReplies = false;
    engine->enableDischarge();
    double sentAt = -1;
    for (int tick = 1; tick <= 30; ++tick) {
        const double t = tick * 0.1;
        advance(0.1);
        if (c.releaseAt >= 0 && std::abs(t - c.releaseAt) < 1e-6) helper->releaseAll();
        if (sentAt < 0 && helper->count("enableDischarge") > 0) sentAt = t;
    }
    if (c.sentAt < 0) {
        EXPECT_LT(sentAt, 0);
    } else {
        EXPECT_NEAR(sentAt, c.sentAt, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Releases, RequestTriesTest,
                         ::testing::Values(TriesCase{0.2, 0.5}, TriesCase{0.7, 1.0}, TriesCase{1.9, 2.0},
                                           TriesCase{2.1, -1}, TriesCase{-1, -1}));

TEST_F(ChargeDispatchTest, StatusWhileACommandIsInFlightDoesNothing) {
    start();
    helper->holdReplies = true;
    engine->applySleepChargeInhibit(true);
    helper->calls.clear();
    advance(6.0);
    publish(90);
    advance(1.0);
    EXPECT_TRUE(helper->calls.empty()) << ::testing::PrintToString(helper->calls);  // not even the state read
    helper->holdReplies = false;
    helper->releaseAll();
    publish(90);
    EXPECT_EQ(helper->count("getChargingState"), 1);
}

TEST_F(ChargeDispatchTest, EnableChargingOnlyWhenThereIsSomethingToChange) {
    start();
    engine->enableCharging();
    advance(1.0);
    EXPECT_TRUE(helper->commands().empty());
    engine->isHighPowerModeActive = true;
    engine->setChargeLimit(80);
    publish(80);
    advance(1.0);
    ASSERT_FALSE(engine->isChargingEnabled());
    engine->isHighPowerModeActive = true;
    engine->disableCharging();  // already held: only the high-power flag goes
    EXPECT_FALSE(engine->isHighPowerModeActive());
    EXPECT_FALSE(engine->hasPendingRequest());
}

TEST_F(ChargeDispatchTest, DischargeRequestNeedsTheSwitch) {
    start(90);
    engine->enableDischarge();
    advance(1.0);
    EXPECT_TRUE(helper->commands().empty());
    EXPECT_TRUE(notices->posted.empty());
}

TEST_F(ChargeDispatchTest, FailedDischargeStartFallsBackToHolding) {
    start(79);
    helper->failures["enableDischarge"] = "放电键不可写";
    engine->setAutoDischarge(true);
    publish(85);
    advance(1.0);
    EXPECT_EQ(helper->commands(), (Commands{"enableDischarge", "disableCharging"}));
    EXPECT_TRUE(log.contains("[ChargeService] 启动放电失败：放电键不可写"));
    EXPECT_FALSE(engine->isChargingEnabled());
    EXPECT_FALSE(engine->isDischarging());
}

TEST_F(ChargeDispatchTest, WithoutTheHelperARequestFailsAndControlGoes) {
    link->present = false;
    build();
    std::vector<std::optional<std::string>> errors;
    auto watch = engine->lastError.observeChanges([&](const auto& e) { errors.push_back(e); });
    engine->disableCharging();
    advance(0.6);
    // The reply's text; the connection attempt it starts reports its own.
    EXPECT_NE(std::find(errors.begin(), errors.end(), std::optional<std::string>(XPCClient::kNotConnected)),
              errors.end());
    EXPECT_FALSE(engine->isControlAvailable());
    EXPECT_TRUE(engine->isChargingEnabled());
}

TEST_F(ChargeDispatchTest, OneFailedWriteDoesNotEndControlForTheSession) {
    start(79);
    helper->failures["disableCharging"] = "SMC 写入失败";
    engine->disableCharging();
    advance(0.6);
    EXPECT_FALSE(engine->isControlAvailable());
    EXPECT_EQ(engine->lastError(), std::optional<std::string>("SMC 写入失败"));
    EXPECT_TRUE(xpc->isConnected());

    // The link stayed up: the next status still decides, and its success
    // brings control back.
    helper->failures.clear();
    helper->calls.clear();
    publish(80);
    advance(1.0);
    EXPECT_EQ(helper->commands(), Commands{"disableCharging"});
    EXPECT_TRUE(engine->isControlAvailable());
    EXPECT_FALSE(engine->isChargingEnabled());
}

TEST_F(ChargeDispatchTest, ReconcileCorrectsTheHelperAtMostEveryFiveSeconds) {
    start(80);
    publish(80);
    advance(1.0);
    ASSERT_FALSE(engine->isChargingEnabled());
    advance(5.0);
    helper->calls.clear();
    helper->reportedCharging = true;
    publish(80);
    EXPECT_EQ(helper->calls, (Commands{"getChargingState", "disableCharging"}));
    EXPECT_TRUE(log.contains("[ChargeService] 状态对账：SMC 实际(充电) 与本地期望(禁充) 不一致，重新下发"));

    helper->calls.clear();
    advance(4.9);
    publish(80);
    EXPECT_EQ(helper->count("getChargingState"), 0);
    advance(0.1);  // exactly 5.0 s after the last read
    publish(80);
    EXPECT_EQ(helper->count("getChargingState"), 1);
}

TEST_F(ChargeDispatchTest, NothingIsDecidedWhileTheMacSleeps) {
    start(80);
    publish(80);
    advance(6.0);
    platform.send(platform::SystemEvent::WillSleep);
    helper->calls.clear();
    helper->reportedCharging = true;  // the helper stopped charging for the sleep
    publish(70);
    advance(30);
    EXPECT_TRUE(helper->calls.empty()) << ::testing::PrintToString(helper->calls);
    platform.send(platform::SystemEvent::DidWake);
    helper->calls.clear();
    publish(80);
    EXPECT_EQ(helper->count("getChargingState"), 1);
}

// A loaded machine answers a state read late: sent before the sleep, it
// comes back with the helper's pause for the sleep, which stays.
TEST_F(ChargeDispatchTest, AStateReadAnsweredOnceTheMacSleepsDecidesNothing) {
    start(70);
    publish(70);
    advance(6.0);
    ASSERT_TRUE(engine->isChargingEnabled());
    helper->calls.clear();
    helper->holdReplies = true;
    helper->reportedCharging = false;
    publish(70);
    ASSERT_EQ(helper->calls, Commands{"getChargingState"});
    platform.send(platform::SystemEvent::WillSleep);
    helper->holdReplies = false;
    helper->releaseAll();
    advance(30);
    EXPECT_EQ(helper->calls, Commands{"getChargingState"});
}

TEST_F(ChargeDispatchTest, NoStateReadWhileDischarging) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    ASSERT_TRUE(engine->isDischarging());
    helper->calls.clear();
    advance(6.0);
    publish(84);
    EXPECT_EQ(helper->count("getChargingState"), 0);
}
