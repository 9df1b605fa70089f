/*
 * Draws each panel card, meaning a rounded body with a shadow margin around it, and the edit-mode
 * minus button placed over the card's corner. The button is a sibling of the card on the card's
 * parent, so it can sit outside the card's bounds. Every move, resize, show and hide of the card
 * repositions it or hides it. The drag look is a graphics effect whose progress animates between 0
 * and 1 and blends the card's opacity and scale toward the editor's dragged values.
 */
#include "app/panel/PopoverCard.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "app/panel/MenuBarContentModel.h"
#include "app/panel/WidgetEditModel.h"
#include "app/ui/FocusRing.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

// Paints the card at the dragged look's opacity and scale, in proportion.
class CardDragEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    double progress() const { return progress_; }
    void setProgress(double p) {
        progress_ = p;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        // At zero progress, the source is painted directly, with no pixmap copy.
        if (progress_ <= 0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        // Both values interpolate linearly from 1 toward the dragged value. For example, if
        // kDraggedOpacity were 0.8, a progress of 0.5 would give 0.9.
        const double opacity = 1 - (1 - WidgetEditModel::kDraggedOpacity) * progress_;
        const double scale = 1 - (1 - WidgetEditModel::kDraggedScale) * progress_;
        const QRectF bounds(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(painter->opacity() * opacity);
        // Translating to the centre, scaling, then translating back shrinks the card about its own
        // centre rather than its top-left corner.
        painter->translate(bounds.center());
        painter->scale(scale, scale);
        painter->translate(-bounds.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double progress_ = 0;
};

CardMinusButton::CardMinusButton(QWidget* parent) : QAbstractButton(parent) {
    // The button fixes itself to its own size hint, so layouts never stretch the disc.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void CardMinusButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.9f));
    // A near-white disc, inset by 1, goes under the red symbol so the symbol's inner mark reads
    // white on any background.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    ui::SymbolIcons::draw(p, QRectF(rect()), "minus.circle.fill", QColor::fromRgbF(1.0f, 0.231f, 0.188f));
    // The disc is the whole button, so the keyboard's ring runs just inside it.
    if (ui::showsFocusRing(this)) {
        const double room = ui::kFocusRingRoom;
        QPainterPath ringed;
        ringed.addEllipse(QRectF(rect()).adjusted(room, room, -room, -room));
        ui::drawFocusRing(p, ringed, palette(), QColor::fromRgbF(1.0f, 0.231f, 0.188f));
    }
}

PopoverCard::PopoverCard(QWidget* body, Executor& main, QWidget* parent) : QWidget(parent), animator_(main) {
    auto* l = new QVBoxLayout(this);
    // The body's padding of 12 and 10 is added to the shadow reserve on every side, leaving room
    // for the shadow painted outside the body shape.
    l->setContentsMargins(12 + kShadowReserve, 10 + kShadowReserve, 12 + kShadowReserve, 10 + kShadowReserve);
    body->setParent(this);
    l->addWidget(body);
    setToolTip(QString::fromUtf8(MenuBarContentModel::kCardTooltip));
    effect_ = new CardDragEffect(this);
    setGraphicsEffect(effect_);
}

// The minus button's parent is the card's parent, not the card, so it would otherwise outlive the
// card.
PopoverCard::~PopoverCard() { delete minus_; }

void PopoverCard::setEditMode(bool editing, const QString& minusTooltip, std::function<void()> onMinus) {
    editing_ = editing;
    onMinus_ = std::move(onMinus);
    setToolTip(editing ? QString() : QString::fromUtf8(MenuBarContentModel::kCardTooltip));
    // Created lazily, on the card's parent, the first time edit mode is entered. A card with no
    // parent gets no button.
    if (editing && !minus_ && parentWidget()) {
        minus_ = new CardMinusButton(parentWidget());
        connect(minus_, &QAbstractButton::clicked, this, [this] {
            // The action may remove this card: run it on a copy.
            if (auto action = onMinus_) action();
        });
    }
    if (minus_) {
        minus_->setToolTip(minusTooltip);
        minus_->setAccessibleName(minusTooltip);
        placeMinus();
    }
}

void PopoverCard::placeMinus() {
    if (!minus_) return;
    // Pinned to the card's top-left corner inside the shadow margin and lifted by kMinusLift, so
    // it overhangs the card's edge.
    minus_->move(pos() + QPoint(kShadowReserve, kShadowReserve - kMinusLift));
    // Shown only when editing and the card itself is visible. raise() keeps it above neighbouring
    // cards, which are siblings too.
    minus_->setVisible(editing_ && isVisible());
    minus_->raise();
}

void PopoverCard::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeMinus();
}

void PopoverCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeMinus();
}

void PopoverCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeMinus();
}

void PopoverCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (minus_) minus_->hide();
}

double PopoverCard::dragProgress() const { return effect_->progress(); }

void PopoverCard::setDragged(bool dragged, bool reduceMotion) {
    // Repeated calls with the same state do nothing, so a refresh does not restart a running
    // transition.
    if (dragged == dragged_) return;
    dragged_ = dragged;
    // From where the card stands now, so a quick release turns it back.
    const double from = effect_->progress();
    const double to = dragged ? 1.0 : 0.0;
    std::optional<ui::Animation> curve;
    // With reduced motion, no curve is passed to the animator.
    if (!reduceMotion) curve = ui::Animation::easeOut(WidgetEditModel::kDragTransition);
    animator_.run(curve, [this, from, to](double f) { effect_->setProgress(from + (to - from) * f); });
}

void PopoverCard::setGlass(bool glass) {
    glass_ = glass;
    update();
}

void PopoverCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card's shape is inset by the shadow reserve, so the 2.5-pixel shadow stroke around it
    // stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(kShadowReserve, kShadowReserve, -kShadowReserve, -kShadowReserve);
    QPainterPath shape;
    shape.addRoundedRect(r, 16, 16);
    // The alpha works out as int(0.28 × 255 × 0.35) = 24, a faint edge.
    QColor shadow(0, 0, 0, int(0.28 * 255 * 0.35));
    p.setPen(QPen(shadow, 2.5));
    p.drawPath(shape);
    if (glass_) {
        // The ultra-thin material: the glass behind shows through, lightened.
        p.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.42f));
        return;
    }
    // Light or dark as the palette is now, so a switch shows at once.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // Over a dark window the body is a thin 8% white wash; over a light one it is a near-opaque
    // 78% white.
    p.fillPath(shape, QColor::fromRgbF(1, 1, 1, dark ? 0.08f : 0.78f));
}

}  // namespace kelvara::app
