// The service's methods that leave the SMC alone: liveness, version,
// low-power mode through pmset, Darwin notifications.
#include "base/Log.h"
#include "base/LoggedText.h"
#include "helper/HelperService.h"
#include "helper/LowPowerModeOutput.h"

namespace kelvara::helper {

// Every pmset handler goes through here. With no runner configured it fails with fixed text, which
// the handlers report like any tool failure.
PmsetResult HelperService::runPmset(const std::vector<std::string>& arguments) {
    if (!deps_.pmset) return {false, "pmset 不可用"};
    return deps_.pmset->run(arguments);
}

void HelperService::pingWithReply(shared::TextReply reply) { reply(std::string("pong")); }

void HelperService::getHelperVersionWithReply(shared::TextReply reply) {
    // An empty version function falls back to "unknown".
    reply(deps_.version ? deps_.version() : std::string("unknown"));
}

void HelperService::enableLowPowerModeWithReply(shared::FlagTextReply reply) {
    // "-a" applies the setting to every power source; setLowPowerMode picks only one.
    auto r = runPmset({"-a", "lowpowermode", "1"});
    if (r.success) {
        reply(true, "低电量模式已开启");
    } else {
        reply(false, "开启失败：" + r.output);
    }
}

void HelperService::disableLowPowerModeWithReply(shared::FlagTextReply reply) {
    auto r = runPmset({"-a", "lowpowermode", "0"});
    if (r.success) {
        reply(true, "低电量模式已关闭");
    } else {
        reply(false, "关闭失败：" + r.output);
    }
}

void HelperService::setLowPowerMode(bool enabled, bool onBattery, shared::FlagTextReply reply) {
    // "-b" sets the battery profile and "-c" the charger profile.
    auto r = runPmset({onBattery ? "-b" : "-c", "lowpowermode", enabled ? "1" : "0"});
    if (r.success) {
        reply(true, "success");
    } else {
        reply(false, "设置低电量模式失败：" + r.output);
    }
}

void HelperService::getLowPowerModeStatusWithReply(shared::FlagTextReply reply) {
    auto r = runPmset({"-g", "live"});
    std::optional<bool> value;
    if (r.success) value = lowPowerValue(r.output);
    // The tool succeeding is not enough: its output must hold a plain "lowpowermode 1" or "0"
    // line. So false with "success" means the mode is really off, not unread.
    if (value) {
        reply(*value, "success");
    } else {
        reply(false, "读取当前低电量模式失败");
    }
}

void HelperService::getLowPowerModeSettingsWithReply(shared::ThreeFlagsTextReply reply) {
    auto r = runPmset({"-g", "custom"});
    if (!r.success) {
        reply(false, false, false, "读取电源策略失败：" + r.output);
        return;
    }
    auto s = lowPowerSettings(r.output);
    // A single section found alone is reported as failure rather than filled in with a guess.
    if (!s.battery || !s.adapter) {
        reply(false, false, false, "当前系统未提供完整的分电源低电量策略");
        return;
    }
    reply(true, *s.battery, *s.adapter, "success");
}

void HelperService::postDarwinNotification(const std::string& name, shared::FlagReply reply) {
    // An empty name is refused before the notification center and is not logged.
    if (name.empty()) {
        reply(false);
        return;
    }
    const auto& center = deps_.darwinNotifications;
    // A null center counts as a failed post; only kStatusOK counts as posted.
    bool posted = center && center->post(name) == platform::DarwinNotifications::kStatusOK;
    Log::writef("HelperService", "Darwin 通知%s：%s", posted ? "已发送" : "发送失败", loggedText(name).c_str());
    reply(posted);
}

}  // namespace kelvara::helper
