#include "app/shell/NativeMenuGlassModel.h"

namespace kelvara::app {

bool NativeMenuGlassModel::configure(bool reducedTransparency, bool) {
    applyLightLook();
    bool moved = false;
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
