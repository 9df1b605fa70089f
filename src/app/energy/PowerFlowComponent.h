#pragma once
// One node of the power-flow chart with its figure and what the figure means.
#include <optional>
#include <string>

#include "app/energy/PowerFlowNode.h"

namespace kelvara::app {

struct PowerFlowComponent {
    PowerFlowNode node = PowerFlowNode::other;
    std::optional<double> watts;  // none: unknown
    std::string explanation;

    std::string id() const { return rawValue(node); }
};

}  // namespace kelvara::app
