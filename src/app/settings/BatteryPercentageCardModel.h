#pragma once
// The charge-percentage basis card: which of the two battery figures the
// program goes by (a preference the switch is bound to) and both figures
// side by side, the one in use styled as active.
#include <array>
#include <string>

#include "app/settings/Tone.h"

namespace kelvara::app {

struct BatteryStatus;

struct PercentageReadout {
    std::string title;
    std::string value;  // "%.1f%%"
    Tint color;         // the readout's own colour
    bool active = false;

    // The value's colour; the fill at 0.12; the outline at 0.5, clear when inactive.
    Tone valueTone() const { return active ? Tone(color) : Tone(Tint::secondary); }
    Tone fillTone() const { return (active ? Tone(color) : Tone(Tint::secondary)).at(0.12); }
    Tone outlineTone() const { return active ? Tone(color, 0.5) : Tone(Tint::clear); }
};

struct BatteryPercentageCardState {
    bool switchOn = true;
    std::array<PercentageReadout, 2> readouts;
};

struct BatteryPercentageCardModel {
    static constexpr const char* kSymbol = "percent";
    static constexpr Tone kSymbolTone{Tint::blue};
    static constexpr const char* kTitle = "电量口径";
    static constexpr const char* kDescription = "限制判定与显示以哪个电量为准";
    static constexpr const char* kHardwareTitle = "硬件真实电量";
    static constexpr const char* kMacOSTitle = "macOS 平滑电量";
    static constexpr const char* kExplanation =
        "开启后按电池物理荷电状态判定（剩余容量 ÷ 满充容量），限制更准；关闭后与 macOS 菜单栏显示完全一致。两者通常相差 1~2%，并随电池老化扩大。";

    static BatteryPercentageCardState make(bool useHardwareBatteryPercentage, const BatteryStatus& status);
    static PercentageReadout percentageReadout(const std::string& title, double value, Tint color, bool active);
};

}  // namespace kelvara::app
