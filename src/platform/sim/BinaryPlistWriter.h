#pragma once
// Writes a dictionary as a binary property list ("bplist00"), the form
// of a user-defaults file. Equal leaves (keys, strings, numbers, data,
// dates) are written once and shared, as the system's writer does;
// containers never are. Linear in the value's size: libplist, building its
// tree, grows a large array's index a few entries at a time, which an
// allocator that cannot grow in place turns into the square of its length.
#include <string>

#include "platform/PropertyValue.h"

namespace kelvara::platform::sim {

class BinaryPlistWriter {
public:
    // Every string and key must be plist text (UTF-8 without a NUL).
    static std::string write(const PropertyDict& root);
};

}  // namespace kelvara::platform::sim
