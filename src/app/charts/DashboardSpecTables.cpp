/*
 * Turns a BatteryStatus into the dashboard's three figures tables, and a PowerDisplayState into
 * the power card's chips. Each figure becomes text with its unit, and a missing or non-finite
 * value shows as the dash. tables gathers the battery, health and adapter rows with each table's
 * title and symbol. dashboardPowerChips draws the parts of the load from MenuBarPowerFlow and
 * PowerFlowComponents.
 */
#include "app/charts/DashboardSpecTables.h"

#include <cmath>

#include "app/energy/PowerFlowComponents.h"
#include "app/model/AdapterFigures.h"
#include "app/model/MenuBarPowerFlow.h"
#include "base/Format.h"

namespace kelvara::app {

namespace {

constexpr const char* kNone = "—";

// A NaN or infinite value shows the dash instead of formatted text.
std::string watts(double value, const char* pattern) { return std::isfinite(value) ? format(pattern, value) : kNone; }

// An empty optional and a non-finite value both give the dash. Otherwise the value has one
// decimal, so 12.34 shows as "12.3 W".
std::string chipWatts(std::optional<double> value) {
    return value && std::isfinite(*value) ? format("%.1f W", *value) : kNone;
}

}  // namespace

std::vector<SpecTableRow> DashboardSpecTables::batterySpecRows(const BatteryStatus& s) {
    // Live telemetry gives the battery's own charge power. Without it, the overall power figure
    // stands in.
    const double battery = s.hasLivePowerTelemetry ? s.batteryChargePower : s.power;
    // The amperage loses its sign and is divided by 1000: -1500 shows as "1.5 A".
    return {
        {"电流:", format("%.1f A", std::abs(static_cast<double>(s.amperage)) / 1000)},
        {"电压:", watts(s.voltage, "%.2f V")},
        {"功率:", watts(std::abs(battery), "%.2f W")},
        {"系统负载:", s.hasLivePowerTelemetry ? watts(s.systemLoadPower, "%.2f W") : kNone},
        {"低电量模式:", s.isLowPowerMode ? "已开启" : "已关闭"},
        {"电池充电:", std::to_string(s.currentCapacity) + " mAh"},
    };
}

std::vector<SpecTableRow> DashboardSpecTables::batteryHealthRows(const BatteryStatus& s) {
    // The health percentage is rounded to a whole number. The status row reads Warning when the
    // temperature is above 45 or is NaN, because !(t <= 45) is true in both cases.
    return {
        {"设计容量:", std::to_string(s.designCapacity) + " mAh  100 %"},
        {"最大容量:", std::to_string(s.maxCapacity) + " mAh  " +
                          (std::isfinite(s.healthPercentage) ? format("%.0f", s.healthPercentage) : kNone) + " %"},
        {"macOS 状态:", !(s.temperature <= 45) ? "Warning" : "Normal"},
        {"循环次数:", std::to_string(s.cycleCount)},
        {"电池序列号:", s.serialNumber.empty() ? kNone : s.serialNumber},
    };
}

std::vector<SpecTableRow> DashboardSpecTables::adapterSpecRows(const BatteryStatus& s) {
    // When unplugged, each of the three rows shows only the dash.
    if (!s.isPluggedIn) return {{"电流:", kNone}, {"电压:", kNone}, {"功率:", kNone}};
    // Plugged in while the battery supplies the system gives no rows, so the card shows the note
    // from tables instead.
    if (s.isBatterySupplyingSystem) return {};
    const double volts = AdapterFigures::voltage(s);
    const auto amps = AdapterFigures::current(s);
    // The rated current is the wattage divided by 20, so a 100 W adapter gives 5.00 A. A wattage
    // of zero or less leaves the current at 0.
    const double rated = s.adapterWattage > 0 ? static_cast<double>(s.adapterWattage) / 20 : 0;
    std::string power = kNone;
    if (s.adapterWattage > 0) {
        const auto input = AdapterFigures::measuredInput(s);
        // With a measured input, the row shows that input and then the rated wattage. Without one,
        // a dash takes the input's place.
        power = input ? format("%.2f W 的 %lld W", *input, static_cast<long long>(s.adapterWattage))
                      : format("— 的 %lld W", static_cast<long long>(s.adapterWattage));
    }
    return {
        {"适配器名称:", s.adapterDescription.empty() ? kNone : s.adapterDescription},
        {"电流:", amps ? format("%.2f A 的 %.2f A", *amps, rated) : kNone},
        {"电压:", format("%.2f V 的 %.0f V", volts, AdapterFigures::kAssumedVoltage)},
        {"功率:", power},
    };
}

std::vector<SpecTableContent> DashboardSpecTables::tables(const BatteryStatus& s) {
    std::optional<std::string> note;
    // The note matters only when adapterSpecRows gives no rows. When unplugged, the three dash
    // rows are shown and the note is not.
    if (!s.isPluggedIn || s.isBatterySupplyingSystem) note = "放电时，电源适配器规格不可用。";
    return {{"电池规格", "bolt.fill", batterySpecRows(s), std::nullopt},
            {"电池健康", "heart.fill", batteryHealthRows(s), std::nullopt},
            {"电源适配器规格", "powerplug.fill", adapterSpecRows(s), note}};
}

std::vector<DashboardChip> dashboardPowerChips(const PowerDisplayState& d) {
    const BatteryStatus& s = d.status;
    const bool live = s.hasLivePowerTelemetry;
    // permits is true only for fresh or held data. It is passed to both MenuBarPowerFlow and
    // PowerFlowComponents.
    const bool permits = d.freshness == PowerDataFreshness::fresh || d.freshness == PowerDataFreshness::held;
    const MenuBarPowerFlow flow(s, permits);
    std::optional<double> adapter;
    // The adapter chip shows a figure only with live telemetry while plugged in. Otherwise it
    // shows the dash.
    if (live && s.isPluggedIn) adapter = s.adapterInputPower;
    std::optional<double> load;
    if (live) load = s.systemLoadPower;
    std::optional<double> battery = std::abs(live ? s.batteryChargePower : s.power);
    // Without live telemetry, the overall power stands in for the battery only while unplugged.
    // Plugged in, the battery chip shows the dash.
    if (!live && s.isPluggedIn) battery.reset();
    std::vector<DashboardChip> chips = {
        {"bolt.fill", ui::Color::rgb(0.99, 0.85, 0.39), false, "电源适配器", chipWatts(adapter)},
        {"laptopcomputer", ui::Color::rgb(0.35, 0.63, 0.99), false, "MacBook", chipWatts(load)},
        {"battery.100.bolt", ui::Color::rgb(0.49, 0.78, 0.53), false, "电池", chipWatts(battery)},
        {"cpu", ui::Color::rgb(0.98, 0.70, 0.36), false, "SoC", chipWatts(flow.soc)},
    };
    // The display chip appears only when flow.display is set. Its title tells an estimate apart
    // from a measured figure.
    if (flow.display) {
        chips.push_back({"display", ui::Color::rgb(1, 0.584, 0), true,
                         flow.isEstimated ? "显示相关（估算）" : "显示子系统", chipWatts(flow.display)});
    }
    chips.push_back({"cable.connector", ui::Color::rgb(0.45, 0.47, 0.50), false, "USB", chipWatts(flow.usb)});
    // What the diagram's "其他" output carries: the rest of the load, or the
    // whole load while no split fits it, never "—" while power flows there.
    const PowerFlowComponents components(s, permits);
    chips.push_back({"ellipsis.circle", ui::Color::rgb(0.42, 0.55, 0.72), false, "其他",
                     chipWatts(components.outputs.back().watts)});
    // The chips always come in this order: adapter, load, battery, SoC, then display if present,
    // then USB and the rest. DashboardPowerFlowCard::sync compares chips by position in this
    // order.
    return chips;
}

}  // namespace kelvara::app
