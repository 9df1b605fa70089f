#pragma once
// A symbol described as data: layers of outlines in a unit square (0...1,
// y down), each layer drawn in one paint. Every outline is one painter call,
// so a glyph looks the same however it is assembled.
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <string_view>
#include <vector>

namespace kelvara::ui {

struct GlyphShape {
    enum class Kind { line, point, polyline, polygon, rect, roundedRect, ellipse, arc, path };
    Kind kind = Kind::path;
    std::vector<QPointF> points;  // line (2), point (1), polyline, polygon
    QRectF rect;                  // rect, roundedRect, ellipse, arc
    double radius = 0;            // roundedRect
    int startAngle = 0;           // arc, in sixteenths of a degree
    int spanAngle = 0;
    QPainterPath path;
};

struct GlyphLayer {
    // mark: white at the symbol colour's alpha, for a mark on a filled shape;
    // white: opaque white whatever the symbol colour.
    enum class Ink { symbol, mark, white };
    double pen = 0;  // outline width; 0 draws no outline
    bool fill = false;
    bool dashed = false;  // flat-capped dashes instead of a round-capped line
    Ink ink = Ink::symbol;
    std::vector<GlyphShape> shapes;
    // Where the layer sits in the glyph: moved by offset, then scaled; each
    // shape is turned by `turn` degrees further than the one before.
    QPointF offset;
    QPointF scale{1, 1};
    double turn = 0;
};

using SymbolGlyph = std::vector<GlyphLayer>;

// Draws the glyph into the unit square of the painter's current frame.
void paintGlyph(QPainter& painter, const SymbolGlyph& glyph, const QColor& color);

namespace glyph {

GlyphShape line(double x1, double y1, double x2, double y2);
GlyphShape line(QPointF from, QPointF to);
GlyphShape point(double x, double y);
GlyphShape polyline(std::vector<QPointF> points);
GlyphShape polygon(std::vector<QPointF> points);
GlyphShape rect(double x, double y, double w, double h);
GlyphShape rounded(double x, double y, double w, double h, double radius);
GlyphShape ellipse(double x, double y, double w, double h);
// A circle or ellipse by its centre and radii.
GlyphShape disc(QPointF centre, double rx, double ry);
GlyphShape disc(QPointF centre, double r);
// Angles in sixteenths of a degree, counter-clockwise from three o'clock.
GlyphShape arc(double x, double y, double w, double h, int startAngle, int spanAngle);
GlyphShape path(QPainterPath path);
// An outline written as "M x y", "L x y", "Q cx cy x y", "C c1x c1y c2x c2y x y",
// "A x y w h start sweep" (an arc of that box, in degrees), "E x y w h" (an
// ellipse) and "Z" (close), with the numbers separated by blanks.
GlyphShape path(std::string_view description);
QPainterPath outline(std::string_view description);

GlyphLayer stroke(double width, std::vector<GlyphShape> shapes);
GlyphLayer fill(std::vector<GlyphShape> shapes);
// Filled and outlined in the same colour.
GlyphLayer filledStroke(double width, std::vector<GlyphShape> shapes);
GlyphLayer in(GlyphLayer::Ink ink, GlyphLayer layer);
SymbolGlyph in(GlyphLayer::Ink ink, SymbolGlyph glyph);
// The glyph drawn smaller inside another: moved by (dx, dy), then scaled.
SymbolGlyph placed(double dx, double dy, double sx, double sy, SymbolGlyph glyph);
SymbolGlyph operator+(SymbolGlyph a, const SymbolGlyph& b);

// The part of a that b does not cover, with its curves kept smooth.
QPainterPath minus(const QPainterPath& a, const QPainterPath& b);
// A filled shape with a mark cut out of it: the mark is stroked at width
// with round ends and taken away, so the background shows through.
GlyphShape cutOut(const QPainterPath& shape, const QPainterPath& mark, double width);

}  // namespace glyph

}  // namespace kelvara::ui
