// The prepared data of the dashboard's history charts and where they go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "app/charts/DashboardChartLayout.h"
#include "app/charts/DashboardChartSeries.h"

namespace kelvara::app {
namespace {

using M = DashboardChartMetric;

// A fixed wall time 1.7e9 seconds after the epoch, plus s seconds.
WallTime moment(double s) {
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(1.7e9 + s)));
}

// The metric is not used; samples are one second apart from moment(0).
std::vector<DashboardChartSample> values(M, std::initializer_list<double> list) {
    std::vector<DashboardChartSample> out;
    double at = 0;
    for (double v : list) out.push_back({moment(at++), v});
    return out;
}

// What a series keeps, the plain way: usable samples, stably ordered, the last of each time.
std::vector<DashboardChartSample> cleaned(std::vector<DashboardChartSample> input,
                                          std::optional<TimeRange> window = std::nullopt) {
    // Drops every non-finite value and, given a window, every time outside it; samples on the
    // window's ends stay.
    std::erase_if(input, [&](const auto& s) {
        return !std::isfinite(s.value) || (window && (s.at < window->lower || s.at > window->upper));
    });
    // A stable sort keeps samples of equal time in input order, so the last one given comes last.
    std::stable_sort(input.begin(), input.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    std::vector<DashboardChartSample> lastOfEach;
    for (const auto& s : input) {
        // An equal time overwrites the kept sample, so of each time only the last one given
        // survives.
        if (!lastOfEach.empty() && lastOfEach.back().at == s.at) {
            lastOfEach.back() = s;
        } else {
            lastOfEach.push_back(s);
        }
    }
    return lastOfEach;
}

void expectRange(const ValueRange& r, double lower, double upper) {
    EXPECT_NEAR(r.lower, lower, 1e-9);
    EXPECT_NEAR(r.upper, upper, 1e-9);
}

TEST(DashboardChartSeriesTest, DerivedRangesKeepAMarginAndStayAboveZeroButForTemperature) {
    struct Case {
        M metric;
        std::initializer_list<double> values;
        double lower;
        double upper;
    };
    // Where both ends are known the margin is a tenth of the span: 20 and 90 span 70 and gain 7 on
    // each side, and 30 and 35 span 5 and gain 0.5. Every metric but temperature keeps its lower
    // end at 0 or above, as watts of -5 and 10 show.
    const Case cases[] = {
        {M::percentage, {}, 0, 12},     {M::temperature, {}, -0.4, 4.4}, {M::watts, {}, 0, 6},
        {M::capacity, {}, 0, 2.4},      {M::cycles, {}, 0, 4.8},         {M::percentage, {80}, 74, 86},
        {M::percentage, {20, 90}, 13, 97}, {M::temperature, {30, 35}, 29.5, 35.5},
        {M::temperature, {0, 1}, -1.9, 2.9}, {M::watts, {-5, 10}, 0, 18},
    };
    for (const auto& c : cases) {
        // Names a failing case by its metric's text for the expected lower end.
        SCOPED_TRACE(text(c.metric, c.lower));
        DashboardChartSeries series(values(c.metric, c.values), c.metric);
        expectRange(series.range(), c.lower, c.upper);
    }
    DashboardChartSeries power(values(M::watts, {-5, 10}), M::watts);
    // The -5 sample lies below the range's floor of 0 and is drawn on the bottom edge of a plot 50
    // tall.
    EXPECT_DOUBLE_EQ(power.point(0, {0, 0, 100, 50}).y, 50);  // drawn on the bottom edge
    DashboardChartSeries empty({}, M::percentage);
    // An empty series has no time range, no ticks and no nearest sample.
    EXPECT_FALSE(empty.timeRange());
    EXPECT_TRUE(empty.timeTicks().empty());
    EXPECT_FALSE(empty.nearestIndex(0.5));
}

TEST(DashboardChartSeriesTest, AFixedRangeIsUsedOnlyWhenItIsValid) {
    struct Case {
        ValueRange fixed;
        bool used;
    };
    // A fixed range must be finite with its lower end below the upper; equal, reversed, infinite
    // and NaN ends all fall back to the derived 59…71, a tenth of the span of 10 added each side.
    const Case cases[] = {{{0, 100}, true}, {{50, 50}, false}, {{60, 40}, false}, {{0, INFINITY}, false},
                          {{NAN, 100}, false}};
    for (const auto& c : cases) {
        DashboardChartSeries series(values(M::percentage, {60, 70}), M::percentage, c.fixed);
        if (c.used) {
            EXPECT_EQ(series.range(), c.fixed);
        } else {
            expectRange(series.range(), 59, 71);
        }
    }
    // Outside the fixed range: drawn on its edges.
    DashboardChartSeries clamped(values(M::percentage, {120, -20}), M::percentage, ValueRange{0, 100});
    // 120 is drawn on the top edge at y 10 and -20 on the bottom edge at 10 + 50 = 60.
    EXPECT_DOUBLE_EQ(clamped.point(0, {0, 10, 100, 50}).y, 10);
    EXPECT_DOUBLE_EQ(clamped.point(1, {0, 10, 100, 50}).y, 60);
}

TEST(DashboardChartSeriesTest, SamplesAreCleanedOrderedAndOnePerTime) {
    // Of the two samples at moment(1) only the later 20 remains; NaN and infinity are dropped and
    // the rest sorted.
    DashboardChartSeries series({{moment(1), 10}, {moment(0), 5}, {moment(1), 20}, {moment(2), NAN}, {moment(3), INFINITY}}, M::percentage);
    EXPECT_EQ(series.samples(), (std::vector<DashboardChartSample>{{moment(0), 5}, {moment(1), 20}}));

    // Window ends are inclusive and the window is the time range.
    DashboardChartSeries windowed({{moment(0), 1}, {moment(5), 2}, {moment(9), 3}, {moment(10), 4}}, M::percentage, std::nullopt,
                                  TimeRange{moment(0), moment(9)});
    // 0, 5 and 9 fall inside the window with both ends included; 10 is left out.
    EXPECT_EQ(windowed.samples().size(), 3u);
    EXPECT_EQ(windowed.timeRange(), (TimeRange{moment(0), moment(9)}));
    DashboardChartSeries later({{moment(3), 1}}, M::percentage, std::nullopt, TimeRange{moment(0), moment(9)});
    // A single sample inside the window still gets the whole window as its time range.
    EXPECT_EQ(later.timeRange(), (TimeRange{moment(0), moment(9)}));
    DashboardChartSeries none({{moment(20), 1}}, M::percentage, std::nullopt, TimeRange{moment(0), moment(9)});
    EXPECT_TRUE(none.samples().empty());
    // With nothing inside the window the time range is still the window, with no ticks and the
    // empty percentage range 0…12.
    EXPECT_EQ(none.timeRange(), (TimeRange{moment(0), moment(9)}));
    EXPECT_TRUE(none.timeTicks().empty());
    expectRange(none.range(), 0, 12);
    // A window of zero width is ignored.
    DashboardChartSeries zero({{moment(1), 1}, {moment(8), 2}}, M::percentage, std::nullopt, TimeRange{moment(5), moment(5)});
    // Both samples are kept and the time range comes from them.
    EXPECT_EQ(zero.samples().size(), 2u);
    EXPECT_EQ(zero.timeRange(), (TimeRange{moment(1), moment(8)}));
}

TEST(DashboardChartSeriesTest, ALongShuffledHistoryIsOrderedWithTheLastOfEachTimeKept) {
    // Minute samples over two months, before and after 1970, shuffled, every
    // seventh time given twice: the later copy carries value + 1000.
    std::vector<DashboardChartSample> input;
    std::vector<DashboardChartSample> expected;
    for (int i = 0; i < 90000; ++i) {
        // Times run from 45000 minutes before the epoch to 44999 minutes after it.
        const WallTime at = WallTime{} + std::chrono::minutes(i - 45000);
        input.push_back({at, double(i % 97)});
        // Each copy directly follows its original in input, and expected holds the copy's value.
        if (i % 7 == 0) input.push_back({at, double(i % 97) + 1000});
        expected.push_back({at, double(i % 97) + (i % 7 == 0 ? 1000 : 0)});
    }
    // A fixed seed makes the shuffle the same on every run.
    std::mt19937 random(3);
    // A shuffle that keeps each time's copies in input order.
    std::vector<std::size_t> slots(input.size());
    std::iota(slots.begin(), slots.end(), 0);
    std::shuffle(slots.begin(), slots.end(), random);
    std::vector<DashboardChartSample> shuffled(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) shuffled[slots[i]] = input[i];
    // Restore input order among equal times.
    for (std::size_t i = 0; i + 1 < input.size(); ++i) {
        // Copies of one time are neighbours in input and there are at most two, so one swap puts
        // the original back before its copy when the shuffle reversed them.
        if (input[i].at == input[i + 1].at && slots[i] > slots[i + 1]) std::swap(shuffled[slots[i]], shuffled[slots[i + 1]]);
    }
    DashboardChartSeries series(shuffled, M::percentage);
    EXPECT_EQ(series.samples(), expected);
}

TEST(DashboardChartSeriesTest, ABunchedLongHistoryIsOrderedAsAStableSortWould) {
    // Most times within one second, a few years away: nearly every sample
    // shares its place in the span with many others.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> nanos(0, 999'999'999);
    std::vector<DashboardChartSample> input;
    for (int i = 0; i < 60000; ++i) {
        // Every thousandth sample goes 3 × 365 days after the epoch when its index is a multiple
        // of 3000, else 2 × 365 days before; the rest fall within one second after moment(0).
        const WallTime at = i % 1000 == 0 ? WallTime{} + std::chrono::hours(24 * 365 * (i % 3000 == 0 ? 3 : -2))
                                          : moment(0) + std::chrono::nanoseconds(nanos(random) / 1000 * 1000);
        input.push_back({at, double(i)});
    }
    DashboardChartSeries series(input, M::percentage);
    // The expected samples come from the plain stable-sort cleaning above.
    EXPECT_EQ(series.samples(), cleaned(input));
}

TEST(DashboardChartSeriesTest, ALongHistoryIsCleanedAsAShortOneIs) {
    // Minute samples over two months, a tenth of the times given twice, some
    // values unusable; in order and shuffled, with and without a window.
    std::vector<DashboardChartSample> ordered;
    for (int i = 0; i < 90000; ++i) {
        const WallTime at = moment(60.0 * i);
        // Multiples of 50 are NaN, other multiples of 77 minus infinity, and the rest carry i %
        // 97.
        ordered.push_back({at, i % 50 == 0 ? NAN : i % 77 == 0 ? -INFINITY : double(i % 97)});
        // Every tenth minute gets a second sample that wins over the first; where the first is
        // NaN, the copy is all that remains of that time.
        if (i % 10 == 0) ordered.push_back({at, double(i % 89) + 1000});
    }
    auto shuffled = ordered;
    // An unstable shuffle may reorder equal times, so each expected result is cleaned from the
    // input it is compared with.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    // The window runs from minute 1000 to minute 70000, both included.
    const std::optional<TimeRange> windows[] = {std::nullopt, TimeRange{moment(60.0 * 1000), moment(60.0 * 70000)}};
    for (const auto* input : {&ordered, &shuffled}) {
        for (const auto& window : windows) {
            SCOPED_TRACE(testing::Message() << (input == &ordered ? "ordered" : "shuffled") << (window ? ", window" : ""));
            DashboardChartSeries series(*input, M::watts, std::nullopt, window);
            EXPECT_EQ(series.samples(), cleaned(*input, window));
        }
    }
}

TEST(DashboardChartSeriesTest, NearestIndexTicksAndPoints) {
    DashboardChartSeries two({{moment(0), 50}, {moment(10), 60}}, M::percentage);
    struct Case {
        double fraction;
        std::optional<std::size_t> index;
    };
    // The fraction runs along the time span: below 0 and above 1 clamp to the ends, 0.5 falls to
    // the earlier sample and 0.51 to the later, and NaN or infinity give none.
    const Case cases[] = {{-3, 0}, {7, 1}, {0.5, 0}, {0.51, 1}, {NAN, std::nullopt}, {INFINITY, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(two.nearestIndex(c.fraction), c.index) << c.fraction;
    // Two samples give ticks at the start, the middle and the end, the middle at moment(5).
    EXPECT_EQ(two.timeTicks(), (std::vector<TimeTick>{{0, moment(0)}, {0.5, moment(5)}, {1, moment(10)}}));

    DashboardChartSeries one({{moment(4), 80}}, M::percentage);
    // A lone sample is nearest to every fraction and has one tick, in the middle.
    EXPECT_EQ(one.nearestIndex(0.9), 0u);
    EXPECT_EQ(one.timeTicks(), (std::vector<TimeTick>{{0.5, moment(4)}}));
    // Centred: x 10 + 100 / 2 = 60; 80 is the middle of its derived range 74…86, so y is 60 / 2 =
    // 30.
    EXPECT_EQ(one.point(0, {10, 0, 100, 60}), (ChartPoint{60, 30}));  // centred
}

TEST(DashboardChartSeriesTest, MetricTexts) {
    // Percentages show no decimals; temperature, watts and capacity keep one, so 31.46 gives 31.5
    // and 97.46 gives 97.5.
    EXPECT_EQ(text(M::percentage, 80), "80%");
    EXPECT_EQ(text(M::temperature, 31.46), "31.5°C");
    EXPECT_EQ(text(M::cycles, 356), "356 循环");
    EXPECT_EQ(text(M::watts, 12.34), "12.3 W");
    EXPECT_EQ(text(M::capacity, 97.46), "97.5%");
}

TEST(DashboardChartLayoutTest, PlotAndLabelPlacement) {
    // Inspecting keeps room at the left and bottom; compact keeps the full width and 122 of the
    // height.
    EXPECT_EQ(DashboardChartLayout::plotRect(300, 150, true), (ChartRect{58, 14, 234, 106}));
    EXPECT_EQ(DashboardChartLayout::plotRect(300, 150, false), (ChartRect{0, 14, 300, 122}));
    EXPECT_EQ(DashboardChartLayout::plotRect(100, 50, true), (ChartRect{32, 5, 63, 30}));
    // Even a zero size gives a plot of at least 1 by 1.
    const ChartRect tiny = DashboardChartLayout::plotRect(0, 0, true);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);

    const ChartRect plot{58, 14, 234, 106};
    // Traced on the plot from 58 to 292 with a 110-wide label, half-width 55 plus a 10-point gap:
    // at x 100 it sits to the right, centre 100 + 65 = 165; at 250 the right side would end past
    // 292, so it goes left, 250 − 65 = 185; at 60 it is to the right again, at 125.
    EXPECT_DOUBLE_EQ(DashboardChartLayout::labelCenterX(100, 110, plot), 165);
    EXPECT_DOUBLE_EQ(DashboardChartLayout::labelCenterX(250, 110, plot), 185);
    EXPECT_DOUBLE_EQ(DashboardChartLayout::labelCenterX(60, 110, plot), 125);
    // A plot narrower than the label centres it on the plot, wherever the pointer is.
    for (double x : {0.0, 40.0, 80.0}) EXPECT_DOUBLE_EQ(DashboardChartLayout::labelCenterX(x, 110, {0, 0, 80, 50}), 40);
}

}  // namespace
}  // namespace kelvara::app
