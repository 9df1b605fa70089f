#pragma once
// The heat-protection card: its switch, the temperature status line with
// its colour, the two threshold sliders and the 100-cell temperature bar.
#include <array>
#include <string>

#include "app/settings/Tone.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;

struct OverheatProtectionCardInput {
    bool enabled = true;
    double threshold = 38;  // H
    double recovery = 35;   // R
    bool paused = false;
    bool calibrating = false;
    double temperature = 0;  // T; 0 without a reading
};

struct TemperatureSlider {
    int minimum = 0;
    int maximum = 0;
    int value = 0;         // the published value, at the nearest end of the range
    bool enabled = true;   // false for an empty range
    std::string valueText;
};

struct OverheatProtectionCardState {
    bool switchOn = true;
    std::string statusText;
    Tone indicatorTone;
    std::string temperatureText;
    bool showsPanel = true;
    TemperatureSlider threshold;
    TemperatureSlider recovery;
    std::array<Tone, 100> bar;  // temperatureBarColor of 0...99
};

struct OverheatProtectionCardModel {
    static constexpr const char* kSymbol = "thermometer";
    static constexpr Tone kSymbolTone{Tint::orange};
    static constexpr const char* kTitle = "过热保护";
    static constexpr const char* kDescription = "电池温度过高时自动暂停充电，保护安全";
    static constexpr const char* kThresholdLabel = "高温阈值";
    static constexpr const char* kRecoveryLabel = "恢复阈值";
    static constexpr int kThresholdMinimum = 35;
    static constexpr int kThresholdMaximum = 60;
    static constexpr int kRecoveryMinimum = 20;
    static constexpr int kBarCells = 100;

    static OverheatProtectionCardInput read(const ChargeService& chargeService, const BatteryService& batteryService);
    static OverheatProtectionCardState make(const OverheatProtectionCardInput& input);
    static std::string temperatureStatusText(const OverheatProtectionCardInput& input);
    static Tone temperatureIndicatorColor(const OverheatProtectionCardInput& input);
    // Cell i stands for 20 + i × 0.4 °C.
    static Tone temperatureBarColor(int i, double threshold, double recovery);

    static void setEnabled(ChargeService& chargeService, bool on);
    static void thresholdMoved(ChargeService& chargeService, double value);
    static void recoveryMoved(ChargeService& chargeService, double value);
};

}  // namespace kelvara::app
