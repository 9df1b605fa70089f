#include "base/PlistText.h"

#include <cstdint>
#include <cstdlib>

#include "base/Utf8.h"

namespace kelvara {

namespace {

// libplist 2.2 hands out a key only through plist_get_key_val, which asserts
// that the key holds no NUL, and has no getter by length for keys. A key
// node keeps its bytes and their count as a string node does; these mirror
// its records (libcnary's node_t, libplist's plist_data_s) as far as read
// here, and CMake holds the build to that version of the library.
struct DataRecord {
    const char* bytes;
    std::uint64_t length;
    plist_type type;
};
struct NodeRecord {
    void* next;
    void* prev;
    unsigned int count;
    unsigned int isRoot;
    const DataRecord* data;
};

std::optional<std::string_view> rawText(plist_t node) {
    if (!node) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_string_ptr(node, &length);
            if (!bytes) return std::nullopt;
            return std::string_view(bytes, length);
        }
        case PLIST_KEY: {
            const DataRecord* data = static_cast<const NodeRecord*>(node)->data;
            if (!data || data->type != PLIST_KEY || !data->bytes) return std::nullopt;
            return std::string_view(data->bytes, data->length);
        }
        default: return std::nullopt;
    }
}

std::optional<std::string> checked(plist_t node, plist_type kind) {
    if (!node || plist_get_node_type(node) != kind) return std::nullopt;
    auto text = rawText(node);
    if (!text || !isPlistText(*text)) return std::nullopt;
    return std::string(*text);
}

}  // namespace

bool isPlistText(std::string_view text) {
    return text.find('\0') == std::string_view::npos && isValidUtf8(text);
}

std::optional<std::string> plistString(plist_t node) { return checked(node, PLIST_STRING); }

std::optional<std::string> plistKey(plist_t keyNode) { return checked(keyNode, PLIST_KEY); }

std::string_view validTextPrefix(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    return text.substr(0, validUtf8Prefix(text));
}

std::string plistTextPrefix(plist_t node) { return std::string(validTextPrefix(rawText(node).value_or(""))); }

std::vector<PlistEntry> plistEntries(plist_t dict) {
    std::vector<PlistEntry> entries;
    if (!dict || plist_get_node_type(dict) != PLIST_DICT) return entries;
    entries.reserve(plist_dict_get_size(dict));
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    for (;;) {
        plist_t value = nullptr;
        plist_dict_next_item(dict, it, nullptr, &value);
        if (!value) break;
        entries.push_back({plist_dict_item_get_key(value), value});
    }
    std::free(it);
    return entries;
}

std::vector<plist_t> plistItems(plist_t array) {
    std::vector<plist_t> items;
    if (!array || plist_get_node_type(array) != PLIST_ARRAY) return items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, it, &item);
        if (!item) break;
        items.push_back(item);
    }
    std::free(it);
    return items;
}

}  // namespace kelvara
