/*
 * Owns the flip dock's panel window and connects its parts. setupPanel builds the frameless panel,
 * its content view and its animation, and wires the view's gestures to edit mode and panning. show
 * and hide play the open and close animations. hide also posts a delayed teardown, which only runs
 * if no show or later hide has bumped generation_ meanwhile. The position comes from FlipDockModel
 * applied to the visible frame and positionOffset. An edit-mode drag recomputes that offset from
 * where the drag began and reports it through onPositionChanged when the pan ends.
 */
#include "app/shell/FlipDockController.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include "app/shell/ScreenFrames.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

FlipDockController::FlipDockController(Executor& main, std::function<std::optional<ui::Rect>()> visibleFrame)
    : main_(main), visibleFrame_(std::move(visibleFrame)) {
    // Without a supplier the main visible frame is read from the screens on each call. A missing
    // frame becomes kFallbackScreen in currentVisibleFrame.
    if (!visibleFrame_) visibleFrame_ = [] { return ScreenFrames::mainVisibleFrame(); };
}

FlipDockController::~FlipDockController() { main_.cancel(closeTask_); }

ui::Rect FlipDockController::currentVisibleFrame() const {
    return visibleFrame_().value_or(FlipDockModel::kFallbackScreen);
}

// Bumping the generation makes a posted close do nothing even if the cancel below comes too late.
// A new panel takes the current battery fields; an existing panel keeps the content it has.
void FlipDockController::show() {
    // A close under way is called off: its completion would drop the panel.
    ++generation_;
    main_.cancel(closeTask_);
    closeTask_ = 0;
    if (!panel_) {
        setupPanel();
        contentView_->updateBattery(batteryPercentage, isCharging, showsPercentage);
    }
    animateFlipOpen();
}

void FlipDockController::hide() {
    if (!panel_) return;
    // A panel without a content view is dropped at once, without animating.
    if (!contentView_) {
        panel_->hide();
        panel_.reset();
        return;
    }
    const int generation = ++generation_;
    const ui::Rect from = frame_;
    // The close shrinks toward zero size at the frame's own origin, its bottom-left corner in y-up
    // terms.
    animateFrame(from, {from.x, from.y, 0, 0}, FlipDockModel::kCloseDuration, false);
    main_.cancel(closeTask_);
    // The delay matches the close animation. The teardown nulls the child pointers before
    // resetting panel_, which also destroys those children, and clears edit and drag state.
    closeTask_ = main_.postAfter(seconds(FlipDockModel::kCloseDuration),
                                 weakCapture(this, lifetime_, [generation](FlipDockController& self) {
                                     self.closeTask_ = 0;
                                     if (self.generation_ != generation || !self.panel_) return;
                                     self.panel_->hide();
                                     self.contentView_ = nullptr;
                                     self.animation_ = nullptr;
                                     self.panel_.reset();
                                     self.isInEditMode_ = false;
                                     self.isDragging_ = false;
                                 }));
}

void FlipDockController::setupPanel() {
    // No parent, so this is a top-level window owned by panel_. Turning WA_DeleteOnClose off keeps
    // Qt from deleting what the unique_ptr owns.
    panel_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                    Qt::WindowDoesNotAcceptFocus);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_TranslucentBackground);
    panel_->setAttribute(Qt::WA_DeleteOnClose, false);
    panel_->resize(static_cast<int>(FlipDockModel::kWidth), static_cast<int>(FlipDockModel::kHeight));
    contentView_ = new FlipDockContentView(main_, panel_.get());
    contentView_->setGeometry(0, 0, static_cast<int>(FlipDockModel::kWidth), static_cast<int>(FlipDockModel::kHeight));
    auto& gestures = contentView_->gestures();
    // A long press enters edit mode and a click leaves it.
    gestures.onLongPress = weakCapture(this, lifetime_, [](FlipDockController& self) { self.enterEditMode(); });
    gestures.onClick = weakCapture(this, lifetime_, [](FlipDockController& self) { self.leaveEditMode(); });
    gestures.onPan = weakCapture(this, lifetime_, [](FlipDockController& self, PanState state, ui::Point t) {
        self.pan(state, t);
    });
    animation_ = new QVariantAnimation(panel_.get());
    isInEditMode_ = false;
    isDragging_ = false;
    // This sets frame_, which animateFlipOpen then uses as the open's target.
    updateWindowPosition();
}

void FlipDockController::updateWindowPosition() {
    if (!panel_) return;
    // For example, visible {0, 0, 1440, 900} with offset 0 gives the frame {680, 84, 80, 36}.
    setFrame(FlipDockModel::panelFrame(currentVisibleFrame(), positionOffset));
}

void FlipDockController::setFrame(const ui::Rect& frame) {
    frame_ = frame;
    // Stopping the animation keeps a running one from overwriting this geometry. The opacity is
    // reset because a close may have left it lower.
    if (animation_) animation_->stop();
    panel_->setGeometry(ui::toQtScreen(frame, ScreenFrames::primaryScreenHeight()));
    contentView_->setGeometry(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    panel_->setWindowOpacity(1);
}

void FlipDockController::animateFlipOpen() {
    if (!panel_ || !contentView_) return;
    panel_->show();
    panel_->raise();
    // The open grows from zero size at the target's origin up to the full target.
    const ui::Rect target = frame_;
    animateFrame({target.x, target.y, 0, 0}, target, FlipDockModel::kOpenDuration, true);
}

void FlipDockController::animateFrame(const ui::Rect& from, const ui::Rect& to, double duration, bool opening) {
    // The visible part only; state changes go through the executor.
    animation_->stop();
    // Drops the previous run's valueChanged handler, so only the lambda below drives the geometry.
    animation_->disconnect();
    animation_->setDuration(static_cast<int>(duration * 1000));
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    if (opening) {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // The second control point's y of 1.56 exceeds 1, so t overshoots 1 before settling.
        curve.addCubicBezierSegment(QPointF(FlipDockModel::kOpenCurve[0], FlipDockModel::kOpenCurve[1]),
                                    QPointF(FlipDockModel::kOpenCurve[2], FlipDockModel::kOpenCurve[3]),
                                    QPointF(1, 1));
        animation_->setEasingCurve(curve);
    } else {
        animation_->setEasingCurve(QEasingCurve::InCubic);
    }
    QWidget* panel = panel_.get();
    QObject::connect(animation_, &QVariantAnimation::valueChanged, panel, [panel, from, to](const QVariant& value) {
        const double t = value.toDouble();
        // Grows from the bottom-left corner, whose place stays.
        const ui::Rect r{from.x, from.y, from.width + (to.width - from.width) * t,
                         from.height + (to.height - from.height) * t};
        // Width and height are kept at least 1 point, even at t = 0 of an open.
        panel->setGeometry(ui::toQtScreen({r.x, r.y, std::max(1.0, r.width), std::max(1.0, r.height)},
                                          ScreenFrames::primaryScreenHeight()));
        // An open, which starts from width 0, fades in with t, and a close fades out with 1 − t.
        // The clamp keeps an overshooting t within the valid opacity range.
        panel->setWindowOpacity(std::clamp(from.width == 0 ? t : 1 - t, 0.0, 1.0));
    });
    animation_->start();
}

void FlipDockController::enterEditMode() {
    if (!panel_) return;
    isInEditMode_ = true;
    contentView_->setEditing(true);
}

void FlipDockController::leaveEditMode() {
    // A click during a drag, or outside edit mode, changes nothing.
    if (!isInEditMode_ || isDragging_) return;
    isInEditMode_ = false;
    isDragging_ = false;
    contentView_->setEditing(false);
}

// Only the x translation moves the pill. An ended pan always clears dragging and reports the
// offset, even for a pan that began outside edit mode.
void FlipDockController::pan(PanState state, ui::Point translation) {
    switch (state) {
        case PanState::began:
            if (!isInEditMode_) return;
            isDragging_ = true;
            dragStartOffset_ = positionOffset;
            return;
        case PanState::changed:
            if (!isInEditMode_ || !isDragging_) return;
            // For example, a start of 0 and a translation of 700 on a 1440-wide frame give 700,
            // which is clamped to 660.
            positionOffset = FlipDockModel::dragOffset(dragStartOffset_, translation.x, currentVisibleFrame());
            updateWindowPosition();
            return;
        case PanState::ended:
            isDragging_ = false;
            if (onPositionChanged) onPositionChanged(positionOffset);
            return;
    }
}

}  // namespace kelvara::app
