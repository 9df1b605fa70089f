#pragma once
// PowerUI's smart-charge client as the simulated Mac holds it: the native
// charge limit kept by the firmware and optimised battery charging. Every
// preset has optimised charging and offers the client; only Apple silicon
// with macOS 26.4 or later supports the native limit in it. Kept by the
// machine so that every process on it sees the same values. Thread-safe.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sim/MachineProfile.h"

namespace kelvara::sim {

struct SmartChargeState {
    bool classOffered = false;
    bool mclSupported = false;
    // The stored target, in percent.
    std::uint8_t limit = 100;
    // What the system answers for the limit being on: 0 off, 1 on, else undetermined.
    std::uint64_t mclState = 0;
    bool obcSupported = false;
    std::uint64_t smartChargingState = 0;

    // A Mac as it leaves the factory: no native limit, optimised charging on
    // where it is offered.
    static SmartChargeState factory(const MachineProfile& profile);
    static bool nativeLimitSupportedOn(const MachineProfile& profile);

    bool operator==(const SmartChargeState&) const = default;
    nlohmann::json toJson() const;
    static std::optional<SmartChargeState> fromJson(const nlohmann::json& j);
    // Lines for a person reading the terminal.
    std::string toText() const;
};

class MachineSmartCharge {
public:
    explicit MachineSmartCharge(const MachineProfile& profile) : state_(SmartChargeState::factory(profile)) {}

    SmartChargeState state() const;
    void setState(const SmartChargeState& state);
    // Runs change under the lock, so read-and-write by several clients never
    // loses one; returns change's answer.
    bool update(const std::function<bool(SmartChargeState&)>& change);
    // Told of every change with the new state, under the lock, so the
    // system's files follow the changes in order; it must not call back.
    void setObserver(std::function<void(const SmartChargeState&)> observer);

private:
    void changedLocked(const SmartChargeState& before);

    mutable std::mutex mutex_;
    SmartChargeState state_;
    std::function<void(const SmartChargeState&)> observer_;
};

}  // namespace kelvara::sim
