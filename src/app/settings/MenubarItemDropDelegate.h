#pragma once
// The drop handler of one chip in the menu-bar page's preview: while a chip
// of the preview is dragged over the others, the items are reordered live
// and the order is stored. Only a drag that started on the page and carries
// an id the preview shows is taken; anything else (text from another
// application) is refused, so its source never sees a move. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "app/model/MenubarSegment.h"

namespace kelvara::app {

class SettingsManager;

// What a drag over a chip carries.
struct MenubarDropInfo {
    // The drag started on a chip of this page.
    bool fromThisPage = false;
    // Its plain text, if any.
    std::optional<std::string> text;
};

enum class MenubarDropOperation { move, forbidden };

class MenubarItemDropDelegate {
public:
    // draggingItemID: the page's state, which outlives the delegate.
    MenubarItemDropDelegate(std::string itemID, SettingsManager& settingsManager, std::vector<MenubarSegment> allItems,
                            std::optional<std::string>& draggingItemID);

    bool validateDrop(const MenubarDropInfo& info) const;
    // The live reorder: the dragged id lands just before this chip's id.
    void dropEntered(const MenubarDropInfo& info);
    MenubarDropOperation dropUpdated(const MenubarDropInfo& info) const;
    void dropExited() {}
    // Ends the drag on this chip; the order was already changed on entering.
    bool performDrop(const MenubarDropInfo& info);

    // ids with dragged moved immediately before target; none when nothing
    // moves (either missing, or the same place).
    static std::optional<std::vector<std::string>> reordered(std::vector<std::string> ids, const std::string& dragged,
                                                             const std::string& target);

private:
    std::string itemID_;
    SettingsManager& settingsManager_;
    std::vector<MenubarSegment> allItems_;
    std::optional<std::string>& draggingItemID_;
};

}  // namespace kelvara::app
