#include "app/shell/QtPanelMonitors.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace kelvara::app {

namespace {

// Another application's process id, for the activation handler: Qt does not
// say which application took over, only that this one is no longer active.
constexpr long kOtherApplication = -1;

// Asks the window's focused control, the way Qt asks before a shortcut,
// whether it handles this key itself.
bool focusTakes(QWindow& window, const QKeyEvent& key) {
    QObject* focus = window.focusObject();
    if (!focus || focus == &window) return false;
    QKeyEvent ask(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                  ushort(key.count()));
    ask.ignore();
    QCoreApplication::sendEvent(focus, &ask);
    return ask.isAccepted();
}

}  // namespace

bool QtPanelMonitors::openedByPanel(const QWindow& window) const {
    const QWindow* panelWindow = panel_.windowHandle();
    for (const QWindow* w = window.transientParent(); w; w = w->transientParent()) {
        if (w == panelWindow) return true;
    }
    return false;
}

QtPanelMonitors::QtPanelMonitors(const QWidget& panel, int panelLevel, QObject* parent)
    : QObject(parent), panel_(panel), panelLevel_(panelLevel) {}

QtPanelMonitors::~QtPanelMonitors() { remove(); }

void QtPanelMonitors::install(PanelMonitorHandlers handlers) {
    remove();
    handlers_ = std::move(handlers);
    if (qApp) {
        qApp->installEventFilter(this);
        stateConnection_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                            [this](Qt::ApplicationState state) {
                                                if (state == Qt::ApplicationActive || !installed_) return;
                                                // Copies: a handler may remove the monitors.
                                                auto outside = handlers_.outsideClick;
                                                auto activated = handlers_.applicationActivated;
                                                if (outside) outside();
                                                if (activated && installed_) activated(kOtherApplication);
                                            });
    }
    installed_ = true;
}

void QtPanelMonitors::remove() {
    if (!installed_) return;
    if (qApp) qApp->removeEventFilter(this);
    QObject::disconnect(stateConnection_);
    handlers_ = {};
    installed_ = false;
}

bool QtPanelMonitors::eventFilter(QObject* watched, QEvent* event) {
    if (!installed_) return false;
    if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched)) {
        auto handler = handlers_.menuDidBeginTracking;
        if (handler) handler();
        return false;
    }
    // Each input event reaches its QWindow once before the widgets.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return false;
    const bool inPanel = window == panel_.windowHandle();
    PanelEvent e;
    e.window = window;
    // A popup the panel opened (the power-flow details) stands at the
    // panel's level: using it is not leaving the panel.
    e.windowLevel = inPanel || openedByPanel(*window) ? panelLevel_ : 0;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const auto button = mouse->button();
        if (button != Qt::LeftButton && button != Qt::RightButton) return false;
        e.kind = button == Qt::LeftButton ? PanelEvent::Kind::leftMouseDown : PanelEvent::Kind::rightMouseDown;
        if (inPanel && !panel_.childAt(mouse->position().toPoint())) {
            e.window = nullptr;
            e.windowLevel.reset();
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        e.kind = PanelEvent::Kind::keyDown;
        e.keyCode = key->key() == Qt::Key_Escape ? PanelEvent::kEscapeKeyCode : 0;
        e.takenByFocus = e.keyCode == PanelEvent::kEscapeKeyCode && focusTakes(*window, *key);
    } else {
        return false;
    }
    auto handler = handlers_.localEvent;
    return handler && handler(e) == EventDisposition::swallow;
}

}  // namespace kelvara::app
