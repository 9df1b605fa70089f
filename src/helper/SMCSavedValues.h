#pragma once
// What the helper has changed in the SMC: the value each key held before the
// helper first wrote it, and the keys it has written and not yet put back.
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace kelvara::helper {

struct SMCSavedValues {
    std::map<std::string, std::uint8_t> uint8;
    std::map<std::string, std::uint16_t> uint16;
    // A key here reads our own value, so it must never be saved as the
    // machine's.
    std::set<std::string> written;
    bool operator==(const SMCSavedValues&) const = default;
};

}  // namespace kelvara::helper
