#pragma once
// Reads a user-defaults file in the binary form ("bplist00") without
// libplist, whose getters change what they hand out (dates in 32-bit
// seconds, text cut at a NUL, unsigned integers as signed, 128-bit integers
// as 0). Every value comes over exactly, or its entry is dropped by name
// with the reason.
#include <string_view>

#include "base/PlistLimits.h"
#include "platform/sim/PreferencesEntry.h"

namespace kelvara::platform::sim {

class BinaryPlistReader {
public:
    // The root dictionary's entries, in the file's order. The caller has
    // checked the bytes against limits; still, any bytes are read safely, in
    // time linear in the tree they unfold into, and a container deeper than
    // limits.maxDepth refuses the file. An object referenced from several
    // places is read once and copied into each.
    static PreferencesRead read(std::string_view bytes, const PlistLimits& limits);
};

}  // namespace kelvara::platform::sim
