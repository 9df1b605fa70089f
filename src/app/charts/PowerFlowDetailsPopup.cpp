#include "app/charts/PowerFlowDetailsPopup.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "app/charts/PowerFlowDetailsView.h"

namespace kelvara::app {

namespace {

constexpr int kArrowGap = 8;
constexpr int kInset = 2;

}  // namespace

PowerFlowDetailsPopup::PowerFlowDetailsPopup(Executor& main, QWidget* anchor)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(anchor->palette());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    details_ = new PowerFlowDetailsView(main, this);
    layout->addWidget(details_);
    setFixedSize(details_->width() + 2 * kInset, details_->height() + 2 * kInset);
}

void PowerFlowDetailsPopup::setComponents(const PowerFlowComponents& components) {
    details_->setComponents(components);
}

void PowerFlowDetailsPopup::showBeside(QPoint anchor) {
    QPoint at(anchor.x() + kArrowGap, anchor.y() - height() / 2);
    if (const QScreen* screen = QGuiApplication::screenAt(anchor)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    if (!isVisible()) show();
}

void PowerFlowDetailsPopup::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    if (auto closed = onClosed) closed();
}

void PowerFlowDetailsPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(shape, palette().color(QPalette::Window));
    p.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f), 1));
    p.drawPath(shape);
}

}  // namespace kelvara::app
