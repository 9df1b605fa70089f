#include "app/charts/DashboardCard.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kelvara::app {

namespace {

QColor qt(const ui::Color& c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)); }

DashboardHoverLift mix(const DashboardHoverLift& a, const DashboardHoverLift& b, double t) {
    auto at = [t](double x, double y) { return x + (y - x) * t; };
    DashboardHoverLift out = b;
    out.scale = at(a.scale, b.scale);
    out.shadowOpacity = std::max(0.0, at(a.shadowOpacity, b.shadowOpacity));
    out.shadowRadius = std::max(0.0, at(a.shadowRadius, b.shadowRadius));
    out.shadowOffsetY = at(a.shadowOffsetY, b.shadowOffsetY);
    return out;
}

constexpr double kSpecTableRadius = 12;

}  // namespace

void DashboardHoverLiftEffect::setLift(const DashboardHoverLift& lift) {
    if (lift == lift_) return;
    lift_ = lift;
    // At rest the card draws itself: an enabled effect renders the whole
    // card again for every small update inside it.
    const bool lifted = lift_.scale != 1 || (lift_.shadowOpacity > 0 && lift_.shadowRadius > 0);
    if (lifted != isEnabled()) setEnabled(lifted);
    updateBoundingRect();
    update();
}

QRectF DashboardHoverLiftEffect::boundingRectFor(const QRectF& rect) const {
    const double grow = std::max(0.0, lift_.scale - 1) * std::max(rect.width(), rect.height()) / 2;
    const double shadow = lift_.shadowRadius + std::abs(lift_.shadowOffsetY);
    const double m = grow + shadow + 1;
    return rect.adjusted(-m, -m, m, m);
}

// The shadow is a stack of widening rounded rectangles, faint at the rim,
// which reads as a blur of the card's outline. It is drawn once per lift
// and card size, already scaled, so a settled lift only copies it.
void DashboardHoverLiftEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF box(offset, source.deviceIndependentSize());
    const QPointF centre = box.center();
    QTransform lifted;
    lifted.translate(centre.x(), centre.y());
    lifted.scale(lift_.scale, lift_.scale);
    lifted.translate(-centre.x(), -centre.y());
    painter->save();
    if (lift_.shadowOpacity > 0 && lift_.shadowRadius > 0) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QRectF reach = box.translated(0, lift_.shadowOffsetY)
                                 .adjusted(-lift_.shadowRadius / 2, -lift_.shadowRadius / 2, lift_.shadowRadius / 2,
                                           lift_.shadowRadius / 2);
        const QRect bounds = lifted.mapRect(reach).toAlignedRect().adjusted(-1, -1, 1, 1);
        const std::size_t key = qHashMulti(0, lift_.scale, lift_.shadowOpacity, lift_.shadowRadius,
                                           lift_.shadowOffsetY, cornerRadius_, box.width(), box.height(),
                                           bounds.x() - box.x(), bounds.y() - box.y(), ratio);
        if (shadow_.isNull() || key != shadowKey_) {
            shadow_ = QPixmap(bounds.size() * ratio);
            shadow_.setDevicePixelRatio(ratio);
            shadow_.fill(Qt::transparent);
            QPainter p(&shadow_);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-QPointF(bounds.topLeft()));
            p.setTransform(lifted, true);
            p.setPen(Qt::NoPen);
            const int steps = 8;
            for (int i = steps; i >= 1; --i) {
                const double spread = lift_.shadowRadius * i / steps;
                QColor c(0, 0, 0);
                c.setAlphaF(float(lift_.shadowOpacity / steps));
                p.setBrush(c);
                const QRectF r =
                    box.translated(0, lift_.shadowOffsetY).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
                p.drawRoundedRect(r, cornerRadius_ + spread / 2, cornerRadius_ + spread / 2);
            }
            shadowKey_ = key;
        }
        painter->drawPixmap(bounds.topLeft(), shadow_);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setTransform(lifted, true);
    painter->drawPixmap(box.topLeft(), source);
    painter->restore();
}

DashboardCard::DashboardCard(Executor& main, const ui::ReduceMotionSource* reduceMotion, double liftScale,
                             Surface surface, QWidget* parent)
    : QWidget(parent),
      reduceMotion_(reduceMotion),
      liftScale_(liftScale),
      surface_(surface),
      content_(new QVBoxLayout(this)),
      effect_(new DashboardHoverLiftEffect(this)),
      animator_(main) {
    setAttribute(Qt::WA_Hover);
    const int pad = int(dashboardCardSurface(false).padding);
    content_->setContentsMargins(pad, pad, pad, pad);
    effect_->cornerRadius_ = surface == Surface::card ? dashboardCardSurface(false).cornerRadius : kSpecTableRadius;
    effect_->setEnabled(false);
    setGraphicsEffect(effect_);
}

bool DashboardCard::dark() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

void DashboardCard::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    const bool reduce = reduceMotion_ && reduceMotion_->reduceMotion();
    const DashboardHoverLift target = dashboardHoverLift(hovering, liftScale_, dark(), reduce);
    // Drawn above the neighbours at once while hovered; back in line once the lift has settled.
    if (target.zIndex > 0) raise();
    const DashboardHoverLift from = effect_->lift();
    std::optional<ui::Animation> spring;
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
    const std::size_t key = qHashMulti(0, width(), height(), ratio, pal.color(QPalette::Window).rgba(),
                                  pal.color(QPalette::Base).rgba(), pal.color(QPalette::WindowText).rgba());
    if (surfaceCache_.isNull() || key != surfaceCacheKey_) {
        surfaceCache_ = QPixmap(size() * ratio);
        surfaceCache_.setDevicePixelRatio(ratio);
        surfaceCache_.fill(Qt::transparent);
        QPainter s(&surfaceCache_);
        paintSurface(s);
        surfaceCacheKey_ = key;
    }
    QPainter p(this);
    for (const QRect& r : event->region()) p.drawPixmap(r, surfaceCache_, QRectF(r.topLeft() * ratio, r.size() * ratio));
}

void DashboardCard::paintSurface(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (surface_ == Surface::card) {
        const auto s = dashboardCardSurface(dark());
        // The material under the surface colour: the window, slightly lifted.
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Window));
        p.drawRoundedRect(r, s.cornerRadius, s.cornerRadius);
        p.setBrush(qt(s.fill));
        p.drawRoundedRect(r, s.cornerRadius, s.cornerRadius);
        p.setPen(QPen(qt(s.outline), s.outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, s.cornerRadius, s.cornerRadius);
        return;
    }
    p.setBrush(palette().color(QPalette::Base));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.06f);
    p.setPen(QPen(outline, 1));
    p.drawRoundedRect(r, kSpecTableRadius, kSpecTableRadius);
}

}  // namespace kelvara::app
