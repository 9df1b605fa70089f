/*
 * Reports light or dark by comparing the lightness of the application palette's window and
 * window-text colours. It reads them once at construction and again on each application palette
 * change, and publishes only when the result flips.
 */
#include "app/ui/QtAppearanceSource.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kelvara::ui {

QtAppearanceSource::QtAppearanceSource(QObject* parent) : QObject(parent) {
    appearance.set(fromPalette());
    // Without an application object there are no palette change events to watch, so the appearance
    // stays as first read.
    if (qApp) qApp->installEventFilter(this);
}

Appearance QtAppearanceSource::fromPalette() {
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
               ? Appearance::dark
               : Appearance::light;
}

bool QtAppearanceSource::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const Appearance now = fromPalette();
        if (now != appearance.get()) appearance.set(now);
    }
    return false;
}

}  // namespace kelvara::ui
