#pragma once
// The light or dark look the views follow.
#include "base/Published.h"

namespace kelvara::ui {

enum class Appearance { light, dark };

// Publishes the current appearance and every change of it.
class AppearanceSource {
public:
    virtual ~AppearanceSource() = default;
    Published<Appearance> appearance{Appearance::light};
};

}  // namespace kelvara::ui
