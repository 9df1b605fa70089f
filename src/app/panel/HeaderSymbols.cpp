/*
 * Draws header glyphs by name. Names that the shared symbol table knows are passed on to it. The
 * rest are drawn here as paths in a unit square, which is scaled to fit the target rect. The
 * return value tells whether anything was drawn, and the painter's state is restored in every
 * case.
 */
#include "app/panel/HeaderSymbols.h"

#include <QPainterPath>

#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

// Round caps and joins; under the unit-square scale, a width of 0.08 is 8% of the glyph side,
// which comes to 1.6 pt on a 20 pt glyph.
QPen line(const QColor& c, double w) {
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Each glyph draws into a unit square, y down.
bool drawUnit(QPainter& p, const std::string& name, const QColor& c) {
    // The two circle signs share the ring and the horizontal bar, and only plus adds the vertical
    // one.
    if (name == "minus.circle" || name == "plus.circle") {
        p.setPen(line(c, 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
        p.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
        if (name == "plus.circle") p.drawLine(QPointF(0.5, 0.3), QPointF(0.5, 0.7));
        return true;
    }
    if (name == "square.grid.2x2") {
        p.setPen(line(c, 0.07));
        p.setBrush(Qt::NoBrush);
        for (double x : {0.1, 0.56}) {
            for (double y : {0.1, 0.56}) p.drawRoundedRect(QRectF(x, y, 0.34, 0.34), 0.08, 0.08);
        }
        return true;
    }
    if (name == "exclamationmark.triangle.fill") {
        QPainterPath t;
        t.moveTo(0.5, 0.06);
        t.lineTo(0.96, 0.9);
        t.lineTo(0.04, 0.9);
        t.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(t);
        // The exclamation mark is white whatever colour is asked for; drawPoint with the
        // round-capped 0.1 pen makes the dot.
        p.setPen(line(Qt::white, 0.1));
        p.drawLine(QPointF(0.5, 0.36), QPointF(0.5, 0.6));
        p.drawPoint(QPointF(0.5, 0.76));
        return true;
    }
    if (name == "arrow.up.right.square") {
        p.setPen(line(c, 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.08, 0.08, 0.84, 0.84), 0.16, 0.16);
        p.drawLine(QPointF(0.34, 0.66), QPointF(0.66, 0.34));
        p.drawLine(QPointF(0.42, 0.34), QPointF(0.66, 0.34));
        p.drawLine(QPointF(0.66, 0.34), QPointF(0.66, 0.58));
        return true;
    }
    if (name == "leaf") {
        QPainterPath leaf;
        leaf.moveTo(0.15, 0.85);
        leaf.cubicTo(0.1, 0.3, 0.5, 0.1, 0.9, 0.1);
        leaf.cubicTo(0.9, 0.55, 0.6, 0.9, 0.15, 0.85);
        p.setPen(line(c, 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawPath(leaf);
        p.drawLine(QPointF(0.15, 0.85), QPointF(0.6, 0.4));
        return true;
    }
    if (name == "arrow.triangle.2.circlepath") {
        p.setPen(line(c, 0.09));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock: the
        // two 150° arcs, 30°–180° and 210°–360°, leave two 30° gaps for the arrow tails.
        p.drawArc(QRectF(0.15, 0.15, 0.7, 0.7), 30 * 16, 150 * 16);
        p.drawArc(QRectF(0.15, 0.15, 0.7, 0.7), 210 * 16, 150 * 16);
        p.drawLine(QPointF(0.8, 0.33), QPointF(0.8, 0.12));
        p.drawLine(QPointF(0.2, 0.67), QPointF(0.2, 0.88));
        return true;
    }
    // All three bolt names draw the same bolt; the badge variant adds a small ring in the
    // lower-right corner.
    if (name == "bolt.badge.clock" || name == "bolt" || name == "bolt.fill") {
        QPainterPath bolt;
        bolt.moveTo(0.55, 0.05);
        bolt.lineTo(0.2, 0.55);
        bolt.lineTo(0.45, 0.55);
        bolt.lineTo(0.38, 0.95);
        bolt.lineTo(0.75, 0.42);
        bolt.lineTo(0.5, 0.42);
        bolt.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(bolt);
        if (name == "bolt.badge.clock") {
            p.setPen(line(c, 0.06));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0.62, 0.62, 0.34, 0.34));
        }
        return true;
    }
    // Unknown names draw nothing.
    return false;
}

}  // namespace

bool HeaderSymbols::draw(QPainter& painter, const QRectF& rect, const std::string& name, const QColor& color) {
    if (ui::SymbolIcons::knows(name)) return ui::SymbolIcons::draw(painter, rect, name, color);
    // The glyph stays square and centred: a 30 × 20 rect gets a 20 pt glyph shifted 5 pt to the
    // right.
    const double side = std::min(rect.width(), rect.height());
    // save/restore keeps the translate, scale, pen and brush set here out of the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side, side);
    const bool known = drawUnit(painter, name, color);
    painter.restore();
    return known;
}

}  // namespace kelvara::app
