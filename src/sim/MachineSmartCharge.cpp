/*
 * Defines the smart-charge value: its factory default for a profile, a JSON round-trip, and
 * terminal text. Also defines the mutex-guarded holder for that value. setState and update
 * snapshot the old value, change it under the lock, then call changedLocked. changedLocked
 * notifies the observer only when the value really differs.
 */
#include "sim/MachineSmartCharge.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/Format.h"

namespace kelvara::sim {

namespace {

// 0 reads as off and 1 as on; any other value reads as undetermined.
const char* stateText(std::uint64_t state) {
    if (state == 0) return "off";
    if (state == 1) return "on";
    return "undetermined";
}

}  // namespace

bool SmartChargeState::nativeLimitSupportedOn(const MachineProfile& profile) {
    int major = 0;
    int minor = 0;
    // A version with no minor, such as "27", leaves minor at 0, and text that doesn't start with a
    // number gives false. On arm64, "26.4" qualifies and "26.3" does not.
    if (std::sscanf(profile.osVersion.c_str(), "%d.%d", &major, &minor) < 1) return false;
    return profile.isAppleSilicon() && (major > 26 || (major == 26 && minor >= 4));
}

SmartChargeState SmartChargeState::factory(const MachineProfile& profile) {
    SmartChargeState s;
    s.classOffered = true;
    s.mclSupported = nativeLimitSupportedOn(profile);
    s.obcSupported = true;
    s.limit = 100;
    s.mclState = 0;
    // obcSupported is always true here, so optimised charging always starts on.
    s.smartChargingState = s.obcSupported ? 1 : 0;
    return s;
}

nlohmann::json SmartChargeState::toJson() const {
    return {{"offered", classOffered},
            {"limitSupported", mclSupported},
            {"limit", limit},
            {"limitState", mclState},
            {"optimisedChargingSupported", obcSupported},
            {"optimisedChargingState", smartChargingState}};
}

// Any missing key or wrong type gives nullopt, never a partial state. limit must be unsigned and
// at most 255 so it fits uint8_t.
std::optional<SmartChargeState> SmartChargeState::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    SmartChargeState s;
    try {
        s.classOffered = j.at("offered").get<bool>();
        s.mclSupported = j.at("limitSupported").get<bool>();
        const auto& limit = j.at("limit");
        if (!limit.is_number_unsigned() || limit.get<std::uint64_t>() > 255) return std::nullopt;
        s.limit = limit.get<std::uint8_t>();
        if (!j.at("limitState").is_number_unsigned() || !j.at("optimisedChargingState").is_number_unsigned()) {
            return std::nullopt;
        }
        s.mclState = j.at("limitState").get<std::uint64_t>();
        s.obcSupported = j.at("optimisedChargingSupported").get<bool>();
        s.smartChargingState = j.at("optimisedChargingState").get<std::uint64_t>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return s;
}

std::string SmartChargeState::toText() const {
    // When the client is not offered, nothing else is printed.
    if (!classOffered) return "native limit: not offered (needs Apple silicon with macOS 26.4 or later)\n";
    std::string out;
    if (mclSupported) {
        out += format("native limit: %u %% (%s)\n", static_cast<unsigned>(limit), stateText(mclState));
    } else {
        out += "native limit: not supported\n";
    }
    out += format("optimised:    %s\n", obcSupported ? stateText(smartChargingState) : "not supported");
    return out;
}

SmartChargeState MachineSmartCharge::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void MachineSmartCharge::setState(const SmartChargeState& state) {
    std::lock_guard lock(mutex_);
    const SmartChargeState before = state_;
    state_ = state;
    changedLocked(before);
}

// change's answer is returned even when the state is unchanged. The observer runs after change,
// still under the lock.
bool MachineSmartCharge::update(const std::function<bool(SmartChargeState&)>& change) {
    std::lock_guard lock(mutex_);
    const SmartChargeState before = state_;
    const bool answer = change(state_);
    changedLocked(before);
    return answer;
}

void MachineSmartCharge::setObserver(std::function<void(const SmartChargeState&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// Caller holds mutex_.
void MachineSmartCharge::changedLocked(const SmartChargeState& before) {
    if (observer_ && state_ != before) observer_(state_);
}

}  // namespace kelvara::sim
