#include "app/charts/PowerFlowDetailsPopup.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "app/charts/PowerFlowDetailsPlacement.h"
#include "app/charts/PowerFlowDetailsView.h"
#include "app/ui/UsableScreenArea.h"

namespace kelvara::app {

namespace {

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
}

void PowerFlowDetailsPopup::setComponents(const PowerFlowComponents& components) {
    details_->setComponents(components);
}

void PowerFlowDetailsPopup::showBeside(QPoint anchor) {
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) screen = parentWidget()->screen();
    const QSize full(PowerFlowDetailsView::kWidth + 2 * kInset, PowerFlowDetailsView::kHeight + 2 * kInset);
    const QRect frame = placePowerFlowDetails(full, parentWidget()->window()->frameGeometry(), anchor,
                                              ui::usableScreenArea(*screen));
    // A short screen shortens the list; it scrolls.
    details_->setFixedSize(frame.size() - QSize(2 * kInset, 2 * kInset));
    setFixedSize(frame.size());
    move(frame.topLeft());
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
