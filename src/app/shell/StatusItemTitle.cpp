/*
 * Builds the status item's title. Each figure enabled in the settings becomes a formatted segment
 * with a fixed id. The settings reorder the segments, and their texts are joined by a run of
 * spaces.
 */
#include "app/shell/StatusItemTitle.h"

#include <cmath>

#include "base/Format.h"

namespace kelvara::app {

namespace {

// Half away from zero; a figure that is not finite shows as 0.
long long roundedWhole(double value) { return std::isfinite(value) ? static_cast<long long>(std::round(value)) : 0; }

}  // namespace

std::vector<MenubarSegment> StatusItemTitle::segments(const BatteryStatus& s, const SettingsManager& settings) {
    std::vector<MenubarSegment> out;
    // Health rounds half away from zero, so 87.5 shows as 88%.
    if (settings.showMaxCapacity()) out.push_back({"maxCapacity", format("%lld%%", roundedWhole(s.healthPercentage))});
    if (settings.showCycleCount()) out.push_back({"cycles", format("%lld次", static_cast<long long>(s.cycleCount))});
    if (settings.showTemperature()) out.push_back({"temp", format("%.1f°C", s.temperature)});
    if (settings.showTimeRemaining()) out.push_back({"time", s.menubarTimeText()});
    if (settings.showCurrent()) {
        // Amperage is taken as an absolute value in thousandths and shown in amperes, so -1530
        // becomes 1.53A.
        out.push_back({"current", format("%.2fA", std::fabs(static_cast<double>(s.amperage)) / 1000.0)});
    }
    if (settings.showVoltage()) out.push_back({"voltage", format("%.2fV", s.voltage)});
    if (settings.showPower()) {
        // With live telemetry the battery's charge power is shown, otherwise the reported power;
        // the sign is dropped and no decimals are kept.
        const double watts = s.hasLivePowerTelemetry ? s.batteryChargePower : s.power;
        out.push_back({"power", format("%.0fW", std::fabs(watts))});
    }
    // Adapter figures appear only when positive, so an absent adapter adds nothing even when its
    // figure is enabled.
    if (settings.showAdapterCurrent() && s.adapterCurrent > 0) {
        out.push_back({"adapterCurrent", format("%.2fA", s.adapterCurrent)});
    }
    if (settings.showAdapterVoltage() && s.adapterVoltage > 0) {
        out.push_back({"adapterVoltage", format("%.1fV", s.adapterVoltage)});
    }
    if (settings.showAdapterPower() && s.adapterWattage > 0) {
        out.push_back({"adapterPower", format("%lldW", static_cast<long long>(s.adapterWattage))});
    }
    return out;
}

std::vector<std::string> StatusItemTitle::orderedTexts(const BatteryStatus& status, const SettingsManager& settings) {
    std::vector<std::string> texts;
    for (auto& segment : settings.orderedMenubarSegments(segments(status, settings))) {
        texts.push_back(std::move(segment.text));
    }
    return texts;
}

std::string StatusItemTitle::join(const std::vector<std::string>& texts, std::int64_t spacing) {
    // Example: a spacing of 3 puts three spaces between texts; the size cast only ever sees a
    // value of at least 1.
    const std::string gap(static_cast<std::size_t>(spacing >= 2 ? spacing : 1), ' ');
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += gap;
        out += texts[i];
    }
    return out;
}

std::string StatusItemTitle::make(const BatteryStatus& status, const SettingsManager& settings) {
    return join(orderedTexts(status, settings), settings.menuBarItemSpacing());
}

}  // namespace kelvara::app
