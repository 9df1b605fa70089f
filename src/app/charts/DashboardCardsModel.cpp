/*
 * Turns battery status, history samples and stored settings into what the dashboard cards show:
 * surface colours, hover-lift values, header strings, chart samples, the power window and its
 * average, and the calibration texts. Each function is standalone and keeps no state apart from
 * the static table of power options. An input that is missing, not finite or out of range yields
 * "--", "-", nullopt or a default instead of a number.
 */
#include "app/charts/DashboardCardsModel.h"

#include <algorithm>
#include <cmath>

#include "app/ui/StringTable.h"
#include "base/Format.h"

namespace kelvara::app {

DashboardCardSurface dashboardCardSurface(bool dark) {
    DashboardCardSurface s;
    // Only the fill and the outline change with dark mode; the outline width, radius and padding
    // keep the struct's defaults.
    s.fill = dark ? ui::Color::rgb(0.267, 0.278, 0.282, 0.82) : ui::Color::rgb(0.961, 0.937, 0.937, 0.85);
    s.outline = ui::Color::white(1, dark ? 0.12 : 0.45);
    return s;
}

// animates is set before the early return, so the move back to rest also springs. Reduce motion
// keeps the shadow and z index but leaves the scale at 1.
DashboardHoverLift dashboardHoverLift(bool hovering, double scale, bool dark, bool reduceMotion) {
    DashboardHoverLift lift;
    lift.animates = !reduceMotion;
    if (!hovering) return lift;
    lift.scale = reduceMotion ? 1 : scale;
    lift.shadowOpacity = dark ? 0.38 : 0.20;
    lift.shadowRadius = 16;
    lift.shadowOffsetY = 7;
    lift.zIndex = 1;
    return lift;
}

double dashboardLiftReachBelow(const DashboardHoverLift& lift, double cardHeight) {
    const double half = cardHeight / 2;
    const bool shadow = lift.shadowOpacity > 0 && lift.shadowRadius > 0;
    const double below = shadow ? std::max(0.0, lift.shadowOffsetY + lift.shadowRadius / 2) : 0;
    // One more point for the antialiased rim the effect paints.
    return std::max(0.0, lift.scale * (half + below) - half) + 1;
}

std::string durationText(std::int64_t minutes) {
    if (minutes <= 0) return "--";
    // 125 minutes gives 2 hours and 5 minutes; 0 or a negative count gives "--".
    return format("%lld小时%lld分钟", static_cast<long long>(minutes / 60), static_cast<long long>(minutes % 60));
}

DashboardLevelHeader levelHeader(const BatteryStatus& status) {
    DashboardLevelHeader h;
    // %.0f rounds, so 87.6 shows as 88%.
    h.levelText = std::isfinite(status.percentage) ? format("%.0f%%", status.percentage) : "--";
    h.timeToFullText = status.isCharging && status.timeToFull > 0 ? durationText(status.timeToFull) : "--";
    h.symbol = status.isPluggedIn ? "battery.100.bolt" : "battery.50";
    return h;
}

std::string temperatureHeaderText(double celsius) {
    // A reading of 0 °C or below counts as missing here.
    return std::isfinite(celsius) && celsius > 0 ? format("%.1f°C", celsius) : "--";
}

std::string capacityHeaderText(double healthPercentage) {
    return std::isfinite(healthPercentage) ? format("%.0f %%", healthPercentage) : "--";
}

std::string cycleHeaderText(std::int64_t cycles) {
    return ui::localizedFormat("%lld 循环", {std::to_string(cycles)});
}

std::vector<DashboardChartSample> chartSamples(const std::vector<LevelSample>& history) {
    std::vector<DashboardChartSample> out;
    out.reserve(history.size());
    for (const auto& s : history) out.push_back({s.at, s.percentage});
    return out;
}

std::vector<DashboardChartSample> chartSamples(const std::vector<MetricSample>& history) {
    std::vector<DashboardChartSample> out;
    out.reserve(history.size());
    for (const auto& s : history) out.push_back({s.at, s.value});
    return out;
}

TimeRange lastDay(WallTime now) { return {now - std::chrono::hours(24), now}; }

const std::vector<DashboardPowerWindow::Option>& DashboardPowerWindow::options() {
    // A function-local static, built once on first use.
    static const std::vector<Option> table = {{300, "5 m"}, {900, "15 m"}, {1800, "30 m"}};
    return table;
}

double DashboardPowerWindow::windowSeconds(const std::optional<platform::PropertyValue>& stored) {
    if (!stored) return kDefaultSeconds;
    std::optional<double> value;
    if (auto d = stored->asReal()) value = *d;
    // The integer reading is tried second, so a value that answers both ways takes the integer: a
    // stored 1800 becomes 1800.0.
    if (auto i = stored->asInteger()) value = static_cast<double>(*i);
    // A stored −5, NaN or a value of another type falls back to 900 seconds.
    if (!value || !std::isfinite(*value) || *value <= 0) return kDefaultSeconds;
    return *value;
}

std::optional<std::size_t> DashboardPowerWindow::checkedOption(double windowSeconds) {
    for (std::size_t i = 0; i < options().size(); ++i) {
        // The match is exact, so a stored 600 checks no option and label falls back to "15 m".
        if (options()[i].seconds == windowSeconds) return i;
    }
    return std::nullopt;
}

std::string DashboardPowerWindow::label(double windowSeconds) {
    auto checked = checkedOption(windowSeconds);
    return checked ? options()[*checked].label : "15 m";
}

std::vector<DashboardChartSample> DashboardPowerWindow::samples(const std::vector<MetricSample>& wattsHistory,
                                                                double windowSeconds, WallTime now) {
    // The double length is truncated to the clock's tick; samples at the start instant or later
    // are kept.
    const WallTime start = now - std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(windowSeconds));
    std::vector<DashboardChartSample> out;
    for (const auto& s : wattsHistory) {
        // Non-finite readings are dropped so that they cannot poison the average.
        if (s.at >= start && std::isfinite(s.value)) out.push_back({s.at, s.value});
    }
    return out;
}

std::optional<double> DashboardPowerWindow::average(const std::vector<DashboardChartSample>& samples) {
    // No samples means no average, and averageText then shows "--".
    if (samples.empty()) return std::nullopt;
    double sum = 0;
    for (const auto& s : samples) sum += s.value;
    return sum / static_cast<double>(samples.size());
}

std::string DashboardPowerWindow::averageText(const std::optional<double>& average) {
    return average && std::isfinite(*average) ? format("%.2f 瓦", *average) : ui::localized("--");
}

std::optional<std::string> DashboardPowerWindow::timeToEmptyText(const BatteryStatus& status) {
    // Anything under one minute, including 0 and negative estimates, hides the line.
    if (status.timeToEmpty < 1) return std::nullopt;
    return durationText(status.timeToEmpty);
}

double DashboardCalibration::barFraction(double progress) {
    // Progress runs from 0 to 100: 45 gives 0.45, 150 gives 1, and NaN gives 0.
    return std::isfinite(progress) ? std::clamp(progress / 100, 0.0, 1.0) : 0;
}

std::string DashboardCalibration::progressText(double progress) {
    const double shown = std::isfinite(progress) ? std::clamp(progress, 0.0, 100.0) : 0;
    // Truncated rather than rounded, so 99.9 reads 99 and the text never shows 100 before the end.
    return ui::localizedFormat("校准进行中 %lld%%", {std::to_string(static_cast<long long>(std::trunc(shown)))});
}

std::string DashboardCalibration::lastCalibrationText(const std::optional<WallTime>& date, const date::time_zone& zone) {
    if (!date) return "-";
    // Flooring to the minute drops the seconds, so 10:59:59 shows as 10:59 instead of rounding up
    // to the next minute.
    const auto local = date::zoned_time(&zone, date::floor<std::chrono::minutes>(*date)).get_local_time();
    const auto day = date::floor<date::days>(local);
    const date::year_month_day ymd(day);
    const date::hh_mm_ss time(local - day);
    // The month and day are not padded, while the hours and minutes always take two digits.
    return format("%d/%u/%u %02lld:%02lld", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
                  static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()));
}

}  // namespace kelvara::app
