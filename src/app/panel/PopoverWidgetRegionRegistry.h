#pragma once
// Where the panel's widget cards are, so a press can be matched to a card:
// every card reports its rectangle, the scrolling list its visible part,
// and the point tests look only at what is visible. Coordinates are the
// panel content's own, origin at its top-left ("popoverContent"), with a
// rectangle's (x, y) its top-left corner there. Main thread only.
#include <map>
#include <optional>
#include <string>

#include "app/ui/Point.h"
#include "app/ui/Rect.h"

namespace kelvara::app {

class PopoverWidgetRegionRegistry {
public:
    // The one the panel and the status item share, created on first use.
    static PopoverWidgetRegionRegistry& shared();

    void setFrame(const std::string& regionID, ui::Rect frame);
    void removeFrame(const std::string& regionID);
    void setViewport(std::optional<ui::Rect> viewport);

    const std::map<std::string, ui::Rect>& frames() const { return frames_; }
    const std::optional<ui::Rect>& viewport() const { return viewport_; }

    // The frames clipped to the viewport (as they are without one); a card
    // wholly out of sight is left out.
    std::map<std::string, ui::Rect> snapshot() const;
    bool contains(ui::Point point) const;
    std::optional<std::string> regionID(ui::Point point) const;

private:
    std::map<std::string, ui::Rect> frames_;
    std::optional<ui::Rect> viewport_;
};

}  // namespace kelvara::app
