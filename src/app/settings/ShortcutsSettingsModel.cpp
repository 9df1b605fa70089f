/*
 * Holds the shortcuts page's data: a notice chosen by whether the system version is supported, a
 * fixed table of action rows, and an open step that records whether the Shortcuts address was
 * accepted for the view to show.
 */
#include "app/settings/ShortcutsSettingsModel.h"

namespace kelvara::app {

std::string ShortcutsSettingsModel::headerNotice() const {
    // These strings are keys that the view passes through ui::localized before showing them.
    return supported_ ? "以下动作已注册到系统「快捷指令」，可以在快捷指令 App 里拖入自动化、绑定到 Siri，或放到菜单栏。"
                      : "「快捷指令」集成需要 macOS 13 或更高版本，当前系统版本下不可用。";
}

const std::vector<ShortcutsActionRow>& ShortcutsSettingsModel::rows() {
    // A function-local static builds the table once, on first call. Every caller gets the same
    // vector in display order.
    static const std::vector<ShortcutsActionRow> table = {
        {"battery.100.bolt", "充满至 100%", "清掉系统原生上限，交回系统默认策略充到满"},
        {"pause.circle", "暂停充电", "暂停电池充电"},
        {"bolt.battery.charging", "开始放电", "启动主动放电（需要特权辅助工具）"},
        {"wrench.and.screwdriver", "启动校准模式", "开始电池校准流程"},
        {"speedometer", "设置充电限制", "把充电上限设为 20%–100% 的任意值"},
        {"leaf", "启用低电量模式", "开启系统低电量模式"},
        {"leaf.slash", "禁用低电量模式", "关闭系统低电量模式"},
        {"sailboat", "启用航海模式", "在上下限之间循环使用电池"},
        {"sailboat.slash", "禁用航海模式", "退出航海模式"},
        {"battery.75", "获取电量百分比", "读出当前电量，供自动化条件判断"},
        {"gauge.with.needle", "获取充电限制", "读出当前充电上限"},
        {"waveform.path.ecg", "获取当前状态", "电量 + 是否充电 / 是否插电"},
        {"thermometer.medium", "获取温度", "读出当前电池温度"},
        {"leaf.arrow.triangle.circlepath", "设定低耗电模式",
         "将低电量模式设为「始终关闭」「始终开启」「仅使用电池」或「仅使用电源适配器」"},
        {"lightbulb", "设置 MagSafe LED", "控制 MagSafe 充电 LED 指示灯（仅部分 Intel 机型支持）"},
        {"gauge.high", "设定高功率模式", "硬件限制：高功率模式仅 Mac Studio 与部分 16 英寸 MacBook Pro 支持，当前机型不可用"},
    };
    return table;
}

void ShortcutsSettingsModel::openShortcutsApp() {
    openFailed_ = false;
    // A missing opener counts as a failure, just like an opener that returns false.
    openFailed_ = !(open_ && open_(kShortcutsURL));
}

}  // namespace kelvara::app
