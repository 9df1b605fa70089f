// One decision of the charge engine: a battery status in the band below the
// limit, helper connected, nothing to send.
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

void BM_ChargeControlDecision(benchmark::State& state) {
    Log::setStderrEnabled(false);
    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform platform{machine, false, main};
    AnsweringLink link;
    XPCClientDependencies deps;
    deps.connector = std::shared_ptr<HelperConnector>(std::shared_ptr<HelperConnector>{}, &link);
    auto xpc = std::make_shared<XPCClient>(main, std::move(deps));
    BatteryServiceHooks batteryHooks;
    batteryHooks.queueExecutor = &main;
    auto battery = std::make_shared<BatteryService>(
        main, platform, nullptr, std::make_shared<SettingsManager>(nullptr, nullptr, nullptr), batteryHooks);
    AppleBatteryGaugingMonitor gauging(main, nullptr);
    ChargeServiceHooks hooks;
    hooks.systemInfo = &platform.systemInfo();
    hooks.gauging = &gauging;
    ChargeService engine(main, battery, xpc, hooks);
    main.runUntilIdle();
    BatteryStatus status = battery->status();
    status.percentage = 79.0;
    status.isPluggedIn = true;
    battery->status = status;
    main.runUntilIdle();
    if (!engine.isControlAvailable()) {
        state.SkipWithError("helper not connected");
        return;
    }
    for (auto _ : state) {
        engine.checkChargeControl();
    }
    main.runUntilIdle();
}
BENCHMARK(BM_ChargeControlDecision);

}  // namespace
