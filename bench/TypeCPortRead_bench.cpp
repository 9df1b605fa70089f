// One read of the ports on the simulated Mac's default tree (the adapter on
// the MagSafe inlet, three empty USB-C ports): the walk the battery queue
// makes at most every 5 s.
#include <benchmark/benchmark.h>

#include "app/model/TypeCPortService.h"
#include "platform/sim/InProcessIOKit.h"
#include "sim/Machine.h"

using namespace kelvara;

static void BM_ReadPorts(benchmark::State& state) {
    sim::Machine machine;
    platform::sim::InProcessIOKit iokit(machine, false);
    app::TypeCPortService service(iokit);
    if (service.readPorts().size() != 4) {
        state.SkipWithError("expected four ports");
        return;
    }
    for (auto _ : state) {
        auto ports = service.readPorts();
        benchmark::DoNotOptimize(ports);
    }
}
BENCHMARK(BM_ReadPorts)->Repetitions(10)->ReportAggregatesOnly(true);
