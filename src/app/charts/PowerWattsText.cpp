/*
 * Formats an optional wattage as text for the power-flow diagram and for the details views. The
 * details rule adds one marker for tiny positive values and otherwise defers to the diagram rule.
 */
#include "app/charts/PowerWattsText.h"

#include <cmath>

#include "base/Format.h"

namespace kelvara::app {

std::string diagramWattsText(std::optional<double> watts) {
    if (!watts || !std::isfinite(*watts)) return "— W";
    std::string text = *watts < 10 ? format("%.2f W", *watts) : format("%.1f W", *watts);
    // A small negative value rounds to "-0.00": no sign on a zero.
    if (text.front() == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
    // The restart at `at` is safe because the replacement " W" cannot form a new ".0 W". For
    // example 12.04 becomes "12.0 W" and then "12 W". Below 10 W "%.2f" gives forms like "3.00 W",
    // which hold no ".0 W" and stay as they are.
    for (auto at = text.find(".0 W"); at != std::string::npos; at = text.find(".0 W", at)) text.replace(at, 4, " W");
    return text;
}

std::string detailWattsText(std::optional<double> watts) {
    // Without this branch, 0.004 would print as "0.00 W" and look like nothing was drawn. Zero and
    // negative values still take the diagram rule.
    if (watts && *watts > 0 && *watts < 0.01) return "<0.01 W";
    return diagramWattsText(watts);
}

}  // namespace kelvara::app
