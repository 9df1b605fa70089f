/*
 * Keeps each card's rectangle by region ID and answers point tests against those rectangles
 * clipped to the viewport; the clipping is redone on every snapshot call, so no clipped copy is
 * stored.
 */
#include "app/panel/PopoverWidgetRegionRegistry.h"

#include <algorithm>

namespace kelvara::app {

namespace {

// The common part of two rectangles; none when they do not overlap or
// only touch.
std::optional<ui::Rect> intersection(const ui::Rect& a, const ui::Rect& b) {
    // Strict comparisons make touching rectangles, or any bound that is NaN, yield none.
    const double left = std::max(a.minX(), b.minX());
    const double right = std::min(a.maxX(), b.maxX());
    const double top = std::max(a.minY(), b.minY());
    const double bottom = std::min(a.maxY(), b.maxY());
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    return ui::Rect{left, top, right - left, bottom - top};
}

// Half-open, so two cards that touch never both hold a point.
bool holds(const ui::Rect& r, ui::Point p) { return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY(); }

}  // namespace

PopoverWidgetRegionRegistry& PopoverWidgetRegionRegistry::shared() {
    // A function-local static, so it is built on the first call and shared after.
    static PopoverWidgetRegionRegistry registry;
    return registry;
}

// A repeated ID replaces the earlier frame.
void PopoverWidgetRegionRegistry::setFrame(const std::string& regionID, ui::Rect frame) { frames_[regionID] = frame; }

void PopoverWidgetRegionRegistry::removeFrame(const std::string& regionID) { frames_.erase(regionID); }

void PopoverWidgetRegionRegistry::setViewport(std::optional<ui::Rect> viewport) { viewport_ = viewport; }

std::map<std::string, ui::Rect> PopoverWidgetRegionRegistry::snapshot() const {
    if (!viewport_) return frames_;
    std::map<std::string, ui::Rect> out;
    for (const auto& [id, frame] : frames_) {
        // Frame 0,0 100×50 in viewport 0,20 100×200 becomes 0,20 100×30.
        if (auto visible = intersection(frame, *viewport_)) out.emplace(id, *visible);
    }
    return out;
}

bool PopoverWidgetRegionRegistry::contains(ui::Point point) const { return regionID(point).has_value(); }

std::optional<std::string> PopoverWidgetRegionRegistry::regionID(ui::Point point) const {
    // Frames are visited in ID order, so where clipped frames overlap the smallest ID wins.
    for (const auto& [id, frame] : snapshot()) {
        if (holds(frame, point)) return id;
    }
    return std::nullopt;
}

}  // namespace kelvara::app
