// One rebuild of the battery-care page without a focus from the services'
// state, as every published battery status asks for: all eleven cards.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/charge/ChargeService.h"
#include "app/charge/SleepService.h"
#include "app/charge/XPCClient.h"
#include "app/model/AppleBatteryGaugingMonitor.h"
#include "app/settings/BatteryCareModel.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessPlatform.h"
#include "sim/Machine.h"
#include "support/MemoryDefaults.h"

namespace {

using namespace kelvara;
using namespace kelvara::app;

class NoHelper final : public HelperConnector {
public:
    std::shared_ptr<HelperConnection> connect(const std::string&) override { return nullptr; }
};

class NoEvents final : public platform::SystemEvents {
public:
    Subscription observe(Executor&, std::function<void(platform::SystemEvent)>) override { return {}; }
};

// Services are built once outside the timed loop, and only `page.state()` is measured. Each
// service is wired to the same `main` executor, so every `runUntilIdle` drains all of their queued
// work at once.
void BM_BatteryCarePageRebuild(benchmark::State& state) {
    // Turns off stderr logging so the services' log lines stay out of the benchmark's output.
    Log::setStderrEnabled(false);
    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform platform{machine, false, main};
    // One in-memory defaults store is shared by the XPC client, the settings, the charge engine's
    // hooks and the sleep service.
    auto defaults = std::make_shared<test_support::MemoryDefaults>();
    XPCClientDependencies deps;
    deps.connector = std::make_shared<NoHelper>();
    deps.defaults = defaults;
    auto xpc = std::make_shared<XPCClient>(main, std::move(deps));
    auto settings = std::make_shared<SettingsManager>(defaults, nullptr, nullptr);
    BatteryServiceHooks batteryHooks;
    // The battery service's queue work goes to the same manual executor, so it runs only when
    // `main` is drained or advanced.
    batteryHooks.queueExecutor = &main;
    auto battery = std::make_shared<BatteryService>(main, platform, nullptr, settings, batteryHooks);
    AppleBatteryGaugingMonitor gauging(main, nullptr);
    ChargeServiceHooks hooks;
    hooks.defaults = defaults;
    hooks.systemInfo = &platform.systemInfo();
    hooks.gauging = &gauging;
    // The engine is held in a `unique_ptr` so the end of the function can release it at a chosen
    // point.
    auto engine = std::make_unique<ChargeService>(main, battery, xpc, hooks);
    NoEvents events;
    SleepService sleep(main, *engine, battery, xpc, defaults, events);
    BatteryStatus status;
    // All three percentage sources get the same value, 72.4, so they agree.
    status.percentage = status.hardwarePercentage = status.macOSPercentage = 72.4;
    status.isPluggedIn = true;
    status.isCharging = true;
    status.power = 18.6;
    status.temperature = 31.2;
    status.timeToFull = 47;
    // Publishes the status, then drains the executor so anything queued by the publication has run
    // before the page is built.
    battery->status = status;
    main.runUntilIdle();
    // Both callbacks answer synchronously: the query reports no value (`nullopt`), and the setter
    // reports failure with an empty message.
    ClamshellSwitch::Link link{[](std::function<void(std::optional<bool>)> done) { done(std::nullopt); },
                               [](bool, std::function<void(bool, std::string)> done) { done(false, ""); }};
    BatteryCareModel page(main, BatteryCareServices{*battery, *engine, *settings, &sleep, nullptr}, std::nullopt,
                          std::move(link), nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.state());
    }
    // Releases the engine and then drains, so any tasks left queued at that point run while `main`
    // and the other services are still alive.
    engine.reset();
    main.runUntilIdle();
}
BENCHMARK(BM_BatteryCarePageRebuild);

}  // namespace
