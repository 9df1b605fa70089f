// One decision of the charge engine with the helper connected and nothing
// to send: plain in the band below the limit, and with sailing, a heat pause
// or a calibration run taking the decision.
#include <benchmark/benchmark.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"
#include "app/model/AppleBatteryGaugingMonitor.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessPlatform.h"
#include "shared/HelperProtocolProxy.h"
#include "sim/Machine.h"
#include "support/MemoryDefaults.h"

namespace {

using namespace kelvara;
using namespace kelvara::app;

// A helper that answers at once: its version, and charging enabled.
class AnsweringLink final : public HelperConnection, public HelperConnector {
public:
    std::shared_ptr<HelperConnection> connect(const std::string&) override {
        return std::shared_ptr<HelperConnection>(std::shared_ptr<HelperConnection>{}, this);
    }
    void setInvalidationHandler(std::function<void()>) override {}
    void setInterruptionHandler(std::function<void()>) override {}
    void resume() override {}
    void invalidate() override {}
    std::shared_ptr<shared::HelperProtocol> remoteObjectProxy(std::function<void(const std::string&)>) override {
        return std::make_shared<shared::HelperProtocolProxy>(
            [](const std::string& selector, nlohmann::json,
               std::function<void(std::optional<nlohmann::json>)> done) {
                if (selector.find("Version") != std::string::npos) {
                    done(nlohmann::json::array({"0.1.62"}));
                } else if (selector.find("ChargingState") != std::string::npos) {
                    done(nlohmann::json::array({true, true, "ok"}));
                } else {
                    done(nlohmann::json::array({true, "ok"}));
                }
            });
    }
};

// The engine over the simulated Mac and the answering helper, with a
// plugged-in battery at a level and temperature.
struct EngineBench {
    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform platform{machine, false, main};
    AnsweringLink link;
    std::shared_ptr<XPCClient> xpc;
    std::shared_ptr<BatteryService> battery;
    std::unique_ptr<AppleBatteryGaugingMonitor> gauging;
    std::unique_ptr<ChargeService> engine;

    EngineBench() {
        Log::setStderrEnabled(false);
        XPCClientDependencies deps;
        deps.connector = std::shared_ptr<HelperConnector>(std::shared_ptr<HelperConnector>{}, &link);
        xpc = std::make_shared<XPCClient>(main, std::move(deps));
        BatteryServiceHooks batteryHooks;
        batteryHooks.queueExecutor = &main;
        battery = std::make_shared<BatteryService>(
            main, platform, nullptr, std::make_shared<SettingsManager>(nullptr, nullptr, nullptr), batteryHooks);
        gauging = std::make_unique<AppleBatteryGaugingMonitor>(main, nullptr);
        ChargeServiceHooks hooks;
        // What the modes store stays in memory, away from any real domain.
        hooks.defaults = std::make_shared<test_support::MemoryDefaults>();
        hooks.systemInfo = &platform.systemInfo();
        hooks.gauging = gauging.get();
        engine = std::make_unique<ChargeService>(main, battery, xpc, hooks);
        main.runUntilIdle();
    }
    ~EngineBench() { main.runUntilIdle(); }

    void publish(double level, double temperature = 30.0) {
        BatteryStatus status = battery->status();
        status.percentage = level;
        status.isPluggedIn = true;
        status.temperature = temperature;
        battery->status = status;
        main.runUntilIdle();
        main.advance(seconds(1.0));
    }

    void measure(benchmark::State& state) {
        if (!engine->isControlAvailable()) {
            state.SkipWithError("helper not connected");
            return;
        }
        for (auto _ : state) {
            engine->checkChargeControl();
        }
    }
};

void BM_ChargeControlDecision(benchmark::State& state) {
    EngineBench bench;
    bench.engine->setOverheatProtection(false);
    bench.publish(79.0);
    bench.measure(state);
}
BENCHMARK(BM_ChargeControlDecision);

// Sailing between its bounds: the step, the bounds and the phase check.
void BM_ChargeControlDecisionSailing(benchmark::State& state) {
    EngineBench bench;
    bench.publish(77.0);
    bench.engine->enableSailingMode();
    bench.publish(77.0);
    if (!bench.engine->isSailingModeEnabled()) state.SkipWithError("sailing not on");
    bench.measure(state);
}
BENCHMARK(BM_ChargeControlDecisionSailing);

// A heat pause in force: the check holds every other decision.
void BM_ChargeControlDecisionHeatPause(benchmark::State& state) {
    EngineBench bench;
    bench.publish(70.0, 40.0);
    if (!bench.engine->isOverheatPaused()) state.SkipWithError("no heat pause");
    bench.measure(state);
}
BENCHMARK(BM_ChargeControlDecisionHeatPause);

// A calibration run charging to full: the phase step and its progress.
void BM_ChargeControlDecisionCalibration(benchmark::State& state) {
    EngineBench bench;
    bench.publish(60.0);
    bench.engine->startCalibration();
    bench.publish(60.0);
    if (!bench.engine->isCalibrating()) state.SkipWithError("calibration not running");
    bench.measure(state);
}
BENCHMARK(BM_ChargeControlDecisionCalibration);

}  // namespace
