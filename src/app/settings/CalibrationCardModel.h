#pragma once
// The calibration card: the running view (bar, phase text, step dots, stop)
// while a run is active, otherwise the process diagram, the last run, the
// discharge target and the start button.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/charge/CalibrationPhase.h"
#include "app/settings/Tone.h"
#include "base/Clock.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;

struct CalibrationCardInput {
    bool isCalibrating = false;
    CalibrationPhase phase = CalibrationPhase::idle;
    double progress = 0;  // percent
    std::int64_t dischargeTarget = 20;
    std::optional<WallTime> lastCalibrationDate;
    std::int64_t chargeLimit = 80;
    bool isPluggedIn = false;
};

struct CalibrationStep {
    std::string name;
    bool completed = false;
    bool operator==(const CalibrationStep&) const = default;
};

struct CalibrationFlowStep {
    const char* icon;
    Tint tint;
    std::string title;
    std::string value;
};

struct CalibrationCardState {
    bool running = false;
    // Running view.
    double progressFraction = 0;  // of 1, clamped
    std::string phaseText;
    std::string progressText;  // "30%"
    std::array<CalibrationStep, 5> steps;
    // Idle view.
    std::array<CalibrationFlowStep, 4> flow;
    std::optional<std::string> lastRunText;  // "上次校准：…"
    int targetSliderValue = 20;              // 10...50, step 5
    std::string targetText;                  // "20%"
    bool startEnabled = false;
    bool showsAdapterHint = false;
};

struct CalibrationCardModel {
    static constexpr const char* kSymbol = "wrench.and.screwdriver";
    static constexpr Tone kSymbolTone{Tint::purple};
    static constexpr const char* kTitle = "电池校准";
    static constexpr const char* kDescription = "通过完整充放电循环校准电池统计精度";
    static constexpr const char* kStop = "终止校准";
    static constexpr const char* kStart = "开始校准";
    static constexpr const char* kTargetLabel = "放电至";
    static constexpr const char* kAdapterHint = "请连接电源后再进行校准";
    static constexpr const char* kNote = "校准过程包含：充满 → 保持稳定 → 放电 → 充回原限制，全程约需 2-4 小时。";
    static constexpr const char* kLastRunPrefix = "上次校准：";
    static constexpr int kTargetMinimum = 10;
    static constexpr int kTargetMaximum = 50;
    static constexpr int kTargetStep = 5;

    static CalibrationCardInput read(const ChargeService& chargeService, const BatteryService& batteryService);
    static CalibrationCardState make(const CalibrationCardInput& input);
    static std::string calibrationPhaseText(CalibrationPhase phase, std::int64_t dischargeTarget);
    static std::array<CalibrationStep, 5> calibrationPhases(CalibrationPhase phase);
    // zh_CN medium date and short time in the Mac's time zone: "2025年3月5日 09:07".
    static std::string formattedDate(WallTime date);

    static void start(ChargeService& chargeService);
    static void stop(ChargeService& chargeService);
    static void targetMoved(ChargeService& chargeService, double value);
};

}  // namespace kelvara::app
