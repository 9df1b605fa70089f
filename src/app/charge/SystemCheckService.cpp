/*
 * Runs the three conflict checks on the background queue and publishes their combined result on
 * the main executor, with isChecking true while a check is out. Each performCheck takes a new
 * generation number. A timeout or result that carries an older number is ignored, so only the
 * latest check ends the busy state or sets checkResult. The static check functions turn raw
 * detector output into items and hold no state.
 */
#include "app/charge/SystemCheckService.h"

#include "base/Format.h"

namespace kelvara::app {

SystemCheckService::SystemCheckService(Executor& main, SerialQueue& background, SystemCheckDependencies dependencies)
    : main_(main), background_(background), deps_(std::move(dependencies)) {
    // Empty detectors are replaced by the system ones, so the background work can call both
    // without checking.
    if (!deps_.detectChargeLimit) deps_.detectChargeLimit = [] { return BatterySettingsDetector::detectViaPowerdPlist(); };
    if (!deps_.detectOptimizedCharging) {
        deps_.detectOptimizedCharging = [] { return BatterySettingsDetector::detectOptimizedCharging(); };
    }
    performCheck();
}

std::shared_ptr<platform::Workspace> SystemCheckService::workspace() const {
    return deps_.workspace ? deps_.workspace : platform::Workspace::current();
}

void SystemCheckService::performCheck() {
    // The timeout and the background work both capture this generation; a later call changes
    // checkGeneration_ and so silences both.
    const std::uint64_t generation = ++checkGeneration_;
    isChecking = true;
    // Only one timeout is kept: the previous check's timeout is cancelled before the new one is
    // posted.
    if (timeoutWorkItem_) main_.cancel(*timeoutWorkItem_);
    // After kTimeout (5 s) without a result, the busy flag is cleared but checkResult keeps its
    // previous value. A result that arrives later for this same generation still publishes.
    timeoutWorkItem_ = main_.postAfter(seconds(kTimeout), weakCapture(this, lifetime_, [generation](SystemCheckService& self) {
        if (self.checkGeneration_ != generation) return;
        self.timeoutWorkItem_.reset();
        self.isChecking = false;
    }));
    // Read here, on the main thread, where the engine's state lives.
    const bool owned = nativeLimitOwnershipProvider ? nativeLimitOwnershipProvider() : false;
    // The detectors and the workspace are copied, so the background work dereferences none of the
    // service's members.
    auto detectLimit = deps_.detectChargeLimit;
    auto detectOptimized = deps_.detectOptimizedCharging;
    auto apps = workspace();
    Executor* main = &main_;
    // The weak lifetime is checked before any work and again on the main executor before
    // publishing.
    background_.async([=, alive = lifetime_.weak(), self = this] {
        if (alive.expired()) return;
        SystemCheckResult result;
        result.items.push_back(checkSystemChargeLimit(detectLimit(), owned));
        result.items.push_back(checkOptimizedBatteryCharging(detectOptimized()));
        std::vector<platform::RunningApplication> running;
        if (apps) running = apps->runningApplications();
        result.items.push_back(checkConflictingChargeManagers(running));
        // The check time is the wall clock when the items were gathered, not when they are
        // published.
        result.checkTime = main->clock().wallNow();
        main->post([alive, self, generation, result = std::move(result)] {
            if (alive.expired() || self->checkGeneration_ != generation) return;
            // The result ends this check, so its pending timeout is cancelled.
            if (self->timeoutWorkItem_) self->main_.cancel(*self->timeoutWorkItem_);
            self->timeoutWorkItem_.reset();
            self->checkResult = result;
            self->isChecking = false;
        });
    });
}

SystemCheckItem SystemCheckService::checkSystemChargeLimit(const std::optional<ChargeLimitDetectionResult>& found,
                                                           bool ownedByApp) {
    SystemCheckItem item;
    item.title = "充电上限";
    item.impactDescription = "系统充电上限低于 100% 会与 Kelvara 的充电限制冲突";
    // No detection result means the setting could not be read, and it is shown as uncertain.
    if (!found) {
        item.description = "系统级充电上限设置";
        item.status = SystemCheckStatus::uncertain;
        return item;
    }
    const std::string limit = found->limit ? format("%lld", static_cast<long long>(*found->limit)) : "";
    // A limit owned by this application is never a conflict, whatever the detector reports. For
    // example, limit 80 and owned gives a disabled item that names the 80% takeover.
    if (ownedByApp) {
        item.description = found->limit ? "已由 Kelvara 接管（当前 " + limit + "%）" : "已由 Kelvara 接管";
        item.status = SystemCheckStatus::disabled;
    } else if (found->limit) {
        item.description = "当前系统充电上限 " + limit + "%";
        item.status = found->isEnabled ? SystemCheckStatus::enabled : SystemCheckStatus::disabled;
    } else if (found->isEnabled) {
        item.description = "系统设置了低于 100% 的充电上限";
        item.status = SystemCheckStatus::enabled;
    } else {
        item.description = "充电上限为 100%（无限制）";
        item.status = SystemCheckStatus::disabled;
    }
    return item;
}

SystemCheckItem SystemCheckService::checkOptimizedBatteryCharging(
    const std::optional<OptimizedChargingDetectionResult>& found) {
    SystemCheckItem item;
    item.title = "优化电池充电";
    item.description = "macOS 优化电池充电功能";
    item.impactDescription = "优化电池充电可能延迟充电，影响充电控制准确性";
    // No result is uncertain; otherwise isEnabled picks enabled or disabled.
    item.status = !found ? SystemCheckStatus::uncertain
                         : found->isEnabled ? SystemCheckStatus::enabled : SystemCheckStatus::disabled;
    return item;
}

SystemCheckItem SystemCheckService::checkConflictingChargeManagers(
    const std::vector<platform::RunningApplication>& running) {
    SystemCheckItem item;
    item.title = "其他充电管理工具";
    bool found = false;
    // Any running application whose bundle identifier equals kStavioBundleIdentifier marks the
    // item enabled.
    for (const auto& app : running) found = found || app.bundleIdentifier == kStavioBundleIdentifier;
    if (found) {
        item.description = "检测到 Stavio 等充电管理工具正在运行";
        item.status = SystemCheckStatus::enabled;
        item.impactDescription = "它们会持续改写系统充电上限（含航海余量浮动），与本应用的限额互相冲突";
        // summaryText makes this the banner text when it is the only warning.
        item.summaryText = "检测到其他充电管理工具正在运行，可能与本应用争抢充电控制";
    } else {
        item.description = "未检测到冲突的充电管理工具";
        item.status = SystemCheckStatus::disabled;
        item.impactDescription = "它们会持续改写系统充电上限，与本应用的限额互相冲突";
    }
    return item;
}

void SystemCheckService::openSystemBatterySettings() {
    // Without a workspace nothing opens and nothing is reported.
    if (auto apps = workspace()) apps->openURL(kBatterySettingsURL);
}

}  // namespace kelvara::app
