/*
 * Holds the application's published settings and keeps each one in step with a user-defaults
 * store. The constructor binds every property in turn. bind reads the stored object, converts it
 * with the per-type read helpers or falls back to the given default, sets the property, and only
 * then installs a persist callback that encodes later assignments and writes them through store.
 * With no defaults store, properties still take their defaults but nothing reaches that store. The
 * menu-bar percentage setting also writes into a second defaults suite and posts a distributed
 * notification. A weak app-wide instance and a separately made shared instance let other code
 * reach a manager.
 */
#include "app/model/SettingsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "base/Log.h"

namespace kelvara::app {

using platform::PropertyValue;

namespace {

// What a stored object counts as, per stored type. Numbers convert only when
// the value survives exactly; anything else is no value, and the default
// applies.
std::optional<bool> readBool(const PropertyValue& v) {
    if (auto b = v.asBoolean()) return *b;
    // Integers and reals count only when they are exactly 0 or 1. A stored 2 or 0.5 is no value,
    // so the default applies.
    if (auto i = v.asInteger(); i && (*i == 0 || *i == 1)) return *i == 1;
    if (auto d = v.asReal(); d && (*d == 0.0 || *d == 1.0)) return *d == 1.0;
    return std::nullopt;
}

std::optional<std::int64_t> readInt(const PropertyValue& v) {
    if (auto i = v.asInteger()) return *i;
    // A boolean stored where an integer is expected reads as 1 or 0.
    if (auto b = v.asBoolean()) return *b ? 1 : 0;
    if (auto d = v.asReal()) {
        // [-2^63, 2^63): the doubles that fit; NaN and infinities fail too.
        constexpr double kLimit = 9223372036854775808.0;
        // For example, 3.0 reads as 3, while 3.5 or 1e19 gives nothing.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -kLimit && *d < kLimit) {
            return static_cast<std::int64_t>(*d);
        }
    }
    return std::nullopt;
}

std::optional<double> readDouble(const PropertyValue& v) {
    if (auto d = v.asReal()) return *d;
    if (auto b = v.asBoolean()) return *b ? 1.0 : 0.0;
    if (auto i = v.asInteger()) {
        auto d = static_cast<double>(*i);
        // An integer converts only when the double holds it exactly. For example, 2^53 + 1 rounds
        // to 2^53 and compares unequal, so it gives nothing. INT64_MAX rounds up to 2^63 and is
        // refused by the bound before the cast back.
        if (d < 9223372036854775808.0 && static_cast<std::int64_t>(d) == *i) return d;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> readStrings(const PropertyValue& v) {
    const auto* items = v.asArray();
    if (!items) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(items->size());
    for (const auto& item : *items) {
        const auto* s = item.asString();
        // One element that is not a string rejects the whole array rather than dropping just that
        // element.
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

// Dispatches at compile time on the property type. Any other type must satisfy TextEnum and is
// stored as its raw text; text that fromRawText cannot map gives nothing, so the default applies.
template <class T>
std::optional<T> read(const PropertyValue& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return readBool(v);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return readInt(v);
    } else if constexpr (std::is_same_v<T, double>) {
        return readDouble(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (const auto* s = v.asString()) return *s;
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return readStrings(v);
    } else {
        static_assert(TextEnum<T>, "no stored form for this type");
        if (const auto* s = v.asString()) return fromRawText<T>(*s);
        return std::nullopt;
    }
}

// Writes each type in the form its reader tries first, and enums as their raw text.
template <class T>
PropertyValue encode(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return PropertyValue::boolean(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return PropertyValue::integer(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return PropertyValue::real(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return PropertyValue::string(value);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        platform::PropertyArray items;
        items.reserve(value.size());
        for (const auto& s : value) items.push_back(PropertyValue::string(s));
        return PropertyValue::array(std::move(items));
    } else {
        return PropertyValue::string(std::string(rawText(value)));
    }
}

// Function-local statics are built on first use, so both the mutex and the weak pointer exist
// before any caller locks or assigns.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

std::weak_ptr<SettingsManager>& appInstanceStorage() {
    static std::weak_ptr<SettingsManager> instance;
    return instance;
}

}  // namespace

SettingsManager::SettingsManager(std::shared_ptr<platform::UserDefaults> defaults,
                                 std::shared_ptr<platform::UserDefaults> batteryMenuSuite,
                                 std::shared_ptr<platform::DistributedNotificationCenter> notifications)
    : defaults_(std::move(defaults)),
      batteryMenuSuite_(std::move(batteryMenuSuite)),
      notifications_(std::move(notifications)) {
    // Without a store, every bind below falls back to its default and store drops every write.
    if (!defaults_) Log::write("SettingsManager", "没有可用的偏好设置域，使用默认值且不保存");

    // Nobody can observe the store yet, so these first assignments announce
    // nothing; persistence is switched on per property only after its read.
    bind(chargeLimit, "chargeLimit", 80);
    bind(autoDischargeEnabled, "autoDischarge", false);
    bind(dischargeTarget, "dischargeTarget", 70);
    bind(sailingModeEnabled, "sailingMode", false);
    bind(sailingRange, "sailingRange", 5);
    bind(showDockIcon, "showDockIcon", false);
    // The only migration: the menu-bar style setting is gone.
    if (defaults_) defaults_->remove("menuBarStyle");
    bind(appearance, "appearance", AppearanceMode::system);
    bind(systemMenuBarShowsPercentage, "systemMenuBarShowsPercentage", false);
    // Sets a persist callback after bind's own, to one that stores the value the same way bind's
    // does. It also writes the value into the battery menu suite and posts the change
    // notification.
    systemMenuBarShowsPercentage.setPersist([this](const bool& enabled) {
        store("systemMenuBarShowsPercentage", PropertyValue::boolean(enabled));
        updateSystemBatteryPercentage(enabled, batteryMenuSuite_.get(), notifications_.get());
    });
    bind(useHardwareBatteryPercentage, "useHardwareBatteryPercentage", true);
    bind(reduceTransparency, "reduceTransparency", false);
    bind(magsafeLEDMode, "magsafeLEDMode", MagSafeLEDMode::normal);
    bind(appLanguage, "appLanguage", AppLanguage::system);
    bind(showPercentageInIcon, "showPercentageInIcon", false);
    bind(lowPowerColorEnabled, "lowPowerColorEnabled", true);
    bind(showMaxCapacity, "showMaxCapacity", true);
    bind(showMacOSCapacity, "showMacOSCapacity", false);
    bind(showMacOSStatus, "showMacOSStatus", false);
    bind(showCycleCount, "showCycleCount", true);
    bind(showTemperature, "showTemperature", true);
    bind(showTimeRemaining, "showTimeRemaining", true);
    bind(showCurrent, "showCurrent", false);
    bind(showVoltage, "showVoltage", false);
    bind(showPower, "showPower", false);
    bind(showSystemLoad, "showSystemLoad", false);
    bind(showAdapterInfo, "showAdapterInfo", false);
    bind(showAdapterCurrent, "showAdapterCurrent", false);
    bind(showAdapterVoltage, "showAdapterVoltage", false);
    bind(showAdapterPower, "showAdapterPower", false);
    bind(menuBarItemSpacing, "menuBarItemSpacing", 6);
    // An empty order is a valid stored value here. orderedMenubarSegments treats it as no ordering
    // and returns segments as given.
    bind(menubarItemOrder, "menubarItemOrder", {});
    bind(hideMenubarIcon, "hideMenubarIcon", false);
    bind(completelyDisableSleep, "completelyDisableSleep", false);
    bind(showChargeLimitStatus, "showChargeLimitStatus", true);
    bind(showSailingStatus, "showSailingStatus", true);
    bind(showCalibrationStatus, "showCalibrationStatus", true);
    bind(showSystemCheck, "showSystemCheck", true);
    bind(menuItemSpacing, "menuItemSpacing", 6.0);
    bind(updateInterval, "updateInterval", 5);
    bind(rightClickBehavior, "rightClickBehavior", RightClickBehavior::openMenu);
    bind(appsEnergyThreshold, "appsEnergyThreshold", EnergyUsageThreshold::medium);
    bind(showProcessesInHighUsage, "showProcessesInHighUsage", false);
    bind(showHighUsageInPopover, "showHighUsageInPopover", true);
    bind(showSpecsInPopover, "showSpecsInPopover", true);
    bind(showHealthInPopover, "showHealthInPopover", false);
    bind(showPortsInPopover, "showPortsInPopover", false);
    bind(showPortsTechnicalDetails, "showPortsTechnicalDetails", false);
    bind(showLevelGraphInPopover, "showLevelGraphInPopover", false);
    bind(popoverStylePreset, "popoverStylePreset", "");
    bind(popoverAnimationEnabled, "popoverAnimationEnabled", true);
    bind(popoverShowPowerMode, "popoverShowPowerMode", false);
    bind(popoverShowTempGraph, "popoverShowTempGraph", false);
    bind(popoverShowWattsGraph, "popoverShowWattsGraph", false);
    bind(popoverShowCapacityGraph, "popoverShowCapacityGraph", false);
    // Uses its own binder so that a missing or empty stored order becomes the full widget list.
    bindWidgetOrder(popoverWidgetOrder, "popoverWidgetOrder");
    bind(autoCatchUpMissedTasks, "autoCatchUpMissedTasks", true);
    bind(stopChargingOnAppQuit, "stopChargingOnAppQuit", true);
    bind(stopChargingWhenSleeping, "stopChargingWhenSleeping", false);
    bind(showWindowOnLaunch, "showWindowOnLaunch", false);
    bind(lockSettingsWhileSleepDisabled, "lockSettingsWhileSleepDisabled", false);
    bind(displayOffWhenInactivePolicy, "displayOffWhenInactivePolicy", DisplayOffPolicy::mirrorMacOS);
    bind(lockScreenWhenClosed, "lockScreenWhenClosed", false);
    bind(lowPowerModePolicy, "lowPowerModePolicy", LowPowerModePolicy::alwaysOff);
    bind(highPowerModePolicy, "highPowerModePolicy", LowPowerModePolicy::alwaysOff);
    bind(backgroundDashboardRefresh, "backgroundDashboardRefresh", false);
    bind(magsafeIndicateChargeLimit, "magsafeIndicateChargeLimit", true);
    bind(magsafeBlinkOrangeOnDischarge, "magsafeBlinkOrangeOnDischarge", true);
    bind(acceptBetaUpdates, "acceptBetaUpdates", false);
    bind(accentColorChoice, "accentColorChoice", AccentColorChoice::system);
    bind(flipDockEnabled, "flipDockEnabled", false);
    bind(showDesktopPowerGraph, "showDesktopPowerGraph", false);
    bind(disableSystemOptimisedCharging, "disableSystemOptimisedCharging", false);
    bind(flipDockShowsPercentage, "flipDockShowsPercentage", true);
    bind(flipDockPositionOffset, "flipDockPositionOffset", 0.0);
    bind(flipDockShowOnLaunch, "flipDockShowOnLaunch", true);
    bind(autoLaunch, "autoLaunch", false);
    bind(lowPowerModeEnabled, "lowPowerMode", false);
    bind(overheatProtectionEnabled, "overheatProtection", true);
    bind(overheatThreshold, "overheatThreshold", 38.0);
    bind(backgroundUpdateInterval, "backgroundUpdateInterval", 5);
    bind(automaticallyCheckForUpdates, "automaticallyCheckForUpdates", true);
    bind(updateCheckInterval, "updateCheckInterval", 86400);
    // Bound last through its own path, because the value is an optional date with no fallback.
    bindLastUpdateCheckDate();
}

SettingsManager::SettingsManager()
    : SettingsManager(platform::UserDefaults::standard(), platform::UserDefaults::suite(kBatteryMenuSuite),
                      platform::DistributedNotificationCenter::defaultCenter()) {}

template <class T>
void SettingsManager::bind(Published<T>& property, const char* key, std::type_identity_t<T> fallback) {
    std::optional<T> stored;
    if (defaults_) {
        // A missing key and a stored object that read cannot convert both leave stored empty, so
        // the fallback is used.
        if (auto object = defaults_->object(key)) stored = read<T>(*object);
    }
    property.set(stored ? std::move(*stored) : std::move(fallback));
    // Captures this and key by pointer. Every call passes a string literal, and the callback must
    // not run after the manager is gone.
    property.setPersist([this, key](const T& value) { store(key, encode(value)); });
}

void SettingsManager::bindWidgetOrder(Published<std::vector<std::string>>& property, const char* key) {
    std::optional<std::vector<std::string>> stored;
    if (defaults_) {
        if (auto object = defaults_->object(key)) stored = readStrings(*object);
    }
    // An empty stored list counts as missing and gives allKeys(). Unknown or repeated entries are
    // kept here and are filtered only by normalizedPopoverWidgetOrder.
    property.set(stored && !stored->empty() ? std::move(*stored) : allKeys());
    property.setPersist([this, key](const std::vector<std::string>& value) { store(key, encode(value)); });
}

void SettingsManager::bindLastUpdateCheckDate() {
    static constexpr const char* kKey = "lastUpdateCheckDate";
    // Installed before the value is loaded, the reverse of bind's order. Clearing the date removes
    // the key instead of storing an empty value.
    lastUpdateCheckDate.setPersist([this](const std::optional<WallTime>& date) {
        if (!defaults_) return;
        if (date) {
            defaults_->set(kKey, PropertyValue::date(*date));
        } else {
            defaults_->remove(kKey);
        }
    });
    std::optional<WallTime> stored;
    if (defaults_) {
        // A stored object that is not a date reads as no date, and the assignment below then
        // removes that key from the store.
        if (auto object = defaults_->object(kKey)) stored = object->asDate();
    }
    // Through the normal assignment, so the stored form is written back once.
    lastUpdateCheckDate = stored;
}

void SettingsManager::store(const char* key, PropertyValue value) {
    // Every bound write goes through here, and with no defaults store the write is dropped
    // silently.
    if (defaults_) defaults_->set(key, std::move(value));
}

std::shared_ptr<SettingsManager> SettingsManager::appInstance() {
    // The pointer is weak, so this gives nothing once the last owner elsewhere has released the
    // manager. The mutex keeps the lock and the assignment in setAppInstance from racing.
    std::lock_guard lock(instanceMutex());
    return appInstanceStorage().lock();
}

void SettingsManager::setAppInstance(const std::shared_ptr<SettingsManager>& store) {
    std::lock_guard lock(instanceMutex());
    appInstanceStorage() = store;
}

std::shared_ptr<SettingsManager> SettingsManager::shared() {
    // Made on the first call over the standard store and suite, and kept until exit. It is
    // separate from the weak app instance, so the two may be different managers.
    static const std::shared_ptr<SettingsManager> instance = std::make_shared<SettingsManager>();
    return instance;
}

void SettingsManager::updateSystemBatteryPercentage(bool enabled, platform::UserDefaults* batteryMenuSuite,
                                                    platform::DistributedNotificationCenter* notifications) {
    // Either target may be null, and each is skipped on its own. The value is set and synchronized
    // before the notification is posted.
    if (batteryMenuSuite) {
        batteryMenuSuite->set(kShowPercentKey, PropertyValue::boolean(enabled));
        batteryMenuSuite->synchronize();
    }
    if (notifications) notifications->post(kShowPercentDidChange);
}

void SettingsManager::resetToDefaults() {
    // Assigns through each property's normal assignment, so each reset value goes through that
    // property's persist callback. The menu-bar percentage reset also updates the battery menu
    // suite and posts its notification.
    chargeLimit = 80;
    autoDischargeEnabled = false;
    dischargeTarget = 70;
    sailingModeEnabled = false;
    sailingRange = 5;
    showDockIcon = false;
    appearance = AppearanceMode::system;
    systemMenuBarShowsPercentage = false;
    useHardwareBatteryPercentage = true;
    reduceTransparency = false;
    magsafeLEDMode = MagSafeLEDMode::normal;
    appLanguage = AppLanguage::system;
    showPercentageInIcon = false;
    lowPowerColorEnabled = true;
    showMaxCapacity = true;
    showMacOSCapacity = false;
    showMacOSStatus = false;
    showCycleCount = true;
    showTemperature = true;
    showTimeRemaining = true;
    showCurrent = false;
    showVoltage = false;
    showPower = false;
    showSystemLoad = false;
    showAdapterInfo = false;
    showChargeLimitStatus = true;
    showSailingStatus = true;
    showCalibrationStatus = true;
    showSystemCheck = true;
    menuItemSpacing = 6.0;
    updateInterval = 5;
    rightClickBehavior = RightClickBehavior::openMenu;
    menubarItemOrder = std::vector<std::string>{};
    hideMenubarIcon = false;
    completelyDisableSleep = false;
    flipDockEnabled = false;
    showDesktopPowerGraph = false;
    disableSystemOptimisedCharging = false;
    flipDockShowsPercentage = true;
    flipDockPositionOffset = 0.0;
    flipDockShowOnLaunch = true;
    autoLaunch = false;
    lowPowerModeEnabled = false;
    overheatProtectionEnabled = true;
    overheatThreshold = 38.0;
    backgroundUpdateInterval = 5;
    automaticallyCheckForUpdates = true;
    updateCheckInterval = 86400;
    // Assigning nullopt removes the stored date rather than writing a default.
    lastUpdateCheckDate = std::nullopt;
    acceptBetaUpdates = false;
    accentColorChoice = AccentColorChoice::system;
    stopChargingOnAppQuit = true;
    stopChargingWhenSleeping = false;
    showWindowOnLaunch = false;
    lockSettingsWhileSleepDisabled = false;
    displayOffWhenInactivePolicy = DisplayOffPolicy::mirrorMacOS;
    lockScreenWhenClosed = false;
    lowPowerModePolicy = LowPowerModePolicy::alwaysOff;
    highPowerModePolicy = LowPowerModePolicy::alwaysOff;
    backgroundDashboardRefresh = false;
    magsafeIndicateChargeLimit = true;
    magsafeBlinkOrangeOnDischarge = true;
    popoverEditMode = false;
    popoverShowPowerMode = false;
    popoverShowTempGraph = false;
    popoverShowWattsGraph = false;
    popoverShowCapacityGraph = false;
    showPortsInPopover = false;
    showPortsTechnicalDetails = false;
    // The widget order resets to the full list from allKeys(), not to an empty list.
    popoverWidgetOrder = allKeys();
}

// Keeps the user's order for known keys, then appends every known key not yet placed, in allKeys()
// order. For example, order {"b","x","b"} over keys {"a","b","c"} gives {"b","a","c"}: x is
// unknown and the second b is a repeat.
std::vector<std::string> SettingsManager::normalizedPopoverWidgetOrder() const {
    const auto& keys = allKeys();
    std::vector<std::string> result;
    result.reserve(keys.size());
    std::set<std::string> placed;
    // A key listed twice would lay its widget out twice: the first place wins.
    for (const auto& entry : popoverWidgetOrder.get()) {
        // Entries that are not in allKeys() are skipped, so an unknown key never reaches the
        // layout.
        if (std::find(keys.begin(), keys.end(), entry) == keys.end()) continue;
        if (placed.insert(entry).second) result.push_back(entry);
    }
    for (const auto& key : keys) {
        if (!placed.contains(key)) result.push_back(key);
    }
    return result;
}

std::vector<MenubarSegment> SettingsManager::orderedMenubarSegments(std::vector<MenubarSegment> segments) const {
    const auto& order = menubarItemOrder.get();
    if (order.empty()) return segments;
    std::map<std::string, std::int64_t> rank;
    // An id listed twice keeps its last position, because later writes overwrite rank. For
    // example, in {"b","a","b"}, b gets 2 and a gets 1, so a sorts first.
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = static_cast<std::int64_t>(i);
    auto rankOf = [&](const MenubarSegment& s) {
        auto it = rank.find(s.id);
        // Unlisted ids get the largest rank, so they sort after every listed one.
        return it == rank.end() ? std::numeric_limits<std::int64_t>::max() : it->second;
    };
    // Stable, so unlisted segments (and equal ranks) keep the caller's order.
    std::stable_sort(segments.begin(), segments.end(),
                     [&](const MenubarSegment& a, const MenubarSegment& b) { return rankOf(a) < rankOf(b); });
    return segments;
}

}  // namespace kelvara::app
