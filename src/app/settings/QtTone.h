#pragma once
// Resolves a view-model's Tone to the colour a widget paints with, from the
// palette it has when it paints, so light and dark both follow the window.
#include <QColor>
#include <QPalette>

#include "app/settings/Tone.h"

namespace kelvara::app {

QColor toQColor(Tone tone, const QPalette& palette);

}  // namespace kelvara::app
