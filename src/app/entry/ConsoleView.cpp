#include "app/entry/ConsoleView.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/charge/ChargeSettingRanges.h"
#include "app/model/SMCInventoryReader.h"
#include "app/model/TypeCPortService.h"
#include "base/Format.h"

namespace kelvara::app {

namespace {

const char* modeText(ChargeMode mode) {
    switch (mode) {
        case ChargeMode::normal: return "正常充电";
        case ChargeMode::limited: return "已限制";
        case ChargeMode::discharging: return "放电中";
        case ChargeMode::sailing: return "航行模式";
        case ChargeMode::calibration: return "校准中";
        case ChargeMode::overheatProtect: return "过热保护";
    }
    return "";
}

// The watts the power-flow views show, "—" while they show none.
std::string displayedWatts(const PowerDisplayState& display) {
    if (!display.status.hasLivePowerTelemetry) return "输入 — | 电池 —";
    return format("输入 %.1fW | 电池 %+.1fW", display.status.adapterInputPower, display.status.batteryChargePower);
}

}  // namespace

ConsoleView::ConsoleView(Executor& main, AppDelegate& delegate, std::function<std::string()> itemText)
    : delegate_(delegate), itemText_(std::move(itemText)), timer_(main) {}

const char* ConsoleView::help() {
    return "命令: limit N | below80 on|off | discharge on|off | full | "
           "lowpower on|off|alwaysOff|alwaysOn|batteryOnly|adapterOnly | "
           "highpower alwaysOff|alwaysOn|batteryOnly|adapterOnly | optimised on|off | "
           "magsafe normal|alwaysOff|alwaysOn | probe KEY | ports | quit";
}

void ConsoleView::start() {
    timer_.start(seconds(1), true, [this] { std::printf("%s\n", outputLine().c_str()); std::fflush(stdout); });
}

std::string ConsoleView::outputLine() const {
    std::string item = itemText_ ? itemText_() : std::string();
    return item.empty() ? statusLine() : format("菜单栏 %s | %s", item.c_str(), statusLine().c_str());
}

std::string ConsoleView::statusLine() const {
    const auto& status = delegate_.batteryService().status();
    auto& engine = delegate_.chargeService();
    std::string level = std::isfinite(status.percentage) ? format("%.0f%%", status.percentage) : "—";
    std::string helper = delegate_.xpcClient().isConnected() ? "已连接" : "未连接";
    const std::string watts = displayedWatts(delegate_.batteryService().powerDisplay());
    return format("电量 %s | 电源 %s | %s | 模式 %s | 上限 %lld%% | 放电到上限 %s | Helper %s | %s", level.c_str(),
                  status.isPluggedIn ? "已接入" : "未接入", status.isCharging ? "充电中" : "未充电",
                  modeText(engine.chargeMode()), static_cast<long long>(engine.chargeLimit()),
                  engine.autoDischargeEnabled() ? "开" : "关", helper.c_str(), watts.c_str());
}

std::string ConsoleView::handle(const std::string& line) {
    std::istringstream in(line);
    std::string command, argument, extra;
    in >> command >> argument >> extra;
    if (command.empty()) return "";
    auto& engine = delegate_.chargeService();
    if (!extra.empty()) return help();
    if (command == "limit") {
        char* end = nullptr;
        long value = std::strtol(argument.c_str(), &end, 10);
        if (argument.empty() || *end != '\0') return "limit 需要一个整数";
        // Past the ends the engine would clamp without a word, and a typed
        // 1000 would start a top-up; such a value is refused instead.
        if (value < ChargeSettingRanges::kLowestLimit || value > ChargeSettingRanges::kTopUpLimit) {
            return format("上限需在 %lld–100%% 之间，未更改", static_cast<long long>(engine.effectiveMinLimit()));
        }
        engine.setChargeLimit(value);
        // A limit below what may be chosen now is raised with the engine's notice.
        if (const auto& notice = engine.nativeLimitNotice()) return *notice;
        return format("上限 %lld%%", static_cast<long long>(engine.chargeLimit()));
    }
    if (command == "discharge" && (argument == "on" || argument == "off")) {
        engine.setAutoDischarge(argument == "on");
        return "";
    }
    if (command == "below80" && (argument == "on" || argument == "off")) {
        engine.setAllowChargeLimitsBelow80(argument == "on");
        return "";
    }
    if (command == "probe" && !argument.empty()) {
        return SMCInventoryReader::shared().probeTelemetryKey(argument, std::nullopt).toJson().dump();
    }
    if (command == "ports" && argument.empty()) return portsText();
    if (command == "full" && argument.empty()) {
        engine.toggleFullCharge();
        return "";
    }
    if (command == "lowpower") return handlePowerMode(argument, false);
    if (command == "highpower") return handlePowerMode(argument, true);
    if (command == "optimised" && (argument == "on" || argument == "off")) {
        const bool disable = argument == "off";
        // As the settings page does: the choice is stored once the system took it.
        engine.setSystemOptimisedChargingDisabled(
            disable, [&settings = delegate_.settings(), disable](bool ok, std::string message) {
                if (ok) settings.disableSystemOptimisedCharging = disable;
                std::printf("%s\n", ok ? (disable ? "优化电池充电已关闭" : "优化电池充电已开启") : message.c_str());
                std::fflush(stdout);
            });
        return "";
    }
    if (command == "magsafe") {
        auto mode = fromRawText<MagSafeLEDMode>(argument);
        if (!mode) return help();
        delegate_.settings().magsafeLEDMode = *mode;
        engine.setMagSafeLEDMode(*mode);
        return "";
    }
    return help();
}

// Low-power mode on or off as a whole, or a policy per power source (both
// requests sent, as the battery-care page does); high-power mode by policy.
std::string ConsoleView::handlePowerMode(const std::string& argument, bool highPower) {
    auto& engine = delegate_.chargeService();
    if (!highPower && (argument == "on" || argument == "off")) {
        if (argument == "on") {
            engine.enableLowPowerMode();
        } else {
            engine.disableLowPowerMode();
        }
        return "";
    }
    auto policy = fromRawText<LowPowerModePolicy>(argument);
    if (!policy) return help();
    const bool onBattery = *policy == LowPowerModePolicy::alwaysOn || *policy == LowPowerModePolicy::batteryOnly;
    const bool onAdapter = *policy == LowPowerModePolicy::alwaysOn || *policy == LowPowerModePolicy::adapterOnly;
    if (highPower) {
        delegate_.settings().highPowerModePolicy = *policy;
        engine.setHighPowerMode(onBattery, onAdapter);
        return "";
    }
    if (!engine.lowPowerSettingsAvailable()) {
        return engine.lowPowerSettingsMessage().value_or("分电源设置尚不可用");
    }
    delegate_.settings().lowPowerModePolicy = *policy;
    engine.setLowPowerMode(onBattery, true);
    engine.setLowPowerMode(onAdapter, false);
    return "";
}

std::string ConsoleView::portsText() const {
    const auto& ports = delegate_.batteryService().status().typeCPorts;
    if (ports.empty()) return "没有端口";
    std::string out;
    for (const auto& port : ports) {
        if (!out.empty()) out += "\n";
        out += port.displayName() + " | " + port.detailHeadline() + " | 数据 " + port.conciseDataText() + " | 协议 " +
               port.conciseProtocolText();
        if (auto contract = port.negotiatedContractText()) out += " | " + *contract;
        if (port.deviceVendorID) out += " | 厂商 " + TypeCPortService::vendorDisplayName(*port.deviceVendorID);
    }
    return out;
}

}  // namespace kelvara::app
