// Building a history chart's series runs on every evaluation of its card;
// finding the inspected sample runs on every pointer move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "app/charts/DashboardChartSeries.h"

namespace {

using kelvara::WallTime;
using kelvara::app::DashboardChartMetric;
using kelvara::app::DashboardChartSample;
using kelvara::app::DashboardChartSeries;

// Minute samples, shuffled, with every tenth repeated and every fiftieth not a number.
std::vector<DashboardChartSample> history(std::size_t count) {
    std::vector<DashboardChartSample> samples;
    const WallTime start{};
    for (std::size_t i = 0; i < count; ++i) {
        const WallTime at = start + std::chrono::minutes(i);
        samples.push_back({at, i % 50 == 0 ? NAN : 50 + 30 * std::sin(i / 90.0)});
        if (i % 10 == 0) samples.push_back({at, 42});
    }
    std::shuffle(samples.begin(), samples.end(), std::mt19937(7));
    return samples;
}

void BM_SeriesFromAFullHistory(benchmark::State& state) {
    const auto samples = history(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // A card hands over a vector it has just built; copying it is not the series' work.
        state.PauseTiming();
        auto input = samples;
        state.ResumeTiming();
        DashboardChartSeries series(std::move(input), DashboardChartMetric::percentage);
        benchmark::DoNotOptimize(series.range());
    }
}
BENCHMARK(BM_SeriesFromAFullHistory)->Arg(1800)->Arg(525600)->Unit(benchmark::kMicrosecond);

void BM_NearestIndexOnAYear(benchmark::State& state) {
    const DashboardChartSeries series(history(525600), DashboardChartMetric::percentage);
    double fraction = 0;
    for (auto _ : state) {
        fraction = fraction > 1 ? 0 : fraction + 0.000123;
        benchmark::DoNotOptimize(series.nearestIndex(fraction));
    }
}
BENCHMARK(BM_NearestIndexOnAYear);

}  // namespace
