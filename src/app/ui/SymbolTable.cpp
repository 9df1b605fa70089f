/*
 * Builds, once, a constant map from symbol names to glyphs, each glyph a list of layers of shapes
 * in coordinates of the unit square. The small helpers produce outlines several symbols share and
 * families drawn from a parameter, such as battery level or needle angle. The entries compose them
 * with +, placed and in. symbolTable exposes the map, and SymbolIcons reads it to test, list and
 * paint names.
 */
#include "app/ui/SymbolTable.h"

#include <cmath>
#include <numbers>

#include "app/ui/PowerPlugGlyph.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::ui {

namespace {

using namespace glyph;
using Ink = GlyphLayer::Ink;
// A single pi for every angle computation below.
constexpr double pi = std::numbers::pi;

// Outlines several symbols share, and the families drawn from a parameter.

QPainterPath circle(double x, double y, double d) {
    // x and y are the top-left corner and d the diameter, so circle(0.04, 0.04, 0.92) spans the
    // unit square with a 0.04 margin.
    QPainterPath path;
    path.addEllipse(QRectF(x, y, d, d));
    return path;
}

QPainterPath checkMark(double x, double y, double s) {
    // The tick's three points are fractions of s from (x, y); for checkMark(0.28, 0.3, 0.44) they
    // are (0.28, 0.52), (0.434, 0.674) and (0.72, 0.344).
    QPainterPath mark;
    mark.moveTo(x + 0.0 * s, y + 0.5 * s);
    mark.lineTo(x + 0.35 * s, y + 0.85 * s);
    mark.lineTo(x + 1.0 * s, y + 0.1 * s);
    return mark;
}

// A closed zigzag round the centre, alternating between two radii.
QPainterPath seal(int points, double outer, double inner) {
    QPainterPath path;
    for (int i = 0; i < points; ++i) {
        // The step is pi divided by points/2 in integer arithmetic; for 24 points that is pi/12,
        // so the 24 vertices go once round.
        const double a = i * pi / (points / 2);
        // Even vertices lie on the outer radius and odd ones on the inner, which gives the
        // serrated edge.
        const double r = i % 2 ? inner : outer;
        const QPointF at(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
        // The first vertex starts the subpath and every later one extends it.
        i ? path.lineTo(at) : path.moveTo(at);
    }
    path.closeSubpath();
    return path;
}

QPainterPath star(QPointF o, double r) {
    QPainterPath s;
    // Each quarter curve bends through the centre o, so the four tips at distance r up, right,
    // down and left are joined by concave sides.
    s.moveTo(o + QPointF(0, -r));
    s.quadTo(o, o + QPointF(r, 0));
    s.quadTo(o, o + QPointF(0, r));
    s.quadTo(o, o + QPointF(-r, 0));
    s.quadTo(o, o + QPointF(0, -r));
    return s;
}

double radians(double degrees) { return degrees * pi / 180; }

// Outlines given as path strings in unit-square coordinates, each used by more than one entry.
const char* const kBolt = "M0.55 0.05 L0.2 0.55 L0.45 0.55 L0.38 0.95 L0.75 0.42 L0.5 0.42 Z";
const char* const kLeaf = "M0.15 0.85 C0.1 0.3 0.5 0.1 0.9 0.1 C0.9 0.55 0.6 0.9 0.15 0.85";
const char* const kFlame =
    "M0.5 0.04 C0.62 0.3 0.86 0.42 0.84 0.66 C0.82 0.86 0.66 0.96 0.5 0.96 C0.34 0.96 0.18 0.86 0.16 0.66 "
    "C0.15 0.46 0.3 0.36 0.36 0.22 C0.44 0.32 0.46 0.4 0.44 0.5 C0.56 0.36 0.56 0.2 0.5 0.04";
const char* const kShield = "M0.5 0.06 L0.86 0.2 C0.86 0.6 0.7 0.82 0.5 0.94 C0.3 0.82 0.14 0.6 0.14 0.2 Z";

SymbolGlyph bolt(bool clockBadge) {
    SymbolGlyph g{fill({path(kBolt)})};
    // The badge ring sits in the lower-right corner over the bolt, at 0.62 to 0.96 on both axes.
    if (clockBadge) g.push_back(stroke(0.06, {ellipse(0.62, 0.62, 0.34, 0.34)}));
    return g;
}

SymbolGlyph circledSign(bool plus) {
    // The horizontal bar is always drawn; plus adds the vertical bar to the same stroked layer.
    GlyphLayer l = stroke(0.08, {ellipse(0.08, 0.08, 0.84, 0.84), line(0.3, 0.5, 0.7, 0.5)});
    if (plus) l.shapes.push_back(line(0.5, 0.3, 0.5, 0.7));
    return {l};
}

// A battery outline with its level filled to fraction (0...1), or a bolt.
SymbolGlyph battery(double fraction, bool bolt = false) {
    // The terminal nub at x 0.88 and the level share one filled layer.
    GlyphLayer level = fill({rounded(0.88, 0.42, 0.07, 0.16, 0.03)});
    // The parameter named bolt hides the bolt function here, so the charging mark is an inline
    // path; otherwise the level bar is 0.66 × fraction wide, e.g. 0.165 for 0.25.
    level.shapes.push_back(bolt ? path("M0.50 0.30 L0.34 0.53 L0.46 0.53 L0.40 0.70 L0.58 0.46 L0.46 0.46 Z")
                                : rounded(0.12, 0.35, 0.66 * fraction, 0.30, 0.05));
    // The stroked case outline comes first in the list and the filled layer second.
    return {stroke(0.07, {rounded(0.05, 0.28, 0.8, 0.44, 0.1)}), level};
}

SymbolGlyph heart(bool filled) {
    // The same outline serves both the filled and the stroked heart.
    const GlyphShape outline = path("M0.5 0.88 C0 0.55 0.04 0.12 0.5 0.3 C0.96 0.12 1 0.55 0.5 0.88");
    return {filled ? fill({outline}) : stroke(0.08, {outline})};
}

// A small clock face, also used as a badge.
SymbolGlyph clockFace(const QRectF& r) {
    const QPointF centre = r.center();
    // The minute hand reaches a quarter of the way down from the top, and the hour hand 72% of the
    // way across, both from r's centre.
    return {stroke(0.07, {ellipse(r.x(), r.y(), r.width(), r.height()),
                          line(centre, QPointF(centre.x(), r.top() + r.height() * 0.25)),
                          line(centre, QPointF(r.left() + r.width() * 0.72, centre.y()))})};
}

SymbolGlyph gear(QPointF centre, double radius) {
    GlyphLayer teeth =
        fill(std::vector<GlyphShape>(8, rounded(-radius * 0.16, -radius, radius * 0.32, radius * 0.4, radius * 0.05)));
    teeth.offset = centre;
    teeth.turn = 45;
    // The hub is a disc stroked 0.32 × radius wide rather than filled, which leaves a hole in the
    // middle.
    GlyphLayer hub = stroke(radius * 0.32, {disc(QPointF(0, 0), radius * 0.6)});
    hub.offset = centre;
    return {teeth, hub};
}

SymbolGlyph ring(bool filled) {
    // The inset of 0.08 keeps a 0.08-wide stroke inside the unit square.
    const GlyphShape outline = ellipse(0.08, 0.08, 0.84, 0.84);
    return {filled ? fill({outline}) : stroke(0.08, {outline})};
}

SymbolGlyph tick(double width) { return {stroke(width, {polyline({{0.3, 0.52}, {0.45, 0.66}, {0.7, 0.36}})})}; }

SymbolGlyph arrowInCircle(bool down) {
    // down swaps tip and tail about the middle: 0.74 against 0.26, with the wings set back 0.18
    // from the tip.
    const double tip = down ? 0.74 : 0.26;
    const double tail = down ? 0.28 : 0.72;
    const double wing = down ? 0.56 : 0.44;
    // The arrow is inked with Ink::mark over the filled ring rather than cut out of it.
    return ring(true) + SymbolGlyph{in(Ink::mark, stroke(0.1, {line(0.5, tail, 0.5, tip), line(0.32, wing, 0.5, tip),
                                                               line(0.68, wing, 0.5, tip)}))};
}

SymbolGlyph shield(bool filled) { return {filled ? fill({path(kShield)}) : stroke(0.07, {path(kShield)})}; }

SymbolGlyph thermometer(double shift) {
    // shift moves tube and bulb together sideways; thermometer.sun passes -0.14 to make room for
    // its sun.
    return {stroke(0.07, {rounded(0.42 + shift, 0.06, 0.16, 0.6, 0.08)}),
            filledStroke(0.07, {ellipse(0.34 + shift, 0.6, 0.32, 0.32)})};
}

// It returns a single layer, not a glyph, so callers such as the clock-arrow entry can add shapes
// to the same stroke.
GlyphLayer circularArrow(bool clockwise) {
    // The head matches the 120° point of the circle of radius 0.36 about (0.5, 0.5): 0.5 +
    // 0.36·cos 120° = 0.32 and 0.5 − 0.36·sin 120° ≈ 0.19; 60° mirrors it to x 0.68.
    const QPointF head = clockwise ? QPointF(0.32, 0.19) : QPointF(0.68, 0.19);
    const double dx = clockwise ? 0.16 : -0.16;
    // Angles here are multiplied by 16; the sweep of 300 leaves a 60° gap for the head, negative
    // in the clockwise case.
    return stroke(0.08, {arc(0.14, 0.14, 0.72, 0.72, clockwise ? 120 * 16 : 60 * 16, clockwise ? -300 * 16 : 300 * 16),
                         line(head, head + QPointF(dx, -0.06)), line(head, head + QPointF(dx * 0.6, 0.14))});
}

// The midrib runs from the stem at (0.15, 0.85) into the blade.
SymbolGlyph leaf() { return {stroke(0.08, {path(kLeaf), line(0.15, 0.85, 0.6, 0.4)})}; }

SymbolGlyph sailboat() {
    return {stroke(0.07, {path("M0.48 0.08 L0.48 0.66 L0.14 0.66 Z M0.56 0.2 L0.84 0.66 L0.56 0.66 Z"),
                          path("M0.08 0.76 L0.92 0.76 L0.78 0.92 L0.22 0.92 Z")})};
}

// The symbol with a stroke across it.
SymbolGlyph slashed(SymbolGlyph plain) { return plain + SymbolGlyph{stroke(0.08, {line(0.12, 0.12, 0.88, 0.88)})}; }

// A dial with its needle at a fraction of the way round.
SymbolGlyph gauge(double fraction) {
    // fraction 0 points the needle at 210° and 1 at −30°, the two ends of the 240° arc; 0.6 gives
    // 66°.
    const double a = radians(210 - 240 * fraction);
    return {stroke(0.07, {arc(0.08, 0.12, 0.84, 0.84, -30 * 16, 240 * 16),
                          line(QPointF(0.5, 0.54), QPointF(0.5 + 0.3 * std::cos(a), 0.54 - 0.3 * std::sin(a)))}),
            fill({disc(QPointF(0.5, 0.54), 0.06)})};
}

SymbolGlyph openGauge() {
    // The dial runs from −40° through 260° to 220°, with its centre at (0.5, 0.56).
    GlyphLayer dial = stroke(0.07, {arc(0.06, 0.12, 0.88, 0.88, -40 * 16, 260 * 16)});
    const auto at = [](double degrees, double r) {
        const double a = radians(degrees);
        return QPointF(0.5 + r * std::cos(a), 0.56 - r * std::sin(a));
    };
    // Five ticks at 220°, 155°, 90°, 25° and −40°, between radius 0.28 and 0.36.
    for (int i = 0; i <= 4; ++i) dial.shapes.push_back(line(at(220 - i * 65, 0.28), at(220 - i * 65, 0.36)));
    // The needle sits at 84% of the sweep: 220 − 0.84 × 260 = 1.6°, just above the right-hand
    // side.
    dial.shapes.push_back(line(QPointF(0.5, 0.56), at(220 - 0.84 * 260, 0.3)));
    return {dial};
}

// Strokes from r1 to r2 out of a centre, count of them evenly round.
std::vector<GlyphShape> rays(QPointF c, double r1, double r2, int count) {
    std::vector<GlyphShape> out;
    for (int i = 0; i < count; ++i) {
        // As in seal, the step uses count/2 in integer arithmetic; count 8 gives pi/4, eight rays
        // evenly round.
        const double a = i * pi / (count / 2);
        out.push_back(line(QPointF(c.x() + r1 * std::cos(a), c.y() + r1 * std::sin(a)),
                           QPointF(c.x() + r2 * std::cos(a), c.y() + r2 * std::sin(a))));
    }
    return out;
}

SymbolGlyph spokedGear(QPointF centre, double r) {
    std::vector<GlyphShape> spokes;
    for (int i = 0; i < 8; ++i) {
        const double a = i * pi / 4;
        // The spokes reach 1.25 × r and are stroked 0.45 × r wide, so their ends stand out past
        // the disc as teeth.
        spokes.push_back(line(centre, centre + QPointF(r * 1.25 * std::cos(a), r * 1.25 * std::sin(a))));
    }
    // The Ink::mark disc of 0.4 × r, painted last, shows as the gear's hole.
    return {stroke(r * 0.45, spokes), fill({disc(centre, r)}), in(Ink::mark, fill({disc(centre, r * 0.4)}))};
}

// Small upright crosses (sparkles) of arm r round each centre.
std::vector<GlyphShape> crosses(std::initializer_list<QPointF> centres, double r) {
    std::vector<GlyphShape> out;
    for (const QPointF& s : centres) {
        // Each centre adds two shapes, a horizontal and a vertical arm, each 2r long.
        out.push_back(line(s - QPointF(r, 0), s + QPointF(r, 0)));
        out.push_back(line(s - QPointF(0, r), s + QPointF(0, r)));
    }
    return out;
}

SymbolGlyph sliderLines() {
    return {stroke(0.07, {line(0.1, 0.25, 0.9, 0.25), line(0.1, 0.5, 0.9, 0.5), line(0.1, 0.75, 0.9, 0.75)}),
            filledStroke(0.07, {disc(QPointF(0.3, 0.25), 0.08), disc(QPointF(0.66, 0.5), 0.08),
                                disc(QPointF(0.42, 0.75), 0.08)})};
}

SymbolGlyph bulletList() {
    SymbolGlyph g;
    // Each row pairs a filled dot layer with a stroked rule layer, six layers in all.
    for (double y : {0.22, 0.5, 0.78}) {
        g.push_back(fill({disc(QPointF(0.14, y), 0.07)}));
        g.push_back(stroke(0.08, {line(0.32, y, 0.92, y)}));
    }
    return g;
}

SymbolGlyph layers() {
    SymbolGlyph g;
    // The lowest plate is pushed first, so the top plate at 0.1 comes last and is the only filled
    // one.
    for (double y : {0.5, 0.3, 0.1}) {
        GlyphLayer l = stroke(0.06, {polygon({{0.5, y}, {0.9, y + 0.16}, {0.5, y + 0.32}, {0.1, y + 0.16}})});
        // Exact comparison works because y takes the very same literal 0.1 from the list above.
        l.fill = y == 0.1;
        g.push_back(l);
    }
    return g;
}

std::vector<GlyphShape> grid(double first, double second, double side, double radius) {
    std::vector<GlyphShape> out;
    for (double x : {first, second}) {
        // Four squares at every pairing of first and second; with 0.1, 0.56 and side 0.34 the
        // second row and column end at 0.9.
        for (double y : {first, second}) out.push_back(rounded(x, y, side, side, radius));
    }
    return out;
}

// Takes the layer by value and only sets its dashed flag.
GlyphLayer dashed(GlyphLayer layer) {
    layer.dashed = true;
    return layer;
}

// The plug's outline comes from PowerPlugGlyph within a box 0.6 wide and centred across the unit
// square, converted by toQt.
SymbolGlyph powerPlug() { return {fill({path(toQt(PowerPlugGlyph::path({0.2, 0, 0.6, 1}), 1.0))})}; }

// Filled symbols with a mark inside take the mark out of the shape, so it
// shows whatever colour the symbol is given; some paint the mark in white
// (Ink::mark or Ink::white) on top instead.
std::map<std::string, SymbolGlyph> makeTable() {
    // All coordinates lie in the unit square that draw scales to its side. If a key were listed
    // twice, std::map would keep the first entry only. Several names map to identical glyphs, such
    // as bolt and bolt.fill, or battery.100 and battery.max.
    return {
        // Onboarding, the flip dock and the desktop power graph.
        {"battery.25", battery(0.25)},
        {"battery.50", battery(0.5)},
        {"battery.75", battery(0.75)},
        {"xmark.circle.fill",
         {fill({cutOut(circle(0.04, 0.04, 0.92), outline("M0.34 0.34 L0.66 0.66 M0.66 0.34 L0.34 0.66"), 0.1)})}},
        {"checkmark.circle.fill", {fill({cutOut(circle(0.04, 0.04, 0.92), checkMark(0.28, 0.3, 0.44), 0.1)})}},
        {"checkmark.seal.fill", {fill({cutOut(seal(24, 0.48, 0.42), checkMark(0.3, 0.32, 0.4), 0.09)})}},
        {"gear", gear(QPointF(0.5, 0.5), 0.45)},
        {"gear.badge.checkmark",
         gear(QPointF(0.42, 0.42), 0.38) +
             SymbolGlyph{fill({cutOut(circle(0.58, 0.58, 0.4), checkMark(0.67, 0.68, 0.22), 0.06)})}},
        {"speedometer",
         {stroke(0.08, {arc(0.08, 0.12, 0.84, 0.84, -30 * 16, 240 * 16), line(0.5, 0.54, 0.7, 0.32)}),
          fill({disc(QPointF(0.5, 0.54), 0.07)})}},
        {"gauge.open.with.lines.needle.84percent", openGauge()},
        {"chart.bar",
         {stroke(0.07, {rect(0.12, 0.55, 0.18, 0.35), rect(0.41, 0.3, 0.18, 0.6), rect(0.7, 0.1, 0.18, 0.8)})}},
        {"moon.zzz",
         {fill({path(minus(circle(0.05, 0.25, 0.65), circle(0.28, 0.12, 0.6)))}),
          stroke(0.06, {path("M0.66 0.1 L0.9 0.1 L0.66 0.34 L0.9 0.34")})}},
        {"paintbrush.pointed.fill",
         {stroke(0.14, {line(0.85, 0.1, 0.45, 0.55)}),
          fill({path("M0.42 0.5 L0.52 0.6 Q0.4 0.8 0.1 0.92 Q0.22 0.62 0.42 0.5")})}},
        {"circle.dashed", {dashed(stroke(0.08, {ellipse(0.08, 0.08, 0.84, 0.84)}))}},
        {"plus", {stroke(0.16, {line(0.5, 0.18, 0.5, 0.82), line(0.18, 0.5, 0.82, 0.5)})}},
        {"pause.fill", {fill({rounded(0.22, 0.15, 0.2, 0.7, 0.05), rounded(0.58, 0.15, 0.2, 0.7, 0.05)})}},
        {"paperplane.fill", {fill({path("M0.05 0.45 L0.95 0.08 L0.62 0.95 L0.45 0.58 Z")})}},
        {"heart.text.square",
         {stroke(0.08, {rounded(0.08, 0.08, 0.84, 0.84, 0.18)}),
          fill({path("M0.5 0.62 C0.2 0.42 0.3 0.2 0.5 0.32 C0.7 0.2 0.8 0.42 0.5 0.62")}),
          stroke(0.07, {line(0.28, 0.76, 0.72, 0.76)})}},
        {"list.bullet.rectangle",
         {stroke(0.08, {rounded(0.06, 0.14, 0.88, 0.72, 0.14), point(0.27, 0.33), line(0.4, 0.33, 0.76, 0.33),
                        point(0.27, 0.5), line(0.4, 0.5, 0.76, 0.5), point(0.27, 0.67), line(0.4, 0.67, 0.76, 0.67)})}},
        {"battery.100", battery(1)},
        {"battery.100.bolt", battery(1, true)},
        {"laptopcomputer", {stroke(0.07, {rounded(0.17, 0.2, 0.66, 0.46, 0.05), line(0.04, 0.78, 0.96, 0.78)})}},
        {"cpu",
         {stroke(0.07, {rounded(0.22, 0.22, 0.56, 0.56, 0.08), rect(0.38, 0.38, 0.24, 0.24),
                        line(0.35, 0.06, 0.35, 0.2), line(0.35, 0.8, 0.35, 0.94), line(0.06, 0.35, 0.2, 0.35),
                        line(0.8, 0.35, 0.94, 0.35), line(0.5, 0.06, 0.5, 0.2), line(0.5, 0.8, 0.5, 0.94),
                        line(0.06, 0.5, 0.2, 0.5), line(0.8, 0.5, 0.94, 0.5), line(0.65, 0.06, 0.65, 0.2),
                        line(0.65, 0.8, 0.65, 0.94), line(0.06, 0.65, 0.2, 0.65), line(0.8, 0.65, 0.94, 0.65)})}},
        {"cable.connector",
         {stroke(0.08,
                 {rounded(0.3, 0.1, 0.4, 0.42, 0.06), line(0.42, 0.22, 0.58, 0.22), line(0.5, 0.52, 0.5, 0.92)})}},
        {"display",
         {stroke(0.07,
                 {rounded(0.06, 0.14, 0.88, 0.58, 0.06), line(0.5, 0.72, 0.5, 0.86), line(0.3, 0.88, 0.7, 0.88)})}},
        {"ellipsis",
         {fill({disc(QPointF(0.2, 0.5), 0.08), disc(QPointF(0.5, 0.5), 0.08), disc(QPointF(0.8, 0.5), 0.08)})}},
        {"minus.circle", circledSign(false)},
        {"plus.circle", circledSign(true)},
        {"square.grid.2x2", {stroke(0.07, grid(0.1, 0.56, 0.34, 0.08))}},
        {"exclamationmark.triangle.fill",
         {fill({path("M0.5 0.06 L0.96 0.9 L0.04 0.9 Z")}),
          in(Ink::white, stroke(0.1, {line(0.5, 0.36, 0.5, 0.6), point(0.5, 0.76)}))}},
        {"arrow.up.right.square",
         {stroke(0.08, {rounded(0.08, 0.08, 0.84, 0.84, 0.16), line(0.34, 0.66, 0.66, 0.34),
                        line(0.42, 0.34, 0.66, 0.34), line(0.66, 0.34, 0.66, 0.58)})}},
        {"leaf", leaf()},
        {"arrow.triangle.2.circlepath",
         {stroke(0.09, {arc(0.15, 0.15, 0.7, 0.7, 30 * 16, 150 * 16), arc(0.15, 0.15, 0.7, 0.7, 210 * 16, 150 * 16),
                        line(0.8, 0.33, 0.8, 0.12), line(0.2, 0.67, 0.2, 0.88)})}},
        {"bolt", bolt(false)},
        {"bolt.fill", bolt(false)},
        {"bolt.badge.clock", bolt(true)},
        {"moon", {fill({path(minus(outline("E0.08 0.1 0.8 0.8"), outline("E0.34 0 0.7 0.7")))})}},
        // The battery-care pages' symbols.
        {"percent",
         {stroke(0.08,
                 {ellipse(0.14, 0.14, 0.24, 0.24), ellipse(0.62, 0.62, 0.24, 0.24), line(0.8, 0.14, 0.2, 0.86)})}},
        {"bolt.slash.fill", bolt(false) + SymbolGlyph{stroke(0.08, {line(0.1, 0.1, 0.9, 0.9)})}},
        {"sailboat", sailboat()},
        {"thermometer",
         {stroke(0.08, {rounded(0.4, 0.06, 0.2, 0.6, 0.1)}),
          filledStroke(0.08, {ellipse(0.32, 0.6, 0.36, 0.36), line(0.5, 0.3, 0.5, 0.7)})}},
        {"battery.max", battery(1)},
        {"wrench.and.screwdriver",
         {stroke(0.1, {line(0.2, 0.2, 0.8, 0.8), line(0.8, 0.2, 0.2, 0.8)}),
          stroke(0.07, {ellipse(0.06, 0.06, 0.22, 0.22)})}},
        {"wrench.and.screwdriver.fill",
         {stroke(0.12, {line(0.2, 0.2, 0.8, 0.8), line(0.8, 0.2, 0.2, 0.8)}), fill({ellipse(0.04, 0.04, 0.26, 0.26)})}},
        {"minus", {stroke(0.16, {line(0.18, 0.5, 0.82, 0.5)})}},
        {"arrow.right",
         {stroke(0.1, {line(0.12, 0.5, 0.86, 0.5), line(0.58, 0.22, 0.86, 0.5), line(0.58, 0.78, 0.86, 0.5)})}},
        {"arrow.uturn.down",
         {stroke(0.1, {path("M0.8 0.85 L0.8 0.4 A0.2 0.1 0.6 0.6 0 180 L0.2 0.75"), line(0.05, 0.6, 0.2, 0.78),
                       line(0.35, 0.6, 0.2, 0.78)})}},
        {"clock", clockFace(QRectF(0.08, 0.08, 0.84, 0.84))},
        {"play.fill", {fill({path("M0.22 0.1 L0.88 0.5 L0.22 0.9 Z")})}},
        {"moon.stars.fill",
         {fill({path(minus(outline("E0.04 0.18 0.74 0.74"), outline("E0.3 0.08 0.66 0.66"))),
                disc(QPointF(0.8, 0.16), 0.07), disc(QPointF(0.9, 0.42), 0.05)})}},
        {"circle", ring(false)},
        {"largecircle.fill.circle", ring(false) + SymbolGlyph{fill({ellipse(0.26, 0.26, 0.48, 0.48)})}},
        {"questionmark.circle",
         {stroke(0.08, {ellipse(0.08, 0.08, 0.84, 0.84), path("M0.36 0.38 A0.36 0.24 0.28 0.26 180 -250 L0.5 0.6")}),
          stroke(0.11, {point(0.5, 0.74)})}},
        {"bolt.badge.a",
         bolt(false) + SymbolGlyph{stroke(0.06, {line(0.64, 0.96, 0.78, 0.62), line(0.92, 0.96, 0.78, 0.62),
                                                 line(0.7, 0.84, 0.86, 0.84)})}},
        {"leaf.fill", {fill({path(kLeaf)})}},
        {"timer",
         {stroke(0.08, {ellipse(0.1, 0.16, 0.8, 0.8), line(0.5, 0.56, 0.66, 0.4), line(0.4, 0.06, 0.6, 0.06)})}},
        {"paintbrush",
         {stroke(0.09, {line(0.88, 0.1, 0.45, 0.56)}),
          fill({path("M0.42 0.52 C0.2 0.5 0.2 0.75 0.1 0.9 C0.35 0.9 0.5 0.8 0.5 0.6 Z")})}},
        {"globe",
         {stroke(0.07, {ellipse(0.08, 0.08, 0.84, 0.84), ellipse(0.3, 0.08, 0.4, 0.84), line(0.08, 0.5, 0.92, 0.5)})}},
        {"bolt.batteryblock",
         {stroke(0.07, {rounded(0.08, 0.26, 0.84, 0.62, 0.1)}),
          fill({rect(0.22, 0.14, 0.16, 0.1), rect(0.62, 0.14, 0.16, 0.1),
                path("M0.54 0.34 L0.36 0.6 L0.49 0.6 L0.45 0.8 L0.64 0.52 L0.51 0.52 Z")})}},
        {"calendar.badge.clock",
         SymbolGlyph{stroke(0.07, {rounded(0.06, 0.14, 0.7, 0.66, 0.1), line(0.06, 0.32, 0.76, 0.32),
                                   line(0.24, 0.06, 0.24, 0.2), line(0.58, 0.06, 0.58, 0.2)})} +
             clockFace(QRectF(0.54, 0.54, 0.42, 0.42))},
        {"bolt.horizontal.circle",
         {stroke(0.07, {ellipse(0.06, 0.06, 0.88, 0.88)}),
          // The bolt turned on its side.
          fill({path("M0.2 0.47 L0.55 0.71 L0.55 0.54 L0.8 0.57 L0.45 0.31 L0.45 0.49 Z")})}},
        {"laptopcomputer.and.arrow.down",
         {stroke(0.07, {rounded(0.2, 0.48, 0.6, 0.3, 0.04), line(0.06, 0.88, 0.94, 0.88), line(0.5, 0.06, 0.5, 0.36),
                        line(0.38, 0.25, 0.5, 0.37), line(0.62, 0.25, 0.5, 0.37)})}},
        {"menubar.rectangle",
         {stroke(0.07, {rounded(0.06, 0.16, 0.88, 0.68, 0.1)}), fill({rect(0.06, 0.2, 0.88, 0.14)})}},
        {"shippingbox",
         {stroke(0.07, {path("M0.5 0.06 L0.9 0.26 L0.9 0.74 L0.5 0.94 L0.1 0.74 L0.1 0.26 Z"),
                        line(0.1, 0.26, 0.5, 0.46), line(0.9, 0.26, 0.5, 0.46), line(0.5, 0.46, 0.5, 0.94)})}},
        {"lock.fill",
         {stroke(0.1, {arc(0.3, 0.08, 0.4, 0.44, 0, 180 * 16), line(0.3, 0.3, 0.3, 0.46), line(0.7, 0.3, 0.7, 0.46)}),
          fill({rounded(0.16, 0.44, 0.68, 0.5, 0.1)})}},
        {"flame", {stroke(0.07, {path(kFlame)})}},
        // The dashboard's headers, window menu and chips.
        {"flame.fill", {fill({path(kFlame)})}},
        {"gauge", gauge(0.6)},
        {"checkmark", tick(0.12)},
        {"ellipsis.circle",
         ring(false) + SymbolGlyph{fill({disc(QPointF(0.3, 0.5), 0.06), disc(QPointF(0.5, 0.5), 0.06),
                                         disc(QPointF(0.7, 0.5), 0.06)})}},
        {"heart", heart(false)},
        {"heart.fill", heart(true)},
        {"waveform.path.ecg",
         {stroke(
             0.08,
             {polyline(
                 {{0.04, 0.55}, {0.28, 0.55}, {0.38, 0.2}, {0.52, 0.86}, {0.62, 0.4}, {0.7, 0.55}, {0.96, 0.55}})})}},
        {"info.circle",
         {stroke(0.08, {ellipse(0.08, 0.08, 0.84, 0.84), line(0.5, 0.46, 0.5, 0.72)}),
          stroke(0.12, {point(0.5, 0.3)})}},
        {"powerplug", powerPlug()},
        // Panel widgets: graphs, ports, the high-usage list and edit mode.
        {"chart.xyaxis.line",
         {stroke(0.08, {polyline({{0.1, 0.08}, {0.1, 0.9}, {0.92, 0.9}}),
                        polyline({{0.2, 0.7}, {0.42, 0.42}, {0.6, 0.56}, {0.88, 0.2}})})}},
        {"minus.circle.fill",
         {fill({ellipse(0.04, 0.04, 0.92, 0.92)}), in(Ink::white, stroke(0.12, {line(0.3, 0.5, 0.7, 0.5)}))}},
        {"gearshape",
         {stroke(0.16, rays(QPointF(0.5, 0.5), 0.3, 0.4, 8)),
          stroke(0.1, {disc(QPointF(0.5, 0.5), 0.27), disc(QPointF(0.5, 0.5), 0.1)})}},
        // Settings pages.
        {"checkmark.seal", SymbolGlyph{stroke(0.07, {path(seal(16, 0.44, 0.36))})} + tick(0.08)},
        {"thermometer.sun", thermometer(-0.14) + SymbolGlyph{stroke(0.06, {ellipse(0.62, 0.12, 0.22, 0.22)}),
                                                             stroke(0.06, rays(QPointF(0.73, 0.23), 0.16, 0.22, 8))}},
        {"clock.arrow.circlepath", {[] {
             // The counterclockwise arrow gains two clock hands from the centre, added to the same
             // stroked layer.
             GlyphLayer l = circularArrow(false);
             l.shapes.push_back(line(0.5, 0.5, 0.5, 0.34));
             l.shapes.push_back(line(0.5, 0.5, 0.62, 0.58));
             return l;
         }()}},
        {"bolt.circle", ring(false) + placed(0.2, 0.2, 0.6, 0.6, bolt(false))},
        {"arrow.counterclockwise", {circularArrow(false)}},
        {"arrow.clockwise", {circularArrow(true)}},
        {"trash",
         {stroke(0.07, {line(0.14, 0.24, 0.86, 0.24), line(0.38, 0.24, 0.42, 0.1), line(0.42, 0.1, 0.58, 0.1),
                        line(0.58, 0.1, 0.62, 0.24), polyline({{0.22, 0.24}, {0.28, 0.9}, {0.72, 0.9}, {0.78, 0.24}}),
                        line(0.42, 0.4, 0.43, 0.76), line(0.58, 0.4, 0.57, 0.76)})}},
        {"rectangle.split.3x1",
         {stroke(0.07,
                 {rounded(0.06, 0.24, 0.88, 0.52, 0.08), line(0.36, 0.24, 0.36, 0.76), line(0.64, 0.24, 0.64, 0.76)})}},
        {"photo.fill",
         {fill({rounded(0.06, 0.18, 0.88, 0.64, 0.1)}),
          in(Ink::mark, fill({polygon({{0.14, 0.74}, {0.4, 0.44}, {0.58, 0.62}, {0.68, 0.52}, {0.86, 0.74}}),
                              disc(QPointF(0.72, 0.34), 0.07)}))}},
        {"info.circle.fill", ring(true) + SymbolGlyph{in(Ink::mark, stroke(0.1, {line(0.5, 0.46, 0.5, 0.72)})),
                                                      in(Ink::mark, stroke(0.13, {point(0.5, 0.3)}))}},
        {"powerplug.fill", powerPlug()},
        {"bolt.shield.fill", shield(true) + placed(0.26, 0.22, 0.48, 0.56, in(Ink::mark, bolt(false)))},
        {"slider.horizontal.3", sliderLines()},
        {"computermouse.fill",
         {fill({rounded(0.26, 0.08, 0.48, 0.84, 0.24)}), in(Ink::mark, stroke(0.06, {line(0.5, 0.16, 0.5, 0.38)}))}},
        {"paintpalette.fill",
         {fill({ellipse(0.06, 0.12, 0.88, 0.76)}),
          in(Ink::mark, fill({disc(QPointF(0.3, 0.4), 0.07), disc(QPointF(0.5, 0.28), 0.07),
                              disc(QPointF(0.7, 0.4), 0.07), disc(QPointF(0.62, 0.66), 0.1)}))}},
        {"square.3.layers.3d.top.filled", layers()},
        {"wand.and.stars",
         {stroke(0.09, {line(0.14, 0.86, 0.6, 0.4)}),
          stroke(0.06, crosses({QPointF(0.72, 0.2), QPointF(0.84, 0.52), QPointF(0.42, 0.14)}, 0.08))}},
        {"gearshape.2.fill", spokedGear(QPointF(0.36, 0.6), 0.22) + spokedGear(QPointF(0.74, 0.28), 0.13)},
        {"eye.fill",
         {fill({path("M0.06 0.5 Q0.5 0.08 0.94 0.5 Q0.5 0.92 0.06 0.5")}),
          in(Ink::mark, fill({disc(QPointF(0.5, 0.5), 0.16)}))}},
        {"arrow.up.circle.fill", arrowInCircle(false)},
        {"arrow.down.circle.fill", arrowInCircle(true)},
        {"sparkles", {fill({path(star(QPointF(0.42, 0.56), 0.34)), path(star(QPointF(0.78, 0.2), 0.16))})}},
        {"lock.shield", shield(false) + SymbolGlyph{stroke(0.06, {arc(0.4, 0.3, 0.2, 0.2, 0, 180 * 16)}),
                                                    fill({rect(0.36, 0.42, 0.28, 0.22)})}},
        {"checkmark.shield.fill", shield(true) + in(Ink::mark, tick(0.1))},
        {"lightbulb.fill",
         {fill({ellipse(0.2, 0.04, 0.6, 0.6), rect(0.36, 0.56, 0.28, 0.16), rounded(0.38, 0.76, 0.24, 0.14, 0.05)})}},
        {"square.grid.2x2.fill", {fill(grid(0.1, 0.54, 0.36, 0.06))}},
        {"arrow.up.doc.fill",
         {fill({rounded(0.18, 0.06, 0.64, 0.88, 0.08)}),
          in(Ink::mark,
             stroke(0.08, {line(0.5, 0.74, 0.5, 0.3), line(0.36, 0.44, 0.5, 0.3), line(0.64, 0.44, 0.5, 0.3)}))}},
        {"arrow.uturn.backward",
         {stroke(0.08, {path("M0.2 0.36 L0.62 0.36 Q0.88 0.36 0.88 0.6 Q0.88 0.84 0.62 0.84 L0.4 0.84"),
                        line(0.2, 0.36, 0.36, 0.2), line(0.2, 0.36, 0.36, 0.52)})}},
        // The shortcuts page.
        {"leaf.slash", slashed(leaf())},
        {"sailboat.slash", slashed(sailboat())},
        {"pause.circle",
         {stroke(0.08, {ellipse(0.08, 0.08, 0.84, 0.84), line(0.42, 0.34, 0.42, 0.66), line(0.58, 0.34, 0.58, 0.66)})}},
        {"bolt.battery.charging",
         {stroke(0.07, {rounded(0.06, 0.3, 0.78, 0.4, 0.08), line(0.9, 0.43, 0.9, 0.57)}),
          fill({path("M0.5 0.34 L0.34 0.52 L0.46 0.52 L0.4 0.66 L0.58 0.47 L0.46 0.47 Z")})}},
        {"gauge.with.needle", gauge(0.3)},
        {"gauge.high", gauge(0.85)},
        {"thermometer.medium", thermometer(0)},
        {"leaf.arrow.triangle.circlepath", placed(0.2, 0.2, 0.6, 0.6, leaf()) + SymbolGlyph{circularArrow(true)}},
        {"lightbulb",
         {stroke(0.07, {path("M0.38 0.68 C0.38 0.56 0.2 0.5 0.2 0.34 C0.2 0.16 0.34 0.06 0.5 0.06 "
                             "C0.66 0.06 0.8 0.16 0.8 0.34 C0.8 0.5 0.62 0.56 0.62 0.68 Z"),
                        line(0.4, 0.8, 0.6, 0.8), line(0.43, 0.92, 0.57, 0.92)})}},
        {"list.bullet", bulletList()},
        {"arrow.up.forward.app",
         {stroke(0.08, {rounded(0.08, 0.08, 0.84, 0.84, 0.2), line(0.34, 0.66, 0.66, 0.34),
                        line(0.42, 0.34, 0.66, 0.34), line(0.66, 0.34, 0.66, 0.58)})}},
        // The schedule page.
        {"pencil", {stroke(0.12, {line(0.22, 0.78, 0.78, 0.22)}), stroke(0.06, {line(0.12, 0.88, 0.2, 0.8)})}},
        {"doc.on.doc", {stroke(0.07, {rounded(0.3, 0.08, 0.55, 0.65, 0.06), rounded(0.15, 0.27, 0.55, 0.65, 0.06)})}},
        {"plus.circle.fill",
         {fill({cutOut(circle(0.05, 0.05, 0.9), outline("M0.3 0.5 L0.7 0.5 M0.5 0.3 L0.5 0.7"), 0.09)})}},
    };
}

}  // namespace

// A function-local static is built on first call, with initialisation that is thread-safe under
// C++11, and never rebuilt; callers get a reference to the same constant map.
const std::map<std::string, SymbolGlyph>& symbolTable() {
    static const std::map<std::string, SymbolGlyph> table = makeTable();
    return table;
}

}  // namespace kelvara::ui
