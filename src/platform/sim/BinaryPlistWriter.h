#pragma once
// Writes a dictionary as a binary property list ("bplist00"), the form
// of a user-defaults file. Equal leaves (keys, strings, numbers, data,
// dates) are written once and shared, as the system's writer does;
// containers never are. Linear in the value's size: libplist, building its
// tree, grows a large array's index a few entries at a time, which an
// allocator that cannot grow in place turns into the square of its length.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/PropertyValue.h"

namespace kelvara::platform::sim {

class BinaryPlistWriter {
public:
    // Every string and key must be plist text (UTF-8 without a NUL).
    static std::string write(const PropertyDict& root);

    // What one entry of the root adds to the written file, as its reader
    // measures it: `weight` unfolded (a leaf shared by many references
    // counts at each, its text or bytes included), and `bytes` taken only
    // by this entry (leaves it shares with another entry left out). Leaving
    // out a set of entries takes the weight down by exactly the sum of
    // theirs and the file's size by at least the sum of theirs.
    struct EntryCost {
        std::string key;
        std::size_t weight = 0;
        std::size_t bytes = 0;
    };
    struct Costs {
        std::vector<EntryCost> entries;  // in the root's order
        std::size_t weight = 0;          // the whole root's
        std::size_t bytes = 0;           // the written file's size
    };
    static Costs costs(const PropertyDict& root);
};

}  // namespace kelvara::platform::sim
