#include "app/ui/SymbolIcons.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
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


// Settings pages: a ring or disc with a mark inside, and small strokes.
void ring(QPainter& p, const QColor& c, bool filled) {
    p.setPen(filled ? Qt::NoPen : stroke(c, 0.08));
    p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
    p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
}

// The mark's colour: the background where the disc is filled.
QColor markOn(bool filled, const QColor& c) { return filled ? QColor(255, 255, 255, c.alpha()) : c; }

void checkMark(QPainter& p, const QColor& c, double w = 0.1) {
    p.setPen(stroke(c, w));
    p.setBrush(Qt::NoBrush);
    const QPointF tick[] = {{0.3, 0.52}, {0.45, 0.66}, {0.7, 0.36}};
    p.drawPolyline(tick, 3);
}

void arrowUpInCircle(QPainter& p, const QColor& c, bool down) {
    ring(p, c, true);
    p.setPen(stroke(markOn(true, c), 0.1));
    const double tip = down ? 0.74 : 0.26;
    const double tail = down ? 0.28 : 0.72;
    const double wing = down ? 0.56 : 0.44;
    p.drawLine(QPointF(0.5, tail), QPointF(0.5, tip));
    p.drawLine(QPointF(0.32, wing), QPointF(0.5, tip));
    p.drawLine(QPointF(0.68, wing), QPointF(0.5, tip));
}

void shield(QPainter& p, const QColor& c, bool filled) {
    QPainterPath path;
    path.moveTo(0.5, 0.06);
    path.lineTo(0.86, 0.2);
    path.cubicTo(0.86, 0.6, 0.7, 0.82, 0.5, 0.94);
    path.cubicTo(0.3, 0.82, 0.14, 0.6, 0.14, 0.2);
    path.closeSubpath();
    p.setPen(filled ? Qt::NoPen : stroke(c, 0.07));
    p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
    p.drawPath(path);
}

void thermometer(QPainter& p, const QColor& c, double shift) {
    p.setPen(stroke(c, 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.42 + shift, 0.06, 0.16, 0.6), 0.08, 0.08);
    p.setBrush(c);
    p.drawEllipse(QRectF(0.34 + shift, 0.6, 0.32, 0.32));
}

void clockHands(QPainter& p, const QColor& c) {
    ring(p, c, false);
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, 0.26));
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.68, 0.6));
}

void circularArrow(QPainter& p, const QColor& c, bool clockwise) {
    p.setPen(stroke(c, 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(0.14, 0.14, 0.72, 0.72), clockwise ? 120 * 16 : 60 * 16, clockwise ? -300 * 16 : 300 * 16);
    const QPointF head = clockwise ? QPointF(0.32, 0.19) : QPointF(0.68, 0.19);
    const double dx = clockwise ? 0.16 : -0.16;
    p.drawLine(head, head + QPointF(dx, -0.06));
    p.drawLine(head, head + QPointF(dx * 0.6, 0.14));
}

void sliderLines(QPainter& p, const QColor& c) {
    p.setPen(stroke(c, 0.07));
    for (double y : {0.25, 0.5, 0.75}) p.drawLine(QPointF(0.1, y), QPointF(0.9, y));
    p.setBrush(c);
    p.drawEllipse(QPointF(0.3, 0.25), 0.08, 0.08);
    p.drawEllipse(QPointF(0.66, 0.5), 0.08, 0.08);
    p.drawEllipse(QPointF(0.42, 0.75), 0.08, 0.08);
}

const std::map<std::string, Glyph>& glyphs() {
    static const std::map<std::string, Glyph> table = {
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

        // Settings pages.
        {"questionmark.circle",
         [](QPainter& p, const QColor& c) {
             ring(p, c, false);
             QPainterPath q;
             q.moveTo(0.38, 0.38);
             q.cubicTo(0.38, 0.22, 0.64, 0.22, 0.63, 0.38);
             q.cubicTo(0.62, 0.5, 0.5, 0.5, 0.5, 0.6);
             p.drawPath(q);
             p.setPen(stroke(c, 0.12));
             p.drawPoint(QPointF(0.5, 0.73));
         }},
        {"percent",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(0.78, 0.14), QPointF(0.22, 0.86));
             p.drawEllipse(QRectF(0.14, 0.14, 0.24, 0.24));
             p.drawEllipse(QRectF(0.62, 0.62, 0.24, 0.24));
         }},
        {"checkmark.seal",
         [](QPainter& p, const QColor& c) {
             QPainterPath seal;
             for (int i = 0; i < 16; ++i) {
                 const double a = i * M_PI / 8;
                 const double r = i % 2 ? 0.36 : 0.44;
                 const QPointF pt(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
                 i ? seal.lineTo(pt) : seal.moveTo(pt);
             }
             seal.closeSubpath();
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawPath(seal);
             checkMark(p, c, 0.08);
         }},
        {"battery.75",
         [](QPainter& p, const QColor& c) {
             battery(p, c, false);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRect(QRectF(0.12, 0.35, 0.5, 0.30));
         }},
        {"thermometer", [](QPainter& p, const QColor& c) { thermometer(p, c, 0); }},
        {"thermometer.sun",
         [](QPainter& p, const QColor& c) {
             thermometer(p, c, -0.14);
             p.setPen(stroke(c, 0.06));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.62, 0.12, 0.22, 0.22));
             for (int i = 0; i < 8; ++i) {
                 const double a = i * M_PI / 4;
                 p.drawLine(QPointF(0.73 + 0.16 * std::cos(a), 0.23 + 0.16 * std::sin(a)),
                            QPointF(0.73 + 0.22 * std::cos(a), 0.23 + 0.22 * std::sin(a)));
             }
         }},
        {"clock", [](QPainter& p, const QColor& c) { clockHands(p, c); }},
        {"clock.arrow.circlepath",
         [](QPainter& p, const QColor& c) {
             circularArrow(p, c, false);
             p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, 0.34));
             p.drawLine(QPointF(0.5, 0.5), QPointF(0.62, 0.58));
         }},
        {"bolt.circle",
         [](QPainter& p, const QColor& c) {
             ring(p, c, false);
             p.save();
             p.translate(0.2, 0.2);
             p.scale(0.6, 0.6);
             bolt(p, c, false);
             p.restore();
         }},
        {"wrench.and.screwdriver",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.1));
             p.drawLine(QPointF(0.2, 0.8), QPointF(0.62, 0.38));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(0.56, 0.1, 0.32, 0.32), -45 * 16, 270 * 16);
             p.setPen(stroke(c, 0.08));
             p.drawLine(QPointF(0.22, 0.22), QPointF(0.8, 0.8));
             p.drawLine(QPointF(0.14, 0.14), QPointF(0.26, 0.3));
         }},
        {"sailboat",
         [](QPainter& p, const QColor& c) {
             QPainterPath sail;
             sail.moveTo(0.5, 0.08);
             sail.lineTo(0.5, 0.66);
             sail.lineTo(0.16, 0.66);
             sail.closeSubpath();
             QPainterPath hull;
             hull.moveTo(0.1, 0.74);
             hull.lineTo(0.9, 0.74);
             hull.lineTo(0.76, 0.9);
             hull.lineTo(0.24, 0.9);
             hull.closeSubpath();
             p.setPen(stroke(c, 0.06));
             p.setBrush(Qt::NoBrush);
             p.drawPath(sail);
             p.drawLine(QPointF(0.58, 0.2), QPointF(0.84, 0.66));
             p.drawLine(QPointF(0.58, 0.66), QPointF(0.84, 0.66));
             p.setBrush(c);
             p.drawPath(hull);
         }},
        {"arrow.counterclockwise", [](QPainter& p, const QColor& c) { circularArrow(p, c, false); }},
        {"arrow.clockwise", [](QPainter& p, const QColor& c) { circularArrow(p, c, true); }},
        {"trash",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(0.14, 0.24), QPointF(0.86, 0.24));
             p.drawLine(QPointF(0.38, 0.24), QPointF(0.42, 0.1));
             p.drawLine(QPointF(0.42, 0.1), QPointF(0.58, 0.1));
             p.drawLine(QPointF(0.58, 0.1), QPointF(0.62, 0.24));
             const QPointF can[] = {{0.22, 0.24}, {0.28, 0.9}, {0.72, 0.9}, {0.78, 0.24}};
             p.drawPolyline(can, 4);
             p.drawLine(QPointF(0.42, 0.4), QPointF(0.43, 0.76));
             p.drawLine(QPointF(0.58, 0.4), QPointF(0.57, 0.76));
         }},
        {"rectangle.split.3x1",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.06, 0.24, 0.88, 0.52), 0.08, 0.08);
             p.drawLine(QPointF(0.36, 0.24), QPointF(0.36, 0.76));
             p.drawLine(QPointF(0.64, 0.24), QPointF(0.64, 0.76));
         }},
        {"photo.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(0.06, 0.18, 0.88, 0.64), 0.1, 0.1);
             p.setBrush(QColor(255, 255, 255, c.alpha()));
             const QPointF hill[] = {{0.14, 0.74}, {0.4, 0.44}, {0.58, 0.62}, {0.68, 0.52}, {0.86, 0.74}};
             p.drawPolygon(hill, 5);
             p.drawEllipse(QPointF(0.72, 0.34), 0.07, 0.07);
         }},
        {"info.circle.fill",
         [](QPainter& p, const QColor& c) {
             ring(p, c, true);
             p.setPen(stroke(markOn(true, c), 0.1));
             p.drawLine(QPointF(0.5, 0.46), QPointF(0.5, 0.72));
             p.setPen(stroke(markOn(true, c), 0.13));
             p.drawPoint(QPointF(0.5, 0.3));
         }},
        {"powerplug.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(toQt(PowerPlugGlyph::path({0.2, 0, 0.6, 1}), 1.0));
         }},
        {"bolt.shield.fill",
         [](QPainter& p, const QColor& c) {
             shield(p, c, true);
             p.save();
             p.translate(0.26, 0.22);
             p.scale(0.48, 0.56);
             bolt(p, markOn(true, c), false);
             p.restore();
         }},
        {"slider.horizontal.3", [](QPainter& p, const QColor& c) { sliderLines(p, c); }},
        {"computermouse.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(0.26, 0.08, 0.48, 0.84), 0.24, 0.24);
             p.setPen(stroke(markOn(true, c), 0.06));
             p.drawLine(QPointF(0.5, 0.16), QPointF(0.5, 0.38));
         }},
        {"paintpalette.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.06, 0.12, 0.88, 0.76));
             p.setBrush(QColor(255, 255, 255, c.alpha()));
             for (const QPointF& dot : {QPointF(0.3, 0.4), QPointF(0.5, 0.28), QPointF(0.7, 0.4)}) {
                 p.drawEllipse(dot, 0.07, 0.07);
             }
             p.drawEllipse(QPointF(0.62, 0.66), 0.1, 0.1);
         }},
        {"square.3.layers.3d.top.filled",
         [](QPainter& p, const QColor& c) {
             const auto layer = [&](double y, bool filled) {
                 const QPointF d[] = {{0.5, y}, {0.9, y + 0.16}, {0.5, y + 0.32}, {0.1, y + 0.16}};
                 p.setPen(stroke(c, 0.06));
                 p.setBrush(filled ? QBrush(c) : Qt::NoBrush);
                 p.drawPolygon(d, 4);
             };
             layer(0.5, false);
             layer(0.3, false);
             layer(0.1, true);
         }},
        {"chart.xyaxis.line",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.drawLine(QPointF(0.1, 0.08), QPointF(0.1, 0.9));
             p.drawLine(QPointF(0.1, 0.9), QPointF(0.92, 0.9));
             const QPointF line[] = {{0.18, 0.72}, {0.38, 0.46}, {0.56, 0.6}, {0.86, 0.2}};
             p.drawPolyline(line, 4);
         }},
        {"wand.and.stars",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.09));
             p.drawLine(QPointF(0.14, 0.86), QPointF(0.6, 0.4));
             p.setPen(stroke(c, 0.06));
             for (const QPointF& s : {QPointF(0.72, 0.2), QPointF(0.84, 0.52), QPointF(0.42, 0.14)}) {
                 p.drawLine(s - QPointF(0.08, 0), s + QPointF(0.08, 0));
                 p.drawLine(s - QPointF(0, 0.08), s + QPointF(0, 0.08));
             }
         }},
        {"gearshape.2.fill",
         [](QPainter& p, const QColor& c) {
             const auto gear = [&](QPointF centre, double r) {
                 p.setPen(stroke(c, r * 0.45));
                 for (int i = 0; i < 8; ++i) {
                     const double a = i * M_PI / 4;
                     p.drawLine(centre, centre + QPointF(r * 1.25 * std::cos(a), r * 1.25 * std::sin(a)));
                 }
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 p.drawEllipse(centre, r, r);
                 p.setBrush(QColor(255, 255, 255, c.alpha()));
                 p.drawEllipse(centre, r * 0.4, r * 0.4);
             };
             gear(QPointF(0.36, 0.6), 0.22);
             gear(QPointF(0.74, 0.28), 0.13);
         }},
        {"eye.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath eye;
             eye.moveTo(0.06, 0.5);
             eye.quadTo(0.5, 0.08, 0.94, 0.5);
             eye.quadTo(0.5, 0.92, 0.06, 0.5);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(eye);
             p.setBrush(QColor(255, 255, 255, c.alpha()));
             p.drawEllipse(QPointF(0.5, 0.5), 0.16, 0.16);
         }},
        {"arrow.up.circle.fill", [](QPainter& p, const QColor& c) { arrowUpInCircle(p, c, false); }},
        {"arrow.down.circle.fill", [](QPainter& p, const QColor& c) { arrowUpInCircle(p, c, true); }},
        {"checkmark.circle.fill",
         [](QPainter& p, const QColor& c) {
             ring(p, c, true);
             checkMark(p, markOn(true, c));
         }},
        {"sparkles",
         [](QPainter& p, const QColor& c) {
             const auto star = [&](QPointF o, double r) {
                 QPainterPath s;
                 s.moveTo(o + QPointF(0, -r));
                 s.quadTo(o, o + QPointF(r, 0));
                 s.quadTo(o, o + QPointF(0, r));
                 s.quadTo(o, o + QPointF(-r, 0));
                 s.quadTo(o, o + QPointF(0, -r));
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 p.drawPath(s);
             };
             star(QPointF(0.42, 0.56), 0.34);
             star(QPointF(0.78, 0.2), 0.16);
         }},
        {"lock.shield",
         [](QPainter& p, const QColor& c) {
             shield(p, c, false);
             p.setPen(stroke(c, 0.06));
             p.drawArc(QRectF(0.4, 0.3, 0.2, 0.2), 0, 180 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRect(QRectF(0.36, 0.42, 0.28, 0.22));
         }},
        {"checkmark.shield.fill",
         [](QPainter& p, const QColor& c) {
             shield(p, c, true);
             checkMark(p, markOn(true, c));
         }},
        {"lightbulb.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.2, 0.04, 0.6, 0.6));
             p.drawRect(QRectF(0.36, 0.56, 0.28, 0.16));
             p.drawRoundedRect(QRectF(0.38, 0.76, 0.24, 0.14), 0.05, 0.05);
         }},
        {"paintbrush.pointed.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.12));
             p.drawLine(QPointF(0.86, 0.14), QPointF(0.46, 0.54));
             QPainterPath tip;
             tip.moveTo(0.42, 0.5);
             tip.quadTo(0.5, 0.62, 0.38, 0.7);
             tip.quadTo(0.24, 0.82, 0.1, 0.9);
             tip.quadTo(0.16, 0.72, 0.3, 0.58);
             tip.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(tip);
         }},
        {"circle.dashed",
         [](QPainter& p, const QColor& c) {
             QPen pen = stroke(c, 0.08);
             pen.setCapStyle(Qt::FlatCap);
             pen.setDashPattern({1.6, 1.6});
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
         }},
        {"gauge.open.with.lines.needle.84percent",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(0.08, 0.12, 0.84, 0.84), -30 * 16, 240 * 16);
             p.drawLine(QPointF(0.5, 0.54), QPointF(0.76, 0.32));
             p.setBrush(c);
             p.drawEllipse(QPointF(0.5, 0.54), 0.06, 0.06);
         }},
        {"square.grid.2x2.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             for (double x : {0.1, 0.54}) {
                 for (double y : {0.1, 0.54}) p.drawRoundedRect(QRectF(x, y, 0.36, 0.36), 0.06, 0.06);
             }
         }},
        {"arrow.up.doc.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(0.18, 0.06, 0.64, 0.88), 0.08, 0.08);
             p.setPen(stroke(markOn(true, c), 0.08));
             p.drawLine(QPointF(0.5, 0.74), QPointF(0.5, 0.3));
             p.drawLine(QPointF(0.36, 0.44), QPointF(0.5, 0.3));
             p.drawLine(QPointF(0.64, 0.44), QPointF(0.5, 0.3));
         }},
        {"arrow.uturn.backward",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             QPainterPath u;
             u.moveTo(0.2, 0.36);
             u.lineTo(0.62, 0.36);
             u.quadTo(0.88, 0.36, 0.88, 0.6);
             u.quadTo(0.88, 0.84, 0.62, 0.84);
             u.lineTo(0.4, 0.84);
             p.drawPath(u);
             p.drawLine(QPointF(0.2, 0.36), QPointF(0.36, 0.2));
             p.drawLine(QPointF(0.2, 0.36), QPointF(0.36, 0.52));
         }},
        {"play.fill",
         [](QPainter& p, const QColor& c) {
             const QPointF tri[] = {{0.24, 0.1}, {0.86, 0.5}, {0.24, 0.9}};
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPolygon(tri, 3);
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
