#pragma once
// The application delegate over an in-process simulated Mac in virtual
// time, with a helper link that never connects and windows that record
// what they are asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/charge/HelperConnection.h"
#include "app/entry/AppDelegate.h"
#include "base/ManualExecutor.h"
#include "platform/DarwinNotifications.h"
#include "platform/sim/InProcessApplicationEvents.h"
#include "platform/sim/InProcessDarwinNotifications.h"
#include "platform/sim/InProcessPlatform.h"
#include "sim/Machine.h"
#include "support/MemoryDefaults.h"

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

    std::vector<std::string> calls;
    bool settingsVisible = false;
    bool panelVisible = false;
};

class EntryTest : public ::testing::Test {
protected:
    EntryTest() {
        platform::DarwinNotifications::setDefaultCenter(std::make_shared<platform::sim::InProcessDarwinNotifications>());
    }

    // The process-wide link must not outlive this test's executor.
    ~EntryTest() override { XPCClient::setShared(nullptr); }

    // Preferences set before launch, then the launch itself.
    std::unique_ptr<AppDelegate> launch(std::map<std::string, bool> preferences = {}, bool withInterface = true) {
        return launchWith(withInterface ? &ui : nullptr, std::move(preferences));
    }

    std::unique_ptr<AppDelegate> launchWith(AppInterface* interface, std::map<std::string, bool> preferences = {}) {
        for (auto& [key, value] : preferences) defaults->set(key, platform::PropertyValue::boolean(value));
        AppDelegate::Options options;
        options.interface = interface;
        options.settings = std::make_shared<SettingsManager>(defaults, nullptr, nullptr);
        XPCClientDependencies link;
        link.connector = std::make_shared<NoHelper>();
        link.defaults = defaults;
        options.xpcClient = std::make_shared<XPCClient>(main, std::move(link));
        options.chargeHooks.defaults = defaults;
        options.historyFile = historyFile;
        auto delegate = std::make_unique<AppDelegate>(main, simulated, signatures, &events, std::move(options));
        delegate->applicationDidFinishLaunching();
        return delegate;
    }

    ManualExecutor main;
    sim::Machine machine;
    platform::sim::InProcessPlatform simulated{machine, false, main};
    NoSignatures signatures;
    platform::sim::InProcessApplicationEvents events;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    RecordingInterface ui;
    // Empty: the histories stay in memory.
    std::filesystem::path historyFile;
};

}  // namespace kelvara::app::testing
