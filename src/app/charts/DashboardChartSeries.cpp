#include "app/charts/DashboardChartSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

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

// Orders samples by time keeping the input order among equal times, in
// linear time for long histories: a history usually arrives in order, and
// otherwise a least-significant-digit radix sort on the time, skipping the
// digits all samples share.
void sortByTime(std::vector<DashboardChartSample>& samples) {
    auto earlier = [](const DashboardChartSample& a, const DashboardChartSample& b) { return a.at < b.at; };
    if (std::is_sorted(samples.begin(), samples.end(), earlier)) return;
    // Below this the radix sort's counting tables cost more than sorting.
    if (samples.size() < 20000) {
        std::stable_sort(samples.begin(), samples.end(), earlier);
        return;
    }
    // Eleven-bit digits: few passes, and few enough places written at once
    // for the scatter to stay in the caches.
    constexpr int kDigitBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
    constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
    // Times counted from the earliest, so that the high digits all samples
    // share are skipped below.
    const auto first = std::min_element(samples.begin(), samples.end(), earlier)->at.time_since_epoch().count();
    auto key = [first](const DashboardChartSample& s) {
        return static_cast<std::uint64_t>(s.at.time_since_epoch().count()) - static_cast<std::uint64_t>(first);
    };
    std::vector<std::uint32_t> counts(kBuckets * kDigits, 0);
    for (const auto& s : samples) {
        const std::uint64_t k = key(s);
        for (int d = 0; d < kDigits; ++d) ++counts[d * kBuckets + ((k >> (d * kDigitBits)) & (kBuckets - 1))];
    }
    std::vector<DashboardChartSample> scratch(samples.size());
    for (int d = 0; d < kDigits; ++d) {
        std::uint32_t* count = counts.data() + d * kBuckets;
        if (std::find(count, count + kBuckets, std::uint32_t(samples.size())) != count + kBuckets) continue;
        std::uint32_t offset = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) offset += std::exchange(count[b], offset);
        const int shift = d * kDigitBits;
        for (const auto& s : samples) scratch[count[(key(s) >> shift) & (kBuckets - 1)]++] = s;
        samples.swap(scratch);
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
    samples_.reserve(input.size());
    for (const auto& s : input) {
        if (!samples_.empty() && samples_.back().at == s.at) {
            samples_.back() = s;
        } else {
            samples_.push_back(s);
        }
    }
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
