#pragma once
// The sleep-behaviour card: the three sleep-mode rows, the banner while the
// helper keeps the Mac awake, and the settings group (switches over the sleep
// service and the preferences, the lid-closed switch, the display-off menu).
#include <array>
#include <string>

#include "app/charge/SleepMode.h"
#include "app/model/DisplayOffPolicy.h"
#include "app/settings/Tone.h"

namespace kelvara::app {

class SettingsManager;
class SleepService;
class ClamshellSwitch;

struct SleepModeRow {
    SleepMode mode;
    const char* title;        // verbatim
    const char* description;  // verbatim
    bool selected = false;

    const char* symbol() const { return selected ? "largecircle.fill.circle" : "circle"; }
    Tone symbolTone() const { return selected ? Tone(Tint::accent) : Tone(Tint::secondary); }
    Tone fillTone() const { return selected ? Tone(Tint::accent, 0.1) : Tone(Tint::controlBackground, 0.5); }
    Tone outlineTone() const { return selected ? Tone(Tint::accent, 0.3) : Tone(Tint::clear); }
};

struct SleepBehaviorCardState {
    std::array<SleepModeRow, 3> modes;
    bool showsBanner = false;
    bool stopChargingOnSleep = true;
    // The lid-closed switch: its value, whether it can be clicked, and the last message.
    bool clamshellOn = false;
    bool clamshellEnabled = false;
    bool showsClamshellMessage = false;
    std::string clamshellMessage;
    Tone clamshellMessageTone;
    bool showsConfirmation = false;
    bool completelyDisableSleep = false;
    bool stopChargingOnAppQuit = true;
    bool stopChargingWhenSleeping = false;
    DisplayOffPolicy displayOffPolicy = DisplayOffPolicy::mirrorMacOS;
    std::string displayOffExplanation;  // verbatim
    bool lockScreenWhenClosed = false;
    bool lockSettingsWhileSleepDisabled = false;
};

struct SleepBehaviorCardModel {
    static constexpr const char* kSymbol = "moon.zzz";
    static constexpr Tone kSymbolTone{Tint::indigo};
    static constexpr const char* kTitle = "睡眠行为";
    static constexpr const char* kDescription = "控制系统睡眠时的充电行为";
    static constexpr const char* kBannerSymbol = "moon.stars.fill";
    static constexpr const char* kBanner = "已阻止系统睡眠（电量高于限制）";
    static constexpr const char* kHelpSymbol = "questionmark.circle";
    static constexpr const char* kLockScreenHelp =
        "建议同时开启「合盖时不睡眠」。合上盖子会立即锁屏（通过启动屏幕保护并配合系统「立即要求密码」实现）。";

    struct DisplayOffOption {
        DisplayOffPolicy policy;
        const char* label;
        const char* explanation;
    };
    static constexpr std::array<DisplayOffOption, 2> kDisplayOffOptions{{
        {DisplayOffPolicy::mirrorMacOS, "镜像 macOS", "跟随系统节能设置，不干预显示器息屏"},
        {DisplayOffPolicy::keepOn, "保持常亮", "本应用运行期间阻止显示器因空闲而关闭"},
    }};

    // Texts of the settings group, in the group's order.
    static constexpr const char* kStopOnSleep = "睡眠时停止充电";
    static constexpr const char* kStopOnSleepNote = "进入睡眠后停止充电，唤醒后自动恢复，防止睡眠期间过充";
    static constexpr const char* kClamshell = "合盖时不睡眠（外接显示器可用）";
    static constexpr const char* kClamshellNote =
        "使用 macOS 私有电源接口。关闭 App 或卸载 Helper 时会自动恢复系统默认行为。";
    static constexpr const char* kDisableSleep = "完全禁用睡眠";
    static constexpr const char* kDisableSleepNote =
        "阻止系统空闲睡眠，充电控制、放电与航海模式得以持续运行。建议配合「不活动时关闭显示屏」使用；合盖睡眠请用上方「合盖时不睡眠」开关。";
    static constexpr const char* kStopOnQuit = "应用程序关闭时停止充电";
    static constexpr const char* kStopOnQuitNote = "退出本应用时解除充电限制，恢复系统默认充电行为";
    static constexpr const char* kNoChargeAsleep = "睡眠时不充电";
    static constexpr const char* kNoChargeAsleepNote =
        "进入睡眠后自动停止充电（即使未到充电限额），唤醒后恢复入睡前的充电行为。校准运行中不介入。";
    static constexpr const char* kDisplayOff = "不活动时关闭显示屏";
    static constexpr const char* kLockScreen = "在睡眠功能已禁用且盖子关闭时锁定屏幕";
    static constexpr const char* kLockSettings = "完全禁用睡眠期间锁定设置";
    static constexpr const char* kLockSettingsNote =
        "「完全禁用睡眠」开启时锁定设置界面，防止他人改动充电限额。点击锁定横幅中的按钮可临时解锁。";

    // sleepService may be null: the service's defaults are shown.
    static SleepBehaviorCardState make(const SleepService* sleepService, const SettingsManager& settings,
                                       const ClamshellSwitch& clamshell);
    static std::array<SleepModeRow, 3> modeRows(SleepMode selected);
    static const char* displayOffExplanation(DisplayOffPolicy policy);

    // A click on a row: always sent, also for the row already selected.
    static void modeClicked(SleepService& sleepService, SleepMode mode);
};

}  // namespace kelvara::app
