#pragma once
// The hover lift of a dashboard card: the card scaled about its centre
// over a soft shadow, painted past the card's edges, on while the card is
// lifted or on its way. The card and its children are kept in a picture
// that only the parts Qt repaints are drawn into again, so a small update
// inside a lifted card (the streak of its diagram, a figure) costs a small
// region, as it does at rest.
#include <QGraphicsEffect>
#include <QImage>
#include <QPixmap>

#include "app/charts/DashboardCardsModel.h"

namespace kelvara::app {

class DashboardHoverLiftEffect final : public QGraphicsEffect {
public:
    DashboardHoverLiftEffect(QWidget* card, double cornerRadius);
    void setLift(const DashboardHoverLift& lift);
    const DashboardHoverLift& lift() const { return lift_; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QTransform lifted() const;
    void drawShadow(QPainter* painter, const QTransform& lifted, qreal ratio);
    // Draws the card again inside dirty, in card coordinates, and returns
    // the bounds of the pixels that changed.
    QRect redraw(const QRect& dirty, qreal ratio);

    QWidget* card_;
    double cornerRadius_;
    DashboardHoverLift lift_;
    QPixmap shadow_;
    std::size_t shadowKey_ = 0;
    QImage picture_;  // the card with its children, unscaled
};

}  // namespace kelvara::app
