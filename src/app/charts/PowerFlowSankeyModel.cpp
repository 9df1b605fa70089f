/*
 * Holds the state behind the power-flow diagram and reports each change to its host through
 * onChange, tagged with a Change kind. Input arrives through setDisplay, setReduceMotion, setWidth
 * and setFrozenSweepProgress and through appear and disappear. flow(), components() and the fork
 * layouts are rebuilt from display_ on every call. Two pieces of work run on the main executor.
 * One is a repeating tick that emits sweep frames while power flows. The other is a one-shot task
 * that applies the battery-node condition to batteryNodeShown_ only after kBatteryNodeDelay.
 */
#include "app/charts/PowerFlowSankeyModel.h"

#include <algorithm>
#include <cmath>

#include "app/charts/PowerWattsText.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

PowerFlowSankeyModel::PowerFlowSankeyModel(Executor& main, PowerFlowGeometry geometry)
    : main_(main), geometry_(geometry), tick_(main) {}

// onChange is cleared first, so the host hears nothing during destruction. The pending battery
// task captures this and is cancelled.
PowerFlowSankeyModel::~PowerFlowSankeyModel() {
    onChange = nullptr;
    if (batteryNodeTask_) main_.cancel(batteryNodeTask_);
}

void PowerFlowSankeyModel::notify(Change change) {
    if (onChange) onChange(change);
}

void PowerFlowSankeyModel::setDisplay(const PowerDisplayState& display) {
    display_ = display;
    if (visible_) {
        syncSweep();
        // Reschedules only when the condition differs from the value the last task was started
        // for; batteryNodeTaskKey_ keeps that value even after the task has run.
        if (batteryNodeTaskKey_ != batteryNodeCondition()) startBatteryNodeTask();
    }
    notify(Change::content);
}

void PowerFlowSankeyModel::setReduceMotion(bool on) {
    if (reduceMotion_ == on) return;
    reduceMotion_ = on;
    if (visible_) syncSweep();
    notify(Change::content);
}

// A finite progress stops the tick in syncTick; NaN or infinity counts as not frozen.
void PowerFlowSankeyModel::setFrozenSweepProgress(std::optional<double> progress) {
    frozenProgress_ = progress;
    syncTick();
    notify(Change::content);
}

void PowerFlowSankeyModel::setWidth(double width) {
    width_ = width;
    syncTick();
}

void PowerFlowSankeyModel::appear() {
    if (visible_) return;
    visible_ = true;
    syncSweep();
    startBatteryNodeTask();
    // Set at once, so the first frame shows the current layout. The task just started then finds
    // the same value and does nothing unless the condition changes meanwhile.
    batteryNodeShown_ = batteryNodeCondition();
    notify(Change::content);
}

void PowerFlowSankeyModel::disappear() {
    if (!visible_) return;
    visible_ = false;
    // Dropping the origin makes the next appear start the sweep from main_.now().
    sweepOrigin_.reset();
    syncTick();
    if (batteryNodeTask_) main_.cancel(batteryNodeTask_);
    batteryNodeTask_ = 0;
    batteryNodeTaskKey_.reset();
    // The popup goes with the diagram and must not come back by itself.
    closeDetails();
}

void PowerFlowSankeyModel::toggleExpanded() {
    expanded_ = !expanded_;
    // The output tiles the details hang on are gone.
    if (!expanded_) closeDetails();
    notify(Change::content);
}

void PowerFlowSankeyModel::openDetails() {
    // Details open only while the outputs are expanded.
    if (showingDetails_ || !expanded_) return;
    showingDetails_ = true;
    notify(Change::details);
}

void PowerFlowSankeyModel::closeDetails() {
    if (!showingDetails_) return;
    showingDetails_ = false;
    notify(Change::details);
}

void PowerFlowSankeyModel::syncSweep() {
    // An existing origin is kept, so a display update while flowing does not restart the sweep.
    // Flow stopping or reduced motion clears it.
    if (flowing() && !reduceMotion_) {
        if (!sweepOrigin_) sweepOrigin_ = main_.now();
    } else {
        sweepOrigin_.reset();
    }
    syncTick();
}

void PowerFlowSankeyModel::syncTick() {
    const bool frozen = frozenProgress_ && std::isfinite(*frozenProgress_);
    const bool run =
        visible_ && sweepOrigin_ && flowing() && !reduceMotion_ && !frozen && std::isfinite(width_) && width_ > 0;
    // Every condition must hold for the tick to run. Comparing with isActive makes repeated calls
    // no-ops.
    if (run == tick_.isActive()) return;
    if (run) {
        // Repeats every kSweepFrameInterval seconds, and each tick only emits Change::sweepFrame.
        tick_.start(seconds(kSweepFrameInterval), true, [this] { notify(Change::sweepFrame); });
    } else {
        tick_.stop();
    }
}

void PowerFlowSankeyModel::startBatteryNodeTask() {
    if (batteryNodeTask_) main_.cancel(batteryNodeTask_);
    const bool value = batteryNodeCondition();
    batteryNodeTaskKey_ = value;
    // The condition is captured when the task is scheduled. When it fires, it notifies only if the
    // shown state actually changes.
    batteryNodeTask_ = main_.postAfter(seconds(kBatteryNodeDelay), [this, value] {
        batteryNodeTask_ = 0;
        if (batteryNodeShown_ == value) return;
        batteryNodeShown_ = value;
        notify(Change::batteryNode);
    });
}

bool PowerFlowSankeyModel::live() const {
    // Only fresh and held data count as live.
    return display_.freshness == PowerDataFreshness::fresh || display_.freshness == PowerDataFreshness::held;
}

MenuBarPowerFlow PowerFlowSankeyModel::flow() const { return MenuBarPowerFlow(display_.status, live()); }

PowerFlowComponents PowerFlowSankeyModel::components() const { return PowerFlowComponents(display_.status, live()); }

// Example: with visibleWatts 0.1, a source of −0.05 W is not flowing while −2 W is. A missing
// source counts as 0.
bool PowerFlowSankeyModel::flowing() const { return std::abs(flow().source.value_or(0)) > geometry_.visibleWatts; }

bool PowerFlowSankeyModel::batteryNodeCondition() const {
    const auto& s = display_.status;
    // True only when plugged in, the battery is not supplying the system, and flow().battery is
    // above the visibility threshold.
    return s.isPluggedIn && flow().battery > geometry_.visibleWatts && !s.isBatterySupplyingSystem;
}

PowerFlowLayoutChoice PowerFlowSankeyModel::layoutChoice() const {
    // Two or more inputs always choose joint supply. Otherwise the delayed batteryNodeShown_
    // decides, not the live condition.
    if (components().inputs.size() >= 2) return PowerFlowLayoutChoice::jointSupply;
    return batteryNodeShown_ ? PowerFlowLayoutChoice::chargeFork : PowerFlowLayoutChoice::single;
}

PowerFlowNode PowerFlowSankeyModel::sourceNode() const {
    const auto& s = display_.status;
    return s.isPluggedIn && !s.isBatterySupplyingSystem ? PowerFlowNode::adapter : PowerFlowNode::battery;
}

double PowerFlowSankeyModel::zoneWidth(double w) const {
    const auto& g = geometry_;
    // Expanded: three tile columns and four gaps leave two zones, each half of the rest.
    // Collapsed: two columns and two gaps leave one zone. With the default geometry and w 400,
    // expanded gives (400 − 132 − 32) / 2 = 118 and collapsed gives 400 − 88 − 16 = 296.
    if (expanded_) return std::max(0.0, w - 3 * g.nodeWidth - 4 * g.gap) / 2;
    return std::max(0.0, w - 2 * g.nodeWidth - 2 * g.gap);
}

std::string PowerFlowSankeyModel::sourceHelp() const {
    const auto& s = display_.status;
    const auto f = flow();
    const std::string source = diagramWattsText(f.source);
    // The checks run in order: the adapter powering the system, then joint supply, then an adapter
    // connected but unused, then battery alone.
    if (s.isPluggedIn && !s.isBatterySupplyingSystem) return ui::localized("电源适配器：") + source;
    if (components().inputs.size() > 1) {
        return ui::localized("联合供电：电池输出 ") + diagramWattsText(std::abs(f.battery)) + " · " +
               ui::localized("电源适配器") + ui::localized("输入 ") + diagramWattsText(s.adapterInputPower);
    }
    if (s.isPluggedIn) {
        return ui::localized("电池输出：") + source + " · " + ui::localized("电源适配器") +
               ui::localized("已连接但未使用");
    }
    return ui::localized("电池输出：") + source;
}

std::optional<std::string> PowerFlowSankeyModel::dataNotice() const {
    if (display_.freshness == PowerDataFreshness::unavailable) return ui::localized("等待功率数据");
    if (display_.freshness == PowerDataFreshness::expired) return ui::localized("数据已过期，等待新采样");
    std::string notice;
    if (display_.freshness == PowerDataFreshness::held || display_.breakdownHeld)
        notice = ui::localized("暂存上次读数");
    const auto f = flow();
    // Appended after the held notice with a separator. It shows only when expanded, the flow is
    // estimated and an SoC value exists.
    if (expanded_ && f.isEstimated && f.soc) notice += (notice.empty() ? "" : " · ") + ui::localized("分项估算");
    if (notice.empty()) return std::nullopt;
    return notice;
}

PowerFlowForkLayout PowerFlowSankeyModel::chargeFork() const {
    const auto f = flow();
    // The battery's magnitude and the load, floored at 0, set the charge fork's split.
    return PowerFlowForkLayout::split(std::abs(f.battery), std::max(f.load.value_or(0), 0.0), geometry_.height,
                                      geometry_.nodeHeight);
}

PowerFlowForkLayout PowerFlowSankeyModel::jointFork() const {
    const double adapter = display_.status.adapterInputPower;
    // A non-finite or negative adapter input counts as 0 here. split itself maps only non-finite
    // values to 0.
    return PowerFlowForkLayout::split(std::abs(flow().battery), std::isfinite(adapter) ? std::max(adapter, 0.0) : 0,
                                      geometry_.height, geometry_.nodeHeight);
}

PowerFlowOutputLayout PowerFlowSankeyModel::tailFork() const {
    const auto c = components();
    double center = geometry_.height / 2;
    double span = geometry_.nodeHeight;
    // With the battery node shown and a single input, the outputs hang from the charge fork's
    // lower tile, so that tile gives their centre and span. Otherwise they take the whole node.
    if (batteryNodeShown_ && c.inputs.size() < 2) {
        const auto l = chargeFork();
        center = l.columnTileCenter(1);
        span = l.tileHeights[1];
    }
    std::vector<double> values;
    for (const auto& o : c.visibleOutputs()) values.push_back(o.watts.value_or(0));
    return PowerFlowOutputLayout(geometry_.height, center, span, values);
}

std::string PowerFlowSankeyModel::deviceHelp() const {
    return "MacBook\n" + ui::localized(expanded_ ? "点击隐藏出站连接" : "点击显示出站连接");
}

std::string PowerFlowSankeyModel::deviceAccessibilityValue() const {
    return ui::localized(expanded_ ? "出站连接已展开" : "出站连接已折叠");
}

// The seven watt texts as diagramWattsText writes them, with missing values as 0; any change in
// one of them changes the key.
std::array<std::string, 7> PowerFlowSankeyModel::animationKey() const {
    const auto f = flow();
    const auto text = [](std::optional<double> w) { return diagramWattsText(w.value_or(0)); };
    return {text(f.source), text(f.load),    text(f.battery),  text(f.soc),
            text(f.display), text(f.usb), text(f.remainder)};
}

PowerFlowSweepContext PowerFlowSankeyModel::sweepContext(double width) const {
    return {width, sweepOrigin_, flowing(), reduceMotion_, frozenProgress_};
}

}  // namespace kelvara::app
