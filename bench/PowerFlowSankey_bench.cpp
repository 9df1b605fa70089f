// The power-flow diagram in joint supply with four outputs: one model pass
// per status (components, forks, output layout, texts), and one frame of the
// moving highlight, a full repaint at 400 × 188 into an image.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "app/charts/PowerFlowSankeyView.h"
#include "base/ManualExecutor.h"
#include "support/OffscreenApplication.h"

namespace {

using namespace kelvara;
using namespace kelvara::app;

PowerDisplayState jointSupply() {
    BatteryStatus s;
    s.isPluggedIn = true;
    s.isBatterySupplyingSystem = true;
    s.hasLivePowerTelemetry = true;
    s.adapterInputPower = 30;
    s.batteryChargePower = -31.4;
    s.systemLoadPower = 61.4;
    s.hasPowerBreakdown = true;
    s.socPower = 28.3;
    s.hasSoCPower = true;
    s.displayPower = 9.6;
    s.hasDisplayPower = true;
    s.usbPower = 4.1;
    s.hasUSBPower = true;
    s.otherPower = 19.4;
    return {s, PowerDataFreshness::fresh, false};
}

void BM_PowerFlowModelPass(benchmark::State& state) {
    ManualExecutor main;
    PowerFlowSankeyModel model(main);
    model.setDisplay(jointSupply());
    model.appear();
    for (auto _ : state) {
        const auto components = model.components();
        benchmark::DoNotOptimize(components.visibleOutputs().size());
        benchmark::DoNotOptimize(model.jointFork());
        benchmark::DoNotOptimize(model.chargeFork());
        benchmark::DoNotOptimize(model.tailFork());
        benchmark::DoNotOptimize(model.sourceHelp());
        benchmark::DoNotOptimize(model.dataNotice());
    }
}
BENCHMARK(BM_PowerFlowModelPass);

void BM_PowerFlowSweepFrame(benchmark::State& state) {
    test_support::ensureOffscreenApplication();
    ManualExecutor main;
    PowerFlowSankeyView view(main);
    view.resize(400 + 2 * int(PowerFlowSankeyView::kPadding), view.sizeHint().height());
    view.setDisplay(jointSupply());
    view.show();
    main.advance(seconds(1.2));  // the streak in the middle of its pass
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        view.render(&image);
        main.advance(seconds(1.0 / 30));
    }
}
BENCHMARK(BM_PowerFlowSweepFrame)->Unit(benchmark::kMillisecond);

}  // namespace
