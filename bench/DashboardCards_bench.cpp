// The dashboard's history cards derive their series and texts again on
// every status publication while the page is shown, and repaint their chart;
// the power-flow card repaints its streak 30 times a second, lifted or not.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/charts/DashboardAreaChart.h"
#include "app/charts/DashboardCardsModel.h"
#include "app/charts/DashboardPowerFlowCard.h"
#include "app/charts/DashboardPalette.h"
#include "base/ManualExecutor.h"
#include "support/OffscreenApplication.h"

namespace {

using namespace kelvara;
using namespace kelvara::app;

// The five series as the history cards take them: level as `LevelSample`, the other four as
// `MetricSample`.
struct Histories {
    std::vector<LevelSample> level;
    std::vector<MetricSample> temperature, watts, capacity, cycles;
};

// Full histories: 1800 samples each, ten seconds apart, ending at now.
Histories full(WallTime now) {
    Histories h;
    // Counting i down makes the vectors oldest-first: i = 1799 gives now − 17990 s and i = 0 gives
    // now.
    for (int i = 1799; i >= 0; --i) {
        const WallTime at = now - std::chrono::seconds(10 * i);
        // Level swings between 40 and 80, temperature between 28 and 34, and watts between 6 and
        // 18. Capacity and cycles stay constant.
        h.level.push_back({at, 60 + 20 * std::sin(i / 90.0)});
        h.temperature.push_back({at, 31 + 3 * std::cos(i / 60.0)});
        h.watts.push_back({at, 12 + 6 * std::sin(i / 30.0)});
        h.capacity.push_back({at, 92.4});
        h.cycles.push_back({at, 313});
    }
    return h;
}

// The histories are built once outside the loop. Each iteration does what the five cards redo per
// publication: it builds the series, the power window and its average, and the header texts.
void BM_FiveHistoryCardModels(benchmark::State& state) {
    const WallTime now = std::chrono::system_clock::now();
    const Histories h = full(now);
    BatteryStatus status;
    status.percentage = 60;
    status.temperature = 31.4;
    status.healthPercentage = 92.4;
    status.cycleCount = 313;
    for (auto _ : state) {
        DashboardChartSeries level(chartSamples(h.level), DashboardChartMetric::percentage, ValueRange{0, 100},
                                   lastDay(now));
        DashboardChartSeries temperature(chartSamples(h.temperature), DashboardChartMetric::temperature, std::nullopt,
                                         lastDay(now));
        // The watts card builds its series from a window of its samples rather than from
        // `chartSamples`. Its average and the average's text both come from that same window.
        const auto window = DashboardPowerWindow::samples(h.watts, 900, now);
        const auto average = DashboardPowerWindow::average(window);
        DashboardChartSeries watts(window, DashboardChartMetric::watts);
        DashboardChartSeries capacity(chartSamples(h.capacity), DashboardChartMetric::capacity);
        DashboardChartSeries cycles(chartSamples(h.cycles), DashboardChartMetric::cycles);
        auto header = levelHeader(status);
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(DashboardPowerWindow::averageText(average));
        benchmark::DoNotOptimize(temperatureHeaderText(status.temperature));
        benchmark::DoNotOptimize(capacityHeaderText(status.healthPercentage));
        benchmark::DoNotOptimize(cycleHeaderText(status.cycleCount));
        // Reading `range()` from every series consumes their construction, so none of it can be
        // optimised away.
        benchmark::DoNotOptimize(level.range());
        benchmark::DoNotOptimize(temperature.range());
        benchmark::DoNotOptimize(watts.range());
        benchmark::DoNotOptimize(capacity.range());
        benchmark::DoNotOptimize(cycles.range());
    }
}
BENCHMARK(BM_FiveHistoryCardModels)->Unit(benchmark::kMicrosecond);

void BM_AreaChartPaint1800Points(benchmark::State& state) {
    // Called before the chart is constructed, as the power-flow benchmark below does too.
    test_support::ensureOffscreenApplication();
    ManualExecutor main;
    DashboardAreaChart chart(main, nullptr, *date::locate_zone("UTC"));
    chart.resize(300, 150);
    std::vector<DashboardChartSample> samples;
    const WallTime now = std::chrono::system_clock::now();
    // Oldest-first again, with a shorter period (i / 40) than the level history above.
    for (int i = 1799; i >= 0; --i) samples.push_back({now - std::chrono::seconds(10 * i), 60 + 20 * std::sin(i / 40.0)});
    chart.setSeries(DashboardChartSeries(samples, DashboardChartMetric::percentage, ValueRange{0, 100}),
                    DashboardPalette::level, 80);
    QImage image(300, 150, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing the image on every iteration makes each render start from a transparent 300×150
        // canvas.
        image.fill(Qt::transparent);
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_AreaChartPaint1800Points)->Unit(benchmark::kMicrosecond);

// One frame of the streak as the application paints it, on a shown power-flow
// card at rest and on one the pointer has lifted (settled).
void BM_PowerFlowCardStreakFrame(benchmark::State& state) {
    test_support::ensureOffscreenApplication();
    ManualExecutor main;
    QWidget window;
    // The window owns the layout, and adding the card reparents it, so destroying the window at
    // scope end frees both.
    auto* layout = new QVBoxLayout(&window);
    auto* card = new DashboardPowerFlowCard(DashboardCardContext{main, nullptr, *date::locate_zone("UTC")});
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(card);
    // The stretch takes the spare height of the 800×460 window below the card.
    layout->addStretch(1);
    window.resize(800, 460);
    BatteryStatus s;
    s.isPluggedIn = true;
    s.isCharging = true;
    s.hasLivePowerTelemetry = true;
    s.adapterInputPower = 60;
    s.systemLoadPower = 33;
    s.batteryChargePower = 27;
    // The 60 W from the adapter splits into 33 W to the system and 27 W to the battery (33 + 27 =
    // 60), with fresh live telemetry.
    card->sync({s, PowerDataFreshness::fresh, false});
    window.show();
    // `state.range(0)` is the "lifted" argument. A value of 1 turns hover on before the settling
    // advance.
    if (state.range(0) != 0) card->setHovering(true);
    main.advance(seconds(2));  // the lift settled, the streak under way
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // Each iteration advances virtual time by one frame of 1/30 s (about 33.3 ms), then
        // processes Qt events so the repaint that frame schedules is part of the timing.
        main.advance(seconds(1.0 / 30));
        QCoreApplication::processEvents();
    }
}
// The benchmark runs twice, once at rest (0) and once lifted (1).
BENCHMARK(BM_PowerFlowCardStreakFrame)->ArgName("lifted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
