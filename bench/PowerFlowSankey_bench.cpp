// The power-flow diagram in joint supply with four outputs: one model pass
// per status (components, forks, output layout, texts), a frame of the
// moving highlight, a figure change without a change of layout, and a full
// repaint with the layers rebuilt.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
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

// The view shown on the offscreen platform, settled, its layers cached.
struct ShownDiagram {
    ManualExecutor main;
    PowerFlowSankeyView view{main};
    ShownDiagram() {
        view.resize(400 + 2 * int(PowerFlowSankeyView::kPadding), view.sizeHint().height());
        view.setDisplay(jointSupply());
        view.show();
        main.advance(seconds(1.2));  // the streak in the middle of its pass
        QCoreApplication::processEvents();
    }
};

// One frame of the moving highlight as the application paints it: the
// streak's columns only, over the cached layers.
void BM_PowerFlowSweepFrame(benchmark::State& state) {
    test_support::ensureOffscreenApplication();
    ShownDiagram d;
    for (auto _ : state) {
        d.main.advance(seconds(1.0 / 30));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PowerFlowSweepFrame)->Unit(benchmark::kMicrosecond);

// A figure that changes one label and moves no edge visibly: that label
// is painted again, in the layer and on screen.
void BM_PowerFlowFigureChange(benchmark::State& state) {
    test_support::ensureOffscreenApplication();
    ShownDiagram d;
    auto a = jointSupply();
    auto b = a;
    b.status.usbPower += 0.05;
    bool flip = false;
    for (auto _ : state) {
        d.view.setDisplay((flip = !flip) ? b : a);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PowerFlowFigureChange)->Unit(benchmark::kMicrosecond);

// The whole diagram with its layers rebuilt, as after a change of layout,
// at 400 × 188 into an image.
void BM_PowerFlowFullRepaint(benchmark::State& state) {
    test_support::ensureOffscreenApplication();
    ShownDiagram d;
    QImage image(d.view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QEvent dropLayers(QEvent::PaletteChange);
        QCoreApplication::sendEvent(&d.view, &dropLayers);
        image.fill(Qt::transparent);
        d.view.render(&image);
    }
}
BENCHMARK(BM_PowerFlowFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
