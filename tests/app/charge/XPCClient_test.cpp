/*
 * Tests the client that links the app to its privileged helper over XPC, in virtual time, through
 * a fake connector whose calls a test answers or fails by hand. A connection is verified by a
 * version call with a 3 s time-out. Failures lead to reconnects after 1, 2 and 4 s, then the
 * client gives up. A failed remote call leads to a ping 0.6 s later, with 1.5 s to answer. Replies
 * from a replaced connection are ignored. The fake installer scripts registration, install and
 * removal outcomes, and the client's status text follows them.
 */
#include "app/charge/XPCClient.h"

#include <gtest/gtest.h>

#include <map>

#include "app/charge/FakeHelperLink.h"
#include "app/charge/XPCHelperConnector.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessApplicationEvents.h"
#include "support/MemoryDefaults.h"

using namespace kelvara;
using namespace kelvara::app;
using kelvara::app::testing::FakeConnection;
using kelvara::app::testing::FakeConnector;
using kelvara::platform::ApplicationEvent;
using kelvara::platform::PropertyValue;
using nlohmann::json;

namespace {

using test_support::MemoryDefaults;

// Each outcome is a plain field that a test flips. Every completion runs synchronously. A
// successful removal also resets status and deployment, so later reads see the helper gone.
class FakeInstaller final : public HelperInstaller {
public:
    std::optional<int> status = kEnabled;
    int statusReads = 0;
    int installs = 0;
    int adminInstalls = 0;
    bool installSucceeds = false;
    std::string installText = "Helper 注册失败：拒绝";

    // Counts the reads, so a test can check when the client looks at the registration again.
    std::optional<int> registrationStatus() override {
        ++statusReads;
        return status;
    }
    void installHelper(Completion completion) override {
        ++installs;
        completion(installSucceeds, installText);
    }
    void installHelperWithAdminPrivileges(Completion completion) override {
        ++adminInstalls;
        completion(adminSucceeds, adminSucceeds ? "已通过管理员权限安装并启动 Helper" : "安装失败（取消或拒绝）：");
    }
    bool isLibraryHelperDeployed() override { return deployed; }
    void unregisterHelper(Completion completion) override {
        if (removalSucceeds) {
            status = kNotRegistered;
            deployed = false;
        }
        completion(removalSucceeds, removalSucceeds ? "Helper 已卸载" : "Helper 卸载失败：拒绝");
    }
    bool adminSucceeds = false;
    bool deployed = false;
    bool removalSucceeds = true;
};

// make() replaces any earlier client. Connections stay in the shared connector, so their count
// keeps growing across rebuilds unless a test clears it.
struct HelperLink : ::testing::Test {
    ManualExecutor main;
    std::shared_ptr<FakeConnector> connector = std::make_shared<FakeConnector>();
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
    platform::sim::InProcessApplicationEvents appEvents;
    std::unique_ptr<XPCClient> client;

    XPCClient& make() {
        client = std::make_unique<XPCClient>(
            main, XPCClientDependencies{connector, defaults, &appEvents, installer, nullptr, kHelperBundleIdentifier});
        return *client;
    }
    // Connects and answers the verification, leaving the client Connected on the connector's
    // newest connection.
    XPCClient& connected() {
        make().connect();
        answerVersion("0.1.62");
        return *client;
    }
    // The ASSERT only leaves this helper; the calling test goes on. The idle run lets the reply,
    // handled on main, update the state.
    void answerVersion(const std::string& version) {
        auto call = connector->last().pending("getHelperVersionWithReply:");
        ASSERT_TRUE(call);
        call->answer(json::array({version}));
        main.runUntilIdle();
    }
    XPCConnectionState::Case state() const { return client->connectionState().kind(); }
    std::string stateText() const { return client->connectionState().message(); }
};

using Case = XPCConnectionState::Case;

// A registration that still awaits approval already counts as installed. Nothing is opened until
// connect().
TEST_F(HelperLink, CreationReadsTheRegistrationAndOpensNothing) {
    installer->status = HelperInstaller::kRequiresApproval;
    make();
    EXPECT_TRUE(client->isHelperInstalled());
    EXPECT_TRUE(connector->connections.empty());
    EXPECT_EQ(state(), Case::Disconnected);
    EXPECT_EQ(client->daemonPlistName(), std::string(kHelperBundleIdentifier) + ".plist");

    installer->status = HelperInstaller::kNotFound;
    make();
    EXPECT_FALSE(client->isHelperInstalled());
}

// The version text is not checked. Any answer verifies the link.
TEST_F(HelperLink, AnyVersionTextVerifiesTheLink) {
    make().connect();
    EXPECT_EQ(state(), Case::Connecting);
    ASSERT_EQ(connector->serviceNames, std::vector<std::string>{kHelperBundleIdentifier});
    EXPECT_TRUE(connector->last().resumed);
    answerVersion("unknown");
    EXPECT_EQ(state(), Case::Connected);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->connectionError(), std::nullopt);

    // Held connections are never replaced by connect(), whatever the state.
    client->connect();
    EXPECT_EQ(connector->connections.size(), 1u);
}

// The verification fails at exactly 3.0 s, and the late answer to that attempt changes nothing.
// The reconnect 1 s later is verified on its own. Once it has answered, its time-out passing does
// not fail it, and the attempt count goes back to 0.
TEST_F(HelperLink, AVersionAfterTheTimeOutIsIgnoredAndATimeOutAfterTheVersionToo) {
    make().connect();
    auto late = connector->last().pending("getHelperVersionWithReply:");
    main.advance(seconds(3.0));
    EXPECT_EQ(state(), Case::Failed);
    EXPECT_EQ(stateText(), "无法连接到 Helper");
    EXPECT_EQ(client->connectionError(), "无法连接到 Helper");
    late->answer(json::array({"0.1.62"}));
    main.runUntilIdle();
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(state(), Case::Failed);

    // The reconnect verifies anew; its answer wins over its own time-out.
    main.advance(seconds(1.0));
    ASSERT_EQ(connector->connections.size(), 2u);
    answerVersion("0.1.62");
    main.advance(seconds(5.0));
    EXPECT_EQ(state(), Case::Connected);
    EXPECT_EQ(client->reconnectAttempts(), 0);
}

// Worked timeline: attempt 0 fails at 3 s and the next starts at 4; that one fails at 7 and the
// next starts at 9; it fails at 12 and the last starts at 16; that one fails at 19 and no fourth
// reconnect follows. Start times are rounded to 0.1 s because time moves in 0.1 s steps.
TEST_F(HelperLink, ReconnectsBackOffOneTwoFourSecondsThenGiveUp) {
    make().connect();
    std::vector<double> startedAt = {0};
    const auto t0 = main.now();
    std::size_t seen = 1;
    for (int i = 0; i < 400; ++i) {
        main.advance(seconds(0.1));
        if (connector->connections.size() > seen) {
            seen = connector->connections.size();
            startedAt.push_back(std::round(Duration(main.now() - t0).count() * 10) / 10);
            // The connection let go is invalidated.
            EXPECT_EQ(connector->connections[seen - 2]->invalidations, 1);
        }
    }
    // Each attempt waits its 3 s verification, then 1, 2 and 4 s.
    EXPECT_EQ(startedAt, (std::vector<double>{0, 4, 9, 16}));
    EXPECT_EQ(state(), Case::Failed);
    EXPECT_EQ(stateText(), "连接失败，已达到最大重试次数 (3 次)");
    EXPECT_EQ(client->connectionError(), "连接失败，已达到最大重试次数 (3 次)");

    // Activation starts again from attempt 0.
    appEvents.post(ApplicationEvent::DidBecomeActive);
    main.runUntilIdle();
    EXPECT_EQ(connector->connections.size(), 5u);
    EXPECT_EQ(state(), Case::Connecting);
    EXPECT_EQ(client->reconnectAttempts(), 0);
    answerVersion("0.1.62");
    appEvents.post(ApplicationEvent::DidBecomeActive);
    main.runUntilIdle();
    EXPECT_EQ(connector->connections.size(), 5u);
}

// The two interruptions schedule only one reconnect. The interrupted connection is kept until that
// reconnect starts 1 s later, and only then is it invalidated, once.
TEST_F(HelperLink, InterruptionKeepsTheConnectionUntilTheReconnectAndOnlyOneIsPending) {
    connected();
    auto& first = connector->last();
    first.onInterrupted();
    first.onInterrupted();
    main.runUntilIdle();
    EXPECT_EQ(state(), Case::Disconnected);
    EXPECT_TRUE(client->hasConnection());
    EXPECT_TRUE(client->isReconnecting());
    EXPECT_EQ(client->reconnectAttempts(), 1);
    main.advance(seconds(1.0));
    EXPECT_EQ(connector->connections.size(), 2u);
    EXPECT_EQ(first.invalidations, 1);
    answerVersion("0.1.62");
    main.advance(seconds(10.0));
    EXPECT_EQ(connector->connections.size(), 2u) << "one reconnect only";
}

// Unlike an interruption, invalidation releases the connection at once. The reconnect still waits
// 1 s.
TEST_F(HelperLink, InvalidationDropsTheConnectionAtOnce) {
    connected();
    connector->last().onInvalidated();
    main.runUntilIdle();
    EXPECT_FALSE(client->hasConnection());
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(state(), Case::Disconnected);
    main.advance(seconds(1.0));
    EXPECT_EQ(connector->connections.size(), 2u);
}

// retryConnection invalidates the old connection before opening a new one. The old connection's
// later invalidation, interruption and call failure all go to handlers that no longer affect the
// client.
TEST_F(HelperLink, AnOldConnectionsLateReportsDoNotTouchTheNewLink) {
    connected();
    auto old = connector->connections[0];
    auto oldCall = std::shared_ptr<kelvara::app::testing::FakeCall>();
    client->enableCharging(nullptr);
    oldCall = old->pending("enableChargingWithReply:");
    client->retryConnection();
    EXPECT_EQ(old->invalidations, 1);
    answerVersion("0.1.62");

    old->onInvalidated();
    old->onInterrupted();
    oldCall->fail("与帮助程序的连接已失效");
    main.advance(seconds(5.0));
    EXPECT_EQ(state(), Case::Connected);
    EXPECT_TRUE(client->hasConnection());
    EXPECT_FALSE(client->isReconnecting());
    EXPECT_EQ(client->connectionError(), std::nullopt);
    EXPECT_EQ(connector->connections.size(), 2u);
}

// The caller gets the fixed not-connected text exactly once. The actual failure text goes to
// connectionError. The ping follows 0.6 s after the failure, not at 0.5 s, and a pong clears the
// error.
TEST_F(HelperLink, AFailedCallCompletesOnceAndStartsAHealthCheck) {
    connected();
    LogCapture log;
    std::vector<std::pair<bool, std::string>> replies;
    client->enableCharging([&](bool ok, std::string text) { replies.emplace_back(ok, text); });
    connector->last().pending("enableChargingWithReply:")->fail("与帮助程序的连接已中断");
    main.runUntilIdle();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], std::make_pair(false, std::string("未连接到 Helper")));
    EXPECT_EQ(client->connectionError(), "与帮助程序的连接已中断");
    EXPECT_EQ(state(), Case::Connected) << "the health check decides";
    EXPECT_TRUE(log.contains("[XPCClient] 远程调用失败（先做健康检查）：与帮助程序的连接已中断"));

    main.advance(seconds(0.5));
    EXPECT_EQ(connector->last().count("pingWithReply:"), 0);
    main.advance(seconds(0.1));
    auto ping = connector->last().pending("pingWithReply:");
    ASSERT_TRUE(ping);
    ping->answer(json::array({"pong"}));
    main.runUntilIdle();
    EXPECT_EQ(state(), Case::Connected);
    EXPECT_EQ(client->connectionError(), std::nullopt);

    // The next call gets a fresh proxy (the failed one was dropped).
    client->enableCharging(nullptr);
    EXPECT_TRUE(connector->last().pending("enableChargingWithReply:"));
}

// After 1.5 s with no pong, the link fails with the time-out text and a reconnect is scheduled. A
// pong arriving after that still restores Connected, but it does not cancel the scheduled
// reconnect.
TEST_F(HelperLink, AnUnansweredPingFailsTheLinkAndALateAnswerStillCounts) {
    connected();
    client->disableCharging(nullptr);
    connector->last().pending("disableChargingWithReply:")->fail("帮助程序响应超时");
    main.advance(seconds(0.6));
    auto ping = connector->last().pending("pingWithReply:");
    ASSERT_TRUE(ping);
    main.advance(seconds(1.5));
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(state(), Case::Failed);
    EXPECT_EQ(stateText(), "帮助程序响应超时");
    EXPECT_TRUE(client->isReconnecting());

    ping->answer(json::array({"pong"}));
    main.runUntilIdle();
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(state(), Case::Connected);
    main.advance(seconds(1.0));
    EXPECT_EQ(connector->connections.size(), 2u) << "the scheduled reconnect still runs";
}

// The ping belongs to the replaced connection, so its time-out passing does not fail the new link.
TEST_F(HelperLink, APingOfAnOldConnectionDoesNotFailTheNewOne) {
    connected();
    client->disableCharging(nullptr);
    connector->last().pending("disableChargingWithReply:")->fail("x");
    main.advance(seconds(0.6));
    ASSERT_TRUE(connector->last().pending("pingWithReply:"));
    client->retryConnection();
    answerVersion("0.1.62");
    main.advance(seconds(5.0));
    EXPECT_EQ(state(), Case::Connected);
    EXPECT_EQ(connector->connections.size(), 2u);
}

// A ping that fails with an error is handled like one that is never answered: it fails the link
// once its time-out passes.
TEST_F(HelperLink, AFailedPingIsNoAnswer) {
    connected();
    client->disableCharging(nullptr);
    connector->last().pending("disableChargingWithReply:")->fail("x");
    main.advance(seconds(0.6));
    connector->last().pending("pingWithReply:")->fail("y");
    main.advance(seconds(1.5));
    EXPECT_EQ(state(), Case::Failed);
}

// disconnect() cancels both the pending verification time-out and a pending health-check ping, so
// 30 s later nothing has been reopened.
TEST_F(HelperLink, DisconnectLeavesNothingScheduled) {
    make().connect();
    client->disconnect();
    EXPECT_EQ(connector->connections[0]->invalidations, 1);
    EXPECT_EQ(state(), Case::Disconnected);
    main.advance(seconds(30.0));
    EXPECT_EQ(connector->connections.size(), 1u);
    EXPECT_EQ(state(), Case::Disconnected);

    connected();
    client->enableCharging(nullptr);
    connector->last().pending("enableChargingWithReply:")->fail("x");
    main.runUntilIdle();
    client->disconnect();
    main.advance(seconds(30.0));
    EXPECT_EQ(connector->connections.size(), 2u);
}

// The request key is removed while the client is being built, before the install runs 2.0 s later.
// A second client therefore finds no key and does not install again.
TEST_F(HelperLink, AutoInstallRequestIsRemovedFirstAndRunsOnce) {
    defaults->values[XPCClient::kAutoInstallKey] = PropertyValue::boolean(true);
    LogCapture log;
    make();
    EXPECT_FALSE(defaults->values.count(XPCClient::kAutoInstallKey));
    main.advance(seconds(1.9));
    EXPECT_EQ(installer->adminInstalls, 0);
    main.advance(seconds(0.1));
    EXPECT_EQ(installer->adminInstalls, 1);
    EXPECT_TRUE(log.contains("[XPCClient] 检测到 AUTO_INSTALL_HELPER，自动发起管理员安装"));
    EXPECT_TRUE(log.contains("[XPCClient] 自动管理员安装：失败 - 安装失败（取消或拒绝）："));

    make();
    main.advance(seconds(5.0));
    EXPECT_EQ(installer->adminInstalls, 1);
}

// When the registration is not registered, the first failed verification installs once, and its
// text becomes both the error and the state text. The second failure, at 7 s, does not install
// again.
TEST_F(HelperLink, AFailedCheckInstallsAnUnregisteredHelperOncePerRun) {
    installer->status = HelperInstaller::kNotRegistered;
    make().connect();
    main.advance(seconds(3.0));
    EXPECT_EQ(installer->installs, 1);
    EXPECT_EQ(client->connectionError(), "Helper 注册失败：拒绝");
    EXPECT_EQ(stateText(), "Helper 注册失败：拒绝");
    main.advance(seconds(4.0));
    EXPECT_EQ(installer->installs, 1);
}

// An enabled registration never installs. The status is read at creation and at each failure.
// After the switch to approval, the third failure at 12 s shows the approval text.
TEST_F(HelperLink, AFailedCheckShowsTheApprovalTextAndOtherStatusesLookAgain) {
    installer->status = HelperInstaller::kEnabled;
    make().connect();
    main.advance(seconds(3.0));
    main.advance(seconds(4.0));
    const int reads = installer->statusReads;
    EXPECT_GE(reads, 3) << "creation and both failures";
    EXPECT_EQ(installer->installs, 0);

    installer->status = HelperInstaller::kRequiresApproval;
    main.advance(seconds(5.0));
    EXPECT_EQ(client->connectionError(),
              "Helper 已注册但未获批准，请在 系统设置 > 通用 > 登录项与扩展 中允许 Kelvara 后台运行");
}

// Each wrapper's answer without a connection: at once, on the caller's
// thread, and a connection is opened.
TEST_F(HelperLink, WrappersAnswerAtOnceWithoutAConnection) {
    using Reply = std::function<void(XPCClient&, std::string&)>;
    // Builds a completion that writes "ok,text" into out. It keeps a reference to out, which lives
    // until the case is checked.
    auto ft = [](std::string& out) { return [&out](bool ok, std::string t) { out = (ok ? "true," : "false,") + t; }; };
    const std::vector<std::pair<const char*, Reply>> cases = {
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.enableCharging(ft(o)); }},
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.disableCharging(ft(o)); }},
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.enableDischarge(ft(o)); }},
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.disableDischarge(ft(o)); }},
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.enableLowPowerMode(ft(o)); }},
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.disableLowPowerMode(ft(o)); }},
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.setMagSafeLED("alwaysOn", ft(o)); }},
        {"false,未连接到 Helper",
         [&](XPCClient& c, std::string& o) { c.configureSleepBehavior(true, false, 80, ft(o)); }},
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.setLowPowerMode(true, true, ft(o)); }},
        {"false,未连接到 Helper", [&](XPCClient& c, std::string& o) { c.setClamshellSleepDisabled(true, ft(o)); }},
        {"false,特权 Helper 未连接", [&](XPCClient& c, std::string& o) { c.setSystemSmartCharging(true, ft(o)); }},
        {"none", [](XPCClient& c, std::string& o) {
             c.getHelperVersion([&o](std::optional<std::string> v) { o = v.value_or("none"); });
         }},
        {"false", [](XPCClient& c, std::string& o) {
             c.getSleepPreventionStatus([&o](bool f) { o = f ? "true" : "false"; });
         }},
        {"false,false,未连接到 Helper", [](XPCClient& c, std::string& o) {
             c.getChargingState([&o](bool a, bool b, std::string t) {
                 o = std::string(a ? "true," : "false,") + (b ? "true," : "false,") + t;
             });
         }},
        {"false,false,false,未连接到 Helper", [](XPCClient& c, std::string& o) {
             c.getLowPowerModeSettings([&o](bool a, bool b, bool d, std::string t) {
                 o = std::string(a ? "true," : "false,") + (b ? "true," : "false,") + (d ? "true," : "false,") + t;
             });
         }},
        {"0,0,0,0,false", [](XPCClient& c, std::string& o) {
             c.readInstantPowerTelemetry([&o](double a, double b, double d, double e, bool v) {
                 o = format("%g,%g,%g,%g,%s", a, b, d, e, v ? "true" : "false");
             });
         }},
        {"none", [](XPCClient& c, std::string& o) {
             c.getClamshellSleepDisabled([&o](std::optional<bool> f) { o = f ? (*f ? "true" : "false") : "none"; });
         }},
    };
    // Each case clears the connection list and builds a fresh client. The answer is already in out
    // when the call returns, and the call opens exactly one connection.
    for (const auto& [expected, run] : cases) {
        SCOPED_TRACE(expected);
        connector->connections.clear();
        make();
        std::string out = "(not called)";
        run(*client, out);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(connector->connections.size(), 1u) << "a connection is opened";
        EXPECT_EQ(state(), Case::Connecting);
    }
}

// While the connection is still being verified, calls go straight out. Their replies reach the
// caller synchronously, with no idle run. Arguments arrive as a JSON array in parameter order.
TEST_F(HelperLink, WhileAConnectionIsBeingVerifiedCallsAreSentAndRepliesPassThrough) {
    make().connect();
    std::optional<std::pair<bool, std::string>> reply;
    client->setMagSafeLED("alwaysOff", [&](bool ok, std::string text) { reply.emplace(ok, text); });
    auto call = connector->last().pending("setMagSafeLEDMode:withReply:");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args, json::array({"alwaysOff"}));
    call->answer(json::array({true, "MagSafe 指示灯已设置"}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, std::make_pair(true, std::string("MagSafe 指示灯已设置")));

    client->configureSleepBehavior(true, false, 80, nullptr);
    EXPECT_EQ(connector->last().pending("configureSleepBehaviorWithStopChargingOnSleep:preventSleepAboveLimit:"
                                        "chargeLimit:withReply:")
                  ->args,
              json::array({true, false, 80}));
}

// Unlike the other wrappers, this reply is held until the main executor runs.
TEST_F(HelperLink, TheSmartChargingSwitchRepliesOnTheMainThread) {
    connected();
    int calls = 0;
    client->setSystemSmartCharging(false, [&](bool ok, std::string) {
        EXPECT_TRUE(ok);
        ++calls;
    });
    connector->last().pending("setSystemSmartCharging:withReply:")->answer(json::array({true, "ok"}));
    EXPECT_EQ(calls, 0);
    main.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

// A peer passes only when the bundle identifier, the boolean passed as apple and the first
// certificate entry all match. A default peer with no identity is refused.
TEST(HelperPeerRequirement, OnlyTheHelperSignedByTheTeamPasses) {
    auto requirement = helperPeerRequirement(kHelperBundleIdentifier, "TEAM123456");
    auto peer = [](std::string id, bool apple, std::string ou) {
        platform::XPCPeer p;
        p.pid = 42;
        p.identity = platform::CodeIdentity{std::move(id), "TEAM123456", apple, {{std::move(ou), {}}}};
        return p;
    };
    EXPECT_TRUE(requirement(peer(kHelperBundleIdentifier, true, "TEAM123456")));
    EXPECT_FALSE(requirement(peer("com.example.Other", true, "TEAM123456")));
    EXPECT_FALSE(requirement(peer(kHelperBundleIdentifier, false, "TEAM123456")));
    EXPECT_FALSE(requirement(peer(kHelperBundleIdentifier, true, "OTHERTEAM1")));
    EXPECT_FALSE(requirement(platform::XPCPeer{}));
}

}  // namespace

namespace {

// Each row sets the registration and deployment before reading. Only the approval status makes
// daemonNeedsApproval true. Being connected overrides every row.
TEST_F(HelperLink, StatusTextFollowsTheLinkTheRegistrationAndTheDeployment) {
    struct Case {
        std::optional<int> status;
        bool deployed;
        const char* text;
    };
    const Case cases[] = {
        {HelperInstaller::kRequiresApproval, true, "待批准"},
        {HelperInstaller::kEnabled, true, "已启用"},
        {HelperInstaller::kEnabled, false, "已启用（登录项）"},
        {HelperInstaller::kNotRegistered, true, "已部署（管理员）"},
        {HelperInstaller::kNotFound, false, "未注册"},
        {std::nullopt, true, "已部署（管理员）"},  // before macOS 13
        {std::nullopt, false, "系统版本过低"},
    };
    make();
    for (const auto& c : cases) {
        installer->status = c.status;
        installer->deployed = c.deployed;
        EXPECT_EQ(client->daemonStatusText(), c.text);
        EXPECT_EQ(client->daemonNeedsApproval(), c.status == HelperInstaller::kRequiresApproval);
    }
    connected();
    EXPECT_EQ(client->daemonStatusText(), "已连接");
}

// A failed install leaves the helper uninstalled and opens nothing. A successful one marks it
// installed and starts connecting. A successful admin install opens yet another connection.
TEST_F(HelperLink, InstallsPublishTheHelperAndConnect) {
    installer->status = HelperInstaller::kNotRegistered;
    make();
    std::optional<std::pair<bool, std::string>> result;
    client->installHelper([&](bool ok, std::string text) { result.emplace(ok, text); });
    EXPECT_EQ(result, std::make_pair(false, std::string("Helper 注册失败：拒绝")));
    EXPECT_FALSE(client->isHelperInstalled());
    EXPECT_TRUE(connector->connections.empty());

    installer->installSucceeds = true;
    installer->installText = "安装成功";
    client->installHelper([&](bool ok, std::string text) { result.emplace(ok, text); });
    EXPECT_EQ(result, std::make_pair(true, std::string("安装成功")));
    EXPECT_TRUE(client->isHelperInstalled());
    EXPECT_EQ(connector->connections.size(), 1u);
    EXPECT_EQ(state(), Case::Connecting);

    installer->adminSucceeds = true;
    client->installHelperWithAdminPrivileges([&](bool ok, std::string text) { result.emplace(ok, text); });
    EXPECT_TRUE(result->first);
    EXPECT_EQ(connector->connections.size(), 2u);  // retried from scratch
}

// A failed removal leaves the client as it was. A successful one marks the helper uninstalled and
// drops the link to Disconnected.
TEST_F(HelperLink, AFailedRemovalKeepsTheHelperCountedAndConnected) {
    connected();
    EXPECT_TRUE(client->isHelperInstalled());
    installer->removalSucceeds = false;
    std::optional<bool> ok;
    client->unregisterHelper([&](bool success, std::string) { ok = success; });
    EXPECT_EQ(ok, false);
    EXPECT_TRUE(client->isHelperInstalled());
    EXPECT_TRUE(client->isConnected());

    installer->removalSucceeds = true;
    client->unregisterHelper([&](bool success, std::string) { ok = success; });
    EXPECT_EQ(ok, true);
    EXPECT_FALSE(client->isHelperInstalled());
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(state(), Case::Disconnected);
}

}  // namespace
