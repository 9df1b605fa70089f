/*
 * Handles drops on one chip of the preview. validateDrop admits only a drag that began on this
 * page, whose text equals the id shared in draggingItemID_ and names one of allItems_. dropEntered
 * rebuilds the id list in allItems_ order and writes the reordered list to menubarItemOrder at
 * once, so the order changes while hovering. performDrop clears the shared dragging id. Every
 * chip's delegate holds the same dragging id by reference, so clearing it in one delegate refuses
 * later drops on all of them.
 */
#include "app/settings/MenubarItemDropDelegate.h"

#include <algorithm>

#include "app/model/SettingsManager.h"

namespace kelvara::app {

MenubarItemDropDelegate::MenubarItemDropDelegate(std::string itemID, SettingsManager& settingsManager,
                                                 std::vector<MenubarSegment> allItems,
                                                 std::optional<std::string>& draggingItemID)
    : itemID_(std::move(itemID)),
      settingsManager_(settingsManager),
      allItems_(std::move(allItems)),
      draggingItemID_(draggingItemID) {}

bool MenubarItemDropDelegate::validateDrop(const MenubarDropInfo& info) const {
    // Compares two optionals, so while no drag is recorded (empty id) any text differs and the
    // drop is refused.
    if (!info.fromThisPage || !info.text || draggingItemID_ != info.text) return false;
    return std::any_of(allItems_.begin(), allItems_.end(), [&](const MenubarSegment& s) { return s.id == *info.text; });
}

void MenubarItemDropDelegate::dropEntered(const MenubarDropInfo& info) {
    // Hovering the dragged chip itself leaves the order as it is.
    if (!validateDrop(info) || !draggingItemID_ || *draggingItemID_ == itemID_) return;
    std::vector<std::string> ids;
    ids.reserve(allItems_.size());
    for (const auto& item : allItems_) ids.push_back(item.id);
    // Nothing is stored when reordered reports no move, so an unchanged order causes no write.
    if (auto order = reordered(std::move(ids), *draggingItemID_, itemID_)) settingsManager_.menubarItemOrder = *order;
}

MenubarDropOperation MenubarItemDropDelegate::dropUpdated(const MenubarDropInfo& info) const {
    return validateDrop(info) ? MenubarDropOperation::move : MenubarDropOperation::forbidden;
}

bool MenubarItemDropDelegate::performDrop(const MenubarDropInfo& info) {
    if (!validateDrop(info)) return false;
    draggingItemID_.reset();
    return true;
}

std::optional<std::vector<std::string>> MenubarItemDropDelegate::reordered(std::vector<std::string> ids,
                                                                          const std::string& dragged,
                                                                          const std::string& target) {
    auto from = std::find(ids.begin(), ids.end(), dragged);
    auto to = std::find(ids.begin(), ids.end(), target);
    if (from == ids.end() || to == ids.end() || from == to) return std::nullopt;
    ids.erase(from);
    // The target is searched for again because the erase invalidated `to`. Example: [a,b,c,d] with
    // d dragged onto b becomes [a,b,c] and then [a,d,b,c]; a dragged onto c becomes [b,c,d] and
    // then [b,a,c,d].
    ids.insert(std::find(ids.begin(), ids.end(), target), dragged);
    return ids;
}

}  // namespace kelvara::app
