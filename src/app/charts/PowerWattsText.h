#pragma once
// How the power-flow views write a number of watts.
#include <optional>
#include <string>

namespace kelvara::app {

// The diagram's rule: "— W" when absent or not finite; two decimals below
// 10 W, one from 10 W; a trailing ".0 W" shortened to " W".
std::string diagramWattsText(std::optional<double> watts);

// The details' rule: the diagram's, with "<0.01 W" for values strictly
// between 0 and 0.01.
std::string detailWattsText(std::optional<double> watts);

}  // namespace kelvara::app
