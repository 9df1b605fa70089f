#include "app/ui/SymbolIcons.h"

#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <map>

#include "app/ui/PowerPlugGlyph.h"
#include "app/ui/QtGeometry.h"
#include "base/Log.h"

namespace kelvara::ui {

namespace {

// Each glyph draws into a unit square (0...1, y down), scaled by the caller.
using Glyph = std::function<void(QPainter&, const QColor&)>;

QPen stroke(const QColor& c, double width) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void circledSign(QPainter& p, const QColor& c, bool plus) {
    p.setPen(stroke(c, 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
    p.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
    if (plus) p.drawLine(QPointF(0.5, 0.3), QPointF(0.5, 0.7));
}

void bolt(QPainter& p, const QColor& c, bool clockBadge) {
    QPainterPath path;
    path.moveTo(0.55, 0.05);
    path.lineTo(0.2, 0.55);
    path.lineTo(0.45, 0.55);
    path.lineTo(0.38, 0.95);
    path.lineTo(0.75, 0.42);
    path.lineTo(0.5, 0.42);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
    if (clockBadge) {
        p.setPen(stroke(c, 0.06));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0.62, 0.62, 0.34, 0.34));
    }
}

void battery(QPainter& p, const QColor& c, bool bolt) {
    p.setPen(stroke(c, 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.05, 0.28, 0.8, 0.44), 0.1, 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(0.88, 0.42, 0.07, 0.16), 0.03, 0.03);
    if (!bolt) {
        p.drawRoundedRect(QRectF(0.12, 0.35, 0.66, 0.30), 0.05, 0.05);
        return;
    }
    QPainterPath path;
    path.moveTo(0.50, 0.30);
    path.lineTo(0.34, 0.53);
    path.lineTo(0.46, 0.53);
    path.lineTo(0.40, 0.70);
    path.lineTo(0.58, 0.46);
    path.lineTo(0.46, 0.46);
    path.closeSubpath();
    p.drawPath(path);
}

void heartShape(QPainter& p, const QColor& c, bool filled) {
    QPainterPath heart;
    heart.moveTo(0.5, 0.88);
    heart.cubicTo(0.0, 0.55, 0.04, 0.12, 0.5, 0.3);
    heart.cubicTo(0.96, 0.12, 1.0, 0.55, 0.5, 0.88);
    p.setPen(filled ? Qt::NoPen : stroke(c, 0.08));
    p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
    p.drawPath(heart);
}

// A small clock face, used as a badge.
void clockFace(QPainter& p, const QColor& c, const QRectF& r) {
    p.setPen(stroke(c, 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    const QPointF centre = r.center();
    p.drawLine(centre, QPointF(centre.x(), r.top() + r.height() * 0.25));
    p.drawLine(centre, QPointF(r.left() + r.width() * 0.72, centre.y()));
}

const std::map<std::string, Glyph>& glyphs() {
    static const std::map<std::string, Glyph> table = {
        // The schedule page's symbols.
        {"play.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath path;
             path.moveTo(0.25, 0.12);
             path.lineTo(0.85, 0.5);
             path.lineTo(0.25, 0.88);
             path.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(path);
         }},
        {"pencil",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.12));
             p.drawLine(QPointF(0.22, 0.78), QPointF(0.78, 0.22));
             p.setPen(stroke(c, 0.06));
             p.drawLine(QPointF(0.12, 0.88), QPointF(0.2, 0.8));
         }},
        {"trash",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(0.15, 0.22), QPointF(0.85, 0.22));
             p.drawLine(QPointF(0.4, 0.1), QPointF(0.6, 0.1));
             p.drawRoundedRect(QRectF(0.24, 0.3, 0.52, 0.6), 0.06, 0.06);
         }},
        {"clock", [](QPainter& p, const QColor& c) { clockFace(p, c, QRectF(0.08, 0.08, 0.84, 0.84)); }},
        {"timer", [](QPainter& p, const QColor& c) {
             clockFace(p, c, QRectF(0.1, 0.14, 0.8, 0.8));
             p.drawLine(QPointF(0.4, 0.05), QPointF(0.6, 0.05));
         }},
        {"xmark.circle.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.05, 0.05, 0.9, 0.9));
             p.setPen(stroke(Qt::white, 0.09));
             p.drawLine(QPointF(0.35, 0.35), QPointF(0.65, 0.65));
             p.drawLine(QPointF(0.65, 0.35), QPointF(0.35, 0.65));
         }},
        {"checkmark",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.14));
             p.drawLine(QPointF(0.15, 0.52), QPointF(0.4, 0.78));
             p.drawLine(QPointF(0.4, 0.78), QPointF(0.86, 0.22));
         }},
        {"doc.on.doc",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.3, 0.08, 0.55, 0.65), 0.06, 0.06);
             p.drawRoundedRect(QRectF(0.15, 0.27, 0.55, 0.65), 0.06, 0.06);
         }},
        {"pause.circle",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
             p.drawLine(QPointF(0.4, 0.33), QPointF(0.4, 0.67));
             p.drawLine(QPointF(0.6, 0.33), QPointF(0.6, 0.67));
         }},
        {"speedometer",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(0.08, 0.15, 0.84, 0.84), 0, 180 * 16);
             p.drawLine(QPointF(0.5, 0.57), QPointF(0.72, 0.34));
         }},
        {"battery.25",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.05, 0.28, 0.8, 0.44), 0.1, 0.1);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(0.88, 0.42, 0.07, 0.16), 0.03, 0.03);
             p.drawRoundedRect(QRectF(0.12, 0.35, 0.18, 0.3), 0.04, 0.04);
         }},
        {"leaf.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath leaf;
             leaf.moveTo(0.15, 0.85);
             leaf.cubicTo(0.1, 0.35, 0.45, 0.12, 0.88, 0.12);
             leaf.cubicTo(0.88, 0.55, 0.6, 0.88, 0.15, 0.85);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(leaf);
         }},
        {"wrench.and.screwdriver",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.1));
             p.drawLine(QPointF(0.2, 0.8), QPointF(0.65, 0.35));
             p.drawLine(QPointF(0.2, 0.2), QPointF(0.8, 0.8));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.6, 0.12, 0.26, 0.26));
         }},
        {"plus.circle.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.05, 0.05, 0.9, 0.9));
             p.setPen(stroke(Qt::white, 0.09));
             p.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
             p.drawLine(QPointF(0.5, 0.3), QPointF(0.5, 0.7));
         }},
        {"plus",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.16));
             p.drawLine(QPointF(0.5, 0.18), QPointF(0.5, 0.82));
             p.drawLine(QPointF(0.18, 0.5), QPointF(0.82, 0.5));
         }},
        {"pause.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(0.22, 0.15, 0.2, 0.7), 0.05, 0.05);
             p.drawRoundedRect(QRectF(0.58, 0.15, 0.2, 0.7), 0.05, 0.05);
         }},
        {"paperplane.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath path;
             path.moveTo(0.05, 0.45);
             path.lineTo(0.95, 0.08);
             path.lineTo(0.62, 0.95);
             path.lineTo(0.45, 0.58);
             path.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(path);
         }},
        {"heart.text.square",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.08, 0.08, 0.84, 0.84), 0.18, 0.18);
             QPainterPath heart;
             heart.moveTo(0.5, 0.62);
             heart.cubicTo(0.2, 0.42, 0.3, 0.2, 0.5, 0.32);
             heart.cubicTo(0.7, 0.2, 0.8, 0.42, 0.5, 0.62);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(heart);
             p.setPen(stroke(c, 0.07));
             p.drawLine(QPointF(0.28, 0.76), QPointF(0.72, 0.76));
         }},
        {"list.bullet.rectangle",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.06, 0.14, 0.88, 0.72), 0.14, 0.14);
             for (double y : {0.33, 0.5, 0.67}) {
                 p.drawPoint(QPointF(0.27, y));
                 p.drawLine(QPointF(0.4, y), QPointF(0.76, y));
             }
         }},
        {"battery.100", [](QPainter& p, const QColor& c) { battery(p, c, false); }},
        {"battery.100.bolt", [](QPainter& p, const QColor& c) { battery(p, c, true); }},
        {"laptopcomputer",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.17, 0.2, 0.66, 0.46), 0.05, 0.05);
             p.drawLine(QPointF(0.04, 0.78), QPointF(0.96, 0.78));
         }},
        {"cpu",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.22, 0.22, 0.56, 0.56), 0.08, 0.08);
             p.drawRect(QRectF(0.38, 0.38, 0.24, 0.24));
             for (double t : {0.35, 0.5, 0.65}) {
                 p.drawLine(QPointF(t, 0.06), QPointF(t, 0.2));
                 p.drawLine(QPointF(t, 0.8), QPointF(t, 0.94));
                 p.drawLine(QPointF(0.06, t), QPointF(0.2, t));
                 p.drawLine(QPointF(0.8, t), QPointF(0.94, t));
             }
         }},
        {"cable.connector",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.3, 0.1, 0.4, 0.42), 0.06, 0.06);
             p.drawLine(QPointF(0.42, 0.22), QPointF(0.58, 0.22));
             p.drawLine(QPointF(0.5, 0.52), QPointF(0.5, 0.92));
         }},
        {"display",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.06, 0.14, 0.88, 0.58), 0.06, 0.06);
             p.drawLine(QPointF(0.5, 0.72), QPointF(0.5, 0.86));
             p.drawLine(QPointF(0.3, 0.88), QPointF(0.7, 0.88));
         }},
        {"ellipsis",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             for (double x : {0.2, 0.5, 0.8}) p.drawEllipse(QPointF(x, 0.5), 0.08, 0.08);
         }},
        {"minus.circle", [](QPainter& p, const QColor& c) { circledSign(p, c, false); }},
        {"plus.circle", [](QPainter& p, const QColor& c) { circledSign(p, c, true); }},
        {"square.grid.2x2",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             for (double x : {0.1, 0.56}) {
                 for (double y : {0.1, 0.56}) p.drawRoundedRect(QRectF(x, y, 0.34, 0.34), 0.08, 0.08);
             }
         }},
        {"exclamationmark.triangle.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath t;
             t.moveTo(0.5, 0.06);
             t.lineTo(0.96, 0.9);
             t.lineTo(0.04, 0.9);
             t.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(t);
             p.setPen(stroke(Qt::white, 0.1));
             p.drawLine(QPointF(0.5, 0.36), QPointF(0.5, 0.6));
             p.drawPoint(QPointF(0.5, 0.76));
         }},
        {"arrow.up.right.square",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.08, 0.08, 0.84, 0.84), 0.16, 0.16);
             p.drawLine(QPointF(0.34, 0.66), QPointF(0.66, 0.34));
             p.drawLine(QPointF(0.42, 0.34), QPointF(0.66, 0.34));
             p.drawLine(QPointF(0.66, 0.34), QPointF(0.66, 0.58));
         }},
        {"leaf",
         [](QPainter& p, const QColor& c) {
             QPainterPath leaf;
             leaf.moveTo(0.15, 0.85);
             leaf.cubicTo(0.1, 0.3, 0.5, 0.1, 0.9, 0.1);
             leaf.cubicTo(0.9, 0.55, 0.6, 0.9, 0.15, 0.85);
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawPath(leaf);
             p.drawLine(QPointF(0.15, 0.85), QPointF(0.6, 0.4));
         }},
        {"arrow.triangle.2.circlepath",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.09));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(0.15, 0.15, 0.7, 0.7), 30 * 16, 150 * 16);
             p.drawArc(QRectF(0.15, 0.15, 0.7, 0.7), 210 * 16, 150 * 16);
             p.drawLine(QPointF(0.8, 0.33), QPointF(0.8, 0.12));
             p.drawLine(QPointF(0.2, 0.67), QPointF(0.2, 0.88));
         }},
        {"bolt", [](QPainter& p, const QColor& c) { bolt(p, c, false); }},
        {"bolt.fill", [](QPainter& p, const QColor& c) { bolt(p, c, false); }},
        {"bolt.badge.clock", [](QPainter& p, const QColor& c) { bolt(p, c, true); }},
        {"moon",
         [](QPainter& p, const QColor& c) {
             QPainterPath disc;
             disc.addEllipse(QRectF(0.08, 0.1, 0.8, 0.8));
             QPainterPath bite;
             bite.addEllipse(QRectF(0.34, 0.0, 0.7, 0.7));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(disc.subtracted(bite));
         }},
        {"bolt.batteryblock",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.08, 0.26, 0.84, 0.62), 0.1, 0.1);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRect(QRectF(0.22, 0.14, 0.16, 0.1));
             p.drawRect(QRectF(0.62, 0.14, 0.16, 0.1));
             QPainterPath path;
             path.moveTo(0.54, 0.34);
             path.lineTo(0.36, 0.6);
             path.lineTo(0.49, 0.6);
             path.lineTo(0.45, 0.8);
             path.lineTo(0.64, 0.52);
             path.lineTo(0.51, 0.52);
             path.closeSubpath();
             p.drawPath(path);
         }},
        {"calendar.badge.clock",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.06, 0.14, 0.7, 0.66), 0.1, 0.1);
             p.drawLine(QPointF(0.06, 0.32), QPointF(0.76, 0.32));
             p.drawLine(QPointF(0.24, 0.06), QPointF(0.24, 0.2));
             p.drawLine(QPointF(0.58, 0.06), QPointF(0.58, 0.2));
             clockFace(p, c, QRectF(0.54, 0.54, 0.42, 0.42));
         }},
        {"bolt.horizontal.circle",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
             QPainterPath path;
             // The bolt turned on its side.
             path.moveTo(0.2, 0.47);
             path.lineTo(0.55, 0.71);
             path.lineTo(0.55, 0.54);
             path.lineTo(0.8, 0.57);
             path.lineTo(0.45, 0.31);
             path.lineTo(0.45, 0.49);
             path.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(path);
         }},
        {"laptopcomputer.and.arrow.down",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.2, 0.48, 0.6, 0.3), 0.04, 0.04);
             p.drawLine(QPointF(0.06, 0.88), QPointF(0.94, 0.88));
             p.drawLine(QPointF(0.5, 0.06), QPointF(0.5, 0.36));
             p.drawLine(QPointF(0.38, 0.25), QPointF(0.5, 0.37));
             p.drawLine(QPointF(0.62, 0.25), QPointF(0.5, 0.37));
         }},
        {"menubar.rectangle",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.06, 0.16, 0.88, 0.68), 0.1, 0.1);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRect(QRectF(0.06, 0.2, 0.88, 0.14));
         }},
        {"shippingbox",
         [](QPainter& p, const QColor& c) {
             QPainterPath box;
             box.moveTo(0.5, 0.06);
             box.lineTo(0.9, 0.26);
             box.lineTo(0.9, 0.74);
             box.lineTo(0.5, 0.94);
             box.lineTo(0.1, 0.74);
             box.lineTo(0.1, 0.26);
             box.closeSubpath();
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawPath(box);
             p.drawLine(QPointF(0.1, 0.26), QPointF(0.5, 0.46));
             p.drawLine(QPointF(0.9, 0.26), QPointF(0.5, 0.46));
             p.drawLine(QPointF(0.5, 0.46), QPointF(0.5, 0.94));
         }},
        {"lock.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.1));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(0.3, 0.08, 0.4, 0.44), 0, 180 * 16);
             p.drawLine(QPointF(0.3, 0.3), QPointF(0.3, 0.46));
             p.drawLine(QPointF(0.7, 0.3), QPointF(0.7, 0.46));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(0.16, 0.44, 0.68, 0.5), 0.1, 0.1);
         }},
        {"flame",
         [](QPainter& p, const QColor& c) {
             QPainterPath flame;
             flame.moveTo(0.5, 0.04);
             flame.cubicTo(0.62, 0.3, 0.86, 0.42, 0.84, 0.66);
             flame.cubicTo(0.82, 0.86, 0.66, 0.96, 0.5, 0.96);
             flame.cubicTo(0.34, 0.96, 0.18, 0.86, 0.16, 0.66);
             flame.cubicTo(0.15, 0.46, 0.3, 0.36, 0.36, 0.22);
             flame.cubicTo(0.44, 0.32, 0.46, 0.4, 0.44, 0.5);
             flame.cubicTo(0.56, 0.36, 0.56, 0.2, 0.5, 0.04);
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawPath(flame);
         }},
        {"heart", [](QPainter& p, const QColor& c) { heartShape(p, c, false); }},
        {"heart.fill", [](QPainter& p, const QColor& c) { heartShape(p, c, true); }},
        {"waveform.path.ecg",
         [](QPainter& p, const QColor& c) {
             const QPointF line[] = {{0.04, 0.55}, {0.28, 0.55}, {0.38, 0.2}, {0.52, 0.86},
                                     {0.62, 0.4},  {0.7, 0.55},  {0.96, 0.55}};
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(line, 7);
         }},
        {"info.circle",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
             p.drawLine(QPointF(0.5, 0.46), QPointF(0.5, 0.72));
             p.setPen(stroke(c, 0.12));
             p.drawPoint(QPointF(0.5, 0.3));
         }},
        {"powerplug",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(toQt(PowerPlugGlyph::path({0.2, 0, 0.6, 1}), 1.0));
         }},
    };
    return table;
}

// Views draw on the main thread only.
std::vector<std::string>& unknownNames() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

bool SymbolIcons::knows(const std::string& name) { return glyphs().count(name) > 0; }

std::vector<std::string> SymbolIcons::names() {
    std::vector<std::string> out;
    for (const auto& [name, glyph] : glyphs()) out.push_back(name);
    return out;
}

bool SymbolIcons::draw(QPainter& painter, const QRectF& rect, const std::string& name, const QColor& color) {
    auto it = glyphs().find(name);
    if (it == glyphs().end()) {
        auto& unknown = unknownNames();
        if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) {
            unknown.push_back(name);
            Log::writef("SymbolIcons", "未知的符号名「%s」，未绘制", name.c_str());
        }
        return false;
    }
    const double side = std::min(rect.width(), rect.height());
    if (!(side > 0)) return true;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side, side);
    it->second(painter, color);
    painter.restore();
    return true;
}

std::vector<std::string> SymbolIcons::unknownNamesDrawn() { return unknownNames(); }

}  // namespace kelvara::ui
