/*
 * Decides whether panel glass exists, and tracks where the content sits and what background is
 * painted for each transparency setting.
 */
#include "app/shell/NativeMenuGlassModel.h"

#include <cstdio>

namespace kelvara::app {

bool NativeMenuGlassModel::availableOn(const std::optional<std::string>& osProductVersion) {
    int major = 0;
    // Reads only the leading major number, so "26.4" gives 26.
    return osProductVersion && std::sscanf(osProductVersion->c_str(), "%d", &major) == 1 && major >= 26;
}

bool NativeMenuGlassModel::configure(bool reducedTransparency, bool) {
    applyLightLook();
    bool moved = false;
    // Content moves only when the setting really changes, but the light look is reapplied on every
    // call.
    if (reducedTransparency != reduced) {
        reduced = reducedTransparency;
        contentInGlass = !reduced;
        glassVisible = !reduced;
        moved = true;
    }
    background = reduced ? kReducedBackground : ui::Color::clear();
    return moved;
}

}  // namespace kelvara::app
