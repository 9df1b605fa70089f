#include "app/charts/DashboardChartSeries.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kelvara::app {

namespace {

double seconds(WallTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

ValueRange derivedRange(const std::vector<DashboardChartSample>& samples, DashboardChartMetric metric) {
    double lo = 0;
    double hi = minimumSpan(metric);
    if (!samples.empty()) {
        auto [min, max] = std::minmax_element(samples.begin(), samples.end(),
                                              [](const auto& a, const auto& b) { return a.value < b.value; });
        lo = min->value;
        hi = max->value;
    }
    const double span = std::max(minimumSpan(metric), hi - lo);
    const double centre = (lo + hi) * 0.5;
    ValueRange range{centre - 0.6 * span, centre + 0.6 * span};
    if (!mayGoBelowZero(metric) && range.lower < 0) range = {0, range.upper - range.lower};
    return range;
}

// Puts samples sharing a slot, next to each other in input order, in
// order of time: a long run (times bunched in a small part of the span) is
// sorted, a short one by insertion.
template <typename Slot>
void orderWithinSlots(std::vector<DashboardChartSample>::iterator from, std::vector<DashboardChartSample>::iterator end,
                      const Slot& slot) {
    auto earlier = [](const DashboardChartSample& a, const DashboardChartSample& b) { return a.at < b.at; };
    while (from != end) {
        const std::size_t k = slot(*from);
        auto to = from + 1;
        while (to != end && slot(*to) == k) ++to;
        if (to - from > 32) {
            std::stable_sort(from, to, earlier);
        } else {
            for (auto it = from + 1; it < to; ++it) {
                const DashboardChartSample s = *it;
                auto hole = it;
                for (; hole != from && s.at < (hole - 1)->at; --hole) *hole = *(hole - 1);
                *hole = s;
            }
        }
        from = to;
    }
}

// Orders samples by time keeping the input order among equal times, in
// expected linear time for long histories. A history usually arrives in
// order. Otherwise its times spread over their span, so each sample gets a
// slot, its place in the span at one slot per sample; one scatter by the
// slot's high half leaves buckets small enough to order in the caches by
// the low half, and then only samples sharing a slot to put in order.
void sortByTime(std::vector<DashboardChartSample>& samples) {
    auto earlier = [](const DashboardChartSample& a, const DashboardChartSample& b) { return a.at < b.at; };
    if (std::is_sorted(samples.begin(), samples.end(), earlier)) return;
    // Below this the counting tables cost more than sorting.
    if (samples.size() < 20000) {
        std::stable_sort(samples.begin(), samples.end(), earlier);
        return;
    }
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end(), earlier);
    const auto first = static_cast<std::uint64_t>(lo->at.time_since_epoch().count());
    const auto span = static_cast<std::uint64_t>(hi->at.time_since_epoch().count()) - first;
    const std::size_t slots = samples.size();
    // Rounding keeps the mapping monotonic: a later time never gets an earlier slot.
    const double scale = double(slots) / (double(span) + 1);
    auto slot = [first, scale, slots](const DashboardChartSample& s) {
        const auto offset = static_cast<std::uint64_t>(s.at.time_since_epoch().count()) - first;
        return std::min<std::size_t>(slots - 1, static_cast<std::size_t>(double(offset) * scale));
    };
    const int bits = int(std::bit_width(slots - 1));
    const int lowBits = bits / 2;
    const std::size_t lowMask = (std::size_t{1} << lowBits) - 1;
    const std::size_t buckets = std::size_t{1} << (bits - lowBits);
    std::vector<std::uint32_t> start(buckets + 1, 0);
    for (const auto& s : samples) ++start[(slot(s) >> lowBits) + 1];
    for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    std::vector<DashboardChartSample> scratch(samples.size());
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (const auto& s : samples) scratch[next[slot(s) >> lowBits]++] = s;
    }
    std::vector<std::uint32_t> low(lowMask + 2);
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::uint32_t from = start[b];
        const std::uint32_t to = start[b + 1];
        std::fill(low.begin(), low.end(), 0);
        for (std::uint32_t i = from; i < to; ++i) ++low[(slot(scratch[i]) & lowMask) + 1];
        for (std::size_t k = 0; k + 1 < low.size(); ++k) low[k + 1] += low[k];
        for (std::uint32_t i = from; i < to; ++i) samples[from + low[slot(scratch[i]) & lowMask]++] = scratch[i];
        orderWithinSlots(samples.begin() + from, samples.begin() + to, slot);
    }
}

}  // namespace

DashboardChartSeries::DashboardChartSeries(std::vector<DashboardChartSample> input, DashboardChartMetric metric,
                                           std::optional<ValueRange> fixedRange, std::optional<TimeRange> timeRange)
    : metric_(metric) {
    if (timeRange && !(timeRange->lower < timeRange->upper)) timeRange.reset();
    std::erase_if(input, [&](const DashboardChartSample& s) {
        if (!std::isfinite(s.value)) return true;
        return timeRange && (s.at < timeRange->lower || s.at > timeRange->upper);
    });
    // Stable: of samples sharing a time, input order is kept, so the last one wins below.
    sortByTime(input);
    // In place: a year of samples is not copied once more.
    std::size_t kept = 0;
    for (const auto& s : input) {
        if (kept > 0 && input[kept - 1].at == s.at) {
            input[kept - 1] = s;
        } else {
            input[kept++] = s;
        }
    }
    input.resize(kept);
    samples_ = std::move(input);
    if (timeRange) {
        timeRange_ = timeRange;
    } else if (!samples_.empty()) {
        timeRange_ = TimeRange{samples_.front().at, samples_.back().at};
    }
    const bool fixedUsable = fixedRange && std::isfinite(fixedRange->lower) && std::isfinite(fixedRange->upper) &&
                             fixedRange->upper > fixedRange->lower;
    range_ = fixedUsable ? *fixedRange : derivedRange(samples_, metric);
}

std::optional<std::size_t> DashboardChartSeries::nearestIndex(double fraction) const {
    if (samples_.empty() || !std::isfinite(fraction)) return std::nullopt;
    if (samples_.size() == 1) return 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    const double start = seconds(timeRange_->lower);
    const double target = start + (seconds(timeRange_->upper) - start) * fraction;
    std::size_t low = 0;
    std::size_t high = samples_.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (target > seconds(samples_[middle].at)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == 0) return 0;
    if (low >= samples_.size()) return samples_.size() - 1;
    const double later = seconds(samples_[low].at) - target;
    const double earlier = target - seconds(samples_[low - 1].at);
    return later < earlier ? low : low - 1;
}

ChartPoint DashboardChartSeries::point(std::size_t index, const ChartRect& plot) const {
    const auto& sample = samples_[index];
    double xFraction = 0.5;
    if (timeRange_ && timeRange_->lower < timeRange_->upper) {
        const double lower = seconds(timeRange_->lower);
        xFraction = std::clamp((seconds(sample.at) - lower) / (seconds(timeRange_->upper) - lower), 0.0, 1.0);
    }
    const double clamped = std::min(std::max(sample.value, range_.lower), range_.upper);
    const double yFraction = (clamped - range_.lower) / (range_.upper - range_.lower);
    return {plot.minX() + plot.width * xFraction, plot.maxY() - plot.height * yFraction};
}

std::vector<TimeTick> DashboardChartSeries::timeTicks() const {
    if (samples_.empty() || !timeRange_) return {};
    if (timeRange_->lower < timeRange_->upper) {
        const auto half = (timeRange_->upper - timeRange_->lower) / 2;
        return {{0, timeRange_->lower}, {0.5, timeRange_->lower + half}, {1, timeRange_->upper}};
    }
    return {{0.5, timeRange_->lower}};
}

}  // namespace kelvara::app
