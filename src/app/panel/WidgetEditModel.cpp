/*
 * Drives the popover's widget-editing mode through SettingsManager: chips for disabled widgets,
 * toggling and removing widgets, and reordering by drag. The drag state is the
 * draggingPopoverWidget setting, which holds the dragged key's raw text. dragChanged sets it and
 * asks the region registry which widget region lies under the pointer. reorderWidget then moves
 * the dragged key to that widget's place in the stored order, at most once per kReorderSpacing by
 * the executor's clock. done, dragEnded, remove and sync clear the drag once editing ends or the
 * dragged widget goes away.
 */
#include "app/panel/WidgetEditModel.h"

#include <algorithm>
#include <chrono>

#include "app/model/SettingsManager.h"
#include "app/panel/MenuBarContentModel.h"
#include "app/panel/PopoverWidgetRegionRegistry.h"
#include "base/EnumText.h"
#include "base/Executor.h"

namespace kelvara::app {

using K = PopoverWidgetKey;

const std::vector<PopoverWidgetKey>& WidgetEditModel::widgetRowKeys() {
    // These fix the order of the chips in each row.
    static const std::vector<K> keys{K::highUsage, K::specs, K::powerMode, K::health, K::ports};
    return keys;
}

const std::vector<PopoverWidgetKey>& WidgetEditModel::graphRowKeys() {
    static const std::vector<K> keys{K::levelGraph, K::tempGraph, K::wattsGraph, K::capacityGraph};
    return keys;
}

WidgetEditModel::WidgetEditModel(SettingsManager& settings, const Executor& clock,
                                 const PopoverWidgetRegionRegistry& registry)
    : settings_(settings), clock_(clock), registry_(registry) {}

WidgetEditModel::Chip WidgetEditModel::chip(PopoverWidgetKey key, bool enabled) {
    const auto info = MenuBarContentModel::info(key);
    // An enabled chip is dimmed to 0.45 opacity; a disabled one is fully opaque.
    Chip c{key, info.symbol, info.title, {}, enabled ? 0.45 : 1.0};
    // The tooltip's wording depends on the enabled state, with the widget's title inside the
    // quotes.
    c.tooltip = (enabled ? "点击移除「" : "点击添加「") + info.title + "」";
    return c;
}

std::vector<WidgetEditModel::Chip> WidgetEditModel::row(const std::vector<PopoverWidgetKey>& keys) const {
    std::vector<Chip> out;
    for (auto key : keys) {
        // Only disabled widgets get a chip, so every chip here is built with enabled false. The
        // row is empty when every key is on.
        if (!isEnabled(key, settings_)) out.push_back(chip(key, false));
    }
    return out;
}

// Flips the widget between enabled and disabled in the settings.
void WidgetEditModel::tapChip(PopoverWidgetKey key) { setEnabled(key, !isEnabled(key, settings_), settings_); }

std::string WidgetEditModel::minusTooltip(PopoverWidgetKey key) {
    return "移除「" + MenuBarContentModel::info(key).title + "」小工具";
}

void WidgetEditModel::remove(PopoverWidgetKey key) {
    setEnabled(key, false, settings_);
    // Removing the widget being dragged also ends the drag, so no drag mark stays behind.
    if (isDragged(key)) clearDragging();
}

void WidgetEditModel::done() {
    settings_.popoverEditMode = false;
    clearDragging();
}

void WidgetEditModel::dragChanged(PopoverWidgetKey key, ui::Point location) {
    const std::string raw(rawText(key));
    // Written only on a change, so each pointer move does not notify the setting's observers
    // again.
    if (settings_.draggingPopoverWidget() != raw) settings_.draggingPopoverWidget = raw;
    const auto region = registry_.regionID(location);
    // With no region under the pointer, only the drag mark is updated.
    if (!region) return;
    const auto target = fromRawText<PopoverWidgetKey>(*region);
    // Region text that is not a widget key, or the dragged widget's own region, leaves the order
    // alone.
    if (target && *target != key) reorderWidget(key, *target);
}

void WidgetEditModel::dragEnded() { clearDragging(); }

bool WidgetEditModel::reorderWidget(PopoverWidgetKey key, PopoverWidgetKey target) {
    if (key == target) return false;
    // Monotonic time: a clock set back must not block reordering.
    const MonoTime now = clock_.now();
    // Within kReorderSpacing seconds of the last step, the call returns false without touching the
    // order.
    if (lastReorderAt_ && now - *lastReorderAt_ < std::chrono::duration<double>(kReorderSpacing)) return false;
    lastReorderAt_ = now;  // before the look-up: a step that moves nothing still opens a new window
    auto order = settings_.normalizedPopoverWidgetOrder();
    const auto i = std::find(order.begin(), order.end(), std::string(rawText(key)));
    const auto j = std::find(order.begin(), order.end(), std::string(rawText(target)));
    if (i == order.end() || j == order.end()) return false;
    // The dragged key takes the target's slot and the keys between them shift by one. In
    // [a,b,c,d], moving b onto d gives [a,c,d,b], and moving d onto b gives [a,d,b,c].
    if (j > i) {
        std::rotate(i, i + 1, j + 1);
    } else {
        std::rotate(j, i, i + 1);
    }
    // The whole normalized order is written back, including keys the drag did not touch.
    settings_.popoverWidgetOrder = order;
    return true;
}

bool WidgetEditModel::isDragged(PopoverWidgetKey key) const {
    const auto& dragged = settings_.draggingPopoverWidget();
    // False when nothing is being dragged.
    return dragged && *dragged == rawText(key);
}

void WidgetEditModel::sync(const std::vector<PopoverWidgetKey>& shown) {
    const auto& dragged = settings_.draggingPopoverWidget();
    if (!dragged) return;
    const auto key = fromRawText<PopoverWidgetKey>(*dragged);
    const bool listed = key && std::find(shown.begin(), shown.end(), *key) != shown.end();
    // Clears the drag when edit mode is off, or when the dragged text is no widget key or is not
    // among the shown widgets.
    if (!settings_.popoverEditMode() || !listed) clearDragging();
}

void WidgetEditModel::clearDragging() {
    // Writes only when a drag is set, so clearing twice notifies nobody.
    if (settings_.draggingPopoverWidget()) settings_.draggingPopoverWidget = std::nullopt;
}

}  // namespace kelvara::app
