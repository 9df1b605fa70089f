// The energy analysis's recurring work: one per-application sample (over 500
// and 5,000 processes in process) and one processor-time estimate over 500
// processes, and one measured IOReport snapshot of about 80 channels; in
// process and through kelvara-simd.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>

#include "app/energy/EnergyBreakdownReader.h"
#include "app/energy/HighPowerAppService.h"
#include "app/energy/IOReportEnergyReader.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessIOReport.h"
#include "platform/sim/InProcessProcessInfo.h"
#include "platform/sim/InProcessWorkspace.h"
#include "platform/sim/RemoteIOReport.h"
#include "platform/sim/RemoteLink.h"
#include "platform/sim/RemoteProcessInfo.h"
#include "sim/Machine.h"
#include "sim/SimdTestDaemon.h"

using namespace kelvara;

namespace {

// The default process count, used by `fill` and by the daemon benchmark.
constexpr int kProcesses = 500;

// Tops the machine's process list up to `processes` entries, adding only from the current size
// onward. Every third index gets an application path with one of 40 names: i = 3 gives App3, and i
// = 42 gives App2. The others get a unique daemon path.
void fill(sim::Machine& machine, int processes = kProcesses) {
    // Because it counts what is already there, a second call with the same count adds nothing.
    const int have = static_cast<int>(machine.processes().list().size());
    for (int i = have; i < processes; ++i) {
        const std::string path = i % 3 == 0 ? "/Applications/App" + std::to_string(i % 40) + ".app/Contents/MacOS/App"
                                            : "/usr/libexec/daemon" + std::to_string(i);
        machine.processes().add(path, "", 0.5 + (i % 9), 1 + (i % 5), 0);
    }
}

// Samples back to back: the baseline stays fresh, so each refresh samples.
// setup moves the machine once before the first sample, advance before each
// timed one (outside the timing).
void sampleLoop(benchmark::State& state, platform::ProcessInfo& processes, const std::function<void()>& setup,
                const std::function<void()>& advance) {
    // Every call builds its own executor, settings and service, so repetitions share no state.
    ManualExecutor main;
    auto settings = std::make_shared<app::SettingsManager>(nullptr, nullptr, nullptr);
    settings->appsEnergyThreshold = app::EnergyUsageThreshold::low;
    app::HighPowerAppServiceDependencies deps;
    deps.processes = &processes;
    deps.queueExecutor = &main;
    app::HighPowerAppService service(main, settings, deps);
    service.refreshOnce();  // the baseline, and the first sample 2 s later
    main.runUntilIdle();
    // `setup` runs between the baseline and the first sample, so the processes have moved by the
    // time that sample is taken.
    setup();
    // Advancing 2.1 s passes the 2 s delay, so the first sample has run before `topApps` is
    // checked.
    main.advance(seconds(2.1));
    // An empty list means there is nothing to time, so the run stops with an error instead.
    if (service.topApps().empty()) {
        state.SkipWithError("no applications listed");
        return;
    }
    for (auto _ : state) {
        // Moving the machine is kept outside the timing. Only the refresh and the drain of the
        // work it queues are measured.
        state.PauseTiming();
        advance();
        state.ResumeTiming();
        service.refreshOnce();
        main.runUntilIdle();
    }
}

}  // namespace

// The argument is the number of processes: the cost grows linearly with it.
static void BM_HighPowerSampleInProcess(benchmark::State& state) {
    sim::Machine machine;
    fill(machine, static_cast<int>(state.range(0)));
    platform::sim::InProcessProcessInfo processes(machine);
    // The same 0.5 step serves as both setup and per-iteration advance.
    auto step = [&] { machine.processes().advance(0.5, false); };
    sampleLoop(state, processes, step, step);
}
BENCHMARK(BM_HighPowerSampleInProcess)->Arg(500)->Arg(5000)->Repetitions(10)->ReportAggregatesOnly(true);

static void BM_HighPowerSampleThroughDaemon(benchmark::State& state) {
    sim::testing::SimdTestDaemon daemon({"--speed", "10"});
    if (!daemon.ready()) {
        state.SkipWithError("kelvara-simd did not start");
        return;
    }
    auto link = platform::sim::RemoteLink::create(daemon.root());
    // 487 processes are spawned (500 − 13), and 40 application processes are added below.
    link->request("process.spawn", {{"count", kProcesses - 13}});
    for (int i = 0; i < 40; ++i) {
        link->request("process.add", {{"path", "/Applications/App" + std::to_string(i) + ".app/Contents/MacOS/App"},
                                      {"watts", 2.0},
                                      {"cpu", 3.0}});
    }
    platform::sim::RemoteProcessInfo processes(link);
    // The daemon steps its machine once a real second.
    sampleLoop(state, processes, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }, [] {});
}
BENCHMARK(BM_HighPowerSampleThroughDaemon)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

static void BM_EstimateBreakdownInProcess(benchmark::State& state) {
    sim::Machine machine;
    fill(machine);
    // With the IOReport library marked absent, the breakdown here comes from the process estimate.
    machine.ioreport().setLibraryPresent(false);
    ManualExecutor main;
    platform::sim::InProcessProcessInfo processes(machine);
    platform::sim::InProcessIOReport ioreport(machine);
    auto ioreportReader = std::make_shared<app::IOReportEnergyReader>(main, &ioreport, &main);
    app::EnergyBreakdownReader reader(main, ioreportReader, &processes);
    // The first call primes the reader, and the 1.3 s advance puts time between it and the first
    // timed call.
    reader.currentBreakdown(10);
    main.advance(seconds(1.3));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration moves the processes by 1 and the virtual clock by 1 s, both untimed.
        machine.processes().advance(1, false);
        main.advance(seconds(1));
        state.ResumeTiming();
        auto b = reader.currentBreakdown(10);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_EstimateBreakdownInProcess)->Repetitions(10)->ReportAggregatesOnly(true);

namespace {

// A two-die machine: about 70 channels.
void measuredLoop(benchmark::State& state, platform::IOReport& ioreport, const std::function<void()>& setup,
                  const std::function<void()>& advance) {
    // Probes the reader, drains for its first snapshot, runs `setup`, then waits 1.3 s of virtual
    // time. A reader that is not live afterwards stops the run with an error.
    ManualExecutor main;
    app::IOReportEnergyReader reader(main, &ioreport, &main);
    reader.startProbeIfNeeded();
    main.runUntilIdle();  // the probe's first snapshot
    setup();
    main.advance(seconds(1.3));
    if (reader.availability() != app::IOReportEnergyReader::Availability::live) {
        state.SkipWithError("measurement is not live");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        advance();
        // Reads are spaced 0.6 s of virtual time apart, outside the timing.
        main.advance(seconds(0.6));
        state.ResumeTiming();
        auto power = reader.readPower();
        benchmark::DoNotOptimize(power);
    }
}

}  // namespace

static void BM_MeasuredSnapshotInProcess(benchmark::State& state) {
    sim::Machine machine(sim::MachineProfile::appleSiliconTahoe());
    // Records how many channels the profile's machine has, shown next to the timing.
    state.counters["channels"] = static_cast<double>(machine.ioreport().channels().size());
    platform::sim::InProcessIOReport ioreport(machine);
    // The machine steps by the same 0.6 s that `measuredLoop` advances the reader's clock.
    auto step = [&] { machine.step(seconds(0.6)); };
    measuredLoop(state, ioreport, step, step);
}
BENCHMARK(BM_MeasuredSnapshotInProcess)->Repetitions(10)->ReportAggregatesOnly(true);

static void BM_MeasuredSnapshotThroughDaemon(benchmark::State& state) {
    sim::testing::SimdTestDaemon daemon({"--speed", "10", "--profile", "apple-silicon-26.4"});
    if (!daemon.ready()) {
        state.SkipWithError("kelvara-simd did not start");
        return;
    }
    auto link = platform::sim::RemoteLink::create(daemon.root());
    platform::sim::RemoteIOReport ioreport(link);
    // The daemon steps its machine once a real second; the reader's spacing
    // is virtual.
    measuredLoop(state, ioreport, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }, [] {});
}
// This variant is reported in microseconds over 5 repetitions, unlike the in-process one.
BENCHMARK(BM_MeasuredSnapshotThroughDaemon)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
