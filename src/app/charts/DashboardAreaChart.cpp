/*
 * Draws one dashboard series as a filled area under a line, with an inspect mode that follows the
 * mouse. The plot model supplies the layout, labels and inspection point; this widget adds
 * painting and an animated switch between the compact and inspecting layouts. progress_ runs from
 * 0 (compact) to 1 (inspecting), and paintEvent blends the plot rectangle and the axis opacity by
 * it. Setting a series or a pointer starts the animation only when inspection turns on or off, and
 * leaving or hiding the widget clears the pointer.
 */
#include "app/charts/DashboardAreaChart.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/charts/DashboardPalette.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

// The opacity scales the colour's own alpha. For example, alpha 0.8 with opacity 0.5 gives 0.4.
QColor areaColor(const ui::Color& c, double opacity = 1) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha * opacity));
}

QColor primary(const QWidget* w, double opacity) {
    QColor c = w->palette().color(QPalette::WindowText);
    c.setAlphaF(float(opacity));
    return c;
}

// The window background sets the shadow colour used for the inspection label.
bool isDark(const QWidget* w) { return w->palette().color(QPalette::Window).lightnessF() < 0.5; }

// t = 0 gives a and t = 1 gives b. For example, t = 0.5 with heights 100 and 140 gives 120.
ChartRect lerpRect(const ChartRect& a, const ChartRect& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.width + (b.width - a.width) * t,
            a.height + (b.height - a.height) * t};
}

// A polygon rather than a path: the painter fills and strokes it on its
// faster polyline route, which a full history needs on every frame.
QPolygonF polygon(const std::vector<ChartPoint>& points) {
    QPolygonF out;
    out.reserve(qsizetype(points.size()));
    for (const auto& point : points) out.append(QPointF(point.x, point.y));
    return out;
}

QFont chartFont(double size, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// Shrinks the font until the text fits the width, down to a floor.
void drawFitted(QPainter& p, const QRectF& box, int flags, const QString& text, QFont f, double minimumScale) {
    // The scale drops in steps of 0.05 and stops at the first size that fits. If none fits, the
    // font keeps the last size tried, near minimumScale. For example, a 9.5 px font with floor
    // 0.75 is tried at about 9.5, 9, 8.6, 8.1, 7.6 and 7.1 px.
    const double size = f.pixelSize();
    for (double scale = 1; scale >= minimumScale; scale -= 0.05) {
        f.setPixelSize(std::max(1, int(std::lround(size * scale))));
        if (QFontMetricsF(f).horizontalAdvance(text) <= box.width()) break;
    }
    p.setFont(f);
    p.drawText(box, flags, text);
}

// The line thinned to what a pixel column can show: its first, lowest,
// highest and last points, in order. A full history has several samples
// per column, and stroking each one costs far more than it shows.
QPolygonF thinned(const std::vector<ChartPoint>& points) {
    QPolygonF out;
    std::size_t i = 0;
    while (i < points.size()) {
        // Points are grouped by the whole-pixel column of x, and only while they are consecutive,
        // so a column reached again later starts a new group.
        const double column = std::floor(points[i].x);
        std::size_t end = i, low = i, high = i;
        while (end < points.size() && std::floor(points[end].x) == column) {
            if (points[end].y < points[low].y) low = end;
            if (points[end].y > points[high].y) high = end;
            ++end;
        }
        // i ≤ min ≤ max ≤ end−1, so the kept points stay in x order. For example, with y values 5,
        // 2 and 7 in one column, the indices kept are 0, 1, 2, 2, and the repeated 2 is skipped.
        std::size_t keep[] = {i, std::min(low, high), std::max(low, high), end - 1};
        // Starts at an index no point has, so each group's first point is always appended.
        std::size_t last = points.size();
        for (std::size_t k : keep) {
            if (k == last) continue;
            out.append(QPointF(points[k].x, points[k].y));
            last = k;
        }
        i = end;
    }
    return out;
}

}  // namespace

DashboardAreaChart::DashboardAreaChart(Executor& main, const ui::ReduceMotionSource* reduceMotion,
                                       const date::time_zone& zone, QWidget* parent)
    : QWidget(parent),
      reduceMotion_(reduceMotion),
      zone_(zone),
      series_({}, DashboardChartMetric::percentage),
      animator_(main) {
    // Tracking gives move events without a pressed button, so hovering alone drives inspection.
    setMouseTracking(true);
    setAccessibleName(QString::fromStdString(ui::localized(DashboardChartPlot::kAccessibilityLabel)));
}

void DashboardAreaChart::setSeries(DashboardChartSeries series, ui::Color color, std::optional<double> dashedLine) {
    series_ = std::move(series);
    color_ = color;
    dashedLine_ = dashedLine;
    // Inspection needs both a pointer and at least one sample, so a new empty series ends it.
    animateTo(pointer_ && !series_.samples().empty());
    setAccessibleDescription(QString::fromStdString(plotModel().accessibleValue()));
    update();
}

void DashboardAreaChart::setPointer(std::optional<ChartPoint> pointer) {
    auto next = nextPointer(pointer_, pointer);
    // An unchanged pointer returns before the animation, the description and the repaint.
    if (next == pointer_) return;
    pointer_ = next;
    animateTo(pointer_ && !series_.samples().empty());
    setAccessibleDescription(QString::fromStdString(plotModel().accessibleValue()));
    update();
}

void DashboardAreaChart::animateTo(bool inspecting) {
    if (inspecting == inspecting_) return;
    inspecting_ = inspecting;
    // Starting from the current progress lets a reversal mid-way carry on from where it is. For
    // example, going back to 0 from 0.4 gives 0.2 at fraction 0.5.
    from_ = progress_;
    const double target = inspecting ? 1 : 0;
    std::optional<ui::Animation> curve;
    if (!(reduceMotion_ && reduceMotion_->reduceMotion())) curve = ui::Animation::easeInOut(DashboardChartPlot::kInspectDuration);
    animator_.run(curve, [this, target](double fraction) {
        progress_ = from_ + (target - from_) * fraction;
        update();
    });
}

DashboardChartPlot DashboardAreaChart::plotModel() const {
    return DashboardChartPlot(series_, dashedLine_, width(), height(), pointer_, zone_);
}

void DashboardAreaChart::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // A pointer outside the widget's rectangle is cleared rather than clamped.
    setPointer(rect().contains(at.toPoint()) ? std::optional<ChartPoint>(ChartPoint{at.x(), at.y()}) : std::nullopt);
}

void DashboardAreaChart::leaveEvent(QEvent*) { setPointer(std::nullopt); }

void DashboardAreaChart::hideEvent(QHideEvent*) { setPointer(std::nullopt); }

void DashboardAreaChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DashboardChartPlot model = plotModel();
    // With nothing to plot, a faint rounded panel and the collecting text take the chart's place.
    if (model.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary(this, 0.04));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.setPen(primary(this, 0.55));
        p.setFont(chartFont(9, QFont::Normal));
        p.drawText(QRectF(rect()), Qt::AlignCenter, QString::fromStdString(ui::localized(DashboardChartPlot::kCollectingText)));
        return;
    }
    // The plot moves between its compact and inspecting rectangles as the layout changes.
    const ChartRect plot = lerpRect(DashboardChartLayout::plotRect(width(), height(), false),
                                DashboardChartLayout::plotRect(width(), height(), true), progress_);
    // Three guide lines: top, middle and bottom of the blended plot.
    p.setPen(QPen(primary(this, 0.13), 0.7));
    for (double y : {plot.minY(), plot.minY() + 0.5 * plot.height, plot.maxY()}) {
        p.drawLine(QPointF(plot.minX(), y), QPointF(plot.maxX(), y));
    }
    // This model has no pointer, so the dashed rule's position comes from the compact geometry.
    const DashboardChartPlot drawn(series_, dashedLine_, width(), height(), std::nullopt, zone_);
    if (auto y = drawn.dashedRuleY()) {
        // The rule keeps its relative height, measured from the bottom. For example, y = 60 in a
        // plot with maxY 100 and height 80 sits halfway, so it lands at plot.maxY() − 0.5 ·
        // plot.height.
        const double ruleY = plot.maxY() - (drawn.plot().maxY() - *y) / drawn.plot().height * plot.height;
        QPen dash(areaColor(DashboardPalette::dashedRule, 0.75), 1);
        dash.setDashPattern({4, 3});
        p.setPen(dash);
        p.drawLine(QPointF(plot.minX(), ruleY), QPointF(plot.maxX(), ruleY));
    }
    // Opacity falls from 0.36 at the top of the plot to 0.05 at its bottom.
    QLinearGradient fill(0, plot.minY(), 0, plot.maxY());
    fill.setColorAt(0, areaColor(color_, 0.36));
    fill.setColorAt(1, areaColor(color_, 0.05));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QPolygonF area = polygon(seriesPath(series_, plot, true));
    p.drawPolygon(area);
    QPen line(areaColor(color_), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    // The area is filled from every point, while the line is stroked from the thinned copy.
    p.drawPolyline(thinned(seriesPath(series_, plot, false)));
    if (auto dot = model.singleSampleDot()) {
        p.setPen(Qt::NoPen);
        p.setBrush(areaColor(color_));
        p.drawEllipse(QPointF(dot->x, dot->y), 2.5, 2.5);
    }
    if (progress_ > 0) {
        // The axes fade with the layout change.
        const DashboardChartPlot inspecting(series_, dashedLine_, width(), height(),
                                            pointer_.value_or(ChartPoint{plot.minX(), 0}), zone_);
        p.setOpacity(progress_);
        p.setPen(primary(this, 0.85));
        for (const auto& label : inspecting.valueLabels()) {
            const auto& b = label.box;
            drawFitted(p, QRectF(b.x, b.y, b.width, b.height), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromStdString(label.text), chartFont(9.5, QFont::Normal), 0.75);
        }
        for (const auto& tick : inspecting.timeTicks()) {
            p.setPen(QPen(primary(this, 0.16), 0.7));
            p.drawLine(QPointF(tick.x, inspecting.plot().maxY() + 4), QPointF(tick.x, inspecting.plot().maxY() + 11));
            p.setPen(primary(this, 0.85));
            p.setFont(chartFont(9.5, QFont::Normal));
            const auto& b = tick.label.box;
            p.drawText(QRectF(b.x, b.y, b.width, b.height), Qt::AlignCenter, QString::fromStdString(tick.label.text));
        }
        p.setOpacity(1);
    }
    if (const auto& inspection = model.inspection()) {
        const QPointF at(inspection->point.x, inspection->point.y);
        p.setPen(QPen(primary(this, 0.28), 0.8));
        p.drawLine(QPointF(at.x(), 0), QPointF(at.x(), height()));
        p.setPen(Qt::NoPen);
        p.setBrush(areaColor(color_, 0.18));
        p.drawEllipse(at, 9, 9);
        p.setBrush(areaColor(color_));
        p.drawEllipse(at, 4.5, 4.5);
        const double w = inspection->labelWidth;
        const QRectF box(inspection->labelCenterX - w / 2, inspection->labelCenterY - 17, w, 34);
        // The label's shadow keeps it readable over the area.
        const QColor shadow = isDark(this) ? QColor(0, 0, 0, 179) : QColor(255, 255, 255, 179);
        // The value line is 21 px tall at the top of the 34 px box, and the time line is 13 px
        // tall directly below it, at offset 21.
        for (const auto& [text, size, weight, top] :
             {std::tuple{inspection->valueText, 17.0, QFont::Bold, 0.0},
              std::tuple{inspection->timeText, 10.0, QFont::DemiBold, 21.0}}) {
            const QRectF line(box.x(), box.y() + top, w, weight == QFont::Bold ? 21 : 13);
            const QString s = QString::fromStdString(text);
            p.setPen(shadow);
            // Text offset one pixel in each of the four directions forms an outline around the
            // glyphs. The main text is then drawn on top.
            for (QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
                drawFitted(p, line.translated(d), Qt::AlignLeft | Qt::AlignVCenter, s, chartFont(size, weight), 0.7);
            }
            p.setPen(primary(this, 1));
            drawFitted(p, line, Qt::AlignLeft | Qt::AlignVCenter, s, chartFont(size, weight), 0.7);
        }
    }
}

}  // namespace kelvara::app
