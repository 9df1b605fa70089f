#pragma once
// The energy-management card: the low-power picker derived from what the
// system reports, the high-power picker bound to its preference, the status
// box, the background-sampling switch and the power and time readout.
#include <array>
#include <optional>
#include <string>

#include "app/model/LowPowerModePolicy.h"
#include "app/settings/Tone.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;
class SettingsManager;
struct BatteryStatus;

struct EnergyManagementCardState {
    LowPowerModePolicy lowPowerPolicy = LowPowerModePolicy::alwaysOff;  // derived, not stored
    bool lowPowerPickerEnabled = false;
    LowPowerModePolicy highPowerPolicy = LowPowerModePolicy::alwaysOff;
    bool showsHighPowerLine = false;
    std::optional<std::string> message;  // orange
    bool showsLowPowerBadge = false;
    bool backgroundRefresh = false;
    std::string powerStatusText;
    std::string timeLabel;
    std::string timeText;
};

struct EnergyManagementCardModel {
    static constexpr const char* kSymbol = "bolt.fill";
    static constexpr Tone kSymbolTone{Tint::yellow};
    static constexpr const char* kTitle = "能源管理";
    static constexpr const char* kDescription = "低电量模式与能耗优化";
    static constexpr const char* kLowPowerLabel = "低电量模式";
    static constexpr const char* kHighPowerLabel = "高功率模式";
    static constexpr const char* kHighPowerSymbol = "bolt.badge.a";
    static constexpr const char* kHighPowerLine = "高功率模式已激活：充电限制已解除，电池充满后全速直通";
    static constexpr const char* kPoliciesNote = "四种策略底层映射到系统分电源保存的开关，电源切换时由系统自动应用。";
    static constexpr const char* kRefreshButton = "刷新系统设置";
    static constexpr const char* kLowPowerBadgeSymbol = "leaf.fill";
    static constexpr const char* kLowPowerBadge = "低电量模式已开启，系统性能已降低";
    static constexpr const char* kBackgroundTitle = "后台仪表板更新";
    static constexpr const char* kBackgroundNote = "开启后即使设置窗口关闭，仪表板曲线的历史数据也会持续采样记录";
    static constexpr const char* kPowerLabel = "当前功耗";
    static constexpr int kPickerWidth = 190;

    static constexpr std::array<LowPowerModePolicy, 4> kPolicies{
        LowPowerModePolicy::alwaysOff, LowPowerModePolicy::alwaysOn, LowPowerModePolicy::batteryOnly,
        LowPowerModePolicy::adapterOnly};
    static std::string policyTitle(LowPowerModePolicy policy);

    static EnergyManagementCardState make(const ChargeService& chargeService, const SettingsManager& settings,
                                          const BatteryStatus& status);
    static std::string powerStatusText(const BatteryStatus& status);

    // The user picked a low-power policy: stored, then sent battery side first.
    static void lowPowerChosen(ChargeService& chargeService, SettingsManager& settings, LowPowerModePolicy policy);
    static void highPowerChosen(SettingsManager& settings, LowPowerModePolicy policy);
    // The high-power preference changed to policy: the engine takes its targets.
    static void highPowerChanged(ChargeService& chargeService, LowPowerModePolicy policy);
    static void refresh(ChargeService& chargeService);
};

}  // namespace kelvara::app
