// One instant-power reading as the battery service takes it once a second:
// up to twelve user-client calls to the simulated Mac's SMC on one open
// connection.
#include <benchmark/benchmark.h>

#include "app/model/InstantPowerReader.h"
#include "platform/sim/InProcessIOKit.h"
#include "platform/sim/InProcessSystemInfo.h"
#include "sim/Machine.h"

using namespace kelvara;

static void BM_InstantPowerReadTelemetry(benchmark::State& state) {
    sim::Machine machine;
    platform::sim::InProcessIOKit iokit(machine, false);
    platform::sim::InProcessSystemInfo systemInfo(machine);
    app::InstantPowerReader reader(iokit, systemInfo);
    if (!reader.readTelemetry()) {
        state.SkipWithError("no instant reading");
        return;
    }
    for (auto _ : state) {
        auto reading = reader.readTelemetry();
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(BM_InstantPowerReadTelemetry)->Repetitions(10)->ReportAggregatesOnly(true);
