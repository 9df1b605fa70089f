#pragma once
// The palette of a window drawn in the light or dark appearance the user
// chose, whatever the system's is.
#include <QPalette>

#include "app/ui/Appearance.h"

namespace kelvara::ui {

QPalette schemePalette(Appearance appearance);

}  // namespace kelvara::ui
