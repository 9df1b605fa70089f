#pragma once
// The rules of the panel's widget edit mode: the chips that add hidden
// widgets back, the minus button, the done button, and dragging a card
// onto another to take its place. Plain C++ over the preferences; the
// panel's views call it and draw what it says.
#include <optional>
#include <string>
#include <vector>

#include "app/model/PopoverWidgetKey.h"
#include "app/ui/Point.h"
#include "base/Clock.h"

namespace kelvara {
class Executor;
}

namespace kelvara::app {

class SettingsManager;
class PopoverWidgetRegionRegistry;

class WidgetEditModel {
public:
    static constexpr double kReorderSpacing = 0.15;  // s between accepted moves
    static constexpr double kDraggedOpacity = 0.45;
    static constexpr double kDraggedScale = 0.98;
    static constexpr double kDragTransition = 0.12;  // s, ease-out
    static constexpr const char* kWidgetRowTitle = "添加小工具";
    static constexpr const char* kGraphRowTitle = "添加图表";
    static constexpr const char* kFooter = "通过拖放重新排列小工具。";
    static constexpr const char* kDoneTitle = "已完成";

    static const std::vector<PopoverWidgetKey>& widgetRowKeys();
    static const std::vector<PopoverWidgetKey>& graphRowKeys();

    struct Chip {
        PopoverWidgetKey key;
        std::string symbol;
        std::string title;
        std::string tooltip;
        double opacity = 1;  // of the accent fill
    };

    // clock: the monotonic time of the throttle.
    WidgetEditModel(SettingsManager& settings, const Executor& clock, const PopoverWidgetRegionRegistry& registry);

    // The chips of a row: one per widget of keys whose switch is off.
    std::vector<Chip> row(const std::vector<PopoverWidgetKey>& keys) const;
    static Chip chip(PopoverWidgetKey key, bool enabled);
    // Flips the widget's switch as it is now.
    void tapChip(PopoverWidgetKey key);

    static std::string minusTooltip(PopoverWidgetKey key);
    // The minus button: the widget's switch off; its card leaves the list.
    void remove(PopoverWidgetKey key);
    // The done button (and Return): edit mode off.
    void done();

    // The reorder gesture of a card: every change with the pointer's place,
    // then its end.
    void dragChanged(PopoverWidgetKey key, ui::Point location);
    void dragEnded();
    // Moves key to where target stands in the full order and stores it; at
    // most one accepted step per 0.15 s. Returns whether the order changed.
    bool reorderWidget(PopoverWidgetKey key, PopoverWidgetKey target);

    bool isDragged(PopoverWidgetKey key) const;
    // After any change of the preferences: the dragged mark goes once its
    // card left the list or edit mode ended.
    void sync(const std::vector<PopoverWidgetKey>& shown);

private:
    void clearDragging();

    SettingsManager& settings_;
    const Executor& clock_;
    const PopoverWidgetRegionRegistry& registry_;
    std::optional<MonoTime> lastReorderAt_;
};

}  // namespace kelvara::app
