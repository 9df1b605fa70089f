#pragma once
// The nodes of the power-flow chart, with the symbol each tile shows.
#include <optional>
#include <string>

namespace kelvara::app {

enum class PowerFlowNode { battery, adapter, macbook, soc, usb, display, other };

inline const char* rawValue(PowerFlowNode node) {
    switch (node) {
        case PowerFlowNode::battery: return "battery";
        case PowerFlowNode::adapter: return "adapter";
        case PowerFlowNode::macbook: return "macbook";
        case PowerFlowNode::soc: return "soc";
        case PowerFlowNode::usb: return "usb";
        case PowerFlowNode::display: return "display";
        case PowerFlowNode::other: return "other";
    }
    return "other";
}

// None for the adapter: the chart draws its own plug.
inline std::optional<std::string> symbol(PowerFlowNode node) {
    switch (node) {
        case PowerFlowNode::battery: return "battery.100";
        case PowerFlowNode::adapter: return std::nullopt;
        case PowerFlowNode::macbook: return "laptopcomputer";
        case PowerFlowNode::soc: return "cpu";
        case PowerFlowNode::usb: return "cable.connector";
        case PowerFlowNode::display: return "display";
        case PowerFlowNode::other: return "ellipsis";
    }
    return std::nullopt;
}

}  // namespace kelvara::app
