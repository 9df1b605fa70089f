/*
 * Turns a port record into the labels, headlines and indicator role the ports list shows, all by
 * reading the struct's fields. Helpers in the anonymous namespace classify a port as showing
 * video, powered by a contract or idle, and format integer millivolts, milliamps and milliwatts as
 * V, A and W text; the member texts are built from them. isPrimaryInlet picks one charging port
 * from a list by its negotiated power. liveInletWatts and connectionIndicatorRole combine that
 * choice with the battery status, so the adapter's live reading goes to that one port only.
 */
#include "app/model/TypeCPortInfo.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/model/BatteryStatus.h"
#include "base/Format.h"

namespace kelvara::app {

namespace {

// Matches whole entries exactly and case-sensitively, so "usb3" does not count as "USB3".
bool has(const std::vector<std::string>& list, const char* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Case-insensitive substring search, compared byte by byte through tolower. An empty part is found
// in any non-empty text but not in an empty one, because the result is then equal to end.
bool containsIgnoringCase(const std::string& text, const std::string& part) {
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](unsigned char a, unsigned char b) {
        return std::tolower(a) == std::tolower(b);
    });
    return it != text.end();
}

// A display name that is present counts even when it is an empty string, because only the
// optional's presence is tested.
bool showsVideo(const TypeCPortInfo& p) { return has(p.transportsActive, "DisplayPort") || p.displayProductName; }

// An absent or zero contract both mean no inbound power.
bool isChargingPowered(const TypeCPortInfo& p) { return p.negotiatedPowerMW.value_or(0) > 0; }

// Active data transports alone do not stop a port from looking idle; isActive has to be set as
// well.
bool looksIdle(const TypeCPortInfo& p) {
    return !p.isActive && !has(p.transportsActive, "DisplayPort") && !p.displayProductName && !isChargingPowered(p);
}

// Whole volts print without decimals and others with two: 5000 gives "5V", 14800 gives "14.80V".
std::string voltsText(std::int64_t mv) {
    return format(mv % 1000 == 0 ? "%.0fV" : "%.2fV", static_cast<double>(mv) / 1000.0);
}

std::string ampsText(std::int64_t ma) { return format("%.2fA", static_cast<double>(ma) / 1000.0); }

// 20000 gives "20W" and 27500 gives "27.5W".
std::string wattsText(std::int64_t mw) {
    return format(mw % 1000 == 0 ? "%.0fW" : "%.1fW", static_cast<double>(mw) / 1000.0);
}

}  // namespace

// Power is not part of the key, so two options with the same voltage and current but different
// power share an id.
std::string TypeCPowerOption::id() const {
    return format("%lld-%lld", static_cast<long long>(voltageMV), static_cast<long long>(currentMA));
}

std::string TypeCPowerOption::displayText() const {
    return voltsText(voltageMV) + " @ " + ampsText(currentMA) + " · " + wattsText(powerMW);
}

// An empty description is replaced by a fixed label. Ports with the same description and number
// get the same name, and therefore the same id().
std::string TypeCPortInfo::displayName() const {
    return (portTypeDescription.empty() ? std::string("端口") : portTypeDescription) + "@" +
           std::to_string(portNumber);
}

bool TypeCPortInfo::hasDataConnection() const {
    return has(transportsActive, "USB2") || has(transportsActive, "USB3") || has(transportsActive, "CIO") ||
           usbDataRateDescription || showsVideo(*this);
}

// The first match wins, checked from the fastest transport down. A USB 2 data-rate description
// with no USB2 transport still gives the USB 2.0 text.
std::string TypeCPortInfo::conciseDataText() const {
    if (looksIdle(*this)) return "—";
    if (has(transportsActive, "CIO")) return "Thunderbolt / USB4";
    if (has(transportsActive, "USB3")) return "USB 3.x";
    if (has(transportsActive, "USB2") || usbDataRateDescription) return "USB 2.0（480 Mbps）";
    return "无数据连接";
}

std::string TypeCPortInfo::conciseProtocolText() const {
    if (looksIdle(*this)) return "—";
    std::vector<std::string> parts;
    if (showsVideo(*this)) parts.push_back("DisplayPort Alt Mode");
    // Revisions 2 to 4 map to named PD versions; any other value prints raw, so 5 gives "PD 5".
    if (pdSpecRevision) {
        switch (*pdSpecRevision) {
            case 4: parts.push_back("PD 3.1"); break;
            case 3: parts.push_back("PD 3.0"); break;
            case 2: parts.push_back("PD 2.0"); break;
            default: parts.push_back("PD " + std::to_string(*pdSpecRevision)); break;
        }
    } else if (negotiatedPowerMW || !powerOptions.empty()) {
        parts.push_back("USB-PD");
    } else if (containsIgnoringCase(portTypeDescription, "MagSafe")) {
        parts.push_back("MagSafe");
    }
    if (parts.empty()) return has(transportsActive, "CC") ? "CC" : "—";
    std::string out;
    // Parts are joined with " · ", so video together with revision 3 gives "DisplayPort Alt Mode ·
    // PD 3.0".
    for (const auto& part : parts) out += (out.empty() ? "" : " · ") + part;
    return out;
}

std::string TypeCPortInfo::detailHeadline() const {
    if (isChargingPowered(*this)) {
        // Reading the contract is defined here because isChargingPowered confirmed it. std::round
        // rounds halves away from zero, so 27500 mW shows as 28W.
        return format("已插入 · %.0fW 充电器", std::round(static_cast<double>(*negotiatedPowerMW) / 1000.0));
    }
    if (showsVideo(*this)) return "已连接显示器";
    return isActive ? "已连接" : "未连接任何设备";
}

std::string TypeCPortInfo::detailSubtitle() const {
    if (isChargingPowered(*this)) {
        std::string data = conciseDataText();
        // Compares against the exact no-data text conciseDataText returns; if that text changes,
        // this check must change with it.
        return data == "无数据连接" ? "正在供电。无数据连接。" : "正在供电。" + data + "。";
    }
    if (showsVideo(*this)) return "通过 USB-C Alt Mode 传输 DisplayPort 视频";
    return isActive ? conciseProtocolText() : "插入线缆后即可查看能力";
}

std::optional<std::string> TypeCPortInfo::negotiatedContractText() const {
    // All three values are required, and a zero-power contract gives nothing even when voltage and
    // current are known.
    if (!negotiatedVoltageMV || !negotiatedCurrentMA || !isChargingPowered(*this)) return std::nullopt;
    return voltsText(*negotiatedVoltageMV) + " @ " + ampsText(*negotiatedCurrentMA) + " (" +
           wattsText(*negotiatedPowerMW) + ")";
}

// Only advertised options count, not the negotiated contract; on equal power max_element returns
// the first.
std::optional<std::int64_t> TypeCPortInfo::chargerDeclaredMaxPowerMW() const {
    if (powerOptions.empty()) return std::nullopt;
    return std::max_element(powerOptions.begin(), powerOptions.end(),
                            [](const TypeCPowerOption& a, const TypeCPowerOption& b) { return a.powerMW < b.powerMW; })
        ->powerMW;
}

bool TypeCPortInfo::isPrimaryInlet(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among) {
    // By position, not by name: two ports may share a display name, and only
    // one of them is the inlet. The port is an element of the list, or else
    // stands for the first element equal to it.
    const TypeCPortInfo* self = nullptr;
    if (!among.empty() && &port >= among.data() && &port < among.data() + among.size()) {
        self = &port;
    } else if (auto it = std::find(among.begin(), among.end(), port); it != among.end()) {
        self = &*it;
    }
    const TypeCPortInfo* inlet = nullptr;
    for (const auto& candidate : among) {
        // Strict greater-than keeps the earlier port on a tie: with two ports at 60000 mW, the
        // first one is the inlet.
        if (!isChargingPowered(candidate)) continue;
        if (!inlet || *candidate.negotiatedPowerMW > *inlet->negotiatedPowerMW) inlet = &candidate;
    }
    // An empty list, or one with no powered port, gives false for every port.
    return inlet && inlet == self;
}

std::optional<double> TypeCPortInfo::liveInletWatts(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                                    const BatteryStatus& status) {
    // Ports other than the inlet get nothing, so one adapter reading is never shown against two
    // ports.
    if (!status.hasLivePowerTelemetry || !status.isPluggedIn || !isPrimaryInlet(port, among)) return std::nullopt;
    // NaN, infinite and negative readings are rejected, while zero passes.
    if (!std::isfinite(status.adapterInputPower) || status.adapterInputPower < 0) return std::nullopt;
    return status.adapterInputPower;
}

TypeCPortInfo::ConnectionIndicatorRole TypeCPortInfo::connectionIndicatorRole(const std::vector<TypeCPortInfo>& among,
                                                                              const BatteryStatus& status) const {
    // Outbound power takes priority over every other role, including being the inlet.
    if (isPowerOutActive || outboundPowerMW.value_or(0) > 0) return ConnectionIndicatorRole::powerOut;
    // A live reading below 0.05 W does not count, but the contract check below can still return
    // powerIn.
    if (status.hasLivePowerTelemetry && status.isPluggedIn && isPrimaryInlet(*this, among) &&
        std::isfinite(status.adapterInputPower) && status.adapterInputPower >= 0.05) {
        return ConnectionIndicatorRole::powerIn;
    }
    if (isChargingPowered(*this)) return ConnectionIndicatorRole::powerIn;
    if (hasDataConnection()) return ConnectionIndicatorRole::data;
    return ConnectionIndicatorRole::idle;
}

}  // namespace kelvara::app
