/*
 * Maps each diagram node to its colour and its localized display name. Only the battery's colour
 * depends on the live status. An enum value outside the switches falls back to blue, and to the
 * key used for the other node.
 */
#include "app/charts/PowerFlowNodeStyle.h"

#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

const char* displayNameKey(PowerFlowNode node) {
    switch (node) {
        case PowerFlowNode::battery: return "电池";
        case PowerFlowNode::adapter: return "电源适配器";
        case PowerFlowNode::macbook: return "MacBook";
        case PowerFlowNode::soc: return "SoC";
        case PowerFlowNode::usb: return "USB / 外设";
        case PowerFlowNode::display: return "显示子系统";
        case PowerFlowNode::other: return "其他";
    }
    return "其他";
}

}  // namespace

ui::Color nodeColor(PowerFlowNode node, const BatteryStatus& status) {
    switch (node) {
        case PowerFlowNode::battery:
            // Green only while plugged in with the battery not supplying the system. Every other
            // case, unplugged included, is orange, the same colour as the display node.
            return status.isPluggedIn && !status.isBatterySupplyingSystem ? flowcolors::green : flowcolors::orange;
        case PowerFlowNode::adapter: return flowcolors::yellow;
        case PowerFlowNode::macbook: return flowcolors::blue;
        case PowerFlowNode::soc: return ui::Color::rgb(0.62, 0.47, 0.95);
        case PowerFlowNode::usb: return ui::Color::rgb(0.397, 0.672, 0.732);
        case PowerFlowNode::display: return flowcolors::orange;
        case PowerFlowNode::other: return ui::Color::rgb(0.49527, 0.95276, 0.7839);
    }
    return flowcolors::blue;
}

ui::Color neutralColor(ui::Appearance appearance) {
    // Dark: the primary label colour (white) at 0.78.
    return appearance == ui::Appearance::dark ? ui::Color::white(1, 0.78) : ui::Color::rgb(0.32, 0.33, 0.35);
}

// The key is looked up in the string table on every call.
std::string displayName(PowerFlowNode node) { return ui::localized(displayNameKey(node)); }

}  // namespace kelvara::app
