#pragma once
// The application delegate over an in-process simulated Mac in virtual
// time, with a helper link that never connects (unless a test gives its
// own) and windows that record what they are asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/charge/HelperConnection.h"
#include "app/entry/AppDelegate.h"
#include "app/shell/DesktopPowerGraphController.h"
#include "app/shell/FlipDockController.h"
#include "app/shell/OnboardingWindowController.h"
#include "base/ManualExecutor.h"
#include "platform/DarwinNotifications.h"
#include "platform/sim/InProcessApplicationEvents.h"
#include "platform/sim/InProcessDarwinNotifications.h"
#include "platform/sim/InProcessMainAppService.h"
#include "platform/sim/InProcessPlatform.h"
#include "shared/HelperIdentity.h"
#include "shared/NativeChargeLimitController.h"
#include "sim/Machine.h"
#include "support/MemoryDefaults.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app::testing {

using test_support::MemoryDefaults;

class NoHelper final : public HelperConnector {
public:
    std::shared_ptr<HelperConnection> connect(const std::string&) override { return nullptr; }
};

class NoSignatures final : public platform::CodeSigning {
public:
    std::optional<platform::CodeIdentity> identityOfProcess(std::int32_t) override { return std::nullopt; }
};

class RecordingInterface final : public AppInterface {
public:
    void buildStatusItem(AppDelegate&) override { calls.push_back("buildStatusItem"); }
    void buildSettingsWindow(AppDelegate&) override { calls.push_back("buildSettingsWindow"); }
    void bringSettingsWindowForward() override {
        calls.push_back("bringForward");
        settingsVisible = true;
    }
    bool isSettingsWindowVisible() const override { return settingsVisible; }
    bool isPanelVisible() const override { return panelVisible; }

    // The real onboarding window, flip dock and graph, offscreen, once a
    // test sets main.
    OnboardingWindowController* buildOnboardingWindow(AppDelegate& delegate) override {
        if (!main) return nullptr;
        test_support::ensureOffscreenApplication();
        onboarding = std::make_unique<OnboardingWindowController>(*main, delegate.onboardingManager(), delegate.settings());
        return onboarding.get();
    }
    FlipDockController* buildFlipDock(AppDelegate&) override {
        if (!main) return nullptr;
        flipDock = std::make_unique<FlipDockController>(*main, [] { return std::optional<ui::Rect>(ui::Rect{0, 25, 1512, 920}); });
        return flipDock.get();
    }
    DesktopPowerGraphController* buildDesktopPowerGraph(AppDelegate&) override {
        if (!main) return nullptr;
        graph = std::make_unique<DesktopPowerGraphController>(graphDefaults);
        return graph.get();
    }

    std::vector<std::string> calls;
    bool settingsVisible = false;
    bool panelVisible = false;
    Executor* main = nullptr;
    std::shared_ptr<MemoryDefaults> graphDefaults = std::make_shared<MemoryDefaults>();
    std::unique_ptr<OnboardingWindowController> onboarding;
    std::unique_ptr<FlipDockController> flipDock;
    std::unique_ptr<DesktopPowerGraphController> graph;
};

class EntryTest : public ::testing::Test {
protected:
    explicit EntryTest(sim::MachineProfile profile = sim::MachineProfile::appleSiliconSequoia())
        : machine(std::move(profile)) {
        platform::DarwinNotifications::setDefaultCenter(std::make_shared<platform::sim::InProcessDarwinNotifications>());
    }

    // The process-wide link must not outlive this test's executor.
    ~EntryTest() override { XPCClient::setShared(nullptr); }

    // Preferences set before launch, then the launch itself.
    std::unique_ptr<AppDelegate> launch(std::map<std::string, bool> preferences = {}, bool withInterface = true) {
        return launchWith(withInterface ? &ui : nullptr, std::move(preferences));
    }

    std::unique_ptr<AppDelegate> launchWith(AppInterface* interface, std::map<std::string, bool> preferences = {}) {
        // Onboarding is behind us unless a test says otherwise.
        preferences.try_emplace(OnboardingManager::kCompletedKey, true);
        for (auto& [key, value] : preferences) defaults->set(key, platform::PropertyValue::boolean(value));
        AppDelegate::Options options;
        OnboardingHooks onboardingHooks;
        onboardingHooks.systemChargeLimitActive = [] { return false; };
        onboardingHooks.optimizedChargingEnabled = [] { return false; };
        onboarding = std::make_shared<OnboardingManager>(defaults, std::move(onboardingHooks));
        options.onboarding = onboarding;
        // No feed: a check ends at once, and nothing reaches the network.
        options.updateFeedSite = "";
        options.updateEnvironment.defaults = defaults;
        LaunchAtLoginDependencies login;
        login.mainApp = &mainApp;
        options.launchAtLogin = login;
        options.interface = interface;
        options.settings = std::make_shared<SettingsManager>(defaults, nullptr, nullptr);
        XPCClientDependencies link;
        link.connector = helperConnector;
        link.defaults = defaults;
        options.xpcClient = std::make_shared<XPCClient>(main, std::move(link));
        options.schedulerHooks.timeZone = timeZone;
        options.chargeHooks.defaults = defaults;
        options.chargeHooks.nativeLimit = nativeLimit;
        options.historyFile = historyFile;
        options.quitHandBackBound = quitHandBackBound;
        auto delegate = std::make_unique<AppDelegate>(main, simulated, signatures, &events, std::move(options));
        delegate->applicationDidFinishLaunching();
        return delegate;
    }

    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform simulated{machine, false, main};
    platform::sim::InProcessMainAppService mainApp{machine, shared::kAppIdentifier};
    NoSignatures signatures;
    platform::sim::InProcessApplicationEvents events;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    RecordingInterface ui;
    std::shared_ptr<OnboardingManager> onboarding;
    // Empty: the histories stay in memory.
    std::filesystem::path historyFile;
    std::shared_ptr<HelperConnector> helperConnector = std::make_shared<NoHelper>();
    Duration quitHandBackBound = kQuitHandBackBound;
    // The Mac's zone as the scheduler asks it; none: the system's.
    std::function<const date::time_zone&()> timeZone;
    // The system's own limit as the engine reaches it; null: the process-wide one.
    std::shared_ptr<shared::NativeChargeLimitController> nativeLimit;
};

// How many times the recorded calls hold NAME.
inline long countOf(const std::vector<std::string>& calls, const std::string& name) {
    return std::count(calls.begin(), calls.end(), name);
}

}  // namespace kelvara::app::testing
