#pragma once
// The rules of the dashboard's cards: the chrome and hover lift, the five
// history cards' headers and samples, the power card's time window, and
// the high-usage and calibration card. A missing figure is never a number:
// chart headers show "--".
#include <optional>
#include <string>
#include <vector>

#include <date/tz.h>

#include "app/charts/DashboardChartSeries.h"
#include "app/model/BatteryHistory.h"
#include "app/model/BatteryStatus.h"
#include "app/ui/Color.h"
#include "platform/PropertyValue.h"

namespace kelvara::app {

struct DashboardCardSurface {
    ui::Color fill;
    ui::Color outline;
    double outlineWidth = 0.5;
    double cornerRadius = 14;
    double padding = 12;
};
DashboardCardSurface dashboardCardSurface(bool dark);

// What a hovered card looks like; the shadow and raised order apply with
// reduce motion too, the scale and the spring do not.
struct DashboardHoverLift {
    static constexpr double kSpringResponse = 0.32;
    static constexpr double kSpringDamping = 0.82;
    double scale = 1;
    double shadowOpacity = 0;
    double shadowRadius = 0;
    double shadowOffsetY = 0;
    int zIndex = 0;
    bool animates = false;
    bool operator==(const DashboardHoverLift&) const = default;
};
DashboardHoverLift dashboardHoverLift(bool hovering, double scale, bool dark, bool reduceMotion);
// How far below its resting frame a lifted card of this height draws, the
// card grown about its centre and its shadow included: the room the page
// keeps under its last row, so the shadow is not cut there.
double dashboardLiftReachBelow(const DashboardHoverLift& lift, double cardHeight);

// "--" at 0 or below; "2小时5分钟".
std::string durationText(std::int64_t minutes);

struct DashboardLevelHeader {
    std::string levelText;       // "%.0f%%"
    std::string timeToFullText;  // "--" unless charging with an estimate
    std::string symbol;
};
DashboardLevelHeader levelHeader(const BatteryStatus& status);
std::string temperatureHeaderText(double celsius);
std::string capacityHeaderText(double healthPercentage);
std::string cycleHeaderText(std::int64_t cycles);

std::vector<DashboardChartSample> chartSamples(const std::vector<LevelSample>& history);
std::vector<DashboardChartSample> chartSamples(const std::vector<MetricSample>& history);
// The closed range from 24 hours before now to now.
TimeRange lastDay(WallTime now);

struct DashboardPowerWindow {
    static constexpr const char* kKey = "powerConsumptionTimePeriod";
    static constexpr double kDefaultSeconds = 900;
    struct Option {
        double seconds;
        const char* label;
    };
    static const std::vector<Option>& options();

    // The stored length: missing, not a number, not finite or not positive reads 900.
    static double windowSeconds(const std::optional<platform::PropertyValue>& stored);
    // The option whose seconds match exactly, or "15 m" with none checked.
    static std::string label(double windowSeconds);
    static std::optional<std::size_t> checkedOption(double windowSeconds);

    // The finite power samples from now − windowSeconds on, in history order.
    static std::vector<DashboardChartSample> samples(const std::vector<MetricSample>& wattsHistory,
                                                     double windowSeconds, WallTime now);
    static std::optional<double> average(const std::vector<DashboardChartSample>& samples);
    static std::string averageText(const std::optional<double>& average);  // "%.2f 瓦" or "--"
    // "剩余时间" and its duration only with at least a minute to empty.
    static std::optional<std::string> timeToEmptyText(const BatteryStatus& status);
};

struct DashboardCalibration {
    // 0…1 for the bar; a progress that is not a number shows an empty bar.
    static double barFraction(double progress);
    // "校准进行中 N%", the whole-number part, never converted from a non-finite value.
    static std::string progressText(double progress);
    // "-" without a date; else "yyyy/M/d HH:mm" in zone.
    static std::string lastCalibrationText(const std::optional<WallTime>& date, const date::time_zone& zone);
};

}  // namespace kelvara::app
