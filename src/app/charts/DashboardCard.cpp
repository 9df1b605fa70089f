/*
 * Draws a dashboard card's surface and runs its hover lift. The constructor sets up a padded
 * vertical layout for content and a hover-lift graphics effect whose corner radius matches the
 * surface. Enter, leave and hide events all go through setHovering. setHovering asks the model for
 * the target lift, raises the card when that target has a z index, and then lets the animator
 * carry the effect from its current lift to the target, blending the two with mix. paintEvent
 * renders the surface into a pixmap only when the size, pixel ratio or the three palette colours
 * it uses change, and otherwise copies the damaged rectangles from that pixmap.
 */
#include "app/charts/DashboardCard.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kelvara::app {

namespace {

QColor cardColor(const ui::Color& c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)); }

// Blends each numeric field linearly, taking zIndex and animates from b. Shadow opacity and radius
// are held at 0 so that a fraction outside 0…1 cannot make them negative: a.shadowOpacity 0.20, b
// 0, t 1.1 gives −0.02, which becomes 0.
DashboardHoverLift mix(const DashboardHoverLift& a, const DashboardHoverLift& b, double t) {
    auto at = [t](double x, double y) { return x + (y - x) * t; };
    DashboardHoverLift out = b;
    out.scale = at(a.scale, b.scale);
    out.shadowOpacity = std::max(0.0, at(a.shadowOpacity, b.shadowOpacity));
    out.shadowRadius = std::max(0.0, at(a.shadowRadius, b.shadowRadius));
    out.shadowOffsetY = at(a.shadowOffsetY, b.shadowOffsetY);
    return out;
}

// Used both for the effect and for the painted outline, so the shadow follows the drawn corners of
// a figures table, while a card uses the surface's radius of 14.
constexpr double kSpecTableRadius = 12;

}  // namespace

DashboardCard::DashboardCard(Executor& main, const ui::ReduceMotionSource* reduceMotion, double liftScale,
                             Surface surface, QWidget* parent)
    : QWidget(parent),
      reduceMotion_(reduceMotion),
      liftScale_(liftScale),
      surface_(surface),
      content_(new QVBoxLayout(this)),
      effect_(new DashboardHoverLiftEffect(
          this, surface == Surface::card ? dashboardCardSurface(false).cornerRadius : kSpecTableRadius)),
      animator_(main) {
    setAttribute(Qt::WA_Hover);
    const int pad = int(dashboardCardSurface(false).padding);
    content_->setContentsMargins(pad, pad, pad, pad);
    // Off at rest, so a resting card paints without the effect.
    effect_->setEnabled(false);
    setGraphicsEffect(effect_);
}

// Judges dark mode from the window colour: a lightness below 0.5 counts as dark.
bool DashboardCard::dark() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

void DashboardCard::setHovering(bool hovering) {
    // Repeated calls, such as a leave followed by a hide, change nothing and do not restart the
    // spring.
    if (hovering == hovering_) return;
    hovering_ = hovering;
    const bool reduce = reduceMotion_ && reduceMotion_->reduceMotion();
    const DashboardHoverLift target = dashboardHoverLift(hovering, liftScale_, dark(), reduce);
    // Drawn above the neighbours at once while hovered; back in line once the lift has settled.
    if (target.zIndex > 0) raise();
    // Starts from the lift as drawn now, so reversing halfway through continues from the visible
    // state instead of jumping to the resting values.
    const DashboardHoverLift from = effect_->lift();
    std::optional<ui::Animation> spring;
    // With reduce motion, no spring is passed, and the run goes ahead without one.
    if (target.animates) spring = ui::Animation::spring(DashboardHoverLift::kSpringResponse, DashboardHoverLift::kSpringDamping);
    animator_.run(spring, [this, from, target](double fraction) { effect_->setLift(mix(from, target, fraction)); });
}

void DashboardCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovering(true);
}

void DashboardCard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovering(false);
}

void DashboardCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    setHovering(false);
}

void DashboardCard::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    const QPalette& pal = palette();
    // The key covers everything paintSurface reads, so a resize, a move to a screen with another
    // pixel ratio or a palette change forces a repaint of the cache.
    const std::size_t key = qHashMulti(0, width(), height(), ratio, pal.color(QPalette::Window).rgba(),
                                  pal.color(QPalette::Base).rgba(), pal.color(QPalette::WindowText).rgba());
    if (surfaceCache_.isNull() || key != surfaceCacheKey_) {
        // The pixmap is sized in device pixels: a 200×100 card at ratio 2 gets a 400×200 pixmap,
        // and the ratio set on it keeps painting in points.
        surfaceCache_ = QPixmap(size() * ratio);
        surfaceCache_.setDevicePixelRatio(ratio);
        surfaceCache_.fill(Qt::transparent);
        QPainter s(&surfaceCache_);
        paintSurface(s);
        surfaceCacheKey_ = key;
    }
    QPainter p(this);
    // The source rectangle is scaled by the ratio because the pixmap is in device pixels, so each
    // damaged rectangle copies only its own pixels.
    for (const QRect& r : event->region()) p.drawPixmap(r, surfaceCache_, QRectF(r.topLeft() * ratio, r.size() * ratio));
}

void DashboardCard::paintSurface(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a point so the stroked outline stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (surface_ == Surface::card) {
        const auto s = dashboardCardSurface(dark());
        // The material under the surface colour: the window, slightly lifted.
        p.setPen(Qt::NoPen);
        // The fill is translucent (alpha 0.82 or 0.85), so it is laid over the window colour
        // rather than whatever lies beneath the card.
        p.setBrush(palette().color(QPalette::Window));
        p.drawRoundedRect(r, s.cornerRadius, s.cornerRadius);
        p.setBrush(cardColor(s.fill));
        p.drawRoundedRect(r, s.cornerRadius, s.cornerRadius);
        p.setPen(QPen(cardColor(s.outline), s.outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, s.cornerRadius, s.cornerRadius);
        return;
    }
    // A figures table is a Base fill with a one-point WindowText outline at 6 % opacity and a
    // radius of 12.
    p.setBrush(palette().color(QPalette::Base));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.06f);
    p.setPen(QPen(outline, 1));
    p.drawRoundedRect(r, kSpecTableRadius, kSpecTableRadius);
}

}  // namespace kelvara::app
