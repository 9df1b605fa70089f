#pragma once
// Looks for what fights the application's charge control: a limit set in
// the system's own battery settings, optimised battery charging, and
// another charge manager running. The checks run off the main thread; one
// result is published on it. A newer check supersedes a running one.
//
// Main thread. Whether the system limit is the application's own is read
// there when a check starts and handed to the background work, which never
// touches the engine.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/charge/SystemCheckResult.h"
#include "app/model/BatterySettingsDetector.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/SerialQueue.h"
#include "platform/Workspace.h"

#ifndef KELVARA_STAVIO_BUNDLE_IDENTIFIER
#define KELVARA_STAVIO_BUNDLE_IDENTIFIER "com.stavio.Stavio"
#endif

namespace kelvara::app {

struct SystemCheckDependencies {
    // Null: the detectors of the system's charge policy.
    std::function<std::optional<ChargeLimitDetectionResult>()> detectChargeLimit;
    std::function<std::optional<OptimizedChargingDetectionResult>()> detectOptimizedCharging;
    // Null: the shared workspace.
    std::shared_ptr<platform::Workspace> workspace;
};

class SystemCheckService {
public:
    static constexpr double kTimeout = 5.0;
    static constexpr const char* kStavioBundleIdentifier = KELVARA_STAVIO_BUNDLE_IDENTIFIER;
    static constexpr const char* kBatterySettingsURL =
        "x-apple.systempreferences:com.apple.Battery-Settings.extension";

    // Starts the first check. background: where the checks run.
    SystemCheckService(Executor& main, SerialQueue& background, SystemCheckDependencies dependencies = {});
    SystemCheckService(const SystemCheckService&) = delete;
    SystemCheckService& operator=(const SystemCheckService&) = delete;

    Published<std::optional<SystemCheckResult>> checkResult{std::nullopt};
    Published<bool> isChecking{false};
    // True when the system limit found is this application's own.
    std::function<bool()> nativeLimitOwnershipProvider;

    void performCheck();
    void openSystemBatterySettings();

    static SystemCheckItem checkSystemChargeLimit(const std::optional<ChargeLimitDetectionResult>& found,
                                                  bool ownedByApp);
    static SystemCheckItem checkOptimizedBatteryCharging(const std::optional<OptimizedChargingDetectionResult>& found);
    static SystemCheckItem checkConflictingChargeManagers(const std::vector<platform::RunningApplication>& running);

private:
    std::shared_ptr<platform::Workspace> workspace() const;

    Executor& main_;
    SerialQueue& background_;
    SystemCheckDependencies deps_;
    std::uint64_t checkGeneration_ = 0;
    std::optional<TaskId> timeoutWorkItem_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
