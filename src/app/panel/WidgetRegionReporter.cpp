#include "app/panel/WidgetRegionReporter.h"

#include <QEvent>
#include <QWidget>

#include "app/panel/PopoverWidgetRegionRegistry.h"

namespace kelvara::app {

WidgetRegionReporter::WidgetRegionReporter(QWidget* watched, QWidget* root, PopoverWidgetRegionRegistry& registry,
                                           std::optional<std::string> regionID)
    : QObject(watched), watched_(watched), root_(root), registry_(registry), regionID_(std::move(regionID)) {
    // Any ancestor's move shifts the widget in the content: the list moves
    // inside its scroll area as it scrolls.
    for (QWidget* w = watched; w && w != root; w = w->parentWidget()) w->installEventFilter(this);
    if (watched->isVisible()) report();
}

WidgetRegionReporter::~WidgetRegionReporter() { withdraw(); }

bool WidgetRegionReporter::eventFilter(QObject* object, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (watched_->isVisible()) report();
            break;
        case QEvent::Hide:
            if (object == watched_) withdraw();
            break;
        default:
            break;
    }
    return false;
}

void WidgetRegionReporter::report() {
    if (!root_) return;
    const QPoint at = watched_->mapTo(root_, QPoint(0, 0));
    const ui::Rect frame{double(at.x()), double(at.y()), double(watched_->width()), double(watched_->height())};
    if (regionID_) {
        registry_.setFrame(*regionID_, frame);
    } else {
        registry_.setViewport(frame);
    }
    reported_ = true;
}

// Only what this reporter set: a card that was hidden and is deleted later
// must not take away the entry of a new card for the same widget.
void WidgetRegionReporter::withdraw() {
    if (!reported_) return;
    reported_ = false;
    if (regionID_) {
        registry_.removeFrame(*regionID_);
    } else {
        registry_.setViewport(std::nullopt);
    }
}

}  // namespace kelvara::app
