#pragma once
// The prepared data of one dashboard history chart: finite samples in
// strictly ascending time, the value range of its vertical axis and the time
// range of its horizontal one. Built anew on every evaluation; immutable.
#include <optional>
#include <vector>

#include "app/charts/DashboardChartLayout.h"
#include "app/charts/DashboardChartMetric.h"
#include "base/Clock.h"

namespace kelvara::app {

struct DashboardChartSample {
    WallTime at;
    double value = 0;
    bool operator==(const DashboardChartSample&) const = default;
};

struct ValueRange {
    double lower = 0;
    double upper = 0;
    bool operator==(const ValueRange&) const = default;
};

struct TimeRange {
    WallTime lower;
    WallTime upper;
    bool operator==(const TimeRange&) const = default;
};

struct TimeTick {
    double fraction = 0;
    WallTime at;
    bool operator==(const TimeTick&) const = default;
};

class DashboardChartSeries {
public:
    // Non-finite values are dropped, a valid window (lower strictly before
    // upper) keeps only the samples inside it, ends included; of samples
    // sharing a time the last in the input wins. An invalid fixed range or
    // window is ignored.
    DashboardChartSeries(std::vector<DashboardChartSample> samples, DashboardChartMetric metric,
                         std::optional<ValueRange> fixedRange = std::nullopt,
                         std::optional<TimeRange> timeRange = std::nullopt);

    const std::vector<DashboardChartSample>& samples() const { return samples_; }
    DashboardChartMetric metric() const { return metric_; }
    const ValueRange& range() const { return range_; }
    const std::optional<TimeRange>& timeRange() const { return timeRange_; }

    // The sample nearest a horizontal position given as a fraction of the
    // time range; a tie goes to the earlier sample.
    std::optional<std::size_t> nearestIndex(double fraction) const;
    // Where sample index is drawn in plot; values outside the range sit on its edge.
    ChartPoint point(std::size_t index, const ChartRect& plot) const;
    std::vector<TimeTick> timeTicks() const;

private:
    std::vector<DashboardChartSample> samples_;
    DashboardChartMetric metric_;
    ValueRange range_;
    std::optional<TimeRange> timeRange_;
};

}  // namespace kelvara::app
