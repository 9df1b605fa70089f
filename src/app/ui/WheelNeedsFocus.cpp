/*
 * One application-wide event filter for value-changing controls: sliders other than scroll bars,
 * spin boxes and combo boxes. At polish it lowers wheel focus to strong focus. An unfocused
 * control's wheel event is swallowed and sent again to the viewport of its nearest enclosing
 * scroll area, with the position mapped to that viewport.
 */
#include "app/ui/WheelNeedsFocus.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace kelvara::ui {

namespace {

bool wheelChangesValue(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

}  // namespace

void WheelNeedsFocus::install() {
    // The QPointer resets if the filter is destroyed, so a later install() can create one again.
    static QPointer<WheelNeedsFocus> installed;
    if (!qApp || installed) return;
    installed = new WheelNeedsFocus(qApp);
    qApp->installEventFilter(installed);
}

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* control = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Polish && wheelChangesValue(control) && control->focusPolicy() == Qt::WheelFocus) {
        control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    // Any other event, a focused control, or a widget that is not a value control passes through
    // untouched.
    if (event->type() != QEvent::Wheel || !wheelChangesValue(control) || control->hasFocus()) return false;
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area) continue;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* viewport = area->viewport();
        QWheelEvent scroll(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &scroll);
        break;
    }
    // Returned even with no enclosing scroll area, so an unfocused control never gets the wheel.
    return true;
}

}  // namespace kelvara::ui
