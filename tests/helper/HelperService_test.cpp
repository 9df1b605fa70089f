/*
 * Tests HelperService's SMC-backed methods on the rig's simulated Mac. Charging commands write
 * CH0B and CH0I and update the desired state kept by PowerBehaviorController; the tests step the
 * simulated machine to see the effect and read the bytes back. Other tests break the machine
 * first, by removing keys, failing single writes or keeping the SMC closed, and check that each
 * method still replies once with its own failure. The rest cover the MagSafe light, raw key
 * access, battery data, telemetry, restoring saved originals, uninstall, and forwarding to the
 * sleep and native charge-limit controllers.
 */
#include "helper/HelperService.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>

#include <nlohmann/json.hpp>

#include "HelperServiceFixture.h"
#include "base/Format.h"
#include "base/Log.h"
#include "platform/sim/InProcessPowerUI.h"

using namespace kelvara;
using namespace kelvara::helper;
using helper::test::FlagText;
using helper::test::HelperServiceRig;
using State = PowerBehaviorController::DesiredChargingState;
using Profile = sim::MachineProfile;

TEST(HelperServiceCharging, CommandsDriveTheSimulatedBattery) {
    HelperServiceRig rig;
    ASSERT_TRUE(rig.service->smcConnected());
    // The battery starts at 60%, and one simulated second lets the machine settle into charging
    // before any command is sent.
    rig.mac.machine.setHardwarePercent(60);
    rig.mac.machine.step(seconds(1));
    ASSERT_TRUE(rig.mac.machine.status().charging);

    EXPECT_EQ(rig.disableCharging(), (FlagText{true, "充电已禁用"}));
    // Each command is followed by a step, so the machine reacts to the new key value before its
    // status is read.
    rig.mac.machine.step(seconds(1));
    EXPECT_EQ(rig.byte("CH0B"), 2);
    EXPECT_FALSE(rig.mac.machine.status().charging);
    EXPECT_EQ(rig.desired(), State::passthrough);

    EXPECT_EQ(rig.enableDischarge(), (FlagText{true, "主动放电已启用"}));
    rig.mac.machine.step(seconds(1));
    EXPECT_EQ(rig.byte("CH0I"), 8);
    EXPECT_TRUE(rig.mac.machine.status().adapterConnected);
    // With discharge forced, the adapter stays connected yet the current is negative, so the
    // battery drains while plugged in.
    EXPECT_LT(rig.mac.machine.status().amperageMa, 0);
    EXPECT_EQ(rig.desired(), State::discharging);

    // Charging on ends the discharge as well.
    EXPECT_EQ(rig.enableCharging(), (FlagText{true, "充电已启用"}));
    rig.mac.machine.step(seconds(1));
    EXPECT_EQ(rig.byte("CH0B"), 0);
    EXPECT_EQ(rig.byte("CH0I"), 0);
    EXPECT_TRUE(rig.mac.machine.status().charging);
    EXPECT_EQ(rig.desired(), State::charging);
}

TEST(HelperServiceCharging, InhibitAndDischargeAreTrackedApart) {
    HelperServiceRig rig;
    rig.disableCharging();
    rig.enableDischarge();
    // After the two commands both flags of the desired charging state are set; each command sets
    // its own flag.
    EXPECT_EQ(rig.power->desiredCharging(), (PowerBehaviorController::DesiredCharging{true, true}));

    // Ending the discharge leaves charging inhibited, in the SMC and in the
    // state the sleep handling re-applies.
    EXPECT_EQ(rig.disableDischarge(), (FlagText{true, "主动放电已禁用"}));
    EXPECT_EQ(rig.byte("CH0B"), 2);
    EXPECT_EQ(rig.byte("CH0I"), 0);
    EXPECT_EQ(rig.desired(), State::passthrough);
}

// The rig starts in the charging state. Enabling charging still writes CH0B but leaves the
// evaluation count alone, while disabling changes the state and adds exactly one evaluation.
TEST(HelperServiceCharging, ReEvaluatesSleepPreventionOnlyWhenTheStateChanges) {
    HelperServiceRig rig;
    int writesBefore = rig.mac.overlay().calls("CH0B");
    auto evaluations = rig.power->evaluationCount();
    EXPECT_EQ(rig.enableCharging(), (FlagText{true, "充电已启用"}));
    EXPECT_GT(rig.mac.overlay().calls("CH0B"), writesBefore);
    EXPECT_EQ(rig.power->evaluationCount(), evaluations);

    rig.disableCharging();
    EXPECT_EQ(rig.power->evaluationCount(), evaluations + 1);
}

TEST(HelperServiceCharging, MachinesWithoutControlKeys) {
    {
        SCOPED_TRACE("no charge-control key");
        HelperServiceRig rig;
        // Removing both CH0B and CH0C leaves no charge-control key, so both directions fail and
        // give the missing key as the cause.
        rig.mac.machine.removeSmcKey("CH0B");
        rig.mac.machine.removeSmcKey("CH0C");
        EXPECT_EQ(rig.disableCharging(), (FlagText{false, "禁用充电失败（本机无可用充电控制键）"}));
        EXPECT_EQ(rig.enableCharging(), (FlagText{false, "启用充电失败（本机无可用充电控制键）"}));
        int replies = 0;
        // The state read fails too, in a single reply, with enabled false.
        rig.service->getChargingStateWithReply([&](bool ok, bool enabled, std::string text) {
            ++replies;
            EXPECT_FALSE(ok);
            EXPECT_FALSE(enabled);
            EXPECT_EQ(text, "读取充电状态失败");
        });
        EXPECT_EQ(replies, 1);
    }
    {
        SCOPED_TRACE("no discharge key");
        HelperServiceRig rig;
        rig.mac.machine.removeSmcKey("CH0I");
        EXPECT_EQ(rig.enableDischarge(), (FlagText{false, "启用主动放电失败"}));
        // Without CH0I, turning discharge off still reports success and the desired state stays
        // charging, so charging on works as usual.
        EXPECT_EQ(rig.disableDischarge(), (FlagText{true, "主动放电已禁用"}));
        EXPECT_EQ(rig.desired(), State::charging);
        EXPECT_EQ(rig.enableCharging(), (FlagText{true, "充电已启用"}));
    }
}

TEST(HelperServiceCharging, FailedWritesLeaveTheDesiredStateAlone) {
    HelperServiceRig rig;
    rig.disableCharging();
    rig.enableDischarge();
    // One write of CH0I now fails. Enabling charging must end the discharge first, so it fails and
    // CH0I keeps 8.
    rig.mac.overlay().failWrites("CH0I", 1);
    // The discharge goes on, so charging on is not reported as done.
    EXPECT_EQ(rig.enableCharging(), (FlagText{false, "启用充电失败（本机无可用充电控制键）"}));
    EXPECT_EQ(rig.byte("CH0I"), 8);
    EXPECT_EQ(rig.power->desiredCharging(), (PowerBehaviorController::DesiredCharging{false, true}));

    rig.mac.overlay().failWrites("CH0I", 1);
    // A second failed CH0I write makes discharge-off fail too, and the desired state stays
    // discharging.
    EXPECT_EQ(rig.disableDischarge(), (FlagText{false, "禁用主动放电失败"}));
    EXPECT_EQ(rig.desired(), State::discharging);
}

TEST(HelperServiceCharging, ChargingOnFailuresShareTheReplyAndLogTheirCause) {
    const struct {
        const char* name;
        std::function<void(HelperServiceRig&)> breakIt;
        const char* logged;
    } cases[] = {
        {"discharge key refuses", [](HelperServiceRig& r) { r.mac.overlay().failWrites("CH0I", 1); },
         "[HelperService] 启用充电：结束强制放电失败（写入 CH0I 出错）"},
        {"charge key refuses", [](HelperServiceRig& r) { r.mac.overlay().failWrites("CH0B", 1); },
         "[HelperService] 启用充电：写入充电控制键 CH0B 出错"},
        {"no charge key",
         [](HelperServiceRig& r) {
             r.mac.machine.removeSmcKey("CH0B");
             r.mac.machine.removeSmcKey("CH0C");
         },
         "[HelperService] 启用充电：本机无可用充电控制键"},
    };
    // Each case gets a fresh rig so no broken key carries over, and the log capture starts only
    // after the breakage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelperServiceRig rig;
        c.breakIt(rig);
        LogCapture log;
        // All three causes give the caller the same reply; only the log tells them apart.
        EXPECT_EQ(rig.enableCharging(), (FlagText{false, "启用充电失败（本机无可用充电控制键）"}));
        EXPECT_TRUE(log.contains(c.logged));
        // Only the write that failed is named.
        auto lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("启用充电：") != std::string::npos; }),
                  1);
    }
}

TEST(HelperServiceCharging, ChargingStateReadsTheKey) {
    HelperServiceRig rig;
    auto state = [&] {
        std::tuple<bool, bool, std::string> r;
        // The reply holds the read's success, whether charging is enabled, and text.
        rig.service->getChargingStateWithReply([&](bool a, bool b, std::string t) { r = {a, b, t}; });
        return r;
    };
    EXPECT_EQ(state(), std::make_tuple(true, true, std::string("success")));
    rig.disableCharging();
    EXPECT_EQ(state(), std::make_tuple(true, false, std::string("success")));
}

TEST(HelperServiceSmc, EveryMethodAnswersItsOwnFailureWhileTheSmcCannotOpen) {
    // The second argument keeps the gate closed, so the rig's SMC never opens.
    HelperServiceRig rig(Profile::appleSiliconSequoia(), false);
    ASSERT_FALSE(rig.service->smcConnected());
    const FlagText failed{false, "SMC 连接失败"};
    EXPECT_EQ(rig.enableCharging(), failed);
    EXPECT_EQ(rig.disableCharging(), failed);
    EXPECT_EQ(rig.enableDischarge(), failed);
    EXPECT_EQ(rig.disableDischarge(), failed);
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.setMagSafeLEDMode("alwaysOn", r); }), failed);
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.writeSMCKey("CH0B", {2}, r); }), failed);
    // Each method fails in the shape of its own reply: flags false, empty data, zero telemetry, an
    // empty JSON object, or a count of 0.
    rig.service->readSMCKey("CH0B", [](bool ok, std::string text, shared::HelperData data) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(text, "SMC 连接失败");
        EXPECT_TRUE(data.empty());
    });
    rig.service->getChargingStateWithReply([](bool a, bool b, std::string text) {
        EXPECT_FALSE(a || b);
        EXPECT_EQ(text, "SMC 连接失败");
    });
    rig.service->readInstantPowerTelemetryWithReply([](double w, double v, double a, double b, bool valid) {
        EXPECT_FALSE(valid);
        EXPECT_EQ(w + v + a + b, 0);
    });
    // Battery data replies with an empty JSON object rather than with no value.
    rig.service->getBatteryDataWithReply([](std::optional<std::string> json) { EXPECT_EQ(json, "{}"); });
    rig.service->restoreOriginalSMCValuesWithReply([](std::int64_t n, std::string text) {
        EXPECT_EQ(n, 0);
        EXPECT_EQ(text, "SMC 连接失败");
    });
    // Nothing reached the machine while the SMC was closed.
    EXPECT_EQ(rig.byte("CH0B"), 0);

    // The next SMC method opens it once it can be opened.
    rig.platform.gate().openFails = false;
    EXPECT_EQ(rig.disableCharging(), (FlagText{true, "充电已禁用"}));
    EXPECT_TRUE(rig.service->smcConnected());
    EXPECT_EQ(rig.byte("CH0B"), 2);
}

TEST(HelperServiceSmc, MagSafeLightTriesEachKeyAndRestoresIt) {
    const struct {
        const char* mode;
        std::uint8_t value;
        const char* text;
    } modes[] = {
        {"normal", 0, "MagSafe LED 已恢复正常模式"},
        {"alwaysOff", 1, "MagSafe LED 已关闭"},
        {"alwaysOn", 2, "MagSafe LED 已常亮"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        // Only "ALRV" exists on this machine.
        HelperServiceRig rig(Profile::appleSiliconTahoe());
        // ALRV starts at 3, so the restore below can be told apart from every mode's value.
        rig.mac.machine.setSmcBytes("ALRV", {3});
        auto r = rig.flagText([&](HelperService& s, auto reply) { s.setMagSafeLEDMode(m.mode, reply); });
        EXPECT_EQ(r, (FlagText{true, m.text}));
        EXPECT_EQ(rig.byte("ALRV"), m.value);
        // Both MSLE and MSSN are still tried at least once, even though only ALRV takes the value.
        EXPECT_GE(rig.mac.overlay().calls("MSLE"), 1);
        EXPECT_GE(rig.mac.overlay().calls("MSSN"), 1);
        // Restoring writes ALRV's saved original back and counts that single key; the desired
        // charging state is untouched.
        rig.service->restoreOriginalSMCValuesWithReply([](std::int64_t n, std::string) { EXPECT_EQ(n, 1); });
        EXPECT_EQ(rig.byte("ALRV"), 3);
        EXPECT_EQ(rig.desired(), State::charging);
    }
}

TEST(HelperServiceSmc, MagSafeLightRefusals) {
    HelperServiceRig rig;
    int before = rig.mac.overlay().totalCalls();
    // An unknown mode is refused before any SMC call, as the unchanged call total shows.
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.setMagSafeLEDMode("blink", r); }),
              (FlagText{false, "未知模式"}));
    EXPECT_EQ(rig.mac.overlay().totalCalls(), before);

    // Without MSLE on this default profile, the helper reports the light as unsupported.
    rig.mac.machine.removeSmcKey("MSLE");
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.setMagSafeLEDMode("alwaysOn", r); }),
              (FlagText{false, "当前硬件不支持 MagSafe LED 控制"}));
}

TEST(HelperServiceSmc, RawKeyAccess) {
    HelperServiceRig rig;
    // Two bytes are one 16-bit value, first byte high.
    rig.mac.overlay().setKey("TEST", helper::test::FakeKey{"ui16", {0, 0}});
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.writeSMCKey("TEST", {0x12, 0x34}, r); }),
              (FlagText{true, "success"}));
    rig.service->readSMCKey("TEST", [](bool ok, std::string text, shared::HelperData data) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(text, "success");
        EXPECT_EQ(data, (shared::HelperData{0x12, 0x34}));
    });
    // The controller's own 16-bit read agrees with the bytes written.
    EXPECT_EQ(rig.smc->readUInt16("TEST"), 0x1234);

    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.writeSMCKey("CH0B", {2}, r); }),
              (FlagText{true, "success"}));
    EXPECT_EQ(rig.byte("CH0B"), 2);
    // A raw write is not a charging command.
    EXPECT_EQ(rig.desired(), State::charging);

    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.writeSMCKey("CH0C", {1, 2, 3}, r); }),
              (FlagText{false, "unsupported_data_size"}));
    // A refused write saves no original for later restoring.
    EXPECT_EQ(rig.smc->savedOriginalUInt8("CH0C"), std::nullopt);
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.writeSMCKey("NOPE", {1}, r); }),
              (FlagText{false, "write_failed"}));
    // A missing key and names one character short or long all read as read_failed, with no data.
    for (const char* key : {"NOPE", "CH0", "CH0BX"}) {
        rig.service->readSMCKey(key, [](bool ok, std::string text, shared::HelperData data) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(text, "read_failed");
            EXPECT_TRUE(data.empty());
        });
    }
}

TEST(HelperServiceSmc, BatteryDataAsJson) {
    HelperServiceRig rig;
    std::optional<std::string> text;
    rig.service->getBatteryDataWithReply([&](std::optional<std::string> t) { text = t; });
    ASSERT_TRUE(text);
    auto j = nlohmann::json::parse(*text);
    for (const char* key : {"remainingCapacity", "fullChargeCapacity", "designCapacity", "cycleCount"}) {
        EXPECT_TRUE(j[key].is_number_integer()) << key;
    }
    EXPECT_TRUE(j["isPluggedIn"].is_boolean());
    // percentage is remaining over full charge times 100, so 4500 of 5000 would give 90; health
    // divides full charge by design capacity the same way.
    EXPECT_DOUBLE_EQ(j["percentage"].get<double>(),
                     j["remainingCapacity"].get<double>() / j["fullChargeCapacity"].get<double>() * 100);
    EXPECT_DOUBLE_EQ(j["healthPercentage"].get<double>(),
                     j["fullChargeCapacity"].get<double>() / j["designCapacity"].get<double>() * 100);

    // Without a design capacity there is no health figure, and nothing else goes.
    rig.mac.overlay().hide("B0FC");
    rig.mac.overlay().hide("BDSC");
    rig.mac.overlay().hide("B0DC");
    rig.service->getBatteryDataWithReply([&](std::optional<std::string> t) { text = t; });
    j = nlohmann::json::parse(*text);
    EXPECT_FALSE(j.contains("designCapacity"));
    EXPECT_FALSE(j.contains("healthPercentage"));
    EXPECT_TRUE(j.contains("percentage"));
}

TEST(HelperServiceSmc, InstantTelemetry) {
    HelperServiceRig rig;
    int replies = 0;
    rig.service->readInstantPowerTelemetryWithReply([&](double w, double v, double a, double, bool valid) {
        ++replies;
        // The reply is checked against a fresh read from the controller, made inside the callback;
        // the fourth value is not compared.
        auto expected = rig.smc->readInstantPowerTelemetry();
        ASSERT_TRUE(expected);
        EXPECT_TRUE(valid);
        EXPECT_EQ(w, expected->dcInWatts);
        EXPECT_EQ(v, expected->dcInVolts);
        EXPECT_EQ(a, expected->dcInAmps);
    });
    EXPECT_EQ(replies, 1);
}

TEST(HelperServiceSmc, RestoreCountsTheKeysWrittenBack) {
    HelperServiceRig rig;
    rig.disableCharging();
    rig.enableDischarge();
    std::int64_t count = -1;
    std::string text;
    rig.service->restoreOriginalSMCValuesWithReply([&](std::int64_t n, std::string t) {
        count = n;
        text = t;
    });
    // Two keys were changed, so two are written back and both return to 0.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(text, "已恢复 2 个 SMC 键的原始值");
    EXPECT_EQ(rig.byte("CH0B"), 0);
    EXPECT_EQ(rig.byte("CH0I"), 0);
}

TEST(HelperServiceUninstall, RestoresThenRepliesThenExits) {
    HelperServiceRig rig;
    rig.disableCharging();
    rig.enableDischarge();
    std::vector<std::string> order;
    rig.service->uninstallHelperWithReply([&](bool ok, std::string text) {
        // The work is done by the time the reply goes out, the exit after it.
        EXPECT_EQ(rig.byte("CH0B"), 0);
        EXPECT_EQ(rig.byte("CH0I"), 0);
        EXPECT_TRUE(rig.exitStatuses.empty());
        order.push_back(ok ? "YES " + text : "NO " + text);
    });
    EXPECT_EQ(order, (std::vector<std::string>{"YES uninstalling"}));
    // Exit status 0 is recorded after the reply, and by then the SMC connection is closed.
    EXPECT_EQ(rig.exitStatuses, (std::vector<int>{0}));
    EXPECT_FALSE(rig.smc->isConnected());
}

TEST(HelperServiceUninstall, LeavesNoSavedValuesForALaterInstall) {
    char pattern[] = "/tmp/kelvara-uninstall-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const auto file = dir / "smc-saved-values.json";
    {
        HelperServiceRig rig(sim::MachineProfile::appleSiliconSequoia(), true, file);
        rig.disableCharging();
        // The saved-values file appears with the first write the helper makes.
        EXPECT_TRUE(std::filesystem::exists(file));
        rig.flagText([](HelperService& s, auto r) { s.uninstallHelperWithReply(r); });
    }
    // The rig's scope has ended, so the file also stays gone once the rig is destroyed.
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(dir);
}

TEST(HelperServiceUninstall, AlwaysLeavesChargingNormal) {
    // Keys that already held "inhibited" and "discharging" before the
    // helper touched them, and keys it never touched at all.
    for (bool touched : {true, false}) {
        SCOPED_TRACE(touched ? "restored to inhibit and discharge" : "never written");
        HelperServiceRig rig;
        rig.mac.machine.setSmcBytes("CH0B", {2});
        rig.mac.machine.setSmcBytes("CH0I", {8});
        // Charging on makes the helper hold 2 and 8 as originals, so a plain restore would put
        // inhibit and discharge back; uninstall must still leave both keys at 0.
        if (touched) {
            rig.enableCharging();
        }
        EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.uninstallHelperWithReply(r); }),
                  (FlagText{true, "uninstalling"}));
        EXPECT_EQ(rig.byte("CH0B"), 0);
        EXPECT_EQ(rig.byte("CH0I"), 0);
        EXPECT_FALSE(rig.mac.machine.status().chargeInhibited);
        EXPECT_FALSE(rig.mac.machine.status().dischargeForced);
    }
}

TEST(HelperServiceUninstall, ReportsTheRealResult) {
    {
        SCOPED_TRACE("SMC cannot open");
        HelperServiceRig rig(Profile::appleSiliconSequoia(), false);
        EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.uninstallHelperWithReply(r); }),
                  (FlagText{false, "SMC 连接失败"}));
        // Even when cleanup fails, the helper still exits with status 0.
        EXPECT_EQ(rig.exitStatuses, (std::vector<int>{0}));
    }
    {
        SCOPED_TRACE("a saved key cannot be written back");
        HelperServiceRig rig(Profile::appleSiliconTahoe());
        // ALRV is preset so the LED command below has an original of 3 to write back.
        rig.mac.machine.setSmcBytes("ALRV", {3});
        rig.flagText([](HelperService& s, auto r) { s.setMagSafeLEDMode("alwaysOn", r); });
        rig.mac.overlay().failWrites("ALRV", 1);
        EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.uninstallHelperWithReply(r); }),
                  (FlagText{false, "卸载清理未完成：部分 SMC 键未能恢复"}));
        // Only ALRV failed; the charging keys are still reset.
        EXPECT_EQ(rig.byte("CH0B"), 0);
        EXPECT_EQ(rig.exitStatuses, (std::vector<int>{0}));
    }
}

TEST(HelperServiceForwarding, SleepConfigurationIsStoredUncheckedAndEvaluated) {
    HelperServiceRig rig;
    auto evaluations = rig.power->evaluationCount();
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) {
        s.configureSleepBehaviorWithStopChargingOnSleep(true, false, 150, r);
    }),
              (FlagText{true, "睡眠行为配置已生效"}));
    // 150 is stored as given, with no range check, and one evaluation follows.
    EXPECT_EQ(rig.power->config(), (PowerBehaviorController::Config{true, false, 150}));
    EXPECT_EQ(rig.power->evaluationCount(), evaluations + 1);
    // With these settings, sleep prevention is reported inactive.
    rig.service->getSleepPreventionStatusWithReply([](std::optional<bool> active) { EXPECT_EQ(active, false); });
}

TEST(HelperServiceForwarding, NativeChargeLimitIsClampedAndEndsTheHelpersOwnControl) {
    HelperServiceRig rig(Profile::appleSiliconTahoe());
    platform::sim::InProcessPowerUI powerUI(rig.mac.machine.profile());
    shared::NativeChargeLimitController::Options options;
    // The pause hook does nothing, so the controller spends no time waiting in the test.
    options.pause = [](Duration) {};
    auto native = std::make_shared<shared::NativeChargeLimitController>(powerUI, rig.mac.inProcess.systemInfo(),
                                                                        options);
    HelperService::Dependencies d;
    d.smc = rig.smc.get();
    d.power = rig.power.get();
    d.nativeLimit = native;
    HelperService service(d);
    // Charging is disabled first, to show below that a confirmed native limit returns the desired
    // state to charging.
    service.disableChargingWithReply([](bool, std::string) {});
    ASSERT_EQ(rig.desired(), State::passthrough);

    // The cases show the request clamped to 80..100: 50 becomes 80, 85 stays 85, and 120 becomes
    // 100.
    const struct {
        std::int64_t asked;
        int set;
    } cases[] = {{50, 80}, {85, 85}, {120, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        std::optional<FlagText> r;
        service.setNativeChargeLimit(c.asked, [&](bool ok, std::string t) { r = FlagText{ok, t}; });
        // The reply quotes the clamped value, not the one that was asked for.
        EXPECT_EQ(r, (FlagText{true, format("系统已确认充电上限（%d%%，由系统固件执行）", c.set)}));
        EXPECT_EQ(powerUI.state().limit, c.set);
        service.getNativeChargeLimitWithReply([&](std::optional<std::int64_t> v) { EXPECT_EQ(v, c.set); });
    }
    EXPECT_EQ(rig.desired(), State::charging);
    std::optional<FlagText> cleared;
    service.clearNativeChargeLimitWithReply([&](bool ok, std::string t) { cleared = FlagText{ok, t}; });
    EXPECT_EQ(cleared, (FlagText{true, "系统已确认允许充至100%"}));

    // The promise's get blocks until the reply has set it.
    std::promise<std::tuple<bool, bool, std::string>> smart;
    service.getSystemSmartChargingStateWithReply([&](bool s, bool e, std::string t) { smart.set_value({s, e, t}); });
    EXPECT_EQ(smart.get_future().get(), std::make_tuple(true, true, std::string("")));

    // Without a native client (an older system here) nothing is confirmed.
    rig.disableCharging();
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.setNativeChargeLimit(90, r); }),
              (FlagText{false, "原生充电上限下发失败"}));
    EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.clearNativeChargeLimitWithReply(r); }),
              (FlagText{false, "设置100%系统充电目标失败"}));
    rig.service->getNativeChargeLimitWithReply([](std::optional<std::int64_t> v) { EXPECT_EQ(v, -1); });
    // rig.service has no native controller, so its set and clear fail, its read answers -1, and
    // the desired state stays at passthrough.
    EXPECT_EQ(rig.desired(), State::passthrough);
}
