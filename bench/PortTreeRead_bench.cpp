// One read of the USB-C and MagSafe ports through kelvara-simd, as the
// application makes it with every battery refresh: the look-up brings the
// tree around the ports in one round trip. With a device and a charger
// attached, so the tree has its power sources and transports.
#include <benchmark/benchmark.h>

#include "app/model/TypeCPortService.h"
#include "platform/sim/RemotePlatform.h"
#include "sim/SimdTestDaemon.h"

using namespace kelvara;

static void BM_ReadPortTreeThroughDaemon(benchmark::State& state) {
    sim::testing::SimdTestDaemon daemon({"--speed", "0"});
    if (!daemon.ready() || daemon.tool({"port", "3", "device", "usb3", "--vendor", "0x05AC"}).exitCode != 0 ||
        daemon.tool({"port", "4", "charger", "30"}).exitCode != 0) {
        state.SkipWithError("kelvara-simd did not start");
        return;
    }
    platform::sim::RemotePlatform remote(daemon.root());
    app::TypeCPortService service(remote.iokit());
    if (service.readPorts().size() != 4) {
        state.SkipWithError("expected four ports");
        return;
    }
    for (auto _ : state) {
        auto ports = service.readPorts();
        benchmark::DoNotOptimize(ports);
    }
}
BENCHMARK(BM_ReadPortTreeThroughDaemon)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
