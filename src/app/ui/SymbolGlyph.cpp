/*
 * Paints symbol glyphs described as data, and provides the builders that describe them. paintGlyph
 * walks the layers in order. For each layer it sets one pen and one brush from the layer's ink,
 * optionally moves and scales the painter's frame, then draws each shape with a single painter
 * call. The glyph functions only fill in GlyphShape and GlyphLayer fields. outline parses a small
 * path language through the Numbers reader. minus and cutOut subtract outlines with QPainterPath
 * arithmetic done at a larger scale.
 */
#include "app/ui/SymbolGlyph.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <cctype>
#include <charconv>

namespace kelvara::ui {

namespace {

QColor inkColor(GlyphLayer::Ink ink, const QColor& color) {
    switch (ink) {
        case GlyphLayer::Ink::symbol: return color;
        case GlyphLayer::Ink::mark: return QColor(255, 255, 255, color.alpha());
        case GlyphLayer::Ink::white: return QColor(Qt::white);
    }
    // Reached only for an Ink value outside the enum's three.
    return color;
}

QPen layerPen(const GlyphLayer& layer, const QColor& color) {
    // Written as !(pen > 0) so that a NaN width also draws no outline, which pen <= 0 would let
    // through.
    if (!(layer.pen > 0)) return QPen(Qt::NoPen);
    QPen pen(color, layer.pen);
    // Qt measures a dash pattern in pen widths, so each dash is 1.5 on and 1.5 off. Round caps
    // would add half a width at each end and shrink each gap to 0.5.
    pen.setCapStyle(layer.dashed ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (layer.dashed) pen.setDashPattern({1.5, 1.5});
    return pen;
}

void paintShape(QPainter& p, const GlyphShape& s) {
    using Kind = GlyphShape::Kind;
    switch (s.kind) {
        // Each kind reads only its own fields. line needs two points and point needs one, as
        // glyph::line and glyph::point supply them.
        case Kind::line: p.drawLine(s.points[0], s.points[1]); break;
        case Kind::point: p.drawPoint(s.points[0]); break;
        case Kind::polyline: p.drawPolyline(s.points.data(), int(s.points.size())); break;
        case Kind::polygon: p.drawPolygon(s.points.data(), int(s.points.size())); break;
        case Kind::rect: p.drawRect(s.rect); break;
        case Kind::roundedRect: p.drawRoundedRect(s.rect, s.radius, s.radius); break;
        case Kind::ellipse: p.drawEllipse(s.rect); break;
        // Angles are in sixteenths of a degree, as QPainter::drawArc takes them.
        case Kind::arc: p.drawArc(s.rect, s.startAngle, s.spanAngle); break;
        case Kind::path: p.drawPath(s.path); break;
    }
}

// Reads the numbers of an outline description one at a time; a missing or
// malformed number reads as 0, which the glyph tests would show as a
// misshapen symbol.
class Numbers {
public:
    explicit Numbers(std::string_view text) : text_(text) {}
    bool atCommand() {
        skipBlanks();
        return pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]));
    }
    // Returns '\0' when the next token is not a letter, and outline treats that as an unknown
    // command.
    char command() { return atCommand() ? text_[pos_++] : '\0'; }
    double next() {
        skipBlanks();
        double value = 0;
        const auto [end, error] = std::from_chars(text_.data() + pos_, text_.data() + text_.size(), value);
        // On a parse failure the position jumps to the end, so the number reads as 0 and the rest
        // of the description is dropped. Example: in "M 0.5 x" the y reads as 0 and done() turns
        // true.
        pos_ = error == std::errc() ? std::size_t(end - text_.data()) : text_.size();
        return value;
    }
    QPointF nextPoint() {
        const double x = next();
        return {x, next()};
    }
    QRectF nextRect() {
        const QPointF at = nextPoint();
        const double w = next();
        // The four numbers are read in text order: x, y, width, height.
        return {at.x(), at.y(), w, next()};
    }
    bool done() {
        skipBlanks();
        return pos_ >= text_.size();
    }

private:
    // Only spaces and commas separate numbers. A tab or newline before a command makes outline
    // return an empty path; one before a number ends the reading there.
    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ',')) ++pos_;
    }
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

void paintGlyph(QPainter& painter, const SymbolGlyph& glyph, const QColor& color) {
    for (const auto& layer : glyph) {
        // The frame is saved and restored only when the layer moves, scales or turns it. Turning
        // counts because rotations accumulate across the layer's shapes.
        const bool framed = layer.offset != QPointF() || layer.scale != QPointF(1, 1) || layer.turn != 0;
        if (framed) {
            painter.save();
            // The translation comes before the scale, so a point p lands at offset + scale * p.
            // Example: placed(0.5, 0.5, 0.5, 0.5) puts the unit square in the lower-right quarter,
            // since y runs down.
            painter.translate(layer.offset);
            if (layer.scale != QPointF(1, 1)) painter.scale(layer.scale.x(), layer.scale.y());
        }
        const QColor ink = inkColor(layer.ink, color);
        painter.setPen(layerPen(layer, ink));
        // Pen and brush are set once per layer, so all of a layer's shapes share one ink, width
        // and fill.
        painter.setBrush(layer.fill ? QBrush(ink) : QBrush(Qt::NoBrush));
        for (const auto& shape : layer.shapes) {
            paintShape(painter, shape);
            // Each rotation turns about the layer's origin after its shape is drawn, so shape k is
            // turned k times turn degrees. Example: turn 45 with eight shapes spreads them once
            // around the origin.
            if (layer.turn != 0) painter.rotate(layer.turn);
        }
        // Restoring drops the layer's translation, scale and accumulated rotation before the next
        // layer.
        if (framed) painter.restore();
    }
}

namespace glyph {

GlyphShape line(double x1, double y1, double x2, double y2) { return line(QPointF(x1, y1), QPointF(x2, y2)); }

GlyphShape line(QPointF from, QPointF to) {
    GlyphShape s;
    s.kind = GlyphShape::Kind::line;
    s.points = {from, to};
    return s;
}

GlyphShape point(double x, double y) {
    GlyphShape s;
    s.kind = GlyphShape::Kind::point;
    s.points = {QPointF(x, y)};
    return s;
}

GlyphShape polyline(std::vector<QPointF> points) {
    GlyphShape s;
    s.kind = GlyphShape::Kind::polyline;
    s.points = std::move(points);
    return s;
}

GlyphShape polygon(std::vector<QPointF> points) {
    GlyphShape s;
    s.kind = GlyphShape::Kind::polygon;
    s.points = std::move(points);
    return s;
}

namespace {
// Shared by the box-based kinds, which differ only in their kind and extra fields.
GlyphShape boxed(GlyphShape::Kind kind, QRectF r) {
    GlyphShape s;
    s.kind = kind;
    s.rect = r;
    return s;
}
}  // namespace

GlyphShape rect(double x, double y, double w, double h) { return boxed(GlyphShape::Kind::rect, {x, y, w, h}); }

GlyphShape rounded(double x, double y, double w, double h, double radius) {
    GlyphShape s = boxed(GlyphShape::Kind::roundedRect, {x, y, w, h});
    s.radius = radius;
    return s;
}

GlyphShape ellipse(double x, double y, double w, double h) { return boxed(GlyphShape::Kind::ellipse, {x, y, w, h}); }

GlyphShape disc(QPointF centre, double rx, double ry) {
    // Example: centre (0.5, 0.5) with r 0.25 gives the box (0.25, 0.25, 0.5, 0.5).
    return boxed(GlyphShape::Kind::ellipse, QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry));
}

GlyphShape disc(QPointF centre, double r) { return disc(centre, r, r); }

GlyphShape arc(double x, double y, double w, double h, int startAngle, int spanAngle) {
    GlyphShape s = boxed(GlyphShape::Kind::arc, {x, y, w, h});
    s.startAngle = startAngle;
    s.spanAngle = spanAngle;
    return s;
}

GlyphShape path(QPainterPath outline) {
    GlyphShape s;
    // kind already defaults to path, so only the outline needs setting.
    s.path = std::move(outline);
    return s;
}

GlyphShape path(std::string_view description) { return path(outline(description)); }

QPainterPath outline(std::string_view description) {
    QPainterPath out;
    Numbers in(description);
    while (!in.done()) {
        // Any letter other than the seven known ones, or '\0', discards everything parsed so far
        // and yields an empty path.
        switch (in.command()) {
            case 'M': out.moveTo(in.nextPoint()); break;
            case 'L': out.lineTo(in.nextPoint()); break;
            case 'Q': {
                // The control point is read in its own statement because the arguments of one call
                // may be evaluated in any order, and the points must be read in text order.
                const QPointF control = in.nextPoint();
                out.quadTo(control, in.nextPoint());
                break;
            }
            case 'C': {
                const QPointF c1 = in.nextPoint();
                const QPointF c2 = in.nextPoint();
                out.cubicTo(c1, c2, in.nextPoint());
                break;
            }
            case 'A': {
                const QRectF box = in.nextRect();
                // Start and sweep are in degrees. QPainterPath::arcTo also draws a line from the
                // current point to the arc's start.
                const double start = in.next();
                out.arcTo(box, start, in.next());
                break;
            }
            // addEllipse adds its own closed subpath, separate from any open one.
            case 'E': out.addEllipse(in.nextRect()); break;
            case 'Z': out.closeSubpath(); break;
            default: return QPainterPath();
        }
    }
    return out;
}

GlyphLayer stroke(double width, std::vector<GlyphShape> shapes) {
    GlyphLayer layer;
    layer.pen = width;
    layer.shapes = std::move(shapes);
    return layer;
}

GlyphLayer fill(std::vector<GlyphShape> shapes) {
    GlyphLayer layer;
    layer.fill = true;
    layer.shapes = std::move(shapes);
    return layer;
}

GlyphLayer filledStroke(double width, std::vector<GlyphShape> shapes) {
    GlyphLayer layer = stroke(width, std::move(shapes));
    layer.fill = true;
    return layer;
}

GlyphLayer in(GlyphLayer::Ink ink, GlyphLayer layer) {
    layer.ink = ink;
    return layer;
}

SymbolGlyph in(GlyphLayer::Ink ink, SymbolGlyph glyph) {
    // Every layer of the glyph takes the ink, replacing whatever each had.
    for (auto& layer : glyph) layer.ink = ink;
    return glyph;
}

SymbolGlyph placed(double dx, double dy, double sx, double sy, SymbolGlyph glyph) {
    for (auto& layer : glyph) {
        // The offset and scale replace any the layers already had instead of composing with them,
        // so placing a placed glyph keeps only the outer values.
        layer.offset = QPointF(dx, dy);
        layer.scale = QPointF(sx, sy);
    }
    return glyph;
}

SymbolGlyph operator+(SymbolGlyph a, const SymbolGlyph& b) {
    // b's layers are painted after a's, so they lie on top.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QPainterPath minus(const QPainterPath& a, const QPainterPath& b) {
    // Path arithmetic turns curves into lines about half a unit long, which
    // in the unit square makes a disc an octagon: work a hundred times larger.
    const QTransform up = QTransform::fromScale(100, 100);
    // The difference is mapped back by the inverse transform, so the result is again in a and b's
    // own coordinates.
    return up.inverted().map(up.map(a).subtracted(up.map(b)));
}

GlyphShape cutOut(const QPainterPath& shape, const QPainterPath& mark, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // createStroke turns the mark into the area its stroke covers, which minus then takes out of
    // the shape. Example: width 0.1 cuts a 0.1-wide band with rounded ends.
    return path(minus(shape, stroker.createStroke(mark)));
}

}  // namespace glyph

}  // namespace kelvara::ui
