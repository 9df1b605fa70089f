#pragma once
// The charge engine over the simulated Mac in virtual time: a fake helper
// that writes the machine's SMC control keys as the real one does, reached
// through the real helper client; a battery service whose statuses the test
// publishes; and recorders for the notices.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/charge/ChargeService.h"
#include "app/charge/FakeHelperLink.h"
#include "app/charge/XPCClient.h"
#include "app/model/AppleBatteryGaugingMonitor.h"
#include "app/model/BatteryService.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessPlatform.h"
#include "platform/sim/InProcessPowerUI.h"
#include "platform/sim/InProcessUserNotifications.h"
#include "shared/HelperProtocol.h"
#include "sim/Machine.h"
#include "support/MemoryDefaults.h"

namespace kelvara::app {

// Reaches the engine's hold step, which the loop itself only calls while
// nothing is in flight.
class ChargeServiceProbe {
public:
    static void stopDischargeAndEnterBypass(ChargeService& engine, int tries) {
        engine.stopDischargeAndEnterBypass(tries);
    }
};

}  // namespace kelvara::app

namespace kelvara::app::testing {

using test_support::MemoryDefaults;

// The helper's command side over the simulated SMC. Replies at once unless
// held; a method listed in failures answers false with its text.
class FakeHelper final : public shared::HelperProtocol {
public:
    explicit FakeHelper(sim::Machine& machine) : machine_(machine) {}

    std::vector<std::string> calls;  // every command and read, in order
    bool holdReplies = false;
    std::deque<std::function<void()>> held;
    std::map<std::string, std::string> failures;
    std::optional<bool> reportedCharging;  // overrides the machine in state reads
    bool holdVersion = false;
    std::function<void()> heldVersion;
    std::string version = "0.1.62";
    // Takes commands and state reads without acting on or answering them,
    // as a helper about to die does.
    bool hung = false;

    // Commands only: the state reads left out.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c != "getChargingState") out.push_back(c);
        }
        return out;
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }
    void releaseOne() {
        if (held.empty()) return;
        auto reply = std::move(held.front());
        held.pop_front();
        reply();
    }
    void releaseAll() {
        while (!held.empty()) releaseOne();
    }

    void pingWithReply(shared::TextReply reply) override { reply(std::string("pong")); }
    void getHelperVersionWithReply(shared::TextReply reply) override {
        if (holdVersion) {
            heldVersion = [reply, v = version] { reply(v); };
            return;
        }
        reply(version);
    }
    void getBatteryDataWithReply(shared::TextReply reply) override { reply(std::nullopt); }
    void enableChargingWithReply(shared::FlagTextReply reply) override {
        command("enableCharging", reply, [this] { setCharge(0); });
    }
    void disableChargingWithReply(shared::FlagTextReply reply) override {
        command("disableCharging", reply, [this] { setCharge(2); });
    }
    void enableDischargeWithReply(shared::FlagTextReply reply) override {
        command("enableDischarge", reply, [this] { setDischarge(1); });
    }
    void disableDischargeWithReply(shared::FlagTextReply reply) override {
        command("disableDischarge", reply, [this] { setDischarge(0); });
    }
    void readSMCKey(const std::string&, shared::FlagTextDataReply reply) override { reply(false, "", {}); }
    void writeSMCKey(const std::string&, const shared::HelperData&, shared::FlagTextReply reply) override {
        reply(false, "");
    }
    // As pmset -a does: both power sources.
    void enableLowPowerModeWithReply(shared::FlagTextReply reply) override {
        machine_.setLowPowerMode(true, true, true);
        reply(true, "");
    }
    void disableLowPowerModeWithReply(shared::FlagTextReply reply) override {
        machine_.setLowPowerMode(true, true, false);
        reply(true, "");
    }
    void uninstallHelperWithReply(shared::FlagTextReply reply) override { reply(true, "uninstalling"); }
    void setMagSafeLEDMode(const std::string& mode, shared::FlagTextReply reply) override {
        command("setMagSafeLEDMode " + mode, reply, [] {});
    }
    void configureSleepBehaviorWithStopChargingOnSleep(bool stop, bool prevent, std::int64_t limit,
                                                       shared::FlagTextReply reply) override {
        calls.push_back(std::string("configureSleepBehavior ") + (stop ? "stop " : "- ") + (prevent ? "prevent " : "- ") +
                        std::to_string(limit));
        reply(true, "");
    }
    bool sleepPrevented = false;
    void getSleepPreventionStatusWithReply(shared::FlagReply reply) override {
        calls.push_back("getSleepPreventionStatus");
        reply(sleepPrevented);
    }
    void getChargingStateWithReply(shared::FlagFlagTextReply reply) override {
        calls.push_back("getChargingState");
        if (hung) return;
        const bool charging = reportedCharging.value_or(!machine_.status().chargeInhibited);
        deliver([reply, charging] { reply(true, charging, ""); });
    }
    void getLowPowerModeStatusWithReply(shared::FlagTextReply reply) override { reply(false, ""); }
    void setLowPowerMode(bool enabled, bool onBattery, shared::FlagTextReply reply) override {
        command(std::string("setLowPowerMode ") + (enabled ? "on " : "off ") + (onBattery ? "battery" : "adapter"),
                reply, [this, enabled, onBattery] { machine_.setLowPowerMode(onBattery, !onBattery, enabled); });
    }
    void getLowPowerModeSettingsWithReply(shared::ThreeFlagsTextReply reply) override {
        const auto mode = machine_.lowPowerMode();
        reply(true, mode.battery, mode.adapter, "");
    }
    void setNativeChargeLimit(std::int64_t, shared::FlagTextReply reply) override { reply(false, ""); }
    void clearNativeChargeLimitWithReply(shared::FlagTextReply reply) override { reply(false, ""); }
    void getNativeChargeLimitWithReply(shared::IntegerReply reply) override { reply(std::nullopt); }
    void setSystemSmartCharging(bool enabled, shared::FlagTextReply reply) override {
        command(std::string("setSystemSmartCharging ") + (enabled ? "on" : "off"), reply, [this, enabled] {
            machine_.smartCharge().update([enabled](sim::SmartChargeState& s) {
                s.smartChargingState = enabled ? 1 : 0;
                return true;
            });
        });
    }
    void getSystemSmartChargingStateWithReply(shared::FlagFlagTextReply reply) override { reply(false, false, ""); }
    void readInstantPowerTelemetryWithReply(shared::TelemetryReply reply) override { reply(0, 0, 0, 0, false); }
    void postDarwinNotification(const std::string&, shared::FlagReply reply) override { reply(true); }
    // The helper's own lid-closed flag, as the real one keeps it.
    bool clamshellSleepDisabled = false;
    void setClamshellSleepDisabled(bool disabled, shared::FlagTextReply reply) override {
        command(std::string("setClamshellSleepDisabled ") + (disabled ? "on" : "off"), reply,
                [this, disabled] { clamshellSleepDisabled = disabled; });
    }
    void getClamshellSleepDisabledWithReply(shared::FlagReply reply) override {
        if (hung) return;
        reply(clamshellSleepDisabled);
    }
    void restoreOriginalSMCValuesWithReply(shared::IntegerTextReply reply) override {
        calls.push_back("restoreOriginalSMCValues");
        deliver([reply] { reply(2, "已恢复 2 个 SMC 键的原始值"); });
    }

private:
    void command(const std::string& name, const shared::FlagTextReply& reply, const std::function<void()>& effect) {
        calls.push_back(name);
        if (hung) return;
        auto failure = failures.find(name);
        if (failure != failures.end()) {
            deliver([reply, message = failure->second] { reply(false, message); });
            return;
        }
        effect();
        deliver([reply] { reply(true, ""); });
    }
    void deliver(std::function<void()> reply) {
        if (holdReplies) {
            held.push_back(std::move(reply));
        } else {
            reply();
        }
    }
    // The firmware generations name the discharge key differently.
    void setDischarge(std::uint8_t value) {
        if (!machine_.setSmcBytes("CH0I", {value})) machine_.setSmcBytes("CHIE", {value});
    }
    void setCharge(std::uint8_t value) {
        machine_.setSmcBytes("CH0B", {value});
        machine_.setSmcBytes("CH0C", {value});
    }

    sim::Machine& machine_;
};

// The link to the fake helper, shaped as the transport is: each connection
// reaches the helper through the wire encoding, and killing the helper
// fails what it left unanswered before the client hears of it.
class HelperLink final : public HelperConnector {
public:
    explicit HelperLink(std::shared_ptr<FakeHelper> helper) : helper_(std::move(helper)) {}
    bool present = true;
    std::vector<std::shared_ptr<FakeConnection>> connections;

    std::shared_ptr<HelperConnection> connect(const std::string&) override {
        if (!present) return nullptr;
        auto connection = std::make_shared<FakeConnection>();
        connection->service = helper_;
        connections.push_back(connection);
        return connection;
    }
    // The helper's process ends; launchd starts it again on the next call.
    void killHelper() {
        if (!connections.empty()) connections.back()->interrupt();
    }

private:
    std::shared_ptr<FakeHelper> helper_;
};

class RecordingNotices final : public ChargeNotices {
public:
    std::vector<std::string> posted;
    void topUpWhileUnplugged() override { posted.push_back("topup-unplugged"); }
    void topUpWhileCalibration() override { posted.push_back("topup-calibration"); }
    void dischargeWhileUnplugged() override { posted.push_back("discharge-unplugged"); }
    void dischargeCompleted(std::int64_t limit) override {
        posted.push_back("discharge-completed " + std::to_string(limit));
    }
    void dischargeInfo(bool started) override { posted.push_back(started ? "discharge-started" : "discharge-ended"); }
};

class FakeInstaller final : public HelperInstaller {
public:
    std::optional<int> status = kNotRegistered;
    // What the two installs answer.
    std::pair<bool, std::string> registered{true, ""};
    std::pair<bool, std::string> adminInstalled{true, ""};
    int statusAsked = 0;
    std::optional<int> registrationStatus() override {
        ++statusAsked;
        return status;
    }
    void installHelper(Completion completion) override { completion(registered.first, registered.second); }
    void installHelperWithAdminPrivileges(Completion completion) override {
        completion(adminInstalled.first, adminInstalled.second);
    }
};

// The battery service over the simulated Mac, kept from reading the machine
// again on its own, so that only the statuses a test publishes reach the
// engine.
class QuietPlatform final : public platform::Platform, public platform::SystemEvents {
public:
    explicit QuietPlatform(platform::Platform& inner) : inner_(inner) {}
    platform::IOKit& iokit() override { return inner_.iokit(); }
    platform::SystemInfo& systemInfo() override { return inner_.systemInfo(); }
    platform::SystemEvents& systemEvents() override { return *this; }
    platform::Displays& displays() override { return inner_.displays(); }
    // The machine's own events stay out; a test sends the ones it wants.
    Subscription observe(Executor&, std::function<void(platform::SystemEvent)> fn) override {
        observers_.push_back(std::move(fn));
        return {};
    }
    void send(platform::SystemEvent event) {
        for (auto& fn : observers_) fn(event);
    }

private:
    platform::Platform& inner_;
    std::vector<std::function<void(platform::SystemEvent)>> observers_;
};

inline sim::MachineProfile monterey() {
    auto profile = sim::MachineProfile::appleSiliconSequoia();
    profile.osVersion = "12.7";
    return profile;
}

struct ChargeEngineTest : ::testing::Test {
    explicit ChargeEngineTest(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : machine(std::move(profile)) {}

    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform simulated{machine, false, main};
    QuietPlatform platform{simulated};
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<FakeHelper> helper = std::make_shared<FakeHelper>(machine);
    std::shared_ptr<HelperLink> link = std::make_shared<HelperLink>(helper);
    std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    // The system's own limit and optimised charging, read in this process and
    // shared by the engine and the helper client; its queue runs on the main
    // executor. Tests of the system-limit path put their own in its place.
    platform::sim::InProcessPowerUI powerUI{machine};
    std::shared_ptr<shared::NativeChargeLimitController> nativeLimit =
        std::make_shared<shared::NativeChargeLimitController>(
            powerUI, simulated.systemInfo(), shared::NativeChargeLimitController::Options{&main, [](Duration) {}});
    std::shared_ptr<platform::sim::InProcessUserNotifications> notificationCenter =
        std::make_shared<platform::sim::InProcessUserNotifications>();
    std::unique_ptr<AppleBatteryGaugingMonitor> gauging = std::make_unique<AppleBatteryGaugingMonitor>(main, nullptr);
    std::shared_ptr<XPCClient> xpc;
    std::shared_ptr<BatteryService> battery;
    std::unique_ptr<ChargeService> engine;
    std::vector<bool> unregistered;
    // The removal waits (an administrator prompt open) until the test answers.
    bool holdUnregister = false;
    std::function<void(bool, std::string)> pendingUnregister;
    // The helper's registration as its status line names it.
    std::string daemonStatus;
    LogCapture log;

    void build() {
        XPCClientDependencies deps;
        deps.connector = link;
        deps.defaults = defaults;
        deps.installer = installer;
        deps.nativeLimit = nativeLimit;
        xpc = std::make_shared<XPCClient>(main, std::move(deps));
        BatteryServiceHooks batteryHooks;
        batteryHooks.queueExecutor = &main;
        battery = std::make_shared<BatteryService>(main, platform, nullptr,
                                                   std::make_shared<SettingsManager>(nullptr, nullptr, nullptr),
                                                   std::move(batteryHooks));
        ChargeServiceHooks hooks;
        hooks.defaults = defaults;
        hooks.systemInfo = &simulated.systemInfo();
        hooks.notices = notices;
        hooks.notificationCenter = notificationCenter;
        hooks.gauging = gauging.get();
        hooks.installer = installer;
        hooks.lowPowerFlag = [this] { return machine.isLowPowerModeEnabled(); };
        hooks.nativeLimit = nativeLimit;
        hooks.daemonStatusText = [this] { return daemonStatus; };
        hooks.unregisterHelper = [this](std::function<void(bool, std::string)> done) {
            unregistered.push_back(true);
            if (holdUnregister) {
                pendingUnregister = std::move(done);
                return;
            }
            done(true, "");
        };
        engine = std::make_unique<ChargeService>(main, battery, xpc, std::move(hooks));
        main.runUntilIdle();
    }

    // Builds the engine over a connected helper and a plugged-in battery at
    // level, then forgets what the start-up sent.
    void start(double level = 70, bool plugged = true) {
        build();
        publish(level, plugged);
        main.advance(seconds(1));
        helper->calls.clear();
    }

    void publish(double level, bool plugged = true, double temperature = 30) {
        BatteryStatus status = battery->status();
        status.percentage = level;
        status.isPluggedIn = plugged;
        status.temperature = temperature;
        battery->status = status;
        main.runUntilIdle();
    }

    void advance(double s) { main.advance(seconds(s)); }

    // Calls left unanswered hold completions that hold the client, which
    // holds the connection: as the client's own teardown would, the link
    // fails them.
    ~ChargeEngineTest() override {
        engine.reset();
        for (auto& connection : link->connections) connection->invalidate();
    }
};

}  // namespace kelvara::app::testing
