// The helper as it runs: kelvara-simd on a temporary root, the helper
// registered with its launchd and started on the first connection, this
// test program as the signed application talking to it over the link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/ManualExecutor.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteLink.h"
#include "platform/sim/SimCodeSigning.h"
#include "platform/sim/SimServiceManagement.h"
#include "platform/xpc/XPCConnection.h"
#include "platform/xpc/XPCListener.h"
#include "platform/xpc/XPCRemoteProxy.h"
#include "shared/HelperIdentity.h"
#include "shared/HelperProtocolProxy.h"
#include "sim/MachineStatus.h"
#include "sim/SimdTestDaemon.h"

#ifndef KELVARA_HELPER_BINARY
#error "the build names the KelvaraHelper binary"
#endif

using namespace kelvara;
using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Bounds every wait in this file: reply waits, the fifo reader and the polling for the helper's
// exit. When the bound passes, a wait gives an empty result or the last job seen instead of
// hanging.
constexpr auto kBound = std::chrono::seconds(30);
// The path that registerDaemon and daemonStatus take. It is the plist that installHelper writes
// under the simulated root.
constexpr const char* kBundlePlist =
    "/Applications/Kelvara.app/Contents/Library/LaunchDaemons/com.kelvara.KelvaraHelper.plist";

// Waits for a reply delivered on another thread.
template <class T>
class Awaited {
public:
    // Only the first call fulfils the promise; later calls just count. A reply delivered twice
    // therefore shows in count() instead of making set_value throw.
    void set(T value) {
        std::lock_guard lock(mutex_);
        ++count_;
        if (count_ == 1) promise_.set_value(std::move(value));
    }
    std::optional<T> wait() {
        // Returns nullopt if nothing was set within kBound.
        if (future_.wait_for(kBound) != std::future_status::ready) return std::nullopt;
        // The future is ready while set() still holds the lock: taking it
        // here keeps this object alive until set() has let go of it.
        std::lock_guard lock(mutex_);
        return future_.get();
    }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    int count_ = 0;
    std::promise<T> promise_;
    std::future<T> future_ = promise_.get_future();
};

using ReplyPair = std::pair<bool, std::string>;

// One application-side connection to the helper.
class Client {
public:
    Client() {
        connection_ = platform::XPCConnection::forService(shared::kHelperIdentifier, timers_);
        // The handler is installed before resume(), so it is in place before the connection
        // starts.
        connection_->setInvalidationHandler([this] { invalidated_.set(true); });
        connection_->resume();
        auto remote = connection_->remoteObjectProxyWithErrorHandler([this](const platform::XPCError&) { ++errors_; });
        // Turns each typed protocol call into a selector and JSON arguments sent through the
        // remote proxy, and hands the result's reply back to the typed callback.
        proxy_ = std::make_unique<shared::HelperProtocolProxy>(
            [remote](const std::string& selector, json args, std::function<void(std::optional<json>)> done) {
                remote.send(selector, std::move(args), [done](const platform::XPCResult& r) { done(r.reply); });
            });
    }
    // The invalidation handler runs later on the connection's queue, and is
    // the connection's last use of this object.
    ~Client() {
        connection_->invalidate();
        invalidated_.wait();
    }

    shared::HelperProtocol& helper() { return *proxy_; }
    platform::XPCConnection& connection() { return *connection_; }
    int errors() const { return errors_; }

    template <class Call>
    std::optional<ReplyPair> flagText(Call call) {
        Awaited<ReplyPair> reply;
        call(*proxy_, [&reply](bool ok, std::string text) { reply.set({ok, std::move(text)}); });
        return reply.wait();
    }
    std::optional<std::string> text(void (shared::HelperProtocol::*method)(shared::TextReply)) {
        Awaited<std::optional<std::string>> reply;
        (proxy_.get()->*method)([&reply](std::optional<std::string> t) { reply.set(std::move(t)); });
        // value_or flattens a timeout and an empty text into the same nullopt.
        return reply.wait().value_or(std::nullopt);
    }

private:
    ManualExecutor timers_;  // calls here have no time-out
    std::shared_ptr<platform::XPCConnection> connection_;
    std::unique_ptr<shared::HelperProtocolProxy> proxy_;
    std::atomic<int> errors_{0};
    Awaited<bool> invalidated_;
};

class HelperDaemonTest : public ::testing::Test {
protected:
    // The simulated daemon must be up first. Switching the current simulation root makes platform
    // calls in this process resolve under the daemon's root, and TearDown puts the previous root
    // back.
    void SetUp() override {
        ASSERT_TRUE(simd_.ready()) << simd_.startupLog();
        previousRoot_ = platform::SimulationRoot::current();
        platform::SimulationRoot::setCurrent(simd_.root());
        link_ = platform::sim::RemoteLink::create(simd_.root());
        installHelper();
    }
    void TearDown() override { platform::SimulationRoot::setCurrent(previousRoot_); }

    // The helper inside the application's bundle, registered the way the
    // application registers it.
    void installHelper() {
        auto bundle = simd_.root() / "Applications/Kelvara.app/Contents";
        std::filesystem::create_directories(bundle / "MacOS");
        std::filesystem::create_directories(bundle / "Library/LaunchDaemons");
        std::filesystem::copy_file(KELVARA_HELPER_BINARY, bundle / "MacOS/KelvaraHelper");
        // The label and the MachServices name must match the identifier that Client connects to.
        // BundleProgram points at the copied binary, and StandardErrorPath is the log that
        // helperLog reads.
        std::ofstream(bundle / "Library/LaunchDaemons/com.kelvara.KelvaraHelper.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
            << "<key>Label</key><string>com.kelvara.KelvaraHelper</string>\n"
            << "<key>MachServices</key><dict><key>com.kelvara.KelvaraHelper</key><true/></dict>\n"
            << "<key>BundleProgram</key><string>Contents/MacOS/KelvaraHelper</string>\n"
            << "<key>StandardErrorPath</key><string>/Library/Logs/KelvaraHelper.log</string>\n"
            << "</dict></plist>\n";
        signThroughTheAdministrator(bundle / "MacOS/KelvaraHelper", shared::kHelperIdentifier,
                                    shared::kTeamIdentifier, true);
        platform::sim::SimServiceManagement serviceManagement(link_);
        auto registered = serviceManagement.registerDaemon(kBundlePlist);
        ASSERT_TRUE(registered.ok) << registered.error;
        ASSERT_EQ(serviceManagement.daemonStatus(kBundlePlist), platform::DaemonServiceStatus::Enabled);
    }

    // Only the administrator signs for a team.
    void signThroughTheAdministrator(const std::filesystem::path& program, const std::string& identifier,
                                     const std::string& team, bool developerID) {
        // Runs through the daemon's tool runner as sudo; a non-zero exit fails the test and shows
        // the tool's stderr.
        std::vector<std::string> args = {"sudo", "sign", program.string(), "--identifier", identifier, "--team", team};
        if (developerID) args.push_back("--developer-id");
        auto result = simd_.tool(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    void signThisProgram(const std::string& identifier, const std::string& team, bool developerID) {
        // /proc/self/exe resolves to this test binary, so the signature lands on the process the
        // helper checks when this program connects.
        signThroughTheAdministrator(std::filesystem::read_symlink("/proc/self/exe"), identifier, team, developerID);
    }
    // What anyone may ask: only a self-signed signature is recorded.
    bool signThisProgramUnprivileged(const std::string& identifier, const std::string& team, bool developerID) {
        platform::sim::SimCodeSigning signing(link_);
        // True when the simulated signing service recorded a signature.
        return signing.sign(std::filesystem::read_symlink("/proc/self/exe"), identifier, team, developerID).has_value();
    }
    void signAsTheApplication() { signThisProgram(shared::kAppIdentifier, shared::kTeamIdentifier, true); }

    sim::MachineStatus machine() {
        auto reply = link_->request("status");
        // A missing reply or an unreadable status fails the EXPECT and returns a default
        // MachineStatus, so the test can carry on.
        auto status = reply ? sim::MachineStatus::fromJson((*reply)["status"]) : std::nullopt;
        EXPECT_TRUE(status);
        return status.value_or(sim::MachineStatus{});
    }

    json helperJob() {
        auto reply = link_->request("launchd.list");
        if (reply) {
            for (const auto& job : (*reply)["jobs"]) {
                // Picks the helper's job by its label out of everything launchd.list reports.
                if (job["label"] == shared::kHelperIdentifier) return job;
            }
        }
        ADD_FAILURE() << "the helper's job is not loaded";
        return json::object();
    }

    // launchd notices an exit on its own loop.
    json helperJobOnceEnded() {
        auto deadline = SteadyClock::now() + kBound;
        json job;
        do {
            job = helperJob();
            // The job has ended once it is not running and has a recorded lastExit. The loop polls
            // every 20 ms until then or until kBound, and returns the last job seen either way.
            if (job.value("state", "") != "running" && !job["lastExit"].is_null()) return job;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (SteadyClock::now() < deadline);
        return job;
    }

    std::string helperLog() {
        // The StandardErrorPath named in the plist, under the simulated root.
        std::ifstream in(simd_.root() / "Library/Logs/KelvaraHelper.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    sim::testing::SimdTestDaemon simd_;
    std::filesystem::path previousRoot_;
    std::shared_ptr<platform::sim::RemoteLink> link_;
};

TEST_F(HelperDaemonTest, ServesTheSignedApplicationUntilItIsRemoved) {
    signAsTheApplication();
    Client app;
    EXPECT_EQ(app.text(&shared::HelperProtocol::pingWithReply), "pong");
    EXPECT_EQ(app.text(&shared::HelperProtocol::getHelperVersionWithReply), "0.1.137");
    EXPECT_NE(helperLog().find("[KelvaraHelper] 守护进程已启动，XPC 服务 com.kelvara.KelvaraHelper 就绪"),
              std::string::npos);
    ASSERT_TRUE(machine().adapterConnected);

    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.disableChargingWithReply(r); }), ReplyPair(true, "充电已禁用"));
    auto m = machine();
    EXPECT_TRUE(m.chargeInhibited);
    EXPECT_FALSE(m.charging);

    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.enableDischargeWithReply(r); }), ReplyPair(true, "主动放电已启用"));
    m = machine();
    EXPECT_TRUE(m.dischargeForced);
    EXPECT_TRUE(m.adapterConnected);
    // The amperage is negative while the adapter stays connected, so the battery is giving current
    // out.
    EXPECT_LT(m.amperageMa, 0);

    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.setMagSafeLEDMode("alwaysOn", r); }),
              ReplyPair(true, "MagSafe LED 已常亮"));
    EXPECT_EQ(machine().magSafeMode, 2);

    Awaited<std::string> battery;
    app.helper().getBatteryDataWithReply([&](std::optional<std::string> t) { battery.set(t.value_or("")); });
    // With exceptions off, bad text parses to a discarded value and fails is_object instead of
    // throwing; a reply that never came becomes "null".
    auto batteryJson = json::parse(battery.wait().value_or("null"), nullptr, false);
    EXPECT_TRUE(batteryJson.is_object() && batteryJson.contains("percentage")) << batteryJson;

    Awaited<bool> telemetry;
    app.helper().readInstantPowerTelemetryWithReply([&](double, double, double, double, bool ok) { telemetry.set(ok); });
    EXPECT_EQ(telemetry.wait(), true);

    // Low-power mode goes through the simulated Mac's pmset, run as root.
    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.setLowPowerMode(true, true, r); }), ReplyPair(true, "success"));
    Awaited<std::tuple<bool, bool, bool, std::string>> settings;
    app.helper().getLowPowerModeSettingsWithReply(
        [&](bool a, bool b, bool c, std::string t) { settings.set({a, b, c, t}); });
    EXPECT_EQ(settings.wait(), std::make_tuple(true, true, false, std::string("success")));
    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.enableLowPowerModeWithReply(r); }),
              ReplyPair(true, "低电量模式已开启"));
    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.getLowPowerModeStatusWithReply(r); }), ReplyPair(true, "success"));

    Awaited<bool> posted;
    app.helper().postDarwinNotification("com.kelvara.test", [&](std::optional<bool> r) { posted.set(r.value_or(false)); });
    EXPECT_EQ(posted.wait(), true);

    // Removal: every key back, charging on, then the process ends with 0.
    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.uninstallHelperWithReply(r); }), ReplyPair(true, "uninstalling"));
    m = machine();
    EXPECT_FALSE(m.chargeInhibited);
    EXPECT_FALSE(m.dischargeForced);
    EXPECT_EQ(m.magSafeMode, 0);
    EXPECT_TRUE(m.charging);
    // Waits for launchd to notice the exit, which it does on its own loop, so that lastExit is
    // set.
    auto job = helperJobOnceEnded();
    EXPECT_EQ(job["lastExit"], 0) << job;
}

TEST_F(HelperDaemonTest, TwoClientsShareOneService) {
    signAsTheApplication();
    Client first;
    Client second;
    EXPECT_EQ(first.flagText([](auto& h, auto r) { h.disableChargingWithReply(r); }), ReplyPair(true, "充电已禁用"));
    Awaited<std::tuple<bool, bool, std::string>> state;
    second.helper().getChargingStateWithReply([&](bool ok, bool on, std::string t) { state.set({ok, on, t}); });
    EXPECT_EQ(state.wait(), std::make_tuple(true, false, std::string("success")));

    // What one restores includes what the other changed.
    Awaited<std::pair<std::int64_t, std::string>> restored;
    second.helper().restoreOriginalSMCValuesWithReply(
        [&](std::int64_t n, std::string t) { restored.set({n, std::move(t)}); });
    // One key is restored: the one the first client changed through its own connection.
    EXPECT_EQ(restored.wait(), std::make_pair(std::int64_t{1}, std::string("已恢复 1 个 SMC 键的原始值")));
    EXPECT_FALSE(machine().chargeInhibited);
    // Both connections were served by a single start of the helper.
    EXPECT_EQ(helperJob()["runs"], 1);
}

TEST_F(HelperDaemonTest, AHelperStartedAgainRestoresTheMachinesValuesNotItsOwn) {
    signAsTheApplication();
    {
        Client app;
        EXPECT_EQ(app.flagText([](auto& h, auto r) { h.disableChargingWithReply(r); }), ReplyPair(true, "充电已禁用"));
        // SIGKILL ends the helper without letting it restore anything, so the saved-values file is
        // all the next run has.
        int helperPid = helperJob()["pid"].get<int>();
        ASSERT_GT(helperPid, 0);
        ASSERT_EQ(::kill(helperPid, SIGKILL), 0);
        // Leaving this scope destroys the Client, which waits for its connection's invalidation.
        helperJobOnceEnded();
    }
    const auto file = simd_.root() / "Library/Application Support/Kelvara/smc-saved-values.json";
    // The saved-values file must be readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // launchd starts it again for the next connection, which holds again.
    Client app;
    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.disableChargingWithReply(r); }), ReplyPair(true, "充电已禁用"));
    // The second run was started by launchd for this connection.
    EXPECT_EQ(helperJob()["runs"], 2);
    Awaited<std::int64_t> restored;
    app.helper().restoreOriginalSMCValuesWithReply([&](std::int64_t n, std::string) { restored.set(n); });
    // The count of 1 restores the value saved before the first run changed it, not the value the
    // killed run left behind.
    EXPECT_EQ(restored.wait(), 1);
    EXPECT_FALSE(machine().chargeInhibited);
}

TEST_F(HelperDaemonTest, RefusesEveryOtherClientBeforeAnyMethodRuns) {
    const struct {
        const char* name;
        const char* identifier;
        const char* team;
        bool developerID;
        bool byAdministrator;
    } strangers[] = {
        {"unsigned", nullptr, nullptr, false, false},
        {"self-signed as the application", shared::kAppIdentifier, "", false, false},
        {"signed for our team without the administrator", shared::kAppIdentifier, shared::kTeamIdentifier, true, false},
        {"another team", shared::kAppIdentifier, "OTHERTEAM1", true, true},
        {"another program of our team", "com.kelvara.Other", shared::kTeamIdentifier, true, true},
        {"a development signature", shared::kAppIdentifier, shared::kTeamIdentifier, false, true},
    };
    for (const auto& s : strangers) {
        SCOPED_TRACE(s.name);
        if (s.identifier && s.byAdministrator) signThisProgram(s.identifier, s.team, s.developerID);
        if (s.identifier && !s.byAdministrator) {
            // Refused for a team; what is recorded otherwise names none.
            EXPECT_EQ(signThisProgramUnprivileged(s.identifier, s.team, s.developerID), std::string(s.team).empty());
        }
        // Each stranger uses a fresh connection. The failure text comes from the client side, the
        // unchanged charge inhibit shows that no method ran, and the error handler fired at least
        // once.
        Client stranger;
        EXPECT_EQ(stranger.flagText([](auto& h, auto r) { h.disableChargingWithReply(r); }),
                  ReplyPair(false, "未连接到 Helper"));
        EXPECT_FALSE(machine().chargeInhibited);
        EXPECT_GE(stranger.errors(), 1);
    }
    // Once the strangers are done, signing as the application shows that the helper still serves a
    // proper client.
    signAsTheApplication();
    Client app;
    EXPECT_EQ(app.flagText([](auto& h, auto r) { h.disableChargingWithReply(r); }), ReplyPair(true, "充电已禁用"));
}

TEST_F(HelperDaemonTest, ACallWhoseConnectionDiesFailsExactlyOnce) {
    signAsTheApplication();
    // A pmset that announces itself and then hangs, so the call is sure to
    // be inside the helper when the helper dies.
    auto fifo = simd_.root() / "pmset-started";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto pmset = simd_.root() / "usr/bin/pmset";
    std::filesystem::remove(pmset);
    std::ofstream(pmset) << "#!/bin/sh\necho $$ > '" << fifo.string() << "'\nexec sleep 300\n";
    // Owner execute permission lets the helper run the script.
    std::filesystem::permissions(pmset, std::filesystem::perms::owner_all);

    Client app;
    ASSERT_EQ(app.text(&shared::HelperProtocol::pingWithReply), "pong");
    Awaited<ReplyPair> reply;
    app.helper().enableLowPowerModeWithReply([&](bool ok, std::string t) { reply.set({ok, std::move(t)}); });

    // Blocks until the hung tool has started (bounded by the reader thread).
    auto toolPid = std::async(std::launch::async, [&] {
        std::ifstream in(fifo);
        int pid = 0;
        in >> pid;
        return pid;
    });
    if (toolPid.wait_for(kBound) != std::future_status::ready) {
        // Lets the reader go, so the test ends.
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        FAIL() << "the helper never ran pmset";
    }
    int tool = toolPid.get();
    ASSERT_GT(tool, 0);

    int helperPid = helperJob()["pid"].get<int>();
    ASSERT_GT(helperPid, 0);
    // The helper dies while the pmset call is still inside it, so the pending reply must arrive as
    // a failure.
    ASSERT_EQ(::kill(helperPid, SIGKILL), 0);
    EXPECT_EQ(reply.wait(), ReplyPair(false, "未连接到 Helper"));
    ::kill(-tool, SIGKILL);

    // Everything the connection had to deliver has been delivered.
    app.connection().queue().sync([] {});
    // Exactly one reply and exactly one error for the call that died.
    EXPECT_EQ(reply.count(), 1);
    EXPECT_EQ(app.errors(), 1);
}

}  // namespace
