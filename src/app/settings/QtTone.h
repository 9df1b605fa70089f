#pragma once
// Resolves a view-model's Tone to the colour a widget paints with, from the
// palette it has when it paints, so light and dark both follow the window.
#include <QColor>
#include <QPalette>

#include "app/settings/Tone.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

QColor toQColor(Tone tone, const QPalette& palette);
// The tone as a symbol's ink, resolved each time the symbol paints.
ui::SymbolView::Ink toInk(Tone tone);

}  // namespace kelvara::app
