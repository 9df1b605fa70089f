#pragma once
// What a preferences file holds, as our own readers hand it over: each
// entry of the root dictionary in the file's order, with its value or why
// no value of the application's could keep it exactly.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/PlistLimits.h"
#include "platform/PropertyValue.h"

namespace kelvara::platform::sim {

// Why an entry read from the file is dropped.
enum class EntryDamage {
    none,
    // A key or string, at any depth, that is not plist text: a NUL, bytes
    // that are not UTF-8, UTF-16 that does not decode, "ASCII" text above
    // 0x7F.
    text,
    // Text or bytes that are no value of their kind: "abc" as an integer,
    // "1,5" as a real, data that is not base64, a date that is no finite
    // number or not of the form YYYY-MM-DDTHH:MM:SSZ, a dictionary whose
    // key is no string or appears twice, an element or marker of no known
    // kind.
    invalidValue,
    // A valid value the application cannot hold exactly: an integer beyond
    // 64 signed bits, a date beyond the clock's range.
    notKeptExactly,
    // The entry's own value is of a kind user defaults do not hold (a UID,
    // null). Inside an array or dictionary such a value is left out.
    unsupportedKind,
};

struct PreferencesEntry {
    // The key; for a key that is not text, its part before the first NUL or
    // bad byte, to name it in the log.
    std::string key;
    std::optional<PropertyValue> value;  // set exactly when damage is none
    EntryDamage damage = EntryDamage::none;
};

// The root dictionary's entries in the file's order (a key may repeat), or
// why the file is not read at all.
using PreferencesRead = std::variant<std::vector<PreferencesEntry>, PlistRefusal>;

}  // namespace kelvara::platform::sim
