/*
 * Gives a button a symbol icon whose colour is picked from the button's own palette, and keeps it
 * in that colour. set creates the helper as a child of the button, and the helper then filters the
 * button's events. The constructor draws the icon once. After that, each PaletteChange calls
 * apply, which rebuilds the icon through SymbolIcons::icon only when the picked colour differs
 * from the last one drawn.
 */
#include "app/ui/PaletteSymbolIcon.h"

#include <QAbstractButton>
#include <QEvent>

#include "app/ui/SymbolIcons.h"

namespace kelvara::ui {

void PaletteSymbolIcon::set(QAbstractButton* button, std::string symbol, ColorOf color, double glyphSize, int side) {
    // The new object's QObject parent is the button, so the button deletes it, and no pointer to
    // it is kept here.
    new PaletteSymbolIcon(button, std::move(symbol), std::move(color), glyphSize, side);
}

PaletteSymbolIcon::PaletteSymbolIcon(QAbstractButton* button, std::string symbol, ColorOf color, double glyphSize,
                                     int side)
    : QObject(button), button_(button), symbol_(std::move(symbol)), color_(std::move(color)), glyphSize_(glyphSize),
      side_(side) {
    button_->installEventFilter(this);
    apply();
}

void PaletteSymbolIcon::apply() {
    const QColor color = color_(button_->palette());
    // The first drawing always happens; later ones only for a new colour.
    if (!button_->icon().isNull() && color.rgba() == drawnIn_) return;
    drawnIn_ = color.rgba();
    button_->setIcon(SymbolIcons::icon(symbol_, color, glyphSize_, side_));
}

bool PaletteSymbolIcon::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the button still handle its own palette change after the icon is
    // redrawn.
    if (watched == button_ && event->type() == QEvent::PaletteChange) apply();
    return false;
}

}  // namespace kelvara::ui
