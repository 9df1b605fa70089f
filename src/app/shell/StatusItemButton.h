#pragma once
// What the status item's rules need of the item and its button in the
// menu bar, so that they run without a display.
#include <string>

#include "app/shell/MenuBarPanel.h"
#include "app/shell/StatusItemIcon.h"

namespace kelvara::app {

class StatusItemButton {
public:
    virtual ~StatusItemButton() = default;
    virtual std::string title() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual StatusItemImagePtr image() const = 0;
    virtual void setImage(StatusItemImagePtr image) = 0;
    virtual void setItemVisible(bool visible) = 0;
    // Where the panel opens: the button's window and its screen rectangle.
    virtual PanelAnchor anchor() const = 0;
};

}  // namespace kelvara::app
