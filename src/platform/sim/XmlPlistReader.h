#pragma once
// Preferences written as an XML property list, by Apple's tools, Python's
// plistlib or by hand. libplist's XML reader makes a value of whatever it
// meets ("090" is octal, "abc" is 0, a date with an offset loses it); this
// one hands each value over exactly as the format defines it, or drops its
// entry by name.
#include <string_view>

#include "base/PlistLimits.h"
#include "platform/sim/PreferencesEntry.h"

namespace kelvara::platform::sim {

class XmlPlistReader {
public:
    // The root dictionary's entries in the file's order; malformed for XML
    // that is not well formed or a root that is no dictionary, tooDeep for
    // containers nested beyond limits.maxDepth (or other elements nested far
    // below them). Linear in the size of any input, without recursion; the
    // caller checks the size against limits first.
    static PreferencesRead read(std::string_view bytes, const PlistLimits& limits);
};

}  // namespace kelvara::platform::sim
