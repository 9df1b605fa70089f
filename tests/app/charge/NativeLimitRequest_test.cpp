/*
 * Tests the client's in-process native charge-limit requests on a simulated machine profile. The
 * controller's work goes onto nativeQueue, which runs only when the test drains it, while the
 * client delivers results on main. A request therefore needs both executors drained, in that
 * order. Advancing main past four seconds first produces a timeout, after which the late result is
 * dropped.
 */
#include <gtest/gtest.h>

#include "app/charge/FakeHelperLink.h"
#include "app/charge/XPCClient.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessPowerUI.h"
#include "platform/sim/InProcessSystemInfo.h"
#include "sim/Machine.h"

using namespace kelvara;
using namespace kelvara::app;
using kelvara::shared::NativeChargeLimitController;

namespace {

// The in-process requests on the simulated 26.4 Mac. The controller's queue
// runs only when the test says so, which is how a slow system looks.
struct NativeRequests : ::testing::Test {
    ManualExecutor main;
    ManualExecutor nativeQueue;
    kelvara::sim::Machine machine{kelvara::sim::MachineProfile::appleSiliconTahoe()};
    platform::sim::InProcessSystemInfo systemInfo{machine};
    platform::sim::InProcessPowerUI powerUI{machine.profile()};
    std::shared_ptr<NativeChargeLimitController> controller = std::make_shared<NativeChargeLimitController>(
        powerUI, systemInfo, NativeChargeLimitController::Options{&nativeQueue, [](Duration) {}});
    std::shared_ptr<app::testing::FakeConnector> connector = std::make_shared<app::testing::FakeConnector>();
    XPCClient client{main, XPCClientDependencies{connector, nullptr, nullptr, nullptr, controller, kHelperBundleIdentifier}};

    // Writes the limit and mclState into the simulated power UI that the controller reads and
    // writes.
    void given(int limit, std::uint64_t state) {
        auto s = powerUI.state();
        s.limit = static_cast<std::uint8_t>(limit);
        s.mclState = state;
        powerUI.setState(s);
    }
    // The native queue runs first, so its results are posted to main before main is drained.
    void systemAnswers() {
        nativeQueue.runUntilIdle();
        main.runUntilIdle();
    }
    // Collects each completion as "true,text" or "false,text"; with slowSystem, main's clock
    // passes four seconds before the queue runs, so the timeout wins.
    std::vector<std::string> set(int limit, bool slowSystem = false) {
        std::vector<std::string> out;
        client.setNativeChargeLimit(limit, [&](bool ok, std::string text) {
            out.push_back((ok ? "true," : "false,") + text);
        });
        if (slowSystem) main.advance(seconds(4.0));
        systemAnswers();
        return out;
    }
};

TEST_F(NativeRequests, AReadCompletesOnceOnTheMainThread) {
    given(85, 1);
    int calls = 0;
    client.readNativeChargeState([&](const NativeChargeLimitController::Result<NativeChargeLimitController::Snapshot>& r) {
        ++calls;
        ASSERT_TRUE(r.ok());
        // An mclState of 1 with limit 85 reads back as the snapshot {85, true}.
        EXPECT_EQ(r.value(), (NativeChargeLimitController::Snapshot{85, true}));
    });
    nativeQueue.runUntilIdle();
    EXPECT_EQ(calls, 0) << "moved to the main thread";
    main.runUntilIdle();
    EXPECT_EQ(calls, 1);
    main.advance(seconds(10.0));
    EXPECT_EQ(calls, 1);
    // Native requests are answered in-process, so the fake connector never opens a helper
    // connection.
    EXPECT_TRUE(connector->connections.empty()) << "nothing goes to the helper";
}

TEST_F(NativeRequests, ASlowSystemTimesOutAfterFourSecondsAndTheLateResultIsDropped) {
    std::vector<std::string> seen;
    client.readNativeChargeState([&](const auto& r) { seen.push_back(r.ok() ? "ok" : r.error().localizedDescription()); });
    main.advance(seconds(3.9));
    EXPECT_TRUE(seen.empty());
    main.advance(seconds(0.1));
    EXPECT_EQ(seen, std::vector<std::string>{"系统充电接口响应超时"});
    systemAnswers();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(NativeRequests, SettingTheLimitSummarisesTheResult) {
    given(80, 1);
    EXPECT_EQ(set(85), std::vector<std::string>{"true,系统充电上限已确认：85%"});
    given(90, 0);
    EXPECT_EQ(set(100), std::vector<std::string>{"true,系统充电上限已确认：100%"});
    // 79 is below the supported 80–100 range and is refused without being confirmed.
    EXPECT_EQ(set(79), std::vector<std::string>{"false,系统充电上限未确认：系统充电上限只支持80–100%"});
    EXPECT_EQ(set(90, true), std::vector<std::string>{"false,系统充电上限未确认：系统充电接口响应超时"});
    // The timed-out write still took effect in the system.
    EXPECT_EQ(powerUI.state().limit, 90);
}

}  // namespace
