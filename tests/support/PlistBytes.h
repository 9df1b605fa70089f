#pragma once
// Property-list files as another program might write them, for the tests of
// the readers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <plist/plist.h>

namespace kelvara::test_support {

// An XML property list whose root dictionary holds body; raw bytes stay as
// they are.
inline std::string xmlPlist(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + std::string(body) +
           "</dict></plist>\n";
}

// The binary form of root, which it frees.
inline std::string binaryPlist(plist_t root) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    return out;
}

// The binary form of root (which it frees), with every "é" of its keys and
// strings turned into U+0000: libplist writes text that is not ASCII as
// UTF-16, where "é" is the unit 00 E9.
inline std::string binaryPlistWithNulsForEAcute(plist_t root) {
    std::string out = binaryPlist(root);
    for (auto at = out.find(std::string_view("\0\xE9", 2)); at != std::string::npos;
         at = out.find(std::string_view("\0\xE9", 2), at)) {
        out[at + 1] = '\0';
    }
    return out;
}

// A binary property list written by hand: objects (each its marker and body,
// references two bytes wide) laid out in order, then the offset table (four
// bytes an entry) and the trailer naming the root.
inline std::string binaryPlistOf(const std::vector<std::string>& objects, std::uint64_t root = 0) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    const std::uint64_t table = out.size();
    auto bigEndian = [&out](std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    for (auto offset : offsets) bigEndian(offset, 4);
    out += std::string(6, '\0');
    out += '\x04';
    out += '\x02';
    bigEndian(objects.size(), 8);
    bigEndian(root, 8);
    bigEndian(table, 8);
    return out;
}

// A reference to object `index`, as binaryPlistOf writes them.
inline std::string plistRef(std::uint64_t index) {
    return {static_cast<char>(index >> 8 & 0xFF), static_cast<char>(index & 0xFF)};
}

// A dictionary whose entry `key` (ASCII, under 256 bytes) holds `depth`
// arrays, each inside the one before: some seven bytes a level.
inline std::string nestedBinaryPlist(int depth, std::string_view key = "chargeLimit") {
    std::vector<std::string> objects;
    objects.push_back("\xD1" + plistRef(1) + plistRef(2));
    const std::string length = key.size() < 15 ? std::string(1, static_cast<char>(0x50 | key.size()))
                                               : std::string("\x5F\x10") + static_cast<char>(key.size());
    objects.push_back(length + std::string(key));
    for (int level = 0; level < depth; ++level) {
        objects.push_back(level + 1 < depth ? "\xA1" + plistRef(static_cast<std::uint64_t>(level) + 3) : "\xA0");
    }
    return binaryPlistOf(objects);
}

// The same nesting in XML.
inline std::string nestedXmlPlist(int depth, std::string_view key = "chargeLimit") {
    std::string body = "<key>" + std::string(key) + "</key>";
    for (int level = 0; level < depth; ++level) body += "<array>";
    for (int level = 0; level < depth; ++level) body += "</array>";
    return xmlPlist(body);
}

// chargeLimit, hasCompletedOnboarding and 1,900 entries of 70 "a" and an
// "é": as UTF-8 in XML the file is within the preferences' limits, but
// written as UTF-16 and weighed at each reference it is not.
inline std::string xmlGrowingWhenWritten() {
    std::string body = "<key>chargeLimit</key><integer>90</integer><key>hasCompletedOnboarding</key><true/>";
    for (int i = 0; i < 1900; ++i) {
        body += "<key>k" + std::to_string(10000 + i) + "</key><string>" + std::string(70, 'a') + "é</string>";
    }
    return xmlPlist(body);
}

// chargeLimit, hasCompletedOnboarding and 13,000 keys whose values are one
// string marked ASCII that holds UTF-8: within the preferences' limits.
inline std::string binaryAsciiHoldingUtf8() {
    constexpr int kKeys = 13000;
    std::string root = "\xDF\x11" + std::string{static_cast<char>((kKeys + 2) >> 8), static_cast<char>((kKeys + 2) & 0xFF)};
    std::vector<std::string> objects{""};
    for (int i = 0; i < kKeys; ++i) objects.push_back("\x56k" + std::to_string(10000 + i));
    objects.push_back("\x5B" "chargeLimit");
    objects.push_back("\x5F\x10\x16" "hasCompletedOnboarding");
    const auto shared = objects.size();
    objects.push_back("\x5C" "aaaaaaaaaa\xC3\xA9");
    objects.push_back("\x10\x5A");
    objects.push_back("\x09");
    for (std::size_t key = 1; key < shared; ++key) root += plistRef(key);
    for (int i = 0; i < kKeys; ++i) root += plistRef(shared);
    root += plistRef(shared + 1) + plistRef(shared + 2);
    objects[0] = root;
    return binaryPlistOf(objects);
}

}  // namespace kelvara::test_support
