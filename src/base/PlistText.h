#pragma once
// Text in property lists we did not write. libplist takes strings and keys
// that hold a NUL or bytes that are not UTF-8: its getters then abort the
// process (a NUL) and its binary writer changes the text (bad bytes). Every
// reader gets plist text here, and every writer checks it here first.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plist/plist.h>

namespace kelvara {

// Whether text can be a plist string or key: well-formed UTF-8 without a NUL.
bool isPlistText(std::string_view text);

// The text of a string node, read by pointer and length; nullopt for another
// kind of node and for text that is not plist text.
std::optional<std::string> plistString(plist_t node);

// The same for a dictionary's key node.
std::optional<std::string> plistKey(plist_t keyNode);

// The part of text before its first NUL or bad byte, to name in a log what
// was refused.
std::string_view validTextPrefix(std::string_view text);

// The same for the text of a string or key node.
std::string plistTextPrefix(plist_t node);

// A dictionary's entries in order, read without libplist's key getter.
struct PlistEntry {
    plist_t key;
    plist_t value;
};
std::vector<PlistEntry> plistEntries(plist_t dict);

// An array's items in order. libplist reaches an item by index by walking
// the array from its start, so a loop over indices takes the square of the
// array's length.
std::vector<plist_t> plistItems(plist_t array);

}  // namespace kelvara
