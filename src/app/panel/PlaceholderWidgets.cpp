#include "app/panel/PlaceholderWidgets.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvara::app {

PlaceholderWidget::PlaceholderWidget(std::string title, double height, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), height_(height) {
    setFixedHeight(int(height_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(title_));
}

// 354 is only the preferred width; the expanding policy lets the card widen it.
QSize PlaceholderWidget::sizeHint() const { return QSize(354, int(height_)); }

void PlaceholderWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(0.25f);
    QPen dash(ink, 1, Qt::DashLine);
    p.setPen(dash);
    // Inset by half a pixel, so the 1-pixel dashed line falls on pixel centres and stays sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFont f;
    f.setPixelSize(10);
    f.setWeight(QFont::Medium);
    p.setFont(f);
    QColor text = palette().color(QPalette::WindowText);
    text.setAlphaF(0.6f);
    p.setPen(text);
    p.drawText(QRectF(rect()), Qt::AlignCenter, QString::fromStdString(title_) + QString::fromUtf8(" · 尚未提供"));
}


// Allows 18 pixels per row; a limit of 3 gives 54. The other two flags are ignored.
HighUsageListPlaceholder::HighUsageListPlaceholder(int limit, bool, bool, QWidget* parent)
    : PlaceholderWidget("高功耗应用程序", 18.0 * limit, parent) {}

}  // namespace kelvara::app
