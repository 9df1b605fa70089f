#pragma once
// The user's preferences: one published property per setting, each persisted
// under its own key in the application's defaults domain on every
// assignment, changed or not. The store reads the domain once, when built;
// it never observes the domain or another store. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/model/AccentColorChoice.h"
#include "app/model/AppLanguage.h"
#include "app/model/AppearanceMode.h"
#include "app/model/DisplayOffPolicy.h"
#include "app/model/EnergyUsageThreshold.h"
#include "app/model/LowPowerModePolicy.h"
#include "app/model/MagSafeLEDMode.h"
#include "app/model/MenubarSegment.h"
#include "app/model/PopoverWidgetKey.h"
#include "app/model/RightClickBehavior.h"
#include "base/Clock.h"
#include "base/Published.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

class SettingsManager {
public:
    static constexpr const char* kBatteryMenuSuite = "com.apple.menuextra.battery";
    static constexpr const char* kShowPercentKey = "ShowPercent";
    static constexpr const char* kShowPercentDidChange = "com.apple.menuextra.battery.ShowPercentDidChange";

    // defaults: the application's domain; batteryMenuSuite: the system's
    // menu-bar battery domain, null when it cannot be opened; notifications:
    // where the percentage mirror posts, may be null. A null domain gives a
    // store of defaults that persists nothing.
    SettingsManager(std::shared_ptr<platform::UserDefaults> defaults,
                    std::shared_ptr<platform::UserDefaults> batteryMenuSuite,
                    std::shared_ptr<platform::DistributedNotificationCenter> notifications);
    // Over the process-wide domains and notification centre.
    SettingsManager();
    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;

    // The store the application delegate built at launch; held weakly, so it
    // is empty once the delegate lets go (or before it sets one).
    static std::shared_ptr<SettingsManager> appInstance();
    static void setAppInstance(const std::shared_ptr<SettingsManager>& store);
    // A second store over the process-wide defaults, built on first use.
    static std::shared_ptr<SettingsManager> shared();

    // Assigns the reset value of every resettable preference, in a fixed
    // order, each through its normal assignment.
    void resetToDefaults();

    // Mirrors the percentage switch into the system's menu-bar battery
    // domain (when open) and always posts its change notification.
    static void updateSystemBatteryPercentage(bool enabled, platform::UserDefaults* batteryMenuSuite,
                                              platform::DistributedNotificationCenter* notifications);

    // The stored widget order with unknown and repeated entries dropped and
    // the missing widgets appended in their fixed order. Changes nothing.
    std::vector<std::string> normalizedPopoverWidgetOrder() const;
    // Segments listed in menubarItemOrder first, in that order (a repeated
    // id counts at its last place); the rest after, as given.
    std::vector<MenubarSegment> orderedMenubarSegments(std::vector<MenubarSegment> segments) const;

    // Announced before any property changes.
    WillChangeSignal objectWillChange;

    Published<std::int64_t> chargeLimit{80, &objectWillChange};
    Published<bool> autoDischargeEnabled{false, &objectWillChange};
    Published<std::int64_t> dischargeTarget{70, &objectWillChange};
    Published<bool> sailingModeEnabled{false, &objectWillChange};
    Published<std::int64_t> sailingRange{5, &objectWillChange};
    Published<bool> showDockIcon{false, &objectWillChange};
    Published<AppearanceMode> appearance{AppearanceMode::system, &objectWillChange};
    Published<bool> systemMenuBarShowsPercentage{false, &objectWillChange};
    Published<bool> useHardwareBatteryPercentage{true, &objectWillChange};
    Published<bool> reduceTransparency{false, &objectWillChange};
    Published<MagSafeLEDMode> magsafeLEDMode{MagSafeLEDMode::normal, &objectWillChange};
    Published<AppLanguage> appLanguage{AppLanguage::system, &objectWillChange};
    Published<bool> showPercentageInIcon{false, &objectWillChange};
    Published<bool> lowPowerColorEnabled{true, &objectWillChange};
    Published<bool> showMaxCapacity{true, &objectWillChange};
    Published<bool> showMacOSCapacity{false, &objectWillChange};
    Published<bool> showMacOSStatus{false, &objectWillChange};
    Published<bool> showCycleCount{true, &objectWillChange};
    Published<bool> showTemperature{true, &objectWillChange};
    Published<bool> showTimeRemaining{true, &objectWillChange};
    Published<bool> showCurrent{false, &objectWillChange};
    Published<bool> showVoltage{false, &objectWillChange};
    Published<bool> showPower{false, &objectWillChange};
    Published<bool> showSystemLoad{false, &objectWillChange};
    Published<bool> showAdapterInfo{false, &objectWillChange};
    Published<bool> showAdapterCurrent{false, &objectWillChange};
    Published<bool> showAdapterVoltage{false, &objectWillChange};
    Published<bool> showAdapterPower{false, &objectWillChange};
    Published<std::int64_t> menuBarItemSpacing{6, &objectWillChange};
    Published<std::vector<std::string>> menubarItemOrder{{}, &objectWillChange};
    Published<bool> hideMenubarIcon{false, &objectWillChange};
    Published<bool> completelyDisableSleep{false, &objectWillChange};
    Published<bool> showChargeLimitStatus{true, &objectWillChange};
    Published<bool> showSailingStatus{true, &objectWillChange};
    Published<bool> showCalibrationStatus{true, &objectWillChange};
    Published<bool> showSystemCheck{true, &objectWillChange};
    Published<double> menuItemSpacing{6.0, &objectWillChange};
    Published<std::int64_t> updateInterval{5, &objectWillChange};
    Published<RightClickBehavior> rightClickBehavior{RightClickBehavior::openMenu, &objectWillChange};
    Published<EnergyUsageThreshold> appsEnergyThreshold{EnergyUsageThreshold::medium, &objectWillChange};
    Published<bool> showProcessesInHighUsage{false, &objectWillChange};
    Published<bool> showHighUsageInPopover{true, &objectWillChange};
    Published<bool> showSpecsInPopover{true, &objectWillChange};
    Published<bool> showHealthInPopover{false, &objectWillChange};
    Published<bool> showPortsInPopover{false, &objectWillChange};
    Published<bool> showPortsTechnicalDetails{false, &objectWillChange};
    Published<bool> showLevelGraphInPopover{false, &objectWillChange};
    Published<std::string> popoverStylePreset{std::string(), &objectWillChange};
    Published<bool> popoverAnimationEnabled{true, &objectWillChange};
    // Transient: the panel's editing state, never stored.
    Published<bool> popoverEditMode{false, &objectWillChange};
    Published<std::optional<std::string>> draggingPopoverWidget{{}, &objectWillChange};

    Published<bool> popoverShowPowerMode{false, &objectWillChange};
    Published<bool> popoverShowTempGraph{false, &objectWillChange};
    Published<bool> popoverShowWattsGraph{false, &objectWillChange};
    Published<bool> popoverShowCapacityGraph{false, &objectWillChange};
    Published<std::vector<std::string>> popoverWidgetOrder{allKeys(), &objectWillChange};
    Published<bool> autoCatchUpMissedTasks{true, &objectWillChange};
    Published<bool> stopChargingOnAppQuit{true, &objectWillChange};
    Published<bool> stopChargingWhenSleeping{false, &objectWillChange};
    Published<bool> showWindowOnLaunch{false, &objectWillChange};
    Published<bool> lockSettingsWhileSleepDisabled{false, &objectWillChange};
    Published<DisplayOffPolicy> displayOffWhenInactivePolicy{DisplayOffPolicy::mirrorMacOS, &objectWillChange};
    Published<bool> lockScreenWhenClosed{false, &objectWillChange};
    Published<LowPowerModePolicy> lowPowerModePolicy{LowPowerModePolicy::alwaysOff, &objectWillChange};
    Published<LowPowerModePolicy> highPowerModePolicy{LowPowerModePolicy::alwaysOff, &objectWillChange};
    Published<bool> backgroundDashboardRefresh{false, &objectWillChange};
    Published<bool> magsafeIndicateChargeLimit{true, &objectWillChange};
    Published<bool> magsafeBlinkOrangeOnDischarge{true, &objectWillChange};
    Published<bool> acceptBetaUpdates{false, &objectWillChange};
    Published<AccentColorChoice> accentColorChoice{AccentColorChoice::system, &objectWillChange};
    Published<bool> flipDockEnabled{false, &objectWillChange};
    Published<bool> showDesktopPowerGraph{false, &objectWillChange};
    Published<bool> disableSystemOptimisedCharging{false, &objectWillChange};
    Published<bool> flipDockShowsPercentage{true, &objectWillChange};
    Published<double> flipDockPositionOffset{0.0, &objectWillChange};
    Published<bool> flipDockShowOnLaunch{true, &objectWillChange};
    Published<bool> autoLaunch{false, &objectWillChange};
    Published<bool> lowPowerModeEnabled{false, &objectWillChange};
    Published<bool> overheatProtectionEnabled{true, &objectWillChange};
    Published<double> overheatThreshold{38.0, &objectWillChange};
    Published<std::int64_t> backgroundUpdateInterval{5, &objectWillChange};
    Published<bool> automaticallyCheckForUpdates{true, &objectWillChange};
    Published<std::int64_t> updateCheckInterval{86400, &objectWillChange};
    Published<std::optional<WallTime>> lastUpdateCheckDate{{}, &objectWillChange};

private:
    template <class T>
    void bind(Published<T>& property, const char* key, std::type_identity_t<T> fallback);
    void bindWidgetOrder(Published<std::vector<std::string>>& property, const char* key);
    void bindLastUpdateCheckDate();
    void store(const char* key, platform::PropertyValue value);

    std::shared_ptr<platform::UserDefaults> defaults_;
    std::shared_ptr<platform::UserDefaults> batteryMenuSuite_;
    std::shared_ptr<platform::DistributedNotificationCenter> notifications_;
};

}  // namespace kelvara::app
