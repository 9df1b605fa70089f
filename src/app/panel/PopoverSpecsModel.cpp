/*
 * Builds the specifications table from a battery status, showing the adapter's figures from
 * AdapterFigures on the right only while the adapter, not the battery, powers the system.
 */
#include "app/panel/PopoverSpecsModel.h"

#include <cmath>

#include "app/model/AdapterFigures.h"
#include "base/Format.h"

namespace kelvara::app {

double PopoverSpecsModel::actualVoltage(const BatteryStatus& s) { return AdapterFigures::voltage(s); }

std::string PopoverSpecsModel::adapterCurrentText(const BatteryStatus& s) {
    auto current = AdapterFigures::current(s);
    return current ? format("%.2f A", *current) : "—";
}

// A measured 42.1 with a 96 W adapter reads "42.10 W 的 96 W"; without a measurement only the rated
// part remains, and a rating below 1 W gives just a dash.
std::string PopoverSpecsModel::adapterPowerText(const BatteryStatus& s) {
    auto input = AdapterFigures::measuredInput(s);
    if (input && s.adapterWattage > 0) {
        return format("%.2f W 的 %lld W", *input, static_cast<long long>(s.adapterWattage));
    }
    if (s.adapterWattage < 1) return "—";
    return format("— 的 %lld W", static_cast<long long>(s.adapterWattage));
}

SpecTable PopoverSpecsModel::make(const BatteryStatus& s) {
    SpecTable t;
    t.symbol = "list.bullet.rectangle";
    t.title = "规格：";
    t.headerSpacing = 6;
    const double battery = s.hasLivePowerTelemetry ? s.batteryChargePower : s.power;
    // Amperage is taken as milliamps and shown unsigned, so -1500 reads 1.5 A; battery power
    // prefers the live charge figure when live telemetry exists.
    t.left = {{"电流", format("%.1f A", std::abs(static_cast<double>(s.amperage)) / 1000)},
              {"电压", format("%.2f V", s.voltage)},
              {"电池", format("%.2f W", std::abs(battery))}};
    // Plugged in while the battery still supplies the system falls to the else branch and reads as
    // discharging.
    if (s.isPluggedIn && !s.isBatterySupplyingSystem) {
        t.right = {{"适配器", adapterCurrentText(s)},
                   {"适配电压", format("%.2f V", actualVoltage(s))},
                   {"适配器功率", adapterPowerText(s)}};
    } else {
        t.right = {{"适配器", "未连接"},
                   {"当前负载", format("%.2f W", s.hasLivePowerTelemetry ? s.systemLoadPower : 0.0)},
                   {"电源", s.isPluggedIn ? "放电中" : "电池"}};
    }
    return t;
}

}  // namespace kelvara::app
