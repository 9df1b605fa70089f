/*
 * Turns the status's Type-C ports into the ports widget's content: make filters the ports worth
 * showing, then builds either one compact row per port or, in detail mode, one card per port. Each
 * judgement about a port (its role, whether it is the live inlet, its texts) is made among the
 * shown ports only, and live power comes from the battery status rather than the port.
 */
#include "app/panel/PortsWidgetModel.h"

#include <algorithm>
#include <cmath>

#include "app/model/TypeCPortService.h"
#include "app/ui/StringTable.h"
#include "base/Format.h"

namespace kelvara::app {

namespace {

bool has(const std::vector<std::string>& list, const char* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// False for a missing value as well as for zero or a negative one.
bool above0(const std::optional<std::int64_t>& v) { return v && *v > 0; }

bool showsVideo(const TypeCPortInfo& p) { return p.displayProductName || has(p.transportsActive, "DisplayPort"); }

// Whether the status's live input belongs to this port.
bool liveInlet(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among, const BatteryStatus& status) {
    return status.hasLivePowerTelemetry && status.isPluggedIn && TypeCPortInfo::isPrimaryInlet(port, among);
}

// Signed, two decimals below 10 W and one above: 4.5 reads +4.50 W, 27.34 reads +27.3 W.
std::string signedWatts(double w) { return format(std::fabs(w) < 10 ? "%+.2f W" : "%+.1f W", w); }

// Revisions 2, 3 and 4 map to the listed texts; any other number is printed as is, so 5 reads "5".
std::string pdRevisionText(std::int64_t revision) {
    switch (revision) {
        case 2: return "2.0";
        case 3: return "3.0";
        case 4: return "3.1";
        default: return std::to_string(revision);
    }
}

}  // namespace

// A port is kept if it has a link, power in either direction or video; the input order is kept.
std::vector<TypeCPortInfo> PortsWidgetModel::shownPorts(const std::vector<TypeCPortInfo>& ports) {
    std::vector<TypeCPortInfo> out;
    for (const auto& p : ports) {
        if (p.isActive || above0(p.negotiatedPowerMW) || p.isPowerOutActive || above0(p.outboundPowerMW) ||
            has(p.transportsActive, "DisplayPort") || p.displayProductName) {
            out.push_back(p);
        }
    }
    return out;
}

std::string PortsWidgetModel::livePowerText(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                            const BatteryStatus& status) {
    const double w = status.adapterInputPower;
    // Not this port's live input, non-finite, or under 0.05 W in magnitude gives two dashes.
    if (!liveInlet(port, among, status) || !std::isfinite(w) || std::fabs(w) < 0.05) return "--";
    return signedWatts(w);
}

std::string PortsWidgetModel::liveHeadline(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                           const BatteryStatus& status) {
    const auto w = TypeCPortInfo::liveInletWatts(port, among, status);
    // Negative or tiny watts fall back to the port's own headline.
    if (w && *w >= 0.05) return "正在取电 · " + signedWatts(*w);
    return port.detailHeadline();
}

std::string PortsWidgetModel::portDetailSymbol(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                               const BatteryStatus& status) {
    // Checked in order: outbound power, then a live input of at least 0.05 W, then a negotiated
    // contract, then video, else the plain connector.
    if (port.isPowerOutActive || above0(port.outboundPowerMW)) return "bolt.fill";
    if (liveInlet(port, among, status) && std::isfinite(status.adapterInputPower) &&
        status.adapterInputPower >= 0.05) {
        return "bolt.fill";
    }
    if (above0(port.negotiatedPowerMW)) return "bolt.fill";
    if (showsVideo(port)) return "display";
    return "cable.connector";
}

std::optional<ui::Color> PortsWidgetModel::indicatorColor(Role role) {
    switch (role) {
        case Role::powerOut: return ui::Color::rgb(0.95, 0.78, 0.2);
        case Role::powerIn: return ui::Color::rgb(0.204, 0.78, 0.349);  // the system green
        case Role::data: return ui::Color::rgb(0.22, 0.55, 0.98);
        case Role::idle: return std::nullopt;
    }
    // Reached only for a value outside the enumeration.
    return std::nullopt;
}

std::string PortsWidgetModel::chargerWattsText(std::int64_t milliwatts) {
    // Whole watts drop the decimal: 65000 mW reads 65, 27500 reads 27.5.
    return format(milliwatts % 1000 == 0 ? "%.0f" : "%.1f", double(milliwatts) / 1000.0);
}

PortsWidgetModel::Card PortsWidgetModel::card(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                              const BatteryStatus& status) {
    Card c;
    c.symbol = portDetailSymbol(port, among, status);
    c.role = port.connectionIndicatorRole(among, status);
    c.name = port.displayName();
    c.headline = liveHeadline(port, among, status);
    c.subtitle = port.detailSubtitle();
    // The product name is appended, never passed through a format.
    if (port.displayProductName) {
        c.banner = ui::localized("ports.displayRunning") + ui::localized(" · ") + *port.displayProductName;
    } else if (above0(port.negotiatedPowerMW) || port.isPowerOutActive || above0(port.outboundPowerMW)) {
        // Without a display, any power flow sets this banner; with neither the banner stays empty.
        c.banner = ui::localized("ports.powerFlowing");
    }

    // Bullets go in a fixed order: contract or its absence, video, data, then the PD revision when
    // known.
    if (const auto contract = port.negotiatedContractText()) {
        c.measured.push_back(ui::localizedFormat("ports.negotiated", {*contract}));
    } else {
        c.measured.push_back(ui::localized("ports.noContract"));
    }
    if (showsVideo(port)) c.measured.push_back(ui::localized("ports.dpVideo"));
    c.measured.push_back(ui::localizedFormat("ports.dataBullet", {port.conciseDataText()}));
    if (port.pdSpecRevision) {
        c.measured.push_back(ui::localizedFormat("ports.pdBullet", {pdRevisionText(*port.pdSpecRevision)}));
    }

    // The cable's identity chip speaks for the link when there is one.
    std::optional<std::int64_t> vendor = port.cableVendorID ? port.cableVendorID : port.deviceVendorID;
    // The product follows the vendor's choice, so with a cable vendor but no cable product the
    // device's product is not used.
    std::optional<std::int64_t> product = port.cableVendorID ? port.cableProductID : port.deviceProductID;
    // With no vendor at all, known stays empty.
    if (vendor) {
        const std::string name = TypeCPortService::vendorDisplayName(*vendor);
        c.known = product ? ui::localizedFormat("ports.madeByWithPid",
                                                {name, std::to_string(*vendor), std::to_string(*product)})
                          : ui::localizedFormat("ports.madeBy", {name, std::to_string(*vendor)});
    }
    if (const auto max = port.chargerDeclaredMaxPowerMW()) {
        c.charger = ui::localizedFormat("ports.chargerMax", {chargerWattsText(*max)});
    }
    for (const auto& option : port.powerOptions) c.profiles.push_back({option.displayText(), option.isCurrent});
    // Set when the port carries a link or negotiated power but reports no cable vendor.
    c.noEmarker = !port.cableVendorID && (port.isActive || above0(port.negotiatedPowerMW));
    return c;
}

// details picks cards or rows, never both; empty reflects the filtered list, so a status whose
// ports all fail the filter reads as empty.
PortsWidgetModel PortsWidgetModel::make(const BatteryStatus& displayStatus, bool details) {
    PortsWidgetModel m;
    m.details = details;
    const auto shown = shownPorts(displayStatus.typeCPorts);
    m.empty = shown.empty();
    for (const auto& port : shown) {
        if (details) {
            m.cards.push_back(card(port, shown, displayStatus));
        } else {
            m.rows.push_back({port.displayName(), port.connectionIndicatorRole(shown, displayStatus),
                              livePowerText(port, shown, displayStatus), port.conciseDataText(),
                              port.conciseProtocolText()});
        }
    }
    return m;
}

}  // namespace kelvara::app
