/*
 * Puts a floating power graph on the desktop. The panel widget turns left-button drags into moves
 * or corner resizes and reports them through its callbacks. On show, the controller builds the
 * panel and its view at the saved or default origin and binds those callbacks through weakCapture
 * on lifetime_. It then saves the origin to the defaults on every move step and at the end of each
 * resize. Hiding or closing clears the callbacks and parks the panel in closedPanel_ until a later
 * panel replaces it.
 */
#include "app/shell/DesktopPowerGraphController.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/shell/DesktopPowerGraphView.h"
#include "app/shell/ScreenFrames.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

namespace {

// The lower-right square that resizes instead of moving.
constexpr int kResizeCorner = 14;

}  // namespace

DesktopPowerGraphPanel::DesktopPowerGraphPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // The controller owns the panel through a unique_ptr, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(120, 70);
}

void DesktopPowerGraphPanel::moveTo(const QPoint& topLeft) {
    move(topLeft);
    if (onMoved) onMoved();
}

void DesktopPowerGraphPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // A press within 14 pixels of both the right and bottom edges starts a resize: on a 260 × 130
    // panel that means x ≥ 246 and y ≥ 116.
    drag_ = at.x() >= width() - kResizeCorner && at.y() >= height() - kResizeCorner ? Drag::resize : Drag::move;
    grab_ = event->globalPosition().toPoint();
    startSize_ = size();
}

void DesktopPowerGraphPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint delta = event->globalPosition().toPoint() - grab_;
    // A move resets the grab point at each step, so delta is incremental; a resize keeps the press
    // point, so delta is the whole drag added to the starting size.
    if (drag_ == Drag::move) {
        grab_ = event->globalPosition().toPoint();
        moveTo(pos() + delta);
    } else if (drag_ == Drag::resize) {
        // Qt keeps the size at or above the 120 × 70 minimum.
        resize(startSize_ + QSize(delta.x(), delta.y()));
    }
}

void DesktopPowerGraphPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool resized = drag_ == Drag::resize;
    drag_ = Drag::none;
    // Only a resize end is reported here; moves report themselves through moveTo at each step.
    if (resized && onResizeEnded) onResizeEnded();
}

void DesktopPowerGraphPanel::closeEvent(QCloseEvent* event) {
    // Closing only hides; the controller forgets the panel.
    event->accept();
    if (onWillClose) onWillClose();
}

DesktopPowerGraphController::DesktopPowerGraphController(std::shared_ptr<platform::UserDefaults> defaults,
                                                         VisibleFrames visibleFrames)
    : defaults_(defaults ? std::move(defaults) : platform::UserDefaults::standard()),
      visibleFrames_(std::move(visibleFrames)) {
    if (!visibleFrames_) visibleFrames_ = [] { return ScreenFrames::allVisibleFrames(); };
}

DesktopPowerGraphController::~DesktopPowerGraphController() { stopObserving(); }

ui::Point DesktopPowerGraphController::savedOrigin(ui::Size defaultSize) const {
    std::optional<std::string> stored;
    if (defaults_) {
        if (auto value = defaults_->object(DesktopPowerGraphModel::kFrameKey); value && value->isString()) {
            stored = *value->asString();
        }
    }
    const auto frames = visibleFrames_();
    // The first frame counts as the main screen's; with no screens, savedOrigin gets none for it.
    const std::optional<ui::Rect> main = frames.empty() ? std::nullopt : std::optional<ui::Rect>(frames.front());
    return DesktopPowerGraphModel::savedOrigin(stored, defaultSize, main, frames);
}

void DesktopPowerGraphController::show() {
    // A second show keeps the existing panel; without a live battery service, nothing is shown.
    if (panel_) return;
    auto battery = batteryService.lock();
    if (!battery) return;
    const ui::Size size = DesktopPowerGraphModel::kSize;
    const ui::Point origin = savedOrigin(size);
    panel_ = std::make_unique<DesktopPowerGraphPanel>();
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new DesktopPowerGraphView(battery, weakCapture(this, lifetime_, [](DesktopPowerGraphController& self) {
                                          if (self.onClose) self.onClose();
                                      }),
                                      panel_.get());
    layout->addWidget(view_);
    // The y-up origin is converted to Qt's screen coordinates using the primary screen's height.
    panel_->setGeometry(
        ui::toQtScreen({origin.x, origin.y, size.width, size.height}, ScreenFrames::primaryScreenHeight()));
    panel_->show();
    panel_->raise();
    panel_->onMoved = weakCapture(this, lifetime_, [](DesktopPowerGraphController& self) { self.windowGeometryChanged(); });
    // A resize end saves the origin the same way a move does.
    panel_->onResizeEnded = panel_->onMoved;
    panel_->onWillClose = weakCapture(this, lifetime_, [](DesktopPowerGraphController& self) { self.windowWillClose(); });
}

void DesktopPowerGraphController::stopObserving() {
    if (!panel_) return;
    // With the callbacks cleared, a panel that is being hidden or is already closing no longer
    // reaches the controller.
    panel_->onMoved = nullptr;
    panel_->onResizeEnded = nullptr;
    panel_->onWillClose = nullptr;
}

void DesktopPowerGraphController::hide() {
    if (!panel_) return;
    stopObserving();
    panel_->hide();
    // view() reports none once hidden; the view itself stays a child of the parked panel.
    view_ = nullptr;
    // The close button's own click may have led here: the panel goes once
    // a later one replaces it.
    closedPanel_ = std::move(panel_);
}

ui::Rect DesktopPowerGraphController::panelFrame() const {
    if (!panel_) return {};
    return ui::fromQtScreen(panel_->geometry(), ScreenFrames::primaryScreenHeight());
}

void DesktopPowerGraphController::windowGeometryChanged() {
    if (!panel_ || !defaults_) return;
    // An origin too far out for originKey leaves the saved value unchanged.
    if (auto key = DesktopPowerGraphModel::originKey({panelFrame().x, panelFrame().y})) {
        defaults_->set(DesktopPowerGraphModel::kFrameKey, platform::PropertyValue::string(*key));
    }
}

void DesktopPowerGraphController::windowWillClose() {
    // As hide() does: the panel's observations end with it.
    stopObserving();
    if (panel_) {
        view_ = nullptr;
        // Kept until the close that is running has long returned.
        closedPanel_ = std::move(panel_);
    }
    // Unlike hide(), a close by other means tells the owner through onClose.
    if (onClose) onClose();
}

}  // namespace kelvara::app
