/*
 * Carries out each helper protocol command against the SMC controller, the power-behavior
 * controller and the native charge-limit controller that the Dependencies supply. smcMutex_ guards
 * SMC access, smcConnected_ and updates to the power controller's desired charging state. Each SMC
 * command confirms the connection with ensureSMCConnectionLocked and does its SMC work under the
 * lock; on most paths it releases the lock before calling the reply. Charging and discharge
 * commands share runControlCommand, while the native-limit and smart-charging commands forward to
 * their controller, the smart-charging ones replying from its async callback.
 * endAbandonedDischarge ends a forced discharge whose requester is gone, and uninstall restores
 * the SMC and ends the process through terminate.
 */
#include "helper/HelperService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/Format.h"
#include "base/Log.h"
#include "helper/HelperInfo.h"
#include "platform/SimulationRoot.h"

namespace kelvara::helper {

namespace {

constexpr const char* kHelperServiceComponent = "HelperService";
constexpr const char* kSMCFailed = "SMC 连接失败";

}  // namespace

// The SMC connection is tried once here, under the lock; a failure is not final, because each
// command retries through ensureSMCConnectionLocked.
HelperService::HelperService(Dependencies dependencies)
    : deps_(std::move(dependencies)), smc_(*deps_.smc), power_(*deps_.power) {
    std::lock_guard lock(smcMutex_);
    smcConnected_ = smc_.connect();
}

HelperService::Dependencies HelperService::processDependencies() {
    Dependencies d;
    d.smc = &SMCController::shared();
    d.power = &PowerBehaviorController::shared();
    d.pmset = std::make_shared<ProcessPmsetRunner>(platform::SimulationRoot::map(PmsetRunner::kDefaultPath).string());
    d.darwinNotifications = platform::DarwinNotifications::defaultCenter();
    d.nativeLimit = shared::NativeChargeLimitController::shared();
    // The version is read from the executable file on each call, not cached.
    d.version = [] { return HelperInfo::shortVersion(); };
    d.terminate = [](int status) {
        // Other connections' threads are still running: leave without
        // running destructors under them.
        std::fflush(nullptr);
        ::_exit(status);
    };
    return d;
}

HelperService& HelperService::shared() {
    // Created on first use and never deleted, so no destructor for it runs at process exit while
    // other threads may still be using it.
    static HelperService* instance = new HelperService(processDependencies());
    return *instance;
}

bool HelperService::smcConnected() const {
    std::lock_guard lock(smcMutex_);
    return smcConnected_;
}

// Requires smcMutex_ to be held. Once smcConnected_ is true it is returned without asking the
// controller again; a reconnect is tried only while it is false.
bool HelperService::ensureSMCConnectionLocked() {
    if (smcConnected_) return true;
    // connect() opens only a closed controller, and forgets the resolved
    // keys when it does.
    if (!smc_.isConnected()) smc_.connect();
    smcConnected_ = smc_.isConnected();
    return smcConnected_;
}

// The shape of every charging and discharge command: the SMC work runs
// under the service's lock, the reply goes out after it is released.
void HelperService::runControlCommand(shared::FlagTextReply reply, const std::function<bool()>& apply,
                                      const char* success, const char* failure) {
    std::unique_lock lock(smcMutex_);
    bool connected = ensureSMCConnectionLocked();
    // apply runs only when the SMC is connected, and still under the lock.
    bool ok = connected && apply();
    // The reply is sent after unlocking, so a reply handler that does work of its own, such as the
    // delegate's discharge-watch wrapper, never runs with smcMutex_ held.
    lock.unlock();
    if (!connected) {
        reply(false, kSMCFailed);
    } else if (ok) {
        reply(true, success);
    } else {
        reply(false, failure);
    }
}

void HelperService::enableChargingWithReply(shared::FlagTextReply reply) {
    runControlCommand(
        std::move(reply),
        [this] {
            // Charging on also ends a forced discharge: otherwise the Mac would
            // go on running from its battery while the caller is told it charges.
            bool dischargeOff = true;
            // A machine without a discharge key counts as having no discharge to end, so
            // dischargeOff stays true.
            auto dischargeKey = smc_.dischargeControlKey();
            if (dischargeKey) dischargeOff = smc_.writeUInt8(*dischargeKey, kDischargeOff);
            auto key = smc_.resolvedChargeControlKey();
            bool chargeOn = key && smc_.writeUInt8(*key, kChargeAllowed);
            // The reply has one failure text for every cause; the log tells which.
            if (!dischargeOff) Log::writef(kHelperServiceComponent, "启用充电：结束强制放电失败（写入 %s 出错）", dischargeKey->c_str());
            if (!key) {
                Log::write(kHelperServiceComponent, "启用充电：本机无可用充电控制键");
            } else if (!chargeOn) {
                Log::writef(kHelperServiceComponent, "启用充电：写入充电控制键 %s 出错", key->c_str());
            }
            // Each desired flag is cleared only when its own write succeeded, so a failed write
            // leaves its flag as it was.
            power_.updateDesired([&](PowerBehaviorController::DesiredCharging& d) {
                if (dischargeOff) d.dischargeForced = false;
                if (chargeOn) d.chargeInhibited = false;
            });
            // Success needs both writes. For example, if the charge write succeeds but the
            // discharge write fails, the result is false and the caller gets the failure text even
            // though charging is now allowed.
            return chargeOn && dischargeOff;
        },
        "充电已启用", "启用充电失败（本机无可用充电控制键）");
}

void HelperService::disableChargingWithReply(shared::FlagTextReply reply) {
    runControlCommand(
        std::move(reply),
        [this] {
            auto key = smc_.resolvedChargeControlKey();
            bool ok = key && smc_.writeUInt8(*key, kChargeInhibited);
            // The desired inhibit is recorded only after the SMC write succeeds.
            if (ok) power_.updateDesired([](PowerBehaviorController::DesiredCharging& d) { d.chargeInhibited = true; });
            return ok;
        },
        "充电已禁用", "禁用充电失败（本机无可用充电控制键）");
}

void HelperService::enableDischargeWithReply(shared::FlagTextReply reply) {
    runControlCommand(
        std::move(reply),
        [this] {
            auto key = smc_.dischargeControlKey();
            // Without a discharge key this command fails, unlike disable, where a missing key
            // counts as success.
            bool ok = key && smc_.writeUInt8(*key, kDischargeForced);
            if (ok) power_.updateDesired([](PowerBehaviorController::DesiredCharging& d) { d.dischargeForced = true; });
            return ok;
        },
        "主动放电已启用", "启用主动放电失败");
}

void HelperService::disableDischargeWithReply(shared::FlagTextReply reply) {
    runControlCommand(
        std::move(reply),
        [this] {
            auto key = smc_.dischargeControlKey();
            // No key means nothing can be forcing a discharge, so this succeeds without any write.
            bool ok = !key || smc_.writeUInt8(*key, kDischargeOff);
            // Only the discharge ends; an inhibit asked for earlier stays.
            if (ok) power_.updateDesired([](PowerBehaviorController::DesiredCharging& d) { d.dischargeForced = false; });
            return ok;
        },
        "主动放电已禁用", "禁用主动放电失败");
}

void HelperService::endAbandonedDischarge() {
    std::unique_lock lock(smcMutex_);
    // Nothing is done unless a discharge is still wanted; for example, after
    // disableDischargeWithReply has run, dischargeForced is already false.
    if (!power_.desiredCharging().dischargeForced) return;
    // If the SMC connects but has no discharge key, ended stays true and the success line is
    // logged.
    bool ended = ensureSMCConnectionLocked();
    if (ended) {
        if (auto key = smc_.dischargeControlKey()) ended = smc_.writeUInt8(*key, kDischargeOff);
    }
    // Forgotten even when the write failed: with its owner gone, nothing may
    // start the discharge again (a wake re-applies the wanted state). The
    // charge inhibit stays as asked.
    power_.updateDesired([](PowerBehaviorController::DesiredCharging& d) { d.dischargeForced = false; });
    lock.unlock();
    if (ended) {
        Log::write(kHelperServiceComponent, "请求放电的客户端已断开且未重连，已结束主动放电");
    } else {
        Log::write(kHelperServiceComponent, "请求放电的客户端已断开且未重连，结束主动放电失败");
    }
}

void HelperService::getChargingStateWithReply(shared::FlagFlagTextReply reply) {
    std::unique_lock lock(smcMutex_);
    if (!ensureSMCConnectionLocked()) {
        lock.unlock();
        reply(false, false, kSMCFailed);
        return;
    }
    // Charging counts as enabled only when the charge-control key reads exactly kChargeAllowed; no
    // key or a failed read gives the failure reply.
    auto key = smc_.resolvedChargeControlKey();
    std::optional<std::uint8_t> value;
    if (key) value = smc_.readUInt8(*key);
    lock.unlock();
    if (value) {
        reply(true, *value == kChargeAllowed, "success");
    } else {
        reply(false, false, "读取充电状态失败");
    }
}

void HelperService::setMagSafeLEDMode(const std::string& mode, shared::FlagTextReply reply) {
    struct Mode {
        const char* name;
        std::uint8_t value;
        const char* done;
    };
    static const Mode kModes[] = {
        {"normal", 0, "MagSafe LED 已恢复正常模式"},
        {"alwaysOff", 1, "MagSafe LED 已关闭"},
        {"alwaysOn", 2, "MagSafe LED 已常亮"},
    };
    // Modes are matched by exact, case-sensitive name, and an unknown mode is rejected before the
    // SMC lock is taken.
    const Mode* chosen = nullptr;
    for (const auto& m : kModes) {
        if (mode == m.name) chosen = &m;
    }
    if (!chosen) {
        reply(false, "未知模式");
        return;
    }
    std::unique_lock lock(smcMutex_);
    if (!ensureSMCConnectionLocked()) {
        lock.unlock();
        reply(false, kSMCFailed);
        return;
    }
    bool ok = false;
    // The keys are tried in this order, and the first successful write ends the loop; if the
    // controller loses its connection during the attempts, the remaining keys are skipped.
    for (const char* key : {"MSLE", "MSSN", "ALRV"}) {
        if (!smc_.isConnected()) break;
        // Saves the light's own setting first, so a restore gives it back.
        if (smc_.writeUInt8(key, chosen->value)) {
            ok = true;
            break;
        }
    }
    lock.unlock();
    if (ok) {
        reply(true, chosen->done);
    } else {
        reply(false, "当前硬件不支持 MagSafe LED 控制");
    }
}

void HelperService::readSMCKey(const std::string& key, shared::FlagTextDataReply reply) {
    std::unique_lock lock(smcMutex_);
    if (!ensureSMCConnectionLocked()) {
        lock.unlock();
        reply(false, kSMCFailed, {});
        return;
    }
    lock.unlock();
    auto data = smc_.readKey(key);
    if (!data) {
        reply(false, "read_failed", {});
        return;
    }
    // dataSize is capped at the size of the bytes array, so a larger reported size cannot read
    // past the buffer.
    std::size_t size = std::min<std::size_t>(data->dataSize, sizeof(data->bytes));
    reply(true, "success", shared::HelperData(data->bytes, data->bytes + size));
}

void HelperService::writeSMCKey(const std::string& key, const shared::HelperData& data, shared::FlagTextReply reply) {
    std::unique_lock lock(smcMutex_);
    if (!ensureSMCConnectionLocked()) {
        lock.unlock();
        reply(false, kSMCFailed);
        return;
    }
    bool ok;
    // Only one- and two-byte values are written; for example, data {0x12, 0x34} is written as the
    // 16-bit value 0x1234, first byte high.
    if (data.size() == 1) {
        ok = smc_.writeUInt8(key, data[0]);
    } else if (data.size() == 2) {
        ok = smc_.writeUInt16(key, static_cast<std::uint16_t>((data[0] << 8) | data[1]));
    } else {
        lock.unlock();
        reply(false, "unsupported_data_size");
        return;
    }
    lock.unlock();
    reply(ok, ok ? "success" : "write_failed");
}

void HelperService::getBatteryDataWithReply(shared::TextReply reply) {
    {
        std::lock_guard lock(smcMutex_);
        // The connection result is ignored: readBatteryData runs either way, and each reading that
        // is missing simply leaves its field out of the JSON.
        ensureSMCConnectionLocked();
    }
    auto data = smc_.readBatteryData();
    nlohmann::json j = nlohmann::json::object();
    bool finite = true;
    auto number = [&](const char* name, const std::optional<double>& v) {
        if (!v) return;
        // The system's JSON writer refuses a non-finite number outright.
        if (!std::isfinite(*v)) finite = false;
        j[name] = *v;
    };
    if (data.remainingCapacity) j["remainingCapacity"] = *data.remainingCapacity;
    if (data.fullChargeCapacity) j["fullChargeCapacity"] = *data.fullChargeCapacity;
    if (data.designCapacity) j["designCapacity"] = *data.designCapacity;
    if (data.cycleCount) j["cycleCount"] = *data.cycleCount;
    number("temperature", data.temperature);
    number("voltage", data.voltage);
    number("chargingCurrent", data.chargingCurrent);
    number("dischargingCurrent", data.dischargingCurrent);
    if (data.isPluggedIn) j["isPluggedIn"] = *data.isPluggedIn;
    if (data.isCharging) j["isCharging"] = *data.isCharging;
    number("percentage", data.percentage());
    number("healthPercentage", data.healthPercentage());
    // A single non-finite number, such as a NaN percentage, replaces the whole reply with "{}"
    // rather than dropping only that field.
    if (!finite) {
        reply(std::string("{}"));
        return;
    }
    reply(j.dump());
}

void HelperService::readInstantPowerTelemetryWithReply(shared::TelemetryReply reply) {
    std::unique_lock lock(smcMutex_);
    if (!ensureSMCConnectionLocked()) {
        lock.unlock();
        // All zeros with false means no reading, whether the SMC could not connect or the
        // telemetry read failed.
        reply(0, 0, 0, 0, false);
        return;
    }
    lock.unlock();
    auto t = smc_.readInstantPowerTelemetry();
    if (!t) {
        reply(0, 0, 0, 0, false);
        return;
    }
    reply(t->dcInWatts, t->dcInVolts, t->dcInAmps, t->batteryWatts, true);
}

void HelperService::restoreOriginalSMCValuesWithReply(shared::IntegerTextReply reply) {
    std::unique_lock lock(smcMutex_);
    if (!ensureSMCConnectionLocked()) {
        lock.unlock();
        reply(0, kSMCFailed);
        return;
    }
    int count = smc_.restoreOriginalValues();
    lock.unlock();
    // A connection failure replies 0 with kSMCFailed; otherwise the count is reported even when it
    // is zero.
    reply(count, format("已恢复 %d 个 SMC 键的原始值", count));
}

void HelperService::uninstallHelperWithReply(shared::FlagTextReply reply) {
    // Held to the end: no other connection may write a key once the
    // originals are back.
    std::lock_guard lock(smcMutex_);
    bool clamshellOk = true;
    // Clamshell sleep is handed back only when this helper is the one that disabled it.
    if (power_.clamshellSleepDisabledByUs()) clamshellOk = power_.setClamshellSleepDisabled(false);
    bool connected = ensureSMCConnectionLocked();
    bool restored = false;
    bool normal = false;
    if (connected) {
        smc_.restoreOriginalValues();
        // Restoration is judged by no saved originals being left afterwards, not by the count
        // restoreOriginalValues returns.
        restored = !smc_.hasSavedOriginals();
        // Whatever the keys held before, the helper leaves charging on and
        // no discharge forced: nothing is left to undo them afterwards.
        normal = true;
        // Each write is and-ed into normal with the write evaluated first, so both writes are
        // always attempted and one failure makes the whole reset fail.
        if (auto key = smc_.dischargeControlKey()) normal = smc_.writeUInt8(*key, kDischargeOff) && normal;
        if (auto key = smc_.resolvedChargeControlKey()) normal = smc_.writeUInt8(*key, kChargeAllowed) && normal;
        // A later install starts from the machine as it is then.
        if (restored && normal) smc_.forgetSavedValues();
        // The desired state returns to its defaults and the controller is disconnected, whatever
        // the restore outcome.
        power_.updateDesired([](PowerBehaviorController::DesiredCharging& d) { d = {}; });
        smc_.disconnect();
    }
    // Any failed step, including the clamshell reset, gives the failure reply, yet the process
    // still ends with status 0 below.
    bool ok = connected && restored && normal && clamshellOk;
    if (ok) {
        Log::write(kHelperServiceComponent, "卸载清理完成，守护进程即将退出");
        reply(true, "uninstalling");
    } else {
        Log::writef(kHelperServiceComponent, "卸载清理未完成（SMC %s，原值%s，充电控制%s），守护进程即将退出",
                    connected ? "已连接" : "无法连接", restored ? "已恢复" : "未全部恢复",
                    normal ? "已复位" : "复位失败");
        reply(false, connected ? "卸载清理未完成：部分 SMC 键未能恢复" : kSMCFailed);
    }
    // With the process dependencies, terminate calls _exit while the lock_guard still holds
    // smcMutex_, so no other connection gets the lock before the process is gone.
    deps_.terminate(0);
}

// --- Forwarding handlers -------------------------------------------------

void HelperService::configureSleepBehaviorWithStopChargingOnSleep(bool stopChargingOnSleep,
                                                                  bool preventSleepAboveLimit,
                                                                  std::int64_t chargeLimit,
                                                                  shared::FlagTextReply reply) {
    // The settings go straight to the power controller, which then re-evaluates sleep prevention;
    // the reply is always success.
    power_.configure({stopChargingOnSleep, preventSleepAboveLimit, chargeLimit});
    power_.evaluateSleepPrevention();
    reply(true, "睡眠行为配置已生效");
}

void HelperService::getSleepPreventionStatusWithReply(shared::FlagReply reply) {
    reply(power_.isSleepPreventionActive());
}

void HelperService::setNativeChargeLimit(std::int64_t limit, shared::FlagTextReply reply) {
    // The limit is clamped to 80..100: 50 becomes 80 and 120 becomes 100, and the reply reports
    // the clamped value.
    auto clamped = static_cast<int>(std::clamp<std::int64_t>(limit, 80, 100));
    bool ok = deps_.nativeLimit && deps_.nativeLimit->setLimit(clamped);
    if (!ok) {
        reply(false, "原生充电上限下发失败");
        return;
    }
    {
        std::lock_guard lock(smcMutex_);
        // Once the firmware accepts a limit, the helper's own desired inhibit and discharge are
        // reset to their defaults, under smcMutex_ because the SMC commands change them there.
        power_.updateDesired([](PowerBehaviorController::DesiredCharging& d) { d = {}; });
    }
    reply(true, format("系统已确认充电上限（%d%%，由系统固件执行）", clamped));
}

void HelperService::clearNativeChargeLimitWithReply(shared::FlagTextReply reply) {
    if (deps_.nativeLimit && deps_.nativeLimit->setLimit(100)) {
        reply(true, "系统已确认允许充至100%");
    } else {
        reply(false, "设置100%系统充电目标失败");
    }
}

void HelperService::getNativeChargeLimitWithReply(shared::IntegerReply reply) {
    std::optional<int> limit;
    if (deps_.nativeLimit) limit = deps_.nativeLimit->currentLimit();
    // -1 means either that there is no controller or that it gave no current limit.
    reply(limit ? std::int64_t{*limit} : std::int64_t{-1});
}

namespace {
// What the client reports when the native controller is missing altogether.
constexpr const char* kNoPowerUI = "系统PowerUI充电客户端不可用";
}  // namespace

void HelperService::setSystemSmartCharging(bool enabled, shared::FlagTextReply reply) {
    if (!deps_.nativeLimit) {
        reply(false, kNoPowerUI);
        return;
    }
    // The reply moves into the callback and is answered only when the controller reports back; a
    // request that is accepted but reads back a different state still counts as a failure.
    deps_.nativeLimit->setSmartChargingAsync(
        enabled, [enabled, reply = std::move(reply)](
                     const shared::NativeChargeLimitController::Result<
                         shared::NativeChargeLimitController::SmartChargingSnapshot>& result) {
            if (!result.ok()) {
                reply(false, result.error().localizedDescription());
            } else if (result.value().enabled != enabled) {
                reply(false, "系统已接收请求，但回读未确认，请稍后重试");
            } else {
                reply(true, std::string("系统优化电池充电已") + (enabled ? "开启" : "禁用"));
            }
        });
}

void HelperService::getSystemSmartChargingStateWithReply(shared::FlagFlagTextReply reply) {
    if (!deps_.nativeLimit) {
        reply(false, false, kNoPowerUI);
        return;
    }
    deps_.nativeLimit->readSmartChargingAsync(
        [reply = std::move(reply)](const shared::NativeChargeLimitController::Result<
                                   shared::NativeChargeLimitController::SmartChargingSnapshot>& result) {
            if (!result.ok()) {
                reply(false, false, result.error().localizedDescription());
                return;
            }
            const auto& s = result.value();
            // A supported reading carries an empty message.
            reply(s.supported, s.enabled, s.supported ? "" : "当前硬件不支持优化电池充电");
        });
}

void HelperService::setClamshellSleepDisabled(bool disabled, shared::FlagTextReply reply) {
    if (!power_.setClamshellSleepDisabled(disabled)) {
        reply(false, "合盖禁睡设置失败（IOPMrootDomain 调用出错）");
        return;
    }
    reply(true, disabled ? "合盖禁睡已开启" : "合盖禁睡已关闭（恢复系统默认）");
}

void HelperService::getClamshellSleepDisabledWithReply(shared::FlagReply reply) {
    // Reports only whether this helper disabled clamshell sleep, not the system's own setting.
    reply(power_.clamshellSleepDisabledByUs());
}

}  // namespace kelvara::helper
