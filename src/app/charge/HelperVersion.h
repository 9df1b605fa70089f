#pragma once
// Helper versions are compared as the system's string library does with its
// numeric option: runs of digits by their value, everything else character
// by character, so "0.1.9" comes before "0.1.27".
#include <string_view>

namespace kelvara::app {

// Negative, zero or positive as a is ordered before, with or after b.
int compareNumeric(std::string_view a, std::string_view b);

// A feature needing minimum is offered when version is not ordered before
// it (the helper's "unknown" passes).
inline bool helperVersionAtLeast(std::string_view version, std::string_view minimum) {
    return compareNumeric(version, minimum) >= 0;
}

}  // namespace kelvara::app
