/*
 * Paints a PopoverGraph in a fixed-height widget: a header row as tall as the taller of its two
 * fonts, a kGraphSpacing gap, then a kAreaHeight area holding either a rounded placeholder or a
 * gradient fill under a line. setGraph stores the graph, names the widget for accessibility from
 * title plus caption and asks for a repaint; all geometry is recomputed on each paint from the
 * current width.
 */
#include "app/panel/PopoverGraphView.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/ui/Contrast.h"
#include "app/ui/QtGeometry.h"
#include "app/ui/SymbolIcons.h"
#include "app/ui/ToneLabel.h"

namespace kelvara::app {

namespace {

constexpr double kGraphSpacing = 5;

QFont graphFont(int size, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(size);
    f.setWeight(weight);
    return f;
}

// Uses the same two fonts as the header in paintEvent, so sizeHint and painting agree on the row's
// height.
double headerHeight() {
    return std::max(QFontMetricsF(graphFont(10, QFont::Medium)).height(),
                    QFontMetricsF(graphFont(9, QFont::Normal)).height());
}

}  // namespace

PopoverGraphView::PopoverGraphView(QWidget* parent) : QWidget(parent) {
    // Width follows the layout; height stays at sizeHint's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PopoverGraphView::setGraph(PopoverGraph graph) {
    graph_ = std::move(graph);
    setAccessibleName(QString::fromStdString(graph_.title + graph_.caption));
    update();
}

QSize PopoverGraphView::sizeHint() const {
    // Header plus 5 plus 44, rounded up to whole pixels.
    return QSize(260, int(std::ceil(headerHeight() + kGraphSpacing + PopoverGraphModel::kAreaHeight)));
}

void PopoverGraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    QColor secondary = primary;
    secondary.setAlphaF(float(ui::kSecondaryOpacity));

    // Header: symbol, title, and the caption at the trailing edge.
    const double header = headerHeight();
    const QFont titleFont = graphFont(10, QFont::Medium);
    const QFont captionFont = graphFont(9, QFont::Normal);
    const double symbol = 9;
    ui::SymbolIcons::draw(p, QRectF(0, (header - symbol) / 2, symbol, symbol), graph_.symbol, secondary);
    p.setPen(secondary);
    p.setFont(titleFont);
    const QString title = QString::fromStdString(graph_.title);
    const double titleX = symbol + 4;
    p.drawText(QRectF(titleX, 0, width() - titleX, header), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The caption is aligned right across the full width, sharing the row with the left-aligned
    // title.
    p.setFont(captionFont);
    p.drawText(QRectF(0, 0, width(), header), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromStdString(graph_.caption));

    // Graph area.
    const double top = header + kGraphSpacing;
    const double w = width();
    const double h = PopoverGraphModel::kAreaHeight;
    // Lightness of the window colour below 128 counts as dark and picks which placeholder opacity
    // applies.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    if (!graph_.drawsLine()) {
        QColor fill = primary;
        fill.setAlphaF(float(dark ? graph_.placeholderOpacityDark : graph_.placeholderOpacityLight));
        QPainterPath box;
        box.addRoundedRect(QRectF(0, top, w, h), 6, 6);
        p.fillPath(box, fill);
        if (!graph_.placeholderText.empty()) {
            p.setFont(graphFont(8, QFont::Normal));
            p.setPen(secondary);
            p.drawText(QRectF(0, top, w, h), Qt::AlignCenter, QString::fromStdString(graph_.placeholderText));
        }
        return;
    }
    // Without a graph colour the palette's highlight colour is used.
    const QColor color = graph_.color ? ui::toQt(*graph_.color) : palette().color(QPalette::Highlight);
    const ui::Size area{w, h};
    // From here the origin is the top of the graph area; the model's paths are y-up, so each
    // conversion is given the area height h.
    p.translate(0, top);
    // Runs top to bottom of the area, from 22 % to 2 % opacity; the fill is painted before the
    // line so the line lies on top.
    QLinearGradient gradient(0, 0, 0, h);
    QColor from = color;
    from.setAlphaF(0.22f);
    QColor to = color;
    to.setAlphaF(0.02f);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    p.fillPath(ui::toQt(PopoverGraphModel::areaPath(area, graph_.values, graph_.scale), h), gradient);
    // The line stands out from the panel in either appearance.
    QPen pen(ui::markColorOn(color, palette().color(QPalette::Window)), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(ui::toQt(PopoverGraphModel::linePath(area, graph_.values, graph_.scale), h));
}

}  // namespace kelvara::app
