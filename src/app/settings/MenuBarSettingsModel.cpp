/*
 * Turns the settings and the live battery reading into what the menu-bar page shows, and writes
 * the user's choices back. selectedItems() adds one segment for each enabled reading and skips
 * some when their reading is missing. It then hands the list to the settings to be put in the
 * user's order, and both the preview and each drop delegate use that list. Slider values are
 * rounded on the way in, and the interval is shown no lower than 2. Drag state lives only in
 * draggingItemID_, from which the chip and border opacities derive.
 */
#include "app/settings/MenuBarSettingsModel.h"

#include <algorithm>
#include <cmath>

#include "app/charge/ChargeService.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "base/Format.h"

namespace kelvara::app {

namespace {

// Shown in place of any figure that is not finite, such as NaN from a missing reading.
constexpr const char* kNoFigure = "—";

// Half away from zero; a figure that is not finite is never made a number.
std::string whole(double value, const char* suffix = "") {
    if (!std::isfinite(value)) return kNoFigure;
    // std::round rounds half away from zero: 42.5 gives "43%" and -0.5 gives "-1".
    return format("%lld%s", static_cast<long long>(std::round(value)), suffix);
}

std::string decimals(const char* fmt, double value) { return std::isfinite(value) ? format(fmt, value) : kNoFigure; }

// A slider's double as the whole number it stands for.
std::int64_t rounded(double value) { return std::isfinite(value) ? static_cast<std::int64_t>(std::round(value)) : 0; }

}  // namespace

MenuBarSettingsModel::MenuBarSettingsModel(SettingsManager& settings, BatteryService& battery, ChargeService& charge)
    : settings_(settings), battery_(battery), charge_(charge) {}

std::vector<MenubarSegment> MenuBarSettingsModel::selectedItems() const {
    return selectedItems(settings_, battery_.status());
}

std::vector<MenubarSegment> MenuBarSettingsModel::selectedItems(const SettingsManager& settings,
                                                                const BatteryStatus& s) {
    std::vector<MenubarSegment> items;
    // Each segment pairs a fixed id with its text; chipOpacity() and the drag state compare ids,
    // never texts.
    if (settings.showPercentageInIcon()) items.push_back({"percentage", whole(s.percentage, "%")});
    if (settings.showMaxCapacity()) items.push_back({"maxCapacity", "容量 " + whole(s.healthPercentage, "%")});
    if (settings.showCycleCount()) items.push_back({"cycles", "循环 " + std::to_string(s.cycleCount)});
    // A temperature at or below 0.5 counts as no reading and leaves the item out even when it is
    // switched on. Voltage at or below 0.1 and adapter readings at zero are treated the same way.
    if (settings.showTemperature() && s.temperature > 0.5) items.push_back({"temp", decimals("%.1f°", s.temperature)});
    if (settings.showTimeRemaining()) items.push_back({"time", s.menubarTimeText()});
    if (settings.showCurrent()) {
        // The sign is dropped and milliamps become amps: an amperage of -1500 reads "1.50A".
        items.push_back({"current", format("%.2fA", std::fabs(static_cast<double>(s.amperage)) / 1000.0)});
    }
    if (settings.showVoltage() && s.voltage > 0.1) items.push_back({"voltage", decimals("%.2fV", s.voltage)});
    if (settings.showPower()) {
        // With live telemetry the battery's charge power is shown, otherwise the overall power;
        // either way without sign and in whole watts.
        const double watts = s.hasLivePowerTelemetry ? s.batteryChargePower : s.power;
        items.push_back({"power", decimals("%.0fW", std::fabs(watts))});
    }
    if (settings.showAdapterCurrent() && s.adapterCurrent > 0) {
        items.push_back({"adapterCurrent", decimals("%.2fA", s.adapterCurrent)});
    }
    if (settings.showAdapterVoltage() && s.adapterVoltage > 0) {
        items.push_back({"adapterVoltage", decimals("%.1fV", s.adapterVoltage)});
    }
    if (settings.showAdapterPower()) {
        items.push_back({"adapterPower", std::to_string(s.adapterWattage) + "W"});
    }
    // Built in a fixed order; the settings then reorder it to the user's saved order.
    return settings.orderedMenubarSegments(std::move(items));
}

double MenuBarSettingsModel::previewSpacing() const { return previewSpacing(settings_.menuBarItemSpacing()); }

double MenuBarSettingsModel::previewSpacing(std::int64_t spacing) {
    // Stored spacings below 3 all draw as 2: 0, 1 and 2 give 2.0, while 6 gives 6.0.
    return spacing >= 3 ? static_cast<double>(spacing) : 2.0;
}

double MenuBarSettingsModel::spacingSliderValue() const {
    return static_cast<double>(settings_.menuBarItemSpacing());
}

// A non-finite slider value stores 0; 4.6 stores 5.
void MenuBarSettingsModel::spacingSliderMoved(double value) { settings_.menuBarItemSpacing = rounded(value); }

double MenuBarSettingsModel::intervalSliderValue() const { return intervalShown(settings_.updateInterval()); }

double MenuBarSettingsModel::intervalShown(std::int64_t updateInterval) {
    // A stored interval of 0 or 1 is shown as 2, the slider's lowest step; the stored value stays
    // until the user moves the slider.
    return static_cast<double>(std::max<std::int64_t>(updateInterval, 2));
}

void MenuBarSettingsModel::intervalSliderMoved(double value) { settings_.updateInterval = rounded(value); }

std::string MenuBarSettingsModel::intervalLabel() const {
    // Formats the shown value, not the stored one: a stored 1 reads "2 秒".
    return format("%lld", static_cast<long long>(intervalSliderValue())) + " 秒";
}

bool MenuBarSettingsModel::showsDockIconWarning() const { return !settings_.showDockIcon(); }

void MenuBarSettingsModel::resetToDefaults(SettingsManager& s) {
    s.showPercentageInIcon = true;
    s.lowPowerColorEnabled = false;
    s.showMaxCapacity = false;
    s.showMacOSStatus = false;
    s.showCycleCount = false;
    s.useHardwareBatteryPercentage = false;
    s.showTemperature = false;
    s.showTimeRemaining = false;
    s.showCurrent = false;
    s.showVoltage = false;
    s.showPower = false;
    s.showAdapterCurrent = false;
    s.showAdapterVoltage = false;
    s.showAdapterPower = false;
    s.menuBarItemSpacing = 6;
}

void MenuBarSettingsModel::clearAll(SettingsManager& s) {
    // Only the show flags are cleared. The low-power colour, the hardware percentage and the
    // spacing keep their values, while resetToDefaults() sets them.
    s.showPercentageInIcon = false;
    s.showMaxCapacity = false;
    s.showMacOSStatus = false;
    s.showCycleCount = false;
    s.showTemperature = false;
    s.showTimeRemaining = false;
    s.showCurrent = false;
    s.showVoltage = false;
    s.showPower = false;
    s.showAdapterCurrent = false;
    s.showAdapterVoltage = false;
    s.showAdapterPower = false;
}

void MenuBarSettingsModel::resetToDefaults() { resetToDefaults(settings_); }

void MenuBarSettingsModel::clearAll() { clearAll(settings_); }

std::vector<MenuBarStatusChip> MenuBarSettingsModel::statusChips() const {
    // Four chips in a fixed order; the view pairs them by index with the status views it built, so
    // the order must stay the same between calls. Overheat counts as active at the threshold
    // itself.
    return {
        {"校准模式", "wrench.and.screwdriver", charge_.calibrationPhase() != CalibrationPhase::idle},
        {"过热保护", "thermometer.sun", battery_.status().temperature >= charge_.overheatThreshold()},
        {"航海模式", "sailboat", charge_.isSailingModeEnabled()},
        {"充满", "plus.circle", charge_.chargeLimit() >= 100},
    };
}

void MenuBarSettingsModel::dragStarted(const std::string& id) { draggingItemID_ = id; }

void MenuBarSettingsModel::dragEnded() { draggingItemID_.reset(); }

MenubarItemDropDelegate MenuBarSettingsModel::dropDelegate(const std::string& itemID) {
    // Each call builds the delegate over a freshly computed list, so it matches what the preview
    // shows at that moment.
    return MenubarItemDropDelegate(itemID, settings_, selectedItems(), draggingItemID_);
}

double MenuBarSettingsModel::previewBorderOpacity() const { return draggingItemID_ ? 0.6 : 0.1; }

double MenuBarSettingsModel::chipOpacity(const std::string& id) const {
    // Only the dragged item's chip dims to 0.4. With no drag the empty optional equals no id, so
    // every chip stays at 1.0.
    return draggingItemID_ == id ? 0.4 : 1.0;
}

}  // namespace kelvara::app
