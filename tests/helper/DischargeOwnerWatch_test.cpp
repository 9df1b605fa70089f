// A forced discharge whose client went away is ended by the helper after
// the grace, unless a client comes back in time.
#include "helper/DischargeOwnerWatch.h"

#include <gtest/gtest.h>

#include "HelperServiceFixture.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"

using namespace kelvara;
using namespace kelvara::helper;
using helper::test::HelperServiceRig;
using State = PowerBehaviorController::DesiredChargingState;

namespace {

// The watch's grace timers run on a ManualExecutor that moves only when advance is called. When
// the grace runs out, the watch ends the discharge through the rig's service.
struct DischargeOwnerTest : ::testing::Test {
    ManualExecutor timers;
    HelperServiceRig rig;
    DischargeOwnerWatch watch{timers, [this] { rig.service->endAbandonedDischarge(); }};

    // The client holds the battery at the limit, then discharges.
    DischargeOwnerWatch::ClientId discharging() {
        // The client is admitted before it starts the discharge, so the watch knows it as the
        // owner.
        auto client = watch.clientAdmitted();
        rig.disableCharging();
        EXPECT_TRUE(rig.enableDischarge().flag);
        watch.dischargeStartedBy(client);
        return client;
    }
    void advance(double s) { timers.advance(seconds(s)); }
};

}  // namespace

TEST_F(DischargeOwnerTest, EndsTheDischargeWhenItsOwnerStaysAway) {
    LogCapture log;
    auto bystander = watch.clientAdmitted();
    auto owner = discharging();
    // A closing bystander starts no timer: a full minute later the SMC byte is still unchanged.
    watch.clientClosed(bystander);
    advance(60);
    EXPECT_EQ(rig.byte("CH0I"), 8) << "only the owner's leaving counts";

    auto evaluations = rig.power->evaluationCount();
    watch.clientClosed(owner);
    // A tenth of a second short of the grace nothing happens, and the last 0.1 s ends the
    // discharge.
    advance(DischargeOwnerWatch::kGrace - 0.1);
    EXPECT_EQ(rig.byte("CH0I"), 8);
    advance(0.1);
    EXPECT_EQ(rig.byte("CH0I"), 0);
    EXPECT_EQ(rig.byte("CH0B"), 2) << "the inhibit stays as asked";
    EXPECT_EQ(rig.desired(), State::passthrough);
    // Ending the discharge triggers exactly one new power evaluation.
    EXPECT_EQ(rig.power->evaluationCount(), evaluations + 1);
    EXPECT_TRUE(log.contains("[HelperService] 请求放电的客户端已断开且未重连，已结束主动放电"));
}

TEST_F(DischargeOwnerTest, AClientThatComesBackInTimeTakesTheDischargeOver) {
    watch.clientClosed(discharging());
    advance(10);
    // A client admitted within the grace takes over as owner. Its own closing later starts a full
    // new grace.
    auto returned = watch.clientAdmitted();
    advance(60);
    EXPECT_EQ(rig.byte("CH0I"), 8);
    EXPECT_EQ(rig.desired(), State::discharging);

    watch.clientClosed(returned);
    advance(DischargeOwnerWatch::kGrace);
    EXPECT_EQ(rig.byte("CH0I"), 0);
    EXPECT_EQ(rig.desired(), State::passthrough);
}

TEST_F(DischargeOwnerTest, ADischargeEndedMeanwhileIsLeftAlone) {
    LogCapture log;
    auto owner = discharging();
    // The discharge is ended before its owner leaves, so the expiring watch finds nothing to end.
    rig.disableDischarge();
    rig.enableCharging();
    watch.clientClosed(owner);
    advance(DischargeOwnerWatch::kGrace);
    EXPECT_EQ(rig.byte("CH0B"), 0);
    EXPECT_FALSE(log.contains("请求放电的客户端已断开"));
}
