/*
 * Builds the set of simulated SMC keys for a machine profile and keeps them in a map ordered by
 * name. forProfile starts from an empty table. It first adds writable one-byte control keys, whose
 * names depend on the chip family and, on arm profiles, on the OS version prefix. It then adds
 * read-only telemetry keys zero-filled to their type's size. Later steps overwrite the payloads
 * through setBytes.
 */
#include "sim/SmcKeyTable.h"

namespace kelvara::sim {

namespace {

constexpr std::uint8_t kReadOnly = 0x80;
constexpr std::uint8_t kReadWrite = 0xd4;

// Control keys start as a single zero byte and accept writes.
SmcKey control() { return SmcKey{"ui8 ", kReadWrite, {0}, true}; }
// Read-only keys get a zero payload of the stated size, so each key reports its final size from
// the start.
SmcKey readOnly(const char* type, std::size_t size) {
    return SmcKey{type, kReadOnly, std::vector<std::uint8_t>(size, 0), false};
}

}  // namespace

SmcKeyTable SmcKeyTable::forProfile(const MachineProfile& profile) {
    SmcKeyTable t;
    const bool arm = profile.isAppleSilicon();

    // Control keys. The firmware generations differ in which discharge and
    // light keys they carry.
    if (arm) {
        t.set("CH0B", control());
        t.set("CH0C", control());
        // rfind at position 0 is a prefix test: osVersion "26.1" takes this branch and "15.4" the
        // other.
        if (profile.osVersion.rfind("26", 0) == 0) {
            t.set("CHIE", control());
            t.set("ALRV", control());
        } else {
            t.set("CH0I", control());
            t.set("MSLE", control());
        }
    } else {
        t.set("BC0 ", control());
        t.set("CH0C", control());
        t.set("CH0I", control());
    }

    // Each type code is paired with its payload size: fpe2, sp78, ui16 and si16 take two bytes,
    // ui8 one and flt four.
    for (const char* k : {"TB0T", "TB1T", "TB2T"}) t.set(k, readOnly("fpe2", 2));
    t.set(arm ? "BV01" : "BB0V", readOnly("sp78", 2));
    // The ternary picks one of two vector temporaries, whose lifetime lasts for the loop, so each
    // family gets its own four ui16 keys.
    for (const char* k : arm ? std::vector<const char*>{"B0RM", "BFCL", "B0FC", "B0CT"}
                             : std::vector<const char*>{"BRRC", "BRMC", "BDSC", "BRSC"}) {
        t.set(k, readOnly("ui16", 2));
    }
    t.set("B0CH", readOnly("ui16", 2));
    t.set("B0DC", readOnly("ui16", 2));
    if (arm) {
        t.set("B0AC", readOnly("si16", 2));
        t.set("B0AV", readOnly("ui16", 2));
    }
    t.set("ACDC", readOnly("ui8 ", 1));

    // Captures t by reference, so each call adds to the table being built.
    auto flt = [&](const char* k) { t.set(k, readOnly("flt ", 4)); };
    if (arm) {
        for (const char* k : {"PDTR", "PSTR", "PDBR", "PBAT", "VD0R", "ID0R", "PBwo", "PZD1", "PU1R"}) flt(k);
    } else {
        for (const char* k : {"PSTR", "PBAT", "VD0R", "ID0R"}) flt(k);
    }
    return t;
}

// set inserts or replaces the whole key, whereas setBytes refuses absent keys and keeps the type,
// attributes and writability.
void SmcKeyTable::set(const std::string& key, SmcKey value) { keys_[key] = std::move(value); }

bool SmcKeyTable::setBytes(const std::string& key, std::vector<std::uint8_t> bytes) {
    auto it = keys_.find(key);
    if (it == keys_.end()) return false;
    // The new payload may have any length, and the key's size follows it.
    it->second.bytes = std::move(bytes);
    return true;
}

void SmcKeyTable::remove(const std::string& key) { keys_.erase(key); }

const SmcKey* SmcKeyTable::find(const std::string& key) const {
    auto it = keys_.find(key);
    // The pointer stays valid until that key is removed, since std::map does not move its elements
    // on other inserts or erases.
    return it == keys_.end() ? nullptr : &it->second;
}

SmcKey* SmcKeyTable::find(const std::string& key) {
    auto it = keys_.find(key);
    return it == keys_.end() ? nullptr : &it->second;
}

std::vector<std::string> SmcKeyTable::names() const {
    std::vector<std::string> out;
    out.reserve(keys_.size());
    // Names come out in the map's sorted order, not in the order they were set.
    for (const auto& [k, v] : keys_) out.push_back(k);
    return out;
}

}  // namespace kelvara::sim
