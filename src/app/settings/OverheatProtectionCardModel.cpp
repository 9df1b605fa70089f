/*
 * Derives the heat card's state from charge and battery readings. One classification, rule, feeds
 * both the status text and the indicator colour, so the two always agree. The sliders are clamped
 * to whole-degree ranges, and the recovery range is capped one degree below the high threshold.
 * Each bar cell is coloured by comparing its temperature with both thresholds. The three setters
 * forward changes to the charge service and drop values that are not finite.
 */
#include "app/settings/OverheatProtectionCardModel.h"

#include <algorithm>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/settings/CareFigures.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

// Checked in this order: calibrating outranks paused, and both outrank the temperature.
enum class HeatRule { calibrating, paused, normal, warm, hot };

HeatRule rule(const OverheatProtectionCardInput& in) {
    if (in.calibrating) return HeatRule::calibrating;
    if (in.paused) return HeatRule::paused;
    // A temperature that is not a number is no reading, as 0 is.
    const double t = std::isfinite(in.temperature) ? in.temperature : 0;
    // With threshold 38 and recovery 35: 35 → normal, 36.5 → warm, 38 → hot. A NaN reading counts
    // as 0 and so is normal whenever recovery is at least 0.
    if (t <= in.recovery) return HeatRule::normal;
    if (t < in.threshold) return HeatRule::warm;
    return HeatRule::hot;
}

// A slider over whole degrees from minimum to maximum showing value; an
// empty range is drawn disabled at its lower end.
TemperatureSlider temperatureSlider(int minimum, int maximum, double value) {
    TemperatureSlider s;
    s.minimum = minimum;
    // A reversed range is drawn empty: threshold 20 gives a recovery maximum of 19, below the
    // minimum 20, so the slider is disabled with maximum 20.
    s.enabled = maximum >= minimum;
    s.maximum = s.enabled ? maximum : minimum;
    // Rounds, then clamps into the range: 37.6 in [35,60] → 38, 70 → 60, NaN → 35.
    s.value = std::isfinite(value) ? static_cast<int>(std::clamp(std::round(value), double(s.minimum), double(s.maximum)))
                                   : s.minimum;
    // The text uses the unclamped value, so 70 reads "70°C" while the slider sits at 60.
    s.valueText = careFigure("%.0f°C", value);
    return s;
}

// The largest whole degree not above threshold − 1, without converting a
// value that is not a number.
int recoveryMaximum(double threshold) {
    if (!std::isfinite(threshold)) return OverheatProtectionCardModel::kRecoveryMinimum - 1;
    // Clamps before floor and cast to keep the result inside int. Example: threshold 38.5 → 37.5 →
    // 37; an infinite or NaN threshold yields 19, an empty recovery range.
    return static_cast<int>(std::floor(std::clamp(threshold - 1, -1000.0, 1000.0)));
}

}  // namespace

OverheatProtectionCardInput OverheatProtectionCardModel::read(const ChargeService& c, const BatteryService& b) {
    // The values follow the field order of OverheatProtectionCardInput: enabled, threshold,
    // recovery, paused, calibrating, temperature.
    return {c.isOverheatProtectionEnabled(), c.overheatThreshold(), c.overheatRecoveryThreshold(),
            c.isOverheatPaused(), c.isCalibrating(), b.status().temperature};
}

std::string OverheatProtectionCardModel::temperatureStatusText(const OverheatProtectionCardInput& in) {
    switch (rule(in)) {
        case HeatRule::calibrating: return ui::localized("校准进行中：过热保护已临时暂停");
        case HeatRule::paused: return ui::localized("已暂停充电：温度过高");
        case HeatRule::normal: return ui::localized("温度正常");
        case HeatRule::warm: return ui::localized("温度偏高");
        case HeatRule::hot: return ui::localized("温度过高");
    }
    // Reached only for a value outside the five enumerators.
    return {};
}

Tone OverheatProtectionCardModel::temperatureIndicatorColor(const OverheatProtectionCardInput& in) {
    switch (rule(in)) {
        case HeatRule::calibrating: return Tint::purple;
        case HeatRule::paused: return Tint::red;
        case HeatRule::normal: return Tint::green;
        case HeatRule::warm: return Tint::orange;
        case HeatRule::hot: return Tint::red;
    }
    return Tint::green;
}

Tone OverheatProtectionCardModel::temperatureBarColor(int i, double threshold, double recovery) {
    // Cell 0 stands for 20 °C and cell 99 for 59.6 °C. With recovery 35 and threshold 38, cells
    // 0–37 are green, 38–44 (35.2–37.6 °C) orange, and 45 onward red. The opacity grows with the
    // heat.
    const double t = i * 40.0 / 100.0 + 20.0;
    if (t < recovery) return {Tint::green, 0.3};
    if (t < threshold) return {Tint::orange, 0.4};
    return {Tint::red, 0.5};
}

OverheatProtectionCardState OverheatProtectionCardModel::make(const OverheatProtectionCardInput& in) {
    OverheatProtectionCardState s;
    s.switchOn = in.enabled;
    s.statusText = temperatureStatusText(in);
    s.indicatorTone = temperatureIndicatorColor(in);
    s.temperatureText = careFigure(ui::localized("当前温度：%.1f °C").c_str(), in.temperature);
    // The sliders and bar are shown only while protection is on.
    s.showsPanel = in.enabled;
    s.threshold = temperatureSlider(kThresholdMinimum, kThresholdMaximum, in.threshold);
    // The recovery slider's upper end follows the current high threshold, so moving that threshold
    // reshapes the recovery range.
    s.recovery = temperatureSlider(kRecoveryMinimum, recoveryMaximum(in.threshold), in.recovery);
    for (int i = 0; i < kBarCells; ++i) {
        s.bar[static_cast<std::size_t>(i)] = temperatureBarColor(i, in.threshold, in.recovery);
    }
    return s;
}

void OverheatProtectionCardModel::setEnabled(ChargeService& chargeService, bool on) {
    chargeService.setOverheatProtection(on);
}

void OverheatProtectionCardModel::thresholdMoved(ChargeService& chargeService, double value) {
    // Non-finite slider values never reach the service.
    if (std::isfinite(value)) chargeService.setOverheatThreshold(value);
}

void OverheatProtectionCardModel::recoveryMoved(ChargeService& chargeService, double value) {
    if (std::isfinite(value)) chargeService.setOverheatRecoveryThreshold(value);
}

}  // namespace kelvara::app
