/*
 * Draws the desktop power panel: a rounded translucent card, a header with a bolt symbol, the
 * localized title and the newest power reading, and below it the recent power as an orange line on
 * a faint orange area. The view holds the battery service weakly and repaints whenever the
 * service's watts history changes. Each paint reads the history afresh and hands it to
 * DesktopPowerGraphModel for the header text and the line's points. Hover, set by enter and leave
 * events or by setHovered, shows the close button and pulls the header number's right edge clear
 * of it.
 */
#include "app/shell/DesktopPowerGraphView.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "app/model/BatteryService.h"
#include "app/shell/DesktopPowerGraphModel.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

constexpr int kPadding = 10;
constexpr int kGraphHeaderHeight = 14;
constexpr int kSpacing = 6;
constexpr double kLineWidth = 1.5;
const QColor kGraphOrange(255, 149, 0);
const QColor kSecondary(200, 200, 206);

QFont headerFont(QFont::Weight weight) {
    QFont font;
    font.setPixelSize(11);
    font.setWeight(weight);
    return font;
}

}  // namespace

// The close callback is moved into the button's handler, and an empty callback makes a click do
// nothing. Without a service there is no subscription, and every paint sees an empty history: the
// header shows "--" and no line is drawn.
DesktopPowerGraphView::DesktopPowerGraphView(std::shared_ptr<BatteryService> batteryService,
                                             std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), batteryService_(batteryService) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    closeButton_ = new QToolButton(this);
    closeButton_->setAutoRaise(true);
    closeButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    closeButton_->setFixedSize(kGraphHeaderHeight, kGraphHeaderHeight);
    closeButton_->setIcon(ui::SymbolIcons::icon("xmark.circle.fill", kSecondary, 11, kGraphHeaderHeight));
    closeButton_->setIconSize(QSize(kGraphHeaderHeight, kGraphHeaderHeight));
    closeButton_->hide();
    connect(closeButton_, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    if (batteryService) history_ = batteryService->wattsHistory.observeChanges([this](const auto&) { update(); });
}

// The repaint matters beyond the button: paintEvent narrows the number's area by the button's
// width plus 5 while hovered.
void DesktopPowerGraphView::setHovered(bool hovered) {
    hovered_ = hovered;
    closeButton_->setVisible(hovered);
    update();
}

void DesktopPowerGraphView::enterEvent(QEnterEvent*) { setHovered(true); }

void DesktopPowerGraphView::leaveEvent(QEvent*) { setHovered(false); }

void DesktopPowerGraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the rim's 0.8 width so the stroke lies wholly inside the widget instead of
    // being clipped at its edges.
    const QRectF bounds = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    // The ultra-thin material: a light translucent dark fill, and its rim.
    p.setPen(QPen(QColor(255, 255, 255, 64), 0.8));
    p.setBrush(QColor(40, 40, 44, 170));
    p.drawRoundedRect(bounds, 14, 14);

    std::vector<MetricSample> history;
    // Once the service is gone the lock fails and the history stays empty.
    if (auto battery = batteryService_.lock()) history = battery->wattsHistory();

    const int headerTop = kPadding;
    int x = kPadding;
    ui::SymbolIcons::draw(p, QRectF(x, headerTop + 1, 12, 12), "bolt.fill", kGraphOrange);
    x += 12 + 5;
    p.setPen(QColor(245, 245, 247));
    p.setFont(headerFont(QFont::DemiBold));
    const QString title = QString::fromStdString(ui::localized("功耗"));
    p.drawText(QRectF(x, headerTop, 80, kGraphHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    // At the panel's 260-point width the number ends at x 250, or at 260 − 10 − 19 = 231 while
    // hovered.
    const int right = width() - kPadding - (hovered_ ? kGraphHeaderHeight + 5 : 0);
    QFont numberFont = headerFont(QFont::Medium);
    numberFont.setStyleHint(QFont::Monospace);
    numberFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    p.setFont(numberFont);
    p.setPen(kSecondary);
    p.drawText(QRectF(x, headerTop, right - x, kGraphHeaderHeight), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromStdString(DesktopPowerGraphModel::currentText(history)));
    // The button is flush with the right padding at the header's top, for example at x 236 on a
    // 260-wide panel.
    closeButton_->move(width() - kPadding - kGraphHeaderHeight, headerTop);

    // For 260 × 130 the graph area starts at (10, 30) and is 240 × (130 − 20 − 14 − 6) = 90 tall.
    const QRectF graph(kPadding, headerTop + kGraphHeaderHeight + kSpacing, width() - 2 * kPadding,
                       height() - 2 * kPadding - kGraphHeaderHeight - kSpacing);
    QColor fill = kGraphOrange;
    fill.setAlphaF(0.06);
    p.fillRect(graph, fill);
    // The line keeps its whole width inside the plot, also at the extremes.
    const QRectF plot = graph.adjusted(kLineWidth, kLineWidth, -kLineWidth, -kLineWidth);
    const auto points =
        DesktopPowerGraphModel::graphPath(DesktopPowerGraphModel::samples(history), plot.width(), plot.height());
    // With no finite samples there are no points, and only the faint fill remains.
    if (points.empty()) return;
    QPainterPath line;
    // The model's points are measured from the plot's top-left corner, so each one is shifted by
    // that corner.
    line.moveTo(plot.left() + points[0].x, plot.top() + points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) line.lineTo(plot.left() + points[i].x, plot.top() + points[i].y);
    QPen pen(kGraphOrange, kLineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

}  // namespace kelvara::app
