#include "app/charts/DashboardHoverLiftEffect.h"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstring>

namespace kelvara::app {

namespace {

// The device pixels a rectangle in logical coordinates covers.
QRect devicePixels(const QRect& r, qreal ratio) {
    return QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
}

}  // namespace

DashboardHoverLiftEffect::DashboardHoverLiftEffect(QWidget* card, double cornerRadius)
    : QGraphicsEffect(card), card_(card), cornerRadius_(cornerRadius) {}

void DashboardHoverLiftEffect::setLift(const DashboardHoverLift& lift) {
    if (lift == lift_) return;
    lift_ = lift;
    // At rest the card draws itself: an enabled effect draws the card
    // through its picture, which costs a copy of the card.
    const bool isLifted = lift_.scale != 1 || (lift_.shadowOpacity > 0 && lift_.shadowRadius > 0);
    if (isLifted != isEnabled()) {
        setEnabled(isLifted);
        picture_ = QImage();
    }
    updateBoundingRect();
    update();
}

QTransform DashboardHoverLiftEffect::lifted() const {
    const QPointF centre = QRectF(card_->rect()).center();
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(lift_.scale, lift_.scale);
    t.translate(-centre.x(), -centre.y());
    return t;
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
void DashboardHoverLiftEffect::drawShadow(QPainter* painter, const QTransform& lifted, qreal ratio) {
    const QRectF box(card_->rect());
    const QRectF reach = box.translated(0, lift_.shadowOffsetY)
                             .adjusted(-lift_.shadowRadius / 2, -lift_.shadowRadius / 2, lift_.shadowRadius / 2,
                                       lift_.shadowRadius / 2);
    const QRect bounds = lifted.mapRect(reach).toAlignedRect().adjusted(-1, -1, 1, 1);
    const std::size_t key = qHashMulti(0, lift_.scale, lift_.shadowOpacity, lift_.shadowRadius, lift_.shadowOffsetY,
                                       cornerRadius_, box.width(), box.height(), bounds.x(), bounds.y(), ratio);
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

QRect DashboardHoverLiftEffect::redraw(const QRect& dirty, qreal ratio) {
    const QRect px = devicePixels(dirty, ratio) & picture_.rect();
    if (px.isEmpty()) return {};
    const QImage before = picture_.copy(px);
    const std::size_t rowBytes = std::size_t(px.width()) * 4;
    for (int y = px.top(); y <= px.bottom(); ++y) std::memset(picture_.scanLine(y) + px.x() * 4, 0, rowBytes);
    card_->render(&picture_, dirty.topLeft(), QRegion(dirty), QWidget::DrawChildren);
    int top = px.bottom() + 1, bottom = -1, left = px.right() + 1, right = -1;
    for (int y = px.top(); y <= px.bottom(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y - px.top()));
        const auto* b = reinterpret_cast<const quint32*>(picture_.constScanLine(y)) + px.x();
        if (std::memcmp(a, b, rowBytes) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        int x0 = 0, x1 = px.width() - 1;
        while (a[x0] == b[x0]) ++x0;
        while (a[x1] == b[x1]) --x1;
        left = std::min(left, px.x() + x0);
        right = std::max(right, px.x() + x1);
    }
    if (bottom < 0) return {};
    return QRectF(left / ratio, top / ratio, (right - left + 1) / ratio, (bottom - top + 1) / ratio).toAlignedRect();
}

void DashboardHoverLiftEffect::draw(QPainter* painter) {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRect box = card_->rect();
    // What Qt repaints now, in card coordinates: where something inside
    // the card may have changed, and all that may be drawn this time.
    QRegion repainted;
    const QRegion clip = painter->paintEngine() ? painter->paintEngine()->systemClip() : QRegion();
    const QTransform toCard = painter->deviceTransform().inverted();
    for (const QRect& r : clip) repainted += toCard.mapRect(QRectF(r)).toAlignedRect();
    if (clip.isEmpty()) repainted = boundingRectFor(box).toAlignedRect();
    // One rectangle: each drawing of the card costs its children's paint
    // events, and a clip of many takes Qt's slow blending path.
    QRect dirty = (repainted & box).boundingRect();
    if (picture_.size() != box.size() * ratio || picture_.devicePixelRatio() != ratio) {
        picture_ = QImage(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        dirty = box;
    }
    const QRect changed = redraw(dirty, ratio);

    const QTransform lift = lifted();
    painter->save();
    if (lift_.shadowOpacity > 0 && lift_.shadowRadius > 0) drawShadow(painter, lift, ratio);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setTransform(lift, true);
    painter->drawImage(QPointF(0, 0), picture_);
    painter->restore();

    // Qt repaints a change where the card holds it; the lift shows it a
    // little further from the centre, which is repainted next.
    if (lift_.scale == 1 || changed.isEmpty()) return;
    const QRegion shown = QRegion(lift.mapRect(QRectF(changed)).toAlignedRect().adjusted(-1, -1, 1, 1)) - repainted;
    if (shown.isEmpty()) return;
    // One rectangle again, for the same reasons.
    const QRect next = shown.boundingRect();
    if (QWidget* parent = card_->parentWidget()) parent->update(next.translated(card_->pos()));
    else card_->update(next);
}

}  // namespace kelvara::app
