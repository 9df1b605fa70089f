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

// A filled shape with a mark cut out of it (the ".fill" symbols with a
// check or a cross inside).
void cutOut(QPainter& p, const QColor& c, const QPainterPath& shape, const QPainterPath& mark, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(shape.subtracted(stroker.createStroke(mark)));
}

QPainterPath checkMark(double x, double y, double s) {
    QPainterPath mark;
    mark.moveTo(x + 0.0 * s, y + 0.5 * s);
    mark.lineTo(x + 0.35 * s, y + 0.85 * s);
    mark.lineTo(x + 1.0 * s, y + 0.1 * s);
    return mark;
}

QPainterPath circle(double x, double y, double d) {
    QPainterPath path;
    path.addEllipse(QRectF(x, y, d, d));
    return path;
}

void gearShape(QPainter& p, const QColor& c, const QPointF& centre, double radius) {
    p.save();
    p.translate(centre);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-radius * 0.16, -radius, radius * 0.32, radius * 0.4), radius * 0.05, radius * 0.05);
        p.rotate(45);
    }
    p.setPen(stroke(c, radius * 0.32));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), radius * 0.6, radius * 0.6);
    p.restore();
}

// A battery outline with its level filled to fraction (0...1).
void batteryLevel(QPainter& p, const QColor& c, double fraction) {
    p.setPen(stroke(c, 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.05, 0.28, 0.8, 0.44), 0.1, 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(0.88, 0.42, 0.07, 0.16), 0.03, 0.03);
    p.drawRoundedRect(QRectF(0.12, 0.35, 0.66 * fraction, 0.30), 0.05, 0.05);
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

const std::map<std::string, Glyph>& glyphs();

// The named symbol with a stroke across it.
void slashed(QPainter& p, const QColor& c, const char* name) {
    glyphs().at(name)(p, c);
    p.setPen(stroke(c, 0.08));
    p.drawLine(QPointF(0.12, 0.12), QPointF(0.88, 0.88));
}

// A dial with its needle at a fraction of the way round.
void gauge(QPainter& p, const QColor& c, double fraction) {
    p.setPen(stroke(c, 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(0.08, 0.12, 0.84, 0.84), -30 * 16, 240 * 16);
    const double angle = (210 - 240 * fraction) * 3.14159265358979 / 180;
    p.drawLine(QPointF(0.5, 0.54), QPointF(0.5 + 0.3 * std::cos(angle), 0.54 - 0.3 * std::sin(angle)));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(0.5, 0.54), 0.06, 0.06);
}

const std::map<std::string, Glyph>& glyphs() {
    static const std::map<std::string, Glyph> table = {
        // Onboarding, the flip dock and the desktop power graph.
        {"battery.25", [](QPainter& p, const QColor& c) { batteryLevel(p, c, 0.25); }},
        {"battery.50", [](QPainter& p, const QColor& c) { batteryLevel(p, c, 0.5); }},
        {"battery.75", [](QPainter& p, const QColor& c) { batteryLevel(p, c, 0.75); }},
        {"xmark.circle.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath cross;
             cross.moveTo(0.34, 0.34);
             cross.lineTo(0.66, 0.66);
             cross.moveTo(0.66, 0.34);
             cross.lineTo(0.34, 0.66);
             cutOut(p, c, circle(0.04, 0.04, 0.92), cross, 0.1);
         }},
        {"checkmark.circle.fill",
         [](QPainter& p, const QColor& c) { cutOut(p, c, circle(0.04, 0.04, 0.92), checkMark(0.28, 0.3, 0.44), 0.1); }},
        {"checkmark.seal.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath seal;
             for (int i = 0; i < 24; ++i) {
                 const double angle = i * 3.14159265358979 / 12;
                 const double r = i % 2 ? 0.42 : 0.48;
                 const QPointF point(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
                 if (i == 0) {
                     seal.moveTo(point);
                 } else {
                     seal.lineTo(point);
                 }
             }
             seal.closeSubpath();
             cutOut(p, c, seal, checkMark(0.3, 0.32, 0.4), 0.09);
         }},
        {"gear", [](QPainter& p, const QColor& c) { gearShape(p, c, QPointF(0.5, 0.5), 0.45); }},
        {"gear.badge.checkmark",
         [](QPainter& p, const QColor& c) {
             gearShape(p, c, QPointF(0.42, 0.42), 0.38);
             cutOut(p, c, circle(0.58, 0.58, 0.4), checkMark(0.67, 0.68, 0.22), 0.06);
         }},
        {"speedometer",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(0.08, 0.12, 0.84, 0.84), -30 * 16, 240 * 16);
             p.drawLine(QPointF(0.5, 0.54), QPointF(0.7, 0.32));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QPointF(0.5, 0.54), 0.07, 0.07);
         }},
        {"gauge.open.with.lines.needle.84percent",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(0.06, 0.12, 0.88, 0.88), -40 * 16, 260 * 16);
             for (int i = 0; i <= 4; ++i) {
                 const double angle = (220 - i * 65) * 3.14159265358979 / 180;
                 const QPointF outer(0.5 + 0.36 * std::cos(angle), 0.56 - 0.36 * std::sin(angle));
                 const QPointF inner(0.5 + 0.28 * std::cos(angle), 0.56 - 0.28 * std::sin(angle));
                 p.drawLine(inner, outer);
             }
             const double needle = (220 - 0.84 * 260) * 3.14159265358979 / 180;
             p.drawLine(QPointF(0.5, 0.56), QPointF(0.5 + 0.3 * std::cos(needle), 0.56 - 0.3 * std::sin(needle)));
         }},
        {"chart.bar",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(0.12, 0.55, 0.18, 0.35));
             p.drawRect(QRectF(0.41, 0.3, 0.18, 0.6));
             p.drawRect(QRectF(0.7, 0.1, 0.18, 0.8));
         }},
        {"moon.zzz",
         [](QPainter& p, const QColor& c) {
             QPainterPath moon = circle(0.05, 0.25, 0.65).subtracted(circle(0.28, 0.12, 0.6));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(moon);
             p.setPen(stroke(c, 0.06));
             QPainterPath z;
             z.moveTo(0.66, 0.1);
             z.lineTo(0.9, 0.1);
             z.lineTo(0.66, 0.34);
             z.lineTo(0.9, 0.34);
             p.setBrush(Qt::NoBrush);
             p.drawPath(z);
         }},
        {"paintbrush.pointed.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.14));
             p.drawLine(QPointF(0.85, 0.1), QPointF(0.45, 0.55));
             QPainterPath tip;
             tip.moveTo(0.42, 0.5);
             tip.lineTo(0.52, 0.6);
             tip.quadTo(0.4, 0.8, 0.1, 0.92);
             tip.quadTo(0.22, 0.62, 0.42, 0.5);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(tip);
         }},
        {"circle.dashed",
         [](QPainter& p, const QColor& c) {
             QPen pen = stroke(c, 0.08);
             pen.setCapStyle(Qt::FlatCap);
             pen.setDashPattern({1.5, 1.5});
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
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
        // The battery-care pages' symbols.
        {"percent",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.14, 0.14, 0.24, 0.24));
             p.drawEllipse(QRectF(0.62, 0.62, 0.24, 0.24));
             p.drawLine(QPointF(0.8, 0.14), QPointF(0.2, 0.86));
         }},
        {"bolt.slash.fill",
         [](QPainter& p, const QColor& c) {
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
             p.setPen(stroke(c, 0.08));
             p.drawLine(QPointF(0.1, 0.1), QPointF(0.9, 0.9));
         }},
        {"sailboat",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             QPainterPath sail;
             sail.moveTo(0.48, 0.08);
             sail.lineTo(0.48, 0.66);
             sail.lineTo(0.14, 0.66);
             sail.closeSubpath();
             sail.moveTo(0.56, 0.2);
             sail.lineTo(0.84, 0.66);
             sail.lineTo(0.56, 0.66);
             sail.closeSubpath();
             p.drawPath(sail);
             QPainterPath hull;
             hull.moveTo(0.08, 0.76);
             hull.lineTo(0.92, 0.76);
             hull.lineTo(0.78, 0.92);
             hull.lineTo(0.22, 0.92);
             hull.closeSubpath();
             p.drawPath(hull);
         }},
        {"thermometer",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.4, 0.06, 0.2, 0.6), 0.1, 0.1);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.32, 0.6, 0.36, 0.36));
             p.drawLine(QPointF(0.5, 0.3), QPointF(0.5, 0.7));
         }},
        {"battery.max", [](QPainter& p, const QColor& c) { battery(p, c, false); }},
        {"wrench.and.screwdriver",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.1));
             p.drawLine(QPointF(0.2, 0.2), QPointF(0.8, 0.8));
             p.drawLine(QPointF(0.8, 0.2), QPointF(0.2, 0.8));
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.06, 0.06, 0.22, 0.22));
         }},
        {"wrench.and.screwdriver.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.12));
             p.drawLine(QPointF(0.2, 0.2), QPointF(0.8, 0.8));
             p.drawLine(QPointF(0.8, 0.2), QPointF(0.2, 0.8));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.04, 0.04, 0.26, 0.26));
         }},
        {"minus",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.16));
             p.drawLine(QPointF(0.18, 0.5), QPointF(0.82, 0.5));
         }},
        {"arrow.right",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.1));
             p.drawLine(QPointF(0.12, 0.5), QPointF(0.86, 0.5));
             p.drawLine(QPointF(0.58, 0.22), QPointF(0.86, 0.5));
             p.drawLine(QPointF(0.58, 0.78), QPointF(0.86, 0.5));
         }},
        {"arrow.uturn.down",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.1));
             p.setBrush(Qt::NoBrush);
             QPainterPath path;
             path.moveTo(0.8, 0.85);
             path.lineTo(0.8, 0.4);
             path.arcTo(QRectF(0.2, 0.1, 0.6, 0.6), 0, 180);
             path.lineTo(0.2, 0.75);
             p.drawPath(path);
             p.drawLine(QPointF(0.05, 0.6), QPointF(0.2, 0.78));
             p.drawLine(QPointF(0.35, 0.6), QPointF(0.2, 0.78));
         }},
        {"clock", [](QPainter& p, const QColor& c) { clockFace(p, c, QRectF(0.08, 0.08, 0.84, 0.84)); }},
        {"play.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath path;
             path.moveTo(0.22, 0.1);
             path.lineTo(0.88, 0.5);
             path.lineTo(0.22, 0.9);
             path.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(path);
         }},
        {"moon.stars.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath disc;
             disc.addEllipse(QRectF(0.04, 0.18, 0.74, 0.74));
             QPainterPath bite;
             bite.addEllipse(QRectF(0.3, 0.08, 0.66, 0.66));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(disc.subtracted(bite));
             p.drawEllipse(QPointF(0.8, 0.16), 0.07, 0.07);
             p.drawEllipse(QPointF(0.9, 0.42), 0.05, 0.05);
         }},
        {"circle",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
         }},
        {"largecircle.fill.circle",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.26, 0.26, 0.48, 0.48));
         }},
        {"questionmark.circle",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
             QPainterPath hook;
             hook.moveTo(0.36, 0.38);
             hook.arcTo(QRectF(0.36, 0.24, 0.28, 0.26), 180, -250);
             hook.lineTo(0.5, 0.6);
             p.drawPath(hook);
             p.setPen(stroke(c, 0.11));
             p.drawPoint(QPointF(0.5, 0.74));
         }},
        {"bolt.badge.a",
         [](QPainter& p, const QColor& c) {
             bolt(p, c, false);
             p.setPen(stroke(c, 0.06));
             p.drawLine(QPointF(0.64, 0.96), QPointF(0.78, 0.62));
             p.drawLine(QPointF(0.92, 0.96), QPointF(0.78, 0.62));
             p.drawLine(QPointF(0.7, 0.84), QPointF(0.86, 0.84));
         }},
        {"leaf.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath leaf;
             leaf.moveTo(0.15, 0.85);
             leaf.cubicTo(0.1, 0.3, 0.5, 0.1, 0.9, 0.1);
             leaf.cubicTo(0.9, 0.55, 0.6, 0.9, 0.15, 0.85);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(leaf);
         }},
        {"timer",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.1, 0.16, 0.8, 0.8));
             p.drawLine(QPointF(0.5, 0.56), QPointF(0.66, 0.4));
             p.drawLine(QPointF(0.4, 0.06), QPointF(0.6, 0.06));
         }},
        {"paintbrush",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.09));
             p.drawLine(QPointF(0.88, 0.1), QPointF(0.45, 0.56));
             QPainterPath tip;
             tip.moveTo(0.42, 0.52);
             tip.cubicTo(0.2, 0.5, 0.2, 0.75, 0.1, 0.9);
             tip.cubicTo(0.35, 0.9, 0.5, 0.8, 0.5, 0.6);
             tip.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(tip);
         }},
        {"globe",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
             p.drawEllipse(QRectF(0.3, 0.08, 0.4, 0.84));
             p.drawLine(QPointF(0.08, 0.5), QPointF(0.92, 0.5));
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
        // The dashboard's headers, window menu and chips.
        {"flame.fill",
         [](QPainter& p, const QColor& c) {
             QPainterPath flame;
             flame.moveTo(0.5, 0.04);
             flame.cubicTo(0.62, 0.3, 0.86, 0.42, 0.84, 0.66);
             flame.cubicTo(0.82, 0.86, 0.66, 0.96, 0.5, 0.96);
             flame.cubicTo(0.34, 0.96, 0.18, 0.86, 0.16, 0.66);
             flame.cubicTo(0.15, 0.46, 0.3, 0.36, 0.36, 0.22);
             flame.cubicTo(0.44, 0.32, 0.46, 0.4, 0.44, 0.5);
             flame.cubicTo(0.56, 0.36, 0.56, 0.2, 0.5, 0.04);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(flame);
         }},
        {"gauge", [](QPainter& p, const QColor& c) { gauge(p, c, 0.6); }},
        {"checkmark", [](QPainter& p, const QColor& c) { checkMark(p, c, 0.12); }},
        {"ellipsis.circle",
         [](QPainter& p, const QColor& c) {
             ring(p, c, false);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             for (double x : {0.3, 0.5, 0.7}) p.drawEllipse(QPointF(x, 0.5), 0.06, 0.06);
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
        // Panel widgets: graphs, ports, the high-usage list and edit mode.
        // The filled circles carry their mark in white, where the system
        // symbol would let the background show through.
        {"chart.xyaxis.line",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             const QPointF axes[] = {{0.1, 0.08}, {0.1, 0.9}, {0.92, 0.9}};
             p.drawPolyline(axes, 3);
             const QPointF line[] = {{0.2, 0.7}, {0.42, 0.42}, {0.6, 0.56}, {0.88, 0.2}};
             p.drawPolyline(line, 4);
         }},
        {"minus.circle.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
             p.setPen(stroke(Qt::white, 0.12));
             p.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
         }},
        {"gearshape",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.16));
             for (int i = 0; i < 8; ++i) {
                 const double a = i * 3.14159265358979 / 4;
                 p.drawLine(QPointF(0.5 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a)),
                            QPointF(0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)));
             }
             p.setPen(stroke(c, 0.1));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(0.5, 0.5), 0.27, 0.27);
             p.drawEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
         }},

        // Settings pages.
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
        // The shortcuts page. A slashed symbol is its plain one crossed out.
        {"leaf.slash", [](QPainter& p, const QColor& c) { slashed(p, c, "leaf"); }},
        {"sailboat.slash", [](QPainter& p, const QColor& c) { slashed(p, c, "sailboat"); }},
        {"pause.circle",
         [](QPainter& p, const QColor& c) {
             ring(p, c, false);
             p.drawLine(QPointF(0.42, 0.34), QPointF(0.42, 0.66));
             p.drawLine(QPointF(0.58, 0.34), QPointF(0.58, 0.66));
         }},
        {"bolt.battery.charging",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.06, 0.3, 0.78, 0.4), 0.08, 0.08);
             p.drawLine(QPointF(0.9, 0.43), QPointF(0.9, 0.57));
             QPainterPath path;
             path.moveTo(0.5, 0.34);
             path.lineTo(0.34, 0.52);
             path.lineTo(0.46, 0.52);
             path.lineTo(0.4, 0.66);
             path.lineTo(0.58, 0.47);
             path.lineTo(0.46, 0.47);
             path.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPath(path);
         }},
        {"gauge.with.needle", [](QPainter& p, const QColor& c) { gauge(p, c, 0.3); }},
        {"gauge.high", [](QPainter& p, const QColor& c) { gauge(p, c, 0.85); }},
        {"thermometer.medium", [](QPainter& p, const QColor& c) { thermometer(p, c, 0); }},
        {"leaf.arrow.triangle.circlepath",
         [](QPainter& p, const QColor& c) {
             p.save();
             p.translate(0.2, 0.2);
             p.scale(0.6, 0.6);
             glyphs().at("leaf")(p, c);
             p.restore();
             circularArrow(p, c, true);
         }},
        {"lightbulb",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.07));
             p.setBrush(Qt::NoBrush);
             QPainterPath bulb;
             bulb.moveTo(0.38, 0.68);
             bulb.cubicTo(0.38, 0.56, 0.2, 0.5, 0.2, 0.34);
             bulb.cubicTo(0.2, 0.16, 0.34, 0.06, 0.5, 0.06);
             bulb.cubicTo(0.66, 0.06, 0.8, 0.16, 0.8, 0.34);
             bulb.cubicTo(0.8, 0.5, 0.62, 0.56, 0.62, 0.68);
             bulb.closeSubpath();
             p.drawPath(bulb);
             p.drawLine(QPointF(0.4, 0.8), QPointF(0.6, 0.8));
             p.drawLine(QPointF(0.43, 0.92), QPointF(0.57, 0.92));
         }},
        {"list.bullet",
         [](QPainter& p, const QColor& c) {
             for (double y : {0.22, 0.5, 0.78}) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 p.drawEllipse(QPointF(0.14, y), 0.07, 0.07);
                 p.setPen(stroke(c, 0.08));
                 p.drawLine(QPointF(0.32, y), QPointF(0.92, y));
             }
         }},
        {"arrow.up.forward.app",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.08));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(0.08, 0.08, 0.84, 0.84), 0.2, 0.2);
             p.drawLine(QPointF(0.34, 0.66), QPointF(0.66, 0.34));
             p.drawLine(QPointF(0.42, 0.34), QPointF(0.66, 0.34));
             p.drawLine(QPointF(0.66, 0.34), QPointF(0.66, 0.58));
         }},
        // The schedule page.
        {"pencil",
         [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 0.12));
             p.drawLine(QPointF(0.22, 0.78), QPointF(0.78, 0.22));
             p.setPen(stroke(c, 0.06));
             p.drawLine(QPointF(0.12, 0.88), QPointF(0.2, 0.8));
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
        {"plus.circle.fill",
         [](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawEllipse(QRectF(0.05, 0.05, 0.9, 0.9));
             p.setPen(stroke(Qt::white, 0.09));
             p.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
             p.drawLine(QPointF(0.5, 0.3), QPointF(0.5, 0.7));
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
