#include "app/shell/KeyPanel.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "app/shell/MenuBarPanel.h"
#include "app/shell/NativeMenuGlassView.h"
#include "app/shell/PanelShadow.h"
#include "app/shell/WindowCompositing.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

KeyPanel::KeyPanel(QWidget* parent)
    // The windowing system's own shadow would be square: the panel draws its own.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      fade_(this, "windowOpacity") {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The size is the one setContentSize gives: a layout would hold the
    // window at the content's least size of its last pass, and a panel told
    // to shrink before Qt lays the content out again would keep its height.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    winId();  // the native window exists from now on: events name it
    followCompositing(WindowCompositing::available());
}

void KeyPanel::installContent(QWidget* content, bool glassAvailable) {
    const auto chrome = MenuBarPanel::contentChrome(glassAvailable, content != nullptr);
    if (installed_) {
        layout()->removeWidget(installed_);
        installed_->hide();
        installed_->setParent(nullptr);
    }
    QWidget* top = content;
    if (chrome.glass) top = NativeMenuGlassController(content).loadView();
    installed_ = top;
    shadow_ = chrome.shadow;
    if (top) layout()->addWidget(top);
    followCompositing(WindowCompositing::available());
}

void KeyPanel::followCompositing(bool composited) {
    const ui::Rect panelFrame = frame();
    composited_ = composited;
    margins_ = composited_ && shadow_ ? PanelShadow::margins() : QMargins();
    layout()->setContentsMargins(margins_);
    setFrame(panelFrame);
    shadowImage_ = QImage();
    updateMask();
    update();
}

double KeyPanel::primaryScreenHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : MenuBarPanel::kFallbackScreen.height;
}

ui::Rect KeyPanel::frame() const {
    return ui::fromQtScreen(geometry().marginsRemoved(margins_), primaryScreenHeight());
}

void KeyPanel::setFrame(const ui::Rect& frame) {
    setGeometry(ui::toQtScreen(frame, primaryScreenHeight()).marginsAdded(margins_));
}

void KeyPanel::setContentSize(ui::Size size) {
    resize(QSize(int(size.width), int(size.height)).grownBy(margins_));
}

void KeyPanel::setAlpha(double alpha) {
    fade_.stop();
    setWindowOpacity(alpha);
}

void KeyPanel::animateAlpha(double target, double duration) {
    fade_.stop();
    if (duration <= 0) {
        setWindowOpacity(target);
        return;
    }
    fade_.setDuration(int(duration * 1000));
    fade_.setStartValue(windowOpacity());
    fade_.setEndValue(target);
    fade_.start();
}

void KeyPanel::makeKeyAndOrderFront() {
    const bool composited = WindowCompositing::available();
    if (composited != composited_) followCompositing(composited);
    show();
    raise();
}

void KeyPanel::orderOut() {
    fade_.stop();
    hide();
}

const void* KeyPanel::identity() const { return windowHandle(); }

void KeyPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    shadowImage_ = QImage();
    updateMask();
}

void KeyPanel::updateMask() {
    if (composited_ || size().isEmpty()) {
        clearMask();
        return;
    }
    // A mask has no partial pixels: the corners are stair-stepped.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), MenuBarPanel::kCornerRadius, MenuBarPanel::kCornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void KeyPanel::paintEvent(QPaintEvent* event) {
    if (margins_.isNull()) return;
    // The shadow is empty under the panel, where nearly every repaint falls
    // (the diagram's streak thirty times a second).
    if (ui::clearOfRoundedCorners(contentRect(), MenuBarPanel::kCornerRadius, event->rect())) return;
    if (shadowImage_.size() != size()) {
        shadowImage_ = PanelShadow::render(size(), contentRect(), MenuBarPanel::kCornerRadius);
    }
    QPainter(this).drawImage(0, 0, shadowImage_);
}

}  // namespace kelvara::app
