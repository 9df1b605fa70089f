/*
 * Builds the console's once-a-second status line from the battery, charge, helper and
 * high-power-app services. It also routes each typed line through a chain of handlers until one
 * claims it. handle first gives the whole line to the mode, onboarding-preset, care and task
 * handlers. It then refuses any line with a third word. After that it tries its own commands and
 * the sleep, settings-page and shell handlers, and falls back to the help text. Commands whose
 * results come later return "" at once and print from their callbacks.
 */
#include "app/entry/ConsoleView.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "app/charge/ChargeSettingRanges.h"
#include "app/entry/ConsoleEnergyText.h"
#include "app/entry/ConsoleSettingsCommands.h"
#include "app/entry/ConsoleShellCommands.h"
#include "app/entry/ConsoleSleepCommands.h"
#include "app/entry/ConsoleTaskCommands.h"
#include "app/model/SMCInventoryReader.h"
#include "app/model/TypeCPortService.h"
#include "base/Format.h"

namespace kelvara::app {

namespace {

// Maps each charge mode to its label; the trailing "" covers a value outside the enum.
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
    // Without live telemetry both figures become dashes rather than zeros.
    if (!display.status.hasLivePowerTelemetry) return "输入 — | 电池 —";
    // %+ always prints a sign, so 4.0 shows as "+4.0W" and -1.5 as "-1.5W".
    return format("输入 %.1fW | 电池 %+.1fW", display.status.adapterInputPower, display.status.batteryChargePower);
}

const char* sailingPhaseText(SailingPhase phase) {
    switch (phase) {
        case SailingPhase::charging: return "充电阶段";
        case SailingPhase::discharging: return "放电阶段";
        case SailingPhase::idle: return "等待";
    }
    return "";
}

const char* calibrationPhaseText(CalibrationPhase phase) {
    switch (phase) {
        case CalibrationPhase::idle: return "空闲";
        case CalibrationPhase::charging: return "充满";
        case CalibrationPhase::holding: return "保持";
        case CalibrationPhase::discharging: return "放电";
        case CalibrationPhase::chargingBack: return "回充";
        case CalibrationPhase::completed: return "完成";
    }
    return "";
}

// The sailing cycle and a calibration run, when one is on.
std::string modeDetails(const ChargeService& engine) {
    std::string out;
    if (engine.isSailingModeEnabled()) {
        out += format(" | 航海 %lld–%lld%% %s", static_cast<long long>(engine.sailingLowerLimit()),
                      static_cast<long long>(engine.sailingUpperLimit()), sailingPhaseText(engine.sailingPhase()));
        // The pause reason is appended only when the engine reports one.
        if (const auto& reason = engine.sailingPauseReason()) out += format("（暂停：%s）", reason->c_str());
    }
    if (engine.isCalibrating()) {
        // Progress is rounded to a whole percent, so 42.6 shows as "43%".
        out += format(" | 校准 %s %.0f%%", calibrationPhaseText(engine.calibrationPhase()), engine.calibrationProgress());
    }
    return out;
}

// A base-10 parse that must consume the whole text: "80" gives 80, while "80%" and "" give
// nothing.
std::optional<long> wholeNumber(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
}

// Works like wholeNumber, but for decimals, and it also refuses infinities and NaN so that
// thresholds stay finite.
std::optional<double> degrees(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Sailing, heat protection and calibration; none: not one of theirs.
std::optional<std::string> modeCommand(ChargeService& engine, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    // Matches only a word list of exactly the same length. A nullptr entry matches any word, so
    // {"sailing","bounds",nullptr,nullptr} accepts "sailing bounds 20 80" but not "sailing bounds
    // 20".
    auto is = [&](std::initializer_list<const char*> expected) {
        if (words.size() != expected.size()) return false;
        std::size_t i = 0;
        for (const char* w : expected) {
            if (w && words[i] != w) return false;
            ++i;
        }
        return true;
    };
    // Without control the engine ignores the request without a word.
    auto refused = [&](const char* unavailable) {
        // With control available, the engine's last error explains the refusal, or is empty if
        // there is none; without control, the given message is used.
        return engine.isControlAvailable() ? engine.lastError().value_or("") : std::string(unavailable);
    };

    if (is({"sailing", "on"})) {
        engine.enableSailingMode();
        // Success is judged by reading the state back after the call, since enableSailingMode
        // reports nothing.
        return engine.isSailingModeEnabled() ? std::string() : refused("充电控制不可用，未开启航海模式");
    }
    if (is({"sailing", "off"})) {
        engine.disableSailingMode();
        return std::string();
    }
    if (is({"sailing", "bounds", nullptr, nullptr})) {
        auto lower = wholeNumber(words[2]);
        auto upper = wholeNumber(words[3]);
        if (!lower || !upper) return std::string("sailing bounds 需要两个整数：下限 上限");
        // The upper bound first, then the lower one, then the upper again:
        // each is clamped against the other as it stands.
        engine.setSailingUpperLimit(*upper);
        engine.setSailingLowerLimit(*lower);
        engine.setSailingUpperLimit(*upper);
        // Both bounds are read back, so the reply shows the values the engine kept after clamping,
        // not the typed ones.
        return format("航海区间 %lld–%lld%%", static_cast<long long>(engine.sailingLowerLimit()),
                      static_cast<long long>(engine.sailingUpperLimit()));
    }
    if (is({"heat", "on"}) || is({"heat", "off"})) {
        // words[1] is "on" or "off" here, because is() matched one of those two lists.
        engine.setOverheatProtection(words[1] == "on");
        return std::string();
    }
    if (is({"heat", "thresholds", nullptr, nullptr})) {
        auto pause = degrees(words[2]);
        auto recovery = degrees(words[3]);
        if (!pause || !recovery) return std::string("heat thresholds 需要两个温度：暂停 恢复");
        engine.setOverheatThreshold(*pause);
        engine.setOverheatRecoveryThreshold(*recovery);
        // The thresholds are read back, so any adjustment the engine made shows in the reply.
        return format("过热保护 %.1f°C，恢复 %.1f°C", engine.overheatThreshold(), engine.overheatRecoveryThreshold());
    }
    if (is({"calibrate", "start"})) {
        engine.startCalibration();
        // As with sailing, the state is read back to learn whether the start took effect.
        return engine.isCalibrating() ? std::string() : refused("充电控制不可用，未开始校准");
    }
    if (is({"calibrate", "stop"})) {
        engine.stopCalibration();
        return std::string();
    }
    if (is({"calibrate", "target", nullptr})) {
        auto target = wholeNumber(words[2]);
        if (!target) return std::string("calibrate target 需要一个整数");
        engine.setCalibrationDischargeTarget(*target);
        // The reply shows the target the engine kept, read back after the call.
        return format("校准放电目标 %lld%%", static_cast<long long>(engine.calibrationDischargeTarget()));
    }
    // Nothing is returned, so handle goes on to its other handlers.
    return std::nullopt;
}

}  // namespace

// care_ is built with the same executor and delegate, and the timer runs on the main executor.
ConsoleView::ConsoleView(Executor& main, AppDelegate& delegate, std::function<std::string()> itemText)
    : delegate_(delegate), itemText_(std::move(itemText)), timer_(main), care_(main, delegate) {}

const char* ConsoleView::help() {
    return "命令: limit N | below80 on|off | discharge on|off | full | "
           "lowpower on|off|alwaysOff|alwaysOn|batteryOnly|adapterOnly | "
           "highpower alwaysOff|alwaysOn|batteryOnly|adapterOnly | optimised on|off | "
           "magsafe normal|alwaysOff|alwaysOn | probe KEY | ports | "
           "sailing on|off | sailing bounds 下限 上限 | heat on|off | heat thresholds 暂停 恢复 | "
           "calibrate start|stop | calibrate target N | "
           "sleepmode continue|stopCharging|preventSleep | sleepstop on|off | keepdisplay on|off | "
           "nosleep on|off | lidlock on|off | sleeppause on|off | clamshell on|off | reducemotion on|off | "
           "helper install|install-admin|remove|retry|status | check | "
           "onboarding next|back|skip|done|preset 名称 | update | login [on|off] | flipdock on|off | graph on|off | "
           "care limit N | care lowpower 策略 | care lid on|off | "
           "task add HH:MM 重复 操作 [N] | tasks | history | catchup on|off | "
           "export | debugfile | feedback [general|bug|feature] | copydiag | resetall | "
           "preset minimalist|powerUser|healthFocused | quit";
}

void ConsoleView::start() {
    // A repeating one-second timer. Each tick prints outputLine and flushes, so a reader on a pipe
    // sees every line at once.
    timer_.start(seconds(1), true, [this] { std::printf("%s\n", outputLine().c_str()); std::fflush(stdout); });
}

std::string ConsoleView::outputLine() const {
    // An absent itemText, or an empty title, gives the bare status line.
    std::string item = itemText_ ? itemText_() : std::string();
    std::string line = item.empty() ? statusLine() : format("菜单栏 %s | %s", item.c_str(), statusLine().c_str());
    // While onboarding is shown, its step text leads the line.
    if (auto onboarding = onboardingState(delegate_); !onboarding.empty()) line = onboarding + " | " + line;
    return line;
}

std::string ConsoleView::statusLine() const {
    const auto& status = delegate_.batteryService().status();
    auto& engine = delegate_.chargeService();
    // A NaN or infinite percentage is shown as a dash.
    std::string level = std::isfinite(status.percentage) ? format("%.0f%%", status.percentage) : "—";
    std::string helper = delegate_.xpcClient().isConnected() ? "已连接" : "未连接";
    const std::string watts = displayedWatts(delegate_.batteryService().powerDisplay());
    // modeDetails appends its parts only while sailing or a calibration is on.
    return format("电量 %s | 电源 %s | %s | 模式 %s | 上限 %lld%% | 放电到上限 %s | Helper %s | %s", level.c_str(),
                  status.isPluggedIn ? "已接入" : "未接入", status.isCharging ? "充电中" : "未充电",
                  modeText(engine.chargeMode()), static_cast<long long>(engine.chargeLimit()),
                  engine.autoDischargeEnabled() ? "开" : "关", helper.c_str(), watts.c_str()) +
           breakdownConsoleText(status) + topAppsConsoleText(delegate_.highPowerAppService().topApps()) +
           modeDetails(engine);
}

std::string ConsoleView::handle(const std::string& line) {
    std::istringstream in(line);
    std::string command, argument, extra;
    in >> command >> argument >> extra;
    // A blank line gets no answer.
    if (command.empty()) return "";
    auto& engine = delegate_.chargeService();
    // The mode and task handlers take the whole line, since their commands can have more than
    // three words.
    if (auto answer = modeCommand(engine, line)) return *answer;
    // The preset name is the third word, so this must come before extra words are refused.
    if (command == "onboarding" && argument == "preset") return onboardingPreset(delegate_, extra);
    // Every "care" line is answered by care_ and never reaches later handlers.
    if (command == "care") return care_.handle(argument, extra);
    if (auto answer = taskCommand(delegate_, line)) return *answer;
    // From here on at most two words are accepted; a third word gets the help text.
    if (!extra.empty()) return help();
    if (command == "limit") {
        char* end = nullptr;
        long value = std::strtol(argument.c_str(), &end, 10);
        // The same whole-token rule as wholeNumber, so "80%" and "" are refused.
        if (argument.empty() || *end != '\0') return "limit 需要一个整数";
        // Past the ends the engine would clamp without a word, and a typed
        // 1000 would start a top-up; such a value is refused instead.
        if (value < ChargeSettingRanges::kLowestLimit || value > ChargeSettingRanges::kTopUpLimit) {
            // The refusal names the engine's effective minimum as the lower end.
            return format("上限需在 %lld–100%% 之间，未更改", static_cast<long long>(engine.effectiveMinLimit()));
        }
        engine.setChargeLimit(value);
        // A limit below what may be chosen now is raised with the engine's notice.
        if (const auto& notice = engine.nativeLimitNotice()) return *notice;
        // The limit is read back, so the reply shows the value the engine kept.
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
        // A typed key need not be UTF-8; it is shown with replacement characters.
        return SMCInventoryReader::shared()
            .probeTelemetryKey(argument, std::nullopt)
            .toJson()
            .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    // Only the bare word is accepted; "ports x" falls through to the help text.
    if (command == "ports" && argument.empty()) return portsText();
    if (command == "full" && argument.empty()) {
        // This toggles, so typing "full" again reverses it.
        engine.toggleFullCharge();
        return "";
    }
    if (command == "lowpower") return handlePowerMode(argument, false);
    if (command == "highpower") return handlePowerMode(argument, true);
    if (command == "optimised" && (argument == "on" || argument == "off")) {
        // "off" means the system's optimised charging gets disabled.
        const bool disable = argument == "off";
        // As the settings page does: the choice is stored once the system took it.
        engine.setSystemOptimisedChargingDisabled(
            disable, [&settings = delegate_.settings(), disable](bool ok, std::string message) {
                // The setting is stored only when the engine reports success; on failure, the
                // engine's message is printed instead.
                if (ok) settings.disableSystemOptimisedCharging = disable;
                std::printf("%s\n", ok ? (disable ? "优化电池充电已关闭" : "优化电池充电已开启") : message.c_str());
                std::fflush(stdout);
            });
        return "";
    }
    // The sleep handler and then the settings-page handler get the two words; each returns nothing
    // for commands it does not own.
    if (auto answer = sleepCommand(delegate_, command, argument)) return *answer;
    if (auto answer = settingsPageCommand(delegate_, command, argument)) return *answer;
    if (command == "helper") {
        // Results come later (a prompt may wait for the password); they are
        // printed when they do.
        auto report = [](bool ok, std::string message) {
            std::printf("Helper %s：%s\n", ok ? "完成" : "失败", message.c_str());
            std::fflush(stdout);
        };
        if (argument == "install") {
            engine.installPrivilegedHelper(report);
        } else if (argument == "install-admin") {
            engine.installPrivilegedHelperWithAdmin(report);
        } else if (argument == "remove") {
            engine.uninstallPrivilegedHelper(report);
        } else if (argument == "retry") {
            // Retry returns "" and prints no later report.
            delegate_.xpcClient().retryConnection();
        } else if (argument == "status") {
            // The status is answered at once, with no callback.
            return "Helper 状态：" + delegate_.xpcClient().daemonStatusText();
        } else {
            return help();
        }
        return "";
    }
    if (command == "check" && argument.empty()) {
        // The next result is printed once it is published.
        auto& checks = delegate_.systemCheckService();
        // The earlier subscription is dropped first, so an earlier typed check stops printing and
        // cannot report this run's result as well.
        checkPrint_.reset();
        checks.performCheck();
        // The first value delivered is the current one; only the next counts.
        checkPrint_ = checks.checkResult.subscribe([seen = std::make_shared<int>(0)](const auto& result) {
            if ((*seen)++ != 1 || !result) return;
            for (const auto& item : result->items) {
                std::printf("%s：%s（%s）\n", item.title.c_str(), item.description.c_str(),
                            std::string(rawText(item.status)).c_str());
            }
            std::printf("摘要：%s\n", result->warningSummary().empty() ? "无冲突" : result->warningSummary().c_str());
            std::fflush(stdout);
        });
        return "";
    }
    // The accessibility setting, as the system would change it.
    if (command == "reducemotion" && (argument == "on" || argument == "off")) {
        delegate_.reduceMotion().reduceMotion.set(argument == "on");
        return "";
    }
    // The shell handler covers onboarding, update checks, the login item, the flip dock and the
    // graph.
    if (auto answer = shellCommand(delegate_, command, argument)) return *answer;
    if (command == "magsafe") {
        // An unknown mode name gets the help text.
        auto mode = fromRawText<MagSafeLEDMode>(argument);
        if (!mode) return help();
        // The mode is stored in the settings and also sent to the engine.
        delegate_.settings().magsafeLEDMode = *mode;
        engine.setMagSafeLEDMode(*mode);
        return "";
    }
    // No handler claimed the line.
    return help();
}

// Low-power mode on or off as a whole, or a policy per power source (both
// requests sent, as the battery-care page does); high-power mode by policy.
std::string ConsoleView::handlePowerMode(const std::string& argument, bool highPower) {
    auto& engine = delegate_.chargeService();
    // Only low-power mode takes plain "on" or "off"; for "highpower" those words go through the
    // policy parse below.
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
    // Turns the policy into flags per source: alwaysOn sets both, batteryOnly only battery,
    // adapterOnly only adapter, and any other value neither.
    const bool onBattery = *policy == LowPowerModePolicy::alwaysOn || *policy == LowPowerModePolicy::batteryOnly;
    const bool onAdapter = *policy == LowPowerModePolicy::alwaysOn || *policy == LowPowerModePolicy::adapterOnly;
    if (highPower) {
        delegate_.settings().highPowerModePolicy = *policy;
        // High-power mode is set without the availability check that guards the low-power policy
        // below.
        engine.setHighPowerMode(onBattery, onAdapter);
        return "";
    }
    // When per-source settings are unavailable, nothing is stored and no request is sent.
    if (!engine.lowPowerSettingsAvailable()) {
        return engine.lowPowerSettingsMessage().value_or("分电源设置尚不可用");
    }
    delegate_.settings().lowPowerModePolicy = *policy;
    // Two requests, one per source: the second argument picks the battery (true) or the adapter
    // (false).
    engine.setLowPowerMode(onBattery, true);
    engine.setLowPowerMode(onAdapter, false);
    return "";
}

std::string ConsoleView::portsText() const {
    const auto& ports = delegate_.batteryService().status().typeCPorts;
    // With no ports, a single explanatory line is returned instead of an empty string.
    if (ports.empty()) return "没有端口";
    std::string out;
    for (const auto& port : ports) {
        if (!out.empty()) out += "\n";
        out += port.displayName() + " | " + port.detailHeadline() + " | 数据 " + port.conciseDataText() + " | 协议 " +
               port.conciseProtocolText();
        // The negotiated contract and the vendor are appended only when the port reports them.
        if (auto contract = port.negotiatedContractText()) out += " | " + *contract;
        if (port.deviceVendorID) out += " | 厂商 " + TypeCPortService::vendorDisplayName(*port.deviceVendorID);
    }
    return out;
}

}  // namespace kelvara::app
