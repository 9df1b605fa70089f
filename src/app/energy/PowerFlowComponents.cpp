/*
 * Builds the chart's inputs and outputs from one battery status. When the adapter powers the
 * machine without the battery, the adapter is the only input. Otherwise the battery is the input,
 * and the adapter is added second only under live telemetry. Outputs list each present breakdown
 * figure and always end with other, which visibleOutputs relies on for its fallback.
 */
#include "app/energy/PowerFlowComponents.h"

#include <cmath>

namespace kelvara::app {

namespace {

constexpr const char* kBatteryText = "电池向电脑供电";
constexpr const char* kAdapterText = "适配器实际输入，非额定或PD协商上限";

}  // namespace

PowerFlowComponents::PowerFlowComponents(const BatteryStatus& status, bool permitsLiveValues)
    : flow(status, permitsLiveValues), channels(status.powerChannels), channelsSampleAt(status.powerChannelsSampleAt) {
    if (status.isPluggedIn && !status.isBatterySupplyingSystem) {
        inputs.push_back({PowerFlowNode::adapter, flow.source, kAdapterText});
    } else {
        // Without permission for live values, the battery figure is unknown and the second adapter
        // input below is never added.
        inputs.push_back({PowerFlowNode::battery,
                          permitsLiveValues ? std::optional<double>(std::abs(flow.battery)) : std::nullopt,
                          kBatteryText});
        // Example: plugged in, battery supplying, flow.battery -3 and adapter input 20 give two
        // input tiles, the battery at 3 and the adapter at 20.
        if (permitsLiveValues && status.isPluggedIn && status.hasLivePowerTelemetry && flow.battery < -0.1 &&
            status.adapterInputPower > 0.1) {
            inputs.push_back({PowerFlowNode::adapter, status.adapterInputPower, kAdapterText});
        }
    }

    hasBreakdown = flow.soc || flow.display || flow.usb;
    if (flow.soc) {
        outputs.push_back({PowerFlowNode::soc, flow.soc,
                           flow.isEstimated ? "按CPU时间占比估算"
                                            : "已采用的CPU/GPU/ANE/内存根通道；系统能量模型差分，不保证覆盖整个SoC"});
    }
    if (flow.display) {
        outputs.push_back({PowerFlowNode::display, flow.display,
                           flow.isEstimated ? "显示相关进程的CPU影子估算，不是屏幕硬件功率"
                                            : "显示子系统能量通道，不代表整块屏幕或外接显示器的总功耗"});
    }
    if (flow.usb) outputs.push_back({PowerFlowNode::usb, flow.usb, "PCIe/外设能量通道，非每个USB设备的独立电表"});
    if (hasBreakdown) {
        outputs.push_back(
            {PowerFlowNode::other, flow.remainder, "整机负载减去已列分项的未归类余额，含未能独立测量的部件"});
    } else {
        outputs.push_back({PowerFlowNode::other, flow.load, "整机负载；系统尚未提供有效分项"});
    }
}

std::vector<PowerFlowComponent> PowerFlowComponents::visibleOutputs() const {
    std::vector<PowerFlowComponent> visible;
    for (const auto& output : outputs) {
        // Unknown outputs and those at or below kVisibleWatts are dropped. For example, soc 5,
        // display 0.05 and other 3 keep soc and other.
        if (output.watts && *output.watts > kVisibleWatts) visible.push_back(output);
    }
    if (visible.empty()) visible.push_back(outputs.back());
    return visible;
}

}  // namespace kelvara::app
