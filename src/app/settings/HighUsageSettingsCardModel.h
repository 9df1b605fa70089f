#pragma once
// The high-usage settings card: the list's minimum power, whether processes
// are listed one by one, whether the panel shows the list, and the list.
#include <array>

#include "app/model/EnergyUsageThreshold.h"
#include "app/settings/Tone.h"

namespace kelvara::app {

class SettingsManager;

struct HighUsageSettingsCardState {
    EnergyUsageThreshold threshold = EnergyUsageThreshold::medium;
    bool showProcesses = false;
    bool showInPopover = true;
};

struct HighUsageSettingsCardModel {
    static constexpr const char* kSymbol = "bolt.badge.clock";
    static constexpr Tone kSymbolTone{Tint::orange};
    static constexpr const char* kTitle = "高功耗的应用程序";
    static constexpr const char* kDescription = "按系统能耗记账统计，口径与 macOS 的 energy impact 一致";
    static constexpr const char* kThresholdHeading = "显示上方应用";
    static constexpr const char* kThresholdNote =
        "低使用率会列出更多应用；中等使用量与 macOS 自己的能耗报告接近；高使用率只保留最耗电的应用。";
    static constexpr const char* kShowProcesses = "显示进程（不再按应用合并）";
    static constexpr const char* kShowInPopover = "在菜单栏弹层中显示";
    // The list's own texts for an empty list.
    static constexpr const char* kMeasuring = "正在测量…";
    static constexpr const char* kNothingHigh = "没有高功耗的应用程序";
    static constexpr int kListLimit = 6;

    struct Segment {
        EnergyUsageThreshold threshold;
        const char* label;  // verbatim
    };
    static constexpr std::array<Segment, 3> kSegments{{
        {EnergyUsageThreshold::low, "低使用率"},
        {EnergyUsageThreshold::medium, "中等使用量（macOS 默认值）"},
        {EnergyUsageThreshold::high, "高使用率"},
    }};

    static HighUsageSettingsCardState make(const SettingsManager& settings);
    // The empty list's text: measuring until the first measurement.
    static const char* emptyListText(bool hasMeasurement) { return hasMeasurement ? kNothingHigh : kMeasuring; }
};

}  // namespace kelvara::app
