#pragma once
// The menu-bar page's rules: which readings the status item shows and
// their preview texts, the preview's spacing, the two sliders, the page's
// own reset and clear, the four status chips, and the drag state of the
// preview. The page draws this and reports what the user did. Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/BatteryStatus.h"
#include "app/model/MenubarSegment.h"
#include "app/settings/MenubarItemDropDelegate.h"

namespace kelvara::app {

class SettingsManager;
class BatteryService;
class ChargeService;

struct MenuBarStatusChip {
    std::string title;
    std::string symbol;
    bool active = false;
    bool operator==(const MenuBarStatusChip&) const = default;
};

class MenuBarSettingsModel {
public:
    static constexpr const char* kEmptyPreview = "未选择任何菜单项";
    static constexpr const char* kActiveHelp = "当前生效中";
    static constexpr const char* kInactiveHelp = "当前未启用（在对应页面开启）";
    static constexpr double kSpacingMin = 0;
    static constexpr double kSpacingMax = 20;
    static constexpr double kIntervalMin = 2;
    static constexpr double kIntervalMax = 20;

    // Every service must outlive the model.
    MenuBarSettingsModel(SettingsManager& settings, BatteryService& battery, ChargeService& charge);

    // The items the status item shows, in the user's order.
    std::vector<MenubarSegment> selectedItems() const;
    static std::vector<MenubarSegment> selectedItems(const SettingsManager& settings, const BatteryStatus& status);

    // The gap between preview chips.
    double previewSpacing() const;
    static double previewSpacing(std::int64_t menuBarItemSpacing);

    // Sliders show a value and write only when the user moves them.
    double spacingSliderValue() const;
    void spacingSliderMoved(double value);
    // Never below the slider's lowest step; the label shows the same.
    double intervalSliderValue() const;
    static double intervalShown(std::int64_t updateInterval);
    void intervalSliderMoved(double value);
    std::string intervalLabel() const;

    bool showsDockIconWarning() const;

    // "重置" and "全部清除": the page's own values, not the defaults.
    static void resetToDefaults(SettingsManager& settings);
    static void clearAll(SettingsManager& settings);
    void resetToDefaults();
    void clearAll();

    std::vector<MenuBarStatusChip> statusChips() const;

    // Dragging a preview chip.
    const std::optional<std::string>& draggingItemID() const { return draggingItemID_; }
    void dragStarted(const std::string& id);
    // However the drag ended (a drop, outside, Esc, refused): the chip and
    // the border stop showing it.
    void dragEnded();
    // The drop handler of one preview chip, over the list shown now.
    MenubarItemDropDelegate dropDelegate(const std::string& itemID);
    double previewBorderOpacity() const;
    double chipOpacity(const std::string& id) const;

    SettingsManager& settings() { return settings_; }

private:
    SettingsManager& settings_;
    BatteryService& battery_;
    ChargeService& charge_;
    std::optional<std::string> draggingItemID_;
};

}  // namespace kelvara::app
