#include "app/shell/KeyPanel.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "app/shell/MenuBarPanel.h"
#include "app/shell/NativeMenuGlassView.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

KeyPanel::KeyPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      fade_(this, "windowOpacity") {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    winId();  // the native window exists from now on: events name it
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
    clipCorners_ = !chrome.glass;
    if (top) layout()->addWidget(top);
    resizeEvent(nullptr);
}

double KeyPanel::primaryScreenHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : MenuBarPanel::kFallbackScreen.height;
}

ui::Rect KeyPanel::frame() const { return ui::fromQtScreen(geometry(), primaryScreenHeight()); }

void KeyPanel::setFrame(const ui::Rect& frame) { setGeometry(ui::toQtScreen(frame, primaryScreenHeight())); }

void KeyPanel::setContentSize(ui::Size size) { resize(int(size.width), int(size.height)); }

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
    show();
    raise();
}

void KeyPanel::orderOut() {
    fade_.stop();
    hide();
}

const void* KeyPanel::identity() const { return windowHandle(); }

void KeyPanel::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    if (!clipCorners_ || size().isEmpty()) {
        clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), MenuBarPanel::kCornerRadius, MenuBarPanel::kCornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

}  // namespace kelvara::app
