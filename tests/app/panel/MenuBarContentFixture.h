/*
 * Test fixture that builds the panel content's services on top of the charge engine test. It
 * supplies the engine, battery and XPC objects from that test and adds its own settings,
 * system-check value, native-control flag, widget region registry and high-power service. Every
 * host callback appends a fixed label to `calls`, so a test can check which callbacks ran and in
 * what order. Tests call `start` from the base first, then `services` to build a model or view.
 */
#pragma once
// The panel content over the charge engine on the simulated Mac, with a
// preferences store of its own and recorders for what the content calls.
#include <memory>
#include <string>
#include <vector>

#include "app/charge/ChargeServiceFixture.h"
#include "app/energy/HighPowerAppService.h"
#include "app/model/SettingsManager.h"
#include "app/panel/MenuBarContentServices.h"
#include "app/panel/PopoverWidgetRegionRegistry.h"

namespace kelvara::app::testing {

struct MenuBarContentTest : ChargeEngineTest {
    // Each test gets its own settings store, so switches and widget order set in one test never
    // reach another.
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(nullptr, nullptr, nullptr);
    Published<std::optional<BannerCheckResult>> systemCheck{std::nullopt};
    // Read through the `nativeControlReady` closure at call time, so a test can flip it after the
    // model exists.
    bool nativeReady = false;
    PopoverWidgetRegionRegistry regions;
    // Built from the fixture's own `main` and `settings`, so its published top apps reach any
    // content made from `services()`.
    std::unique_ptr<HighPowerAppService> highPower = std::make_unique<HighPowerAppService>(main, settings);
    std::vector<std::string> calls;

    // Borrows raw pointers and captures `this`, so the fixture must outlive whatever is built from
    // the result.
    MenuBarContentServices services(double maximumHeight = 1200) {
        MenuBarContentServices s;
        s.main = &main;
        s.settings = settings.get();
        s.battery = battery.get();
        s.charge = engine.get();
        s.xpc = xpc.get();
        s.systemCheck = &systemCheck;
        s.regions = &regions;
        s.highPowerAppService = highPower.get();
        s.nativeControlReady = [this] { return nativeReady; };
        s.openSystemBatterySettings = [this] { calls.push_back("battery settings"); };
        s.helperInstallSuccess = [this] { calls.push_back("install notice"); };
        s.onOpenSettings = [this] { calls.push_back("open settings"); };
        s.onContentSizeChange = [this] { calls.push_back("size"); };
        s.maximumHeight = maximumHeight;
        return s;
    }

    // Switches every known key off first, so only the keys passed end up enabled, whatever the
    // defaults were.
    void showOnly(std::vector<PopoverWidgetKey> keys) {
        for (const auto& raw : allKeys()) setEnabled(*fromRawText<PopoverWidgetKey>(raw), false, *settings);
        for (auto k : keys) setEnabled(k, true, *settings);
    }
};

}  // namespace kelvara::app::testing
