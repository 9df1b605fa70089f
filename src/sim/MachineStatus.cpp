/*
 * Turns a MachineStatus snapshot into JSON, reads it back from JSON, and renders it as aligned
 * terminal lines. toJson writes every field, nesting the low-power pair under lowPowerMode and the
 * smart-charge state under nativeLimit only when it exists. fromJson reads the same keys, so the
 * output of one feeds the other. Most keys are required, but a few fall back to defaults, so JSON
 * lacking them still parses.
 */
#include "sim/MachineStatus.h"

#include <nlohmann/json.hpp>

#include "base/Format.h"

namespace kelvara::sim {

// Key names must match fromJson's. Renaming a required key here alone makes fromJson return
// nullopt.
nlohmann::json MachineStatus::toJson() const {
    nlohmann::json j;
    j["profile"] = profile;
    j["architecture"] = architecture;
    j["model"] = model;
    j["osVersion"] = osVersion;
    j["hasBattery"] = hasBattery;
    j["levelMah"] = levelMah;
    j["fullChargeCapacityMah"] = fullChargeCapacityMah;
    j["designCapacityMah"] = designCapacityMah;
    j["hardwarePercent"] = hardwarePercent;
    j["macPercent"] = macPercent;
    j["charging"] = charging;
    j["fullyCharged"] = fullyCharged;
    j["heldAtNativeLimit"] = heldAtNativeLimit;
    j["amperageMa"] = amperageMa;
    j["voltage"] = voltage;
    j["temperatureC"] = temperatureC;
    j["cycleCount"] = cycleCount;
    j["healthPercent"] = healthPercent;
    j["adapterConnected"] = adapterConnected;
    j["adapterWatts"] = adapterWatts;
    j["systemLoadWatts"] = systemLoadWatts;
    j["chargeInhibited"] = chargeInhibited;
    j["dischargeForced"] = dischargeForced;
    j["magSafeMode"] = magSafeMode;
    j["magSafeLight"] = magSafeLight;
    j["sleeping"] = sleeping;
    j["lidClosed"] = lidClosed;
    j["clamshellSleepDisabled"] = clamshellSleepDisabled;
    j["displayOn"] = displayOn;
    j["screenLocked"] = screenLocked;
    j["screenSaverStarts"] = screenSaverStarts;
    // The two low-power flags travel as one object, so they can be absent together.
    j["lowPowerMode"] = {{"battery", lowPowerOnBattery}, {"adapter", lowPowerOnAdapter}};
    // Omitted rather than written as null when absent, which is what fromJson's find expects.
    if (smartCharge) j["nativeLimit"] = smartCharge->toJson();
    return j;
}

// Every at() and get() can throw inside the try. Any throw becomes nullopt, so a partial status is
// never returned.
std::optional<MachineStatus> MachineStatus::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    MachineStatus s;
    try {
        s.profile = j.at("profile").get<std::string>();
        s.architecture = j.at("architecture").get<std::string>();
        s.model = j.at("model").get<std::string>();
        s.osVersion = j.at("osVersion").get<std::string>();
        s.hasBattery = j.at("hasBattery").get<bool>();
        s.levelMah = j.at("levelMah").get<double>();
        s.fullChargeCapacityMah = j.at("fullChargeCapacityMah").get<double>();
        s.designCapacityMah = j.at("designCapacityMah").get<double>();
        s.hardwarePercent = j.at("hardwarePercent").get<double>();
        s.macPercent = j.at("macPercent").get<int>();
        s.charging = j.at("charging").get<bool>();
        s.fullyCharged = j.at("fullyCharged").get<bool>();
        // These keys default when absent: heldAtNativeLimit, clamshellSleepDisabled and
        // screenLocked to false, displayOn to true, and screenSaverStarts to 0.
        s.heldAtNativeLimit = j.value("heldAtNativeLimit", false);
        s.amperageMa = j.at("amperageMa").get<double>();
        s.voltage = j.at("voltage").get<double>();
        s.temperatureC = j.at("temperatureC").get<double>();
        s.cycleCount = j.at("cycleCount").get<int>();
        s.healthPercent = j.at("healthPercent").get<double>();
        s.adapterConnected = j.at("adapterConnected").get<bool>();
        s.adapterWatts = j.at("adapterWatts").get<double>();
        s.systemLoadWatts = j.at("systemLoadWatts").get<double>();
        s.chargeInhibited = j.at("chargeInhibited").get<bool>();
        s.dischargeForced = j.at("dischargeForced").get<bool>();
        s.magSafeMode = j.at("magSafeMode").get<int>();
        s.magSafeLight = j.at("magSafeLight").get<std::string>();
        s.sleeping = j.at("sleeping").get<bool>();
        s.lidClosed = j.at("lidClosed").get<bool>();
        s.clamshellSleepDisabled = j.value("clamshellSleepDisabled", false);
        s.displayOn = j.value("displayOn", true);
        s.screenLocked = j.value("screenLocked", false);
        s.screenSaverStarts = j.value("screenSaverStarts", 0);
        // A missing lowPowerMode leaves both flags false, but a present one must hold both keys.
        if (auto it = j.find("lowPowerMode"); it != j.end()) {
            s.lowPowerOnBattery = it->at("battery").get<bool>();
            s.lowPowerOnAdapter = it->at("adapter").get<bool>();
        }
        // A malformed nativeLimit fails the whole status rather than being dropped.
        if (auto it = j.find("nativeLimit"); it != j.end()) {
            s.smartCharge = SmartChargeState::fromJson(*it);
            if (!s.smartCharge) return std::nullopt;
        }
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return s;
}

std::string MachineStatus::toText() const {
    // yesNo returns string literals, so format always gets pointers that stay valid.
    auto yesNo = [](bool b) { return b ? "yes" : "no"; };
    std::string out = format("profile:      %s (%s, %s, macOS %s)\n", profile.c_str(), architecture.c_str(),
                             model.c_str(), osVersion.c_str());
    // Without a battery, a single line replaces the four battery lines.
    if (hasBattery) {
        out += format("battery:      %.0f of %.0f mAh, hardware %.1f %%, macOS %d %%\n", levelMah,
                      fullChargeCapacityMah, hardwarePercent, macPercent);
        // If both fully charged and held at the native limit are set, fully charged wins. If
        // neither is set, no suffix is added.
        out += format("charging:     %s%s, %.0f mA at %.2f V\n", yesNo(charging),
                      fullyCharged        ? " (fully charged)"
                      : heldAtNativeLimit ? " (held at the native limit)"
                                          : "",
                      amperageMa, voltage);
        out += format("temperature:  %.1f C\n", temperatureC);
        out += format("health:       %.1f %% of %.0f mAh, %d cycles\n", healthPercent, designCapacityMah, cycleCount);
    } else {
        out += "battery:      none\n";
    }
    // Watts appear only when connected, but the newline follows either way.
    out += format("adapter:      %s", adapterConnected ? "connected" : "disconnected");
    if (adapterConnected) out += format(", %.0f W", adapterWatts);
    out += "\n";
    out += format("load:         %.1f W\n", systemLoadWatts);
    out += format("inhibit:      %s\ndischarge:    %s\n", yesNo(chargeInhibited), yesNo(dischargeForced));
    out += format("MagSafe:      %s (mode %d)\n", magSafeLight.c_str(), magSafeMode);
    out += format("sleeping:     %s\nlid:          %s\n", yesNo(sleeping), lidClosed ? "closed" : "open");
    out += format("clamshell:    %s\ndisplay:      %s\n",
                  clamshellSleepDisabled ? "sleep off (stays awake when closed)" : "sleeps when closed",
                  displayOn ? "on" : "off");
    out += format("screen:       %s (screen saver started %d times)\n",
                  screenLocked ? "locked, screen saver running" : "unlocked", screenSaverStarts);
    out += format("low power:    battery %s, adapter %s\n", yesNo(lowPowerOnBattery), yesNo(lowPowerOnAdapter));
    // Smart-charge lines come last, and only when the state is present.
    if (smartCharge) out += smartCharge->toText();
    return out;
}

}  // namespace kelvara::sim
