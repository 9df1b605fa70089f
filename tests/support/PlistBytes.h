#pragma once
// Property-list files as another program might write them, for the tests of
// the readers.
#include <cstdlib>
#include <string>
#include <string_view>

#include <plist/plist.h>

namespace kelvara::test_support {

// An XML property list whose root dictionary holds body; raw bytes stay as
// they are.
inline std::string xmlPlist(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + std::string(body) +
           "</dict></plist>\n";
}

// The binary form of root (which it frees), with every "é" of its keys and
// strings turned into U+0000: libplist writes text that is not ASCII as
// UTF-16, where "é" is the unit 00 E9.
inline std::string binaryPlistWithNulsForEAcute(plist_t root) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    for (auto at = out.find(std::string_view("\0\xE9", 2)); at != std::string::npos;
         at = out.find(std::string_view("\0\xE9", 2), at)) {
        out[at + 1] = '\0';
    }
    return out;
}

}  // namespace kelvara::test_support
