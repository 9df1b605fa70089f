#pragma once
// One charging policy of the system's power daemon, as its policy file
// archives it (class "ChargeCtrlPolicy"). A policy exists only by decoding:
// there is no other constructor.
#include <cstdint>
#include <string>

#include "app/model/KeyedUnarchiver.h"

namespace kelvara::app {

class PowerdChargePolicy {
public:
    static constexpr const char* className = "PowerdChargePolicy";
    // The system's class this one stands in for while decoding.
    static constexpr const char* archivedClassName = "ChargeCtrlPolicy";

    explicit PowerdChargePolicy(const KeyedArchiveCoder& coder);

    const std::string& reason() const { return reason_; }
    std::int64_t socLimit() const { return socLimit_; }
    bool terminated() const { return terminated_; }
    // Still in force.
    bool isLive() const { return !terminated_; }

private:
    std::string reason_;
    std::int64_t socLimit_ = 0;
    bool terminated_ = false;
};

}  // namespace kelvara::app
