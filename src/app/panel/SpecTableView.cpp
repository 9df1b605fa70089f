/*
 * Paints a SpecTable directly with QPainter: a header symbol and title, then the left and right
 * row lists side by side. Geometry comes from font metrics on each call, through rowsTop,
 * rowHeight and columnLeft, so painting and the dirty rectangles agree on where each row sits.
 * setTable compares the new table with the stored one. When only row text changed, it repaints
 * just those rows' rectangles. Any change of header or row counts triggers a full relayout and
 * repaint.
 */
#include "app/panel/SpecTableView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

constexpr double kSpecRowSpacing = 4;
constexpr double kColumnSpacing = 14;
constexpr double kLabelValueSpacing = 4;

QFont specFont(double size, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

}  // namespace

SpecTableView::SpecTableView(QWidget* parent) : QWidget(parent) {
    // The vertical policy is fixed, so the height always comes from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SpecTableView::setTable(SpecTable table) {
    // An identical table needs neither a repaint nor a relayout.
    if (table == table_) return;
    // With the same header and row counts, every row keeps its position, so only rows whose text
    // changed need repainting.
    const bool sameShape = table.symbol == table_.symbol && table.title == table_.title &&
                           table.headerSpacing == table_.headerSpacing && table.left.size() == table_.left.size() &&
                           table.right.size() == table_.right.size();
    if (!sameShape) {
        table_ = std::move(table);
        // Row counts or the header change the height, so the layout is told before the repaint.
        updateGeometry();
        update();
        return;
    }
    QRegion dirty;
    // sameShape guarantees equal sizes, so indexing after[i] stays in range.
    const auto compare = [&](int column, const std::vector<SpecRow>& before, const std::vector<SpecRow>& after) {
        for (std::size_t i = 0; i < before.size(); ++i) {
            // The rect is computed while table_ is still the old one; with the same shape, the
            // geometry is identical for both.
            if (!(before[i] == after[i])) dirty += rowRect(column, i);
        }
    };
    compare(0, table_.left, table.left);
    compare(1, table_.right, table.right);
    // Stored before update, so the queued repaint draws the new text.
    table_ = std::move(table);
    update(dirty);
}

double SpecTableView::rowsTop() const {
    // Rows start below the header's line height plus headerSpacing.
    return QFontMetricsF(specFont(10, QFont::Medium)).height() + table_.headerSpacing;
}

double SpecTableView::rowHeight() const {
    // The taller of the label and value fonts, so both fit on one row.
    return std::max(QFontMetricsF(specFont(9.5, QFont::Normal)).height(),
                    QFontMetricsF(specFont(9.5, QFont::Medium)).height());
}

QRect SpecTableView::rowRect(int column, std::size_t row) const {
    const double left = columnLeft(column);
    // The left column ends kColumnSpacing before the right one starts. The right column runs to
    // the widget's edge.
    const double right = column == 0 ? columnLeft(1) - kColumnSpacing : width();
    // Row i sits at rowsTop plus i times (rowHeight + 4); row 2 starts two row heights and 8 px
    // below rowsTop.
    const double y = rowsTop() + double(row) * (rowHeight() + kSpecRowSpacing);
    // A pixel round it for the text's antialiasing.
    return QRectF(left - 1, y - 1, right - left + 2, rowHeight() + 2).toAlignedRect();
}

QSize SpecTableView::sizeHint() const {
    const QFontMetricsF header(specFont(10, QFont::Medium));
    const QFontMetricsF row(specFont(9.5, QFont::Medium));
    // Sized for the longer column: 3 rows give 3 row heights plus 2 spacings of 4 px, and 0 rows
    // give just the header.
    const std::size_t rows = std::max(table_.left.size(), table_.right.size());
    const double height = header.height() + table_.headerSpacing + rows * row.height() +
                          (rows > 0 ? (rows - 1) * kSpecRowSpacing : 0);
    return QSize(260, int(std::ceil(height)));
}

void SpecTableView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QColor secondaryText = palette().color(QPalette::WindowText);
    secondaryText.setAlphaF(0.55f);
    const QColor primary = palette().color(QPalette::WindowText);

    const QFont headerFont = specFont(10, QFont::Medium);
    const QFontMetricsF headerMetrics(headerFont);
    const double symbolSize = 9;
    // The 9 px symbol is centred vertically on the header's line.
    ui::SymbolIcons::draw(p, QRectF(0, (headerMetrics.height() - symbolSize) / 2, symbolSize, symbolSize), table_.symbol,
                      secondaryText);
    p.setFont(headerFont);
    p.setPen(secondaryText);
    // The title starts 4 px past the symbol, on the header font's baseline.
    p.drawText(QPointF(symbolSize + 4, headerMetrics.ascent()), QString::fromStdString(table_.title));

    const QFont labelFont = specFont(9.5, QFont::Normal);
    const QFont valueFont = specFont(9.5, QFont::Medium);
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF valueMetrics(valueFont);
    const double top = rowsTop();
    const double height = rowHeight();

    // The left column's width is used as the limit for both columns. At a width of 214 it is 100,
    // and the right column also spans 100 px.
    const double columnWidth = columnLeft(1) - kColumnSpacing;
    auto drawColumn = [&](const std::vector<SpecRow>& rows, double x) {
        double y = top;
        for (const auto& r : rows) {
            const QString label = QString::fromStdString(r.label);
            p.setFont(labelFont);
            p.setPen(secondaryText);
            p.drawText(QPointF(x, y + labelMetrics.ascent()), label);
            // A value wider than its column is cut short rather than run into the next one.
            const double valueX = labelMetrics.horizontalAdvance(label) + kLabelValueSpacing;
            const QString value = valueMetrics.elidedText(QString::fromStdString(r.value), Qt::ElideRight,
                                                          std::max(0.0, columnWidth - valueX));
            p.setFont(valueFont);
            p.setPen(primary);
            p.drawText(QPointF(x + valueX, y + valueMetrics.ascent()), value);
            y += height + kSpecRowSpacing;
        }
    };
    drawColumn(table_.left, columnLeft(0));
    drawColumn(table_.right, columnLeft(1));
}

double SpecTableView::columnLeft(int column) const {
    // At a width of 214 the right column starts at (214 − 14) / 2 + 14 = 114. Below 14 px of
    // width, the half clamps to 0.
    return column == 0 ? 0 : std::max(0.0, (width() - kColumnSpacing) / 2) + kColumnSpacing;
}

}  // namespace kelvara::app
