/*
 * Turns PowerFlowComponents into display strings. Each input and output becomes a row with a name,
 * a symbol and a watts text. The content also holds the count texts, the load and charging figures
 * and the channel data passed through unchanged. A closing note is chosen by whether a breakdown
 * exists.
 */
#include "app/charts/PowerFlowDetailsContent.h"

#include "app/charts/PowerWattsText.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

namespace {

std::string count(std::size_t n) { return ui::localizedFormat("%lld路", {std::to_string(n)}); }

}  // namespace

std::string PowerFlowDetailsContent::name(PowerFlowNode node, bool estimated) {
    return ui::localized(nameKey(node, estimated));
}

// Only the display node's name depends on whether the flow is estimated.
const char* PowerFlowDetailsContent::nameKey(PowerFlowNode node, bool estimated) {
    switch (node) {
        case PowerFlowNode::battery: return "电池";
        case PowerFlowNode::adapter: return "电源适配器";
        case PowerFlowNode::macbook: return "MacBook";
        case PowerFlowNode::soc: return "SoC";
        case PowerFlowNode::usb: return "USB / 外设";
        case PowerFlowNode::display: return estimated ? "显示相关（估算）" : "显示子系统";
        case PowerFlowNode::other: return "未归类余额";
    }
    return "未归类余额";
}

// Nodes without a symbol fall back to the power-plug symbol.
std::string PowerFlowDetailsContent::symbol(PowerFlowNode node) { return app::symbol(node).value_or("powerplug.fill"); }

PowerFlowDetailsContent PowerFlowDetailsContent::of(const PowerFlowComponents& c) {
    const auto row = [&](const PowerFlowComponent& component) {
        return PowerFlowDetailRow{component.id(), name(component.node, c.flow.isEstimated), symbol(component.node),
                                  detailWattsText(component.watts), component.explanation};
    };
    PowerFlowDetailsContent out;
    // The inputs count is the number of inputs.
    out.inputsCount = count(c.inputs.size());
    for (const auto& i : c.inputs) out.inputs.push_back(row(i));
    out.loadWatts = detailWattsText(c.flow.load);
    // Strictly above 0.1 W; a non-number fails the test too.
    if (c.flow.battery > 0.1) out.chargingWatts = detailWattsText(c.flow.battery);
    // The outputs count uses visibleOutputs, while the rows below are built from every entry in
    // outputs.
    out.outputsCount = count(c.visibleOutputs().size());
    for (const auto& o : c.outputs) out.outputs.push_back(row(o));
    out.channels = c.channels;
    out.channelsSampleAt = c.channelsSampleAt;
    // True whenever the flow carries no USB figure at all.
    out.usbUnavailable = !c.flow.usb.has_value();
    // The note depends only on hasBreakdown.
    out.closingNote = ui::localized(
        c.hasBreakdown ? "“其他”是未归类余额，不能再准确拆成屏幕、磁盘、风扇等瓦数。显示子系统或进程估算不等于整块显示"
                         "器的总功耗；外接显示器独立电源的耗电无法由此推算。"
                       : "当前只有整机负载，等待有效分项。未测得的项目不会显示为0W。");
    return out;
}

}  // namespace kelvara::app
