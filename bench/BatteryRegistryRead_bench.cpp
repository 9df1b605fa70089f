// One refresh's worth of work on the battery queue and the main thread: read
// the battery's registry entry from the simulated Mac, derive the snapshot
// and compare it with the published one.
#include <benchmark/benchmark.h>

#include "app/model/BatteryRegistryReader.h"
#include "base/Clock.h"
#include "platform/sim/InProcessIOKit.h"
#include "sim/Machine.h"

using namespace kelvara;

static void BM_RegistryReadAndDiff(benchmark::State& state) {
    sim::Machine machine;
    platform::sim::InProcessIOKit iokit(machine, false);
    auto published = app::BatteryRegistryReader::readFromIOKit(iokit, true, std::chrono::system_clock::now());
    if (!published) {
        state.SkipWithError("no battery entry");
        return;
    }
    for (auto _ : state) {
        auto snapshot = app::BatteryRegistryReader::readFromIOKit(iokit, true, std::chrono::system_clock::now());
        snapshot->power = static_cast<double>(snapshot->amperage) * snapshot->voltage / 1000.0;
        bool different = published->isDifferent(*snapshot);
        benchmark::DoNotOptimize(different);
    }
}
BENCHMARK(BM_RegistryReadAndDiff)->Repetitions(10)->ReportAggregatesOnly(true);

static void BM_SnapshotDiff(benchmark::State& state) {
    app::BatteryStatus a;
    a.typeCPorts.resize(3);
    a.powerChannels.resize(12);
    app::BatteryStatus b = a;
    for (auto _ : state) {
        bool different = a.isDifferent(b);
        benchmark::DoNotOptimize(different);
    }
}
BENCHMARK(BM_SnapshotDiff)->Repetitions(10)->ReportAggregatesOnly(true);
