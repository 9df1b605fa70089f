#include "app/charts/DashboardChartSeries.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace kelvara::app {

namespace {

double secondsSinceEpoch(WallTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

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

std::int64_t ticks(const DashboardChartSample& s) { return s.at.time_since_epoch().count(); }

// Copies samples ordered by time to out, keeping of each run of equal times
// the last one; returns the end of what it wrote. out may be from, or before it.
DashboardChartSample* keepLastOfEachTime(const DashboardChartSample* from, const DashboardChartSample* to,
                                         DashboardChartSample* out) {
    if (from == to) return out;
    *out = *from;
    for (auto it = from + 1; it != to; ++it) {
        // Without a branch: repeated times come in no pattern a predictor learns.
        const bool repeat = it->at == (it - 1)->at;
        out += repeat ? 0 : 1;
        *out = *it;
    }
    return out + 1;
}

// What one read of the input tells: how many samples are kept, whether they
// already come in order, and the earliest and latest of their times.
struct InputShape {
    std::size_t kept = 0;
    bool ordered = true;
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    std::int64_t latest = std::numeric_limits<std::int64_t>::min();
};

template <typename Keep>
InputShape shapeOf(const std::vector<DashboardChartSample>& samples, const Keep& keep) {
    InputShape shape;
    std::int64_t previous = std::numeric_limits<std::int64_t>::min();
    for (const auto& s : samples) {
        if (!keep(s)) continue;
        const std::int64_t at = ticks(s);
        shape.ordered = shape.ordered && at >= previous;
        previous = at;
        shape.earliest = std::min(shape.earliest, at);
        shape.latest = std::max(shape.latest, at);
        ++shape.kept;
    }
    return shape;
}

// How far ahead of a write its cache line is fetched: with hundreds of
// buckets filling at once, no prefetcher follows the writes.
constexpr std::size_t writeAhead = 16;

// Scratch for ordering a long history, kept between builds: on a year of
// samples, first touching fresh memory costs about as much as the ordering.
// Room past the end lets the last writes fetch ahead too.
std::vector<DashboardChartSample>& orderingScratch(std::size_t size) {
    thread_local std::vector<DashboardChartSample> scratch;
    if (scratch.size() < size + writeAhead) scratch.resize(size + writeAhead);
    return scratch;
}

// Orders the kept samples of a long shuffled history by time, keeping the
// input order among equal times, and keeps the last of each time; returns how
// many remain at the front of samples. Each sample's slot is its time's offset
// from the earliest, cut to about as many bits as the count of samples needs,
// so a later time never has an earlier slot. One pass spreads the samples by
// the slot's high bits into buckets small enough for the caches; each bucket
// is spread back by the low bits, and then only samples sharing a slot can be
// out of order.
template <typename Keep>
std::size_t orderLongHistory(std::vector<DashboardChartSample>& samples, const Keep& keep, const InputShape& shape) {
    constexpr int lowBits = 11;
    const auto earliest = static_cast<std::uint64_t>(shape.earliest);
    const std::uint64_t span = static_cast<std::uint64_t>(shape.latest) - earliest;
    const int bits = std::max(lowBits, int(std::bit_width(shape.kept - 1)));
    const int shift = std::max(0, int(std::bit_width(span)) - bits);
    auto slot = [earliest, shift](const DashboardChartSample& s) {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(ticks(s)) - earliest) >> shift);
    };
    const std::size_t buckets = std::size_t{1} << (bits - lowBits);
    std::vector<std::uint32_t> start(buckets + 1, 0);
    for (const auto& s : samples) {
        if (keep(s)) ++start[(slot(s) >> lowBits) + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    auto& scratch = orderingScratch(shape.kept);
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (const auto& s : samples) {
            if (!keep(s)) continue;
            const std::uint32_t at = next[slot(s) >> lowBits]++;
            __builtin_prefetch(scratch.data() + at + writeAhead, 1);
            scratch[at] = s;
        }
    }
    constexpr std::size_t lowMask = (std::size_t{1} << lowBits) - 1;
    std::vector<std::uint32_t> low(lowMask + 1);
    DashboardChartSample* const front = samples.data();
    DashboardChartSample* kept = front;
    for (std::size_t b = 0; b < buckets; ++b) {
        const DashboardChartSample* const from = scratch.data() + start[b];
        const DashboardChartSample* const to = scratch.data() + start[b + 1];
        if (from == to) continue;
        DashboardChartSample* const bucket = front + start[b];
        DashboardChartSample* const bucketEnd = front + start[b + 1];
        std::fill(low.begin(), low.end(), 0);
        for (auto it = from; it != to; ++it) {
            ++low[slot(*it) & lowMask];
            // The spread below writes all over the bucket; fetching its lines in order first is cheaper.
            if ((it - from) % 4 == 0) __builtin_prefetch(bucket + (it - from), 1);
        }
        std::uint32_t sum = 0;
        std::uint32_t largestSlot = 0;
        for (auto& count : low) {
            largestSlot = std::max(largestSlot, count);
            sum += std::exchange(count, sum);
        }
        for (auto it = from; it != to; ++it) bucket[low[slot(*it) & lowMask]++] = *it;
        if (largestSlot > 32) {
            // Times bunched in a small part of the span.
            std::stable_sort(bucket, bucketEnd, [](const auto& a, const auto& b) { return a.at < b.at; });
        } else {
            // Samples of a later slot are never earlier, so no sample moves past its slot's neighbours.
            for (auto it = bucket + 1; it < bucketEnd; ++it) {
                if (!(it->at < (it - 1)->at)) continue;
                const DashboardChartSample s = *it;
                auto hole = it;
                for (; hole != bucket && s.at < (hole - 1)->at; --hole) *hole = *(hole - 1);
                *hole = s;
            }
        }
        // Equal times share a slot, so a run of them never crosses buckets.
        kept = keepLastOfEachTime(bucket, bucketEnd, kept);
    }
    return static_cast<std::size_t>(kept - front);
}

}  // namespace

DashboardChartSeries::DashboardChartSeries(std::vector<DashboardChartSample> input, DashboardChartMetric metric,
                                           std::optional<ValueRange> fixedRange, std::optional<TimeRange> timeRange)
    : metric_(metric) {
    if (timeRange && !(timeRange->lower < timeRange->upper)) timeRange.reset();
    auto keep = [&](const DashboardChartSample& s) {
        return std::isfinite(s.value) && !(timeRange && (s.at < timeRange->lower || s.at > timeRange->upper));
    };
    // A history usually arrives in order; below this size counting tables cost more than sorting.
    const InputShape shape = shapeOf(input, keep);
    if (shape.ordered || shape.kept < 20000) {
        if (shape.kept < input.size()) std::erase_if(input, [&](const auto& s) { return !keep(s); });
        // Stable: of samples sharing a time, input order is kept, so the last one is kept below.
        if (!shape.ordered) {
            std::stable_sort(input.begin(), input.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
        }
        DashboardChartSample* const first = input.data();
        input.resize(static_cast<std::size_t>(keepLastOfEachTime(first, first + input.size(), first) - first));
    } else {
        input.resize(orderLongHistory(input, keep, shape));
    }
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
    const double start = secondsSinceEpoch(timeRange_->lower);
    const double target = start + (secondsSinceEpoch(timeRange_->upper) - start) * fraction;
    std::size_t low = 0;
    std::size_t high = samples_.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (target > secondsSinceEpoch(samples_[middle].at)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == 0) return 0;
    if (low >= samples_.size()) return samples_.size() - 1;
    const double later = secondsSinceEpoch(samples_[low].at) - target;
    const double earlier = target - secondsSinceEpoch(samples_[low - 1].at);
    return later < earlier ? low : low - 1;
}

ChartPoint DashboardChartSeries::point(std::size_t index, const ChartRect& plot) const {
    const auto& sample = samples_[index];
    double xFraction = 0.5;
    if (timeRange_ && timeRange_->lower < timeRange_->upper) {
        const double lower = secondsSinceEpoch(timeRange_->lower);
        xFraction = std::clamp((secondsSinceEpoch(sample.at) - lower) / (secondsSinceEpoch(timeRange_->upper) - lower), 0.0, 1.0);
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
