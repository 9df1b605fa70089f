#pragma once
// The key table of a simulated SMC. Not synchronised: the Machine guards it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/MachineProfile.h"
#include "sim/SmcKey.h"

namespace kelvara::sim {

class SmcKeyTable {
public:
    // The keys a Mac of this profile has, with neutral values; the machine
    // fills in the telemetry at every step.
    static SmcKeyTable forProfile(const MachineProfile& profile);

    void set(const std::string& key, SmcKey value);
    // Replaces the payload of an existing key; false when the key is absent.
    bool setBytes(const std::string& key, std::vector<std::uint8_t> bytes);
    void remove(const std::string& key);
    bool contains(const std::string& key) const { return keys_.count(key) != 0; }
    const SmcKey* find(const std::string& key) const;
    SmcKey* find(const std::string& key);
    std::vector<std::string> names() const;

private:
    std::map<std::string, SmcKey> keys_;
};

}  // namespace kelvara::sim
