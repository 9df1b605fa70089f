/*
 * Checks the plist text helpers. isPlistText accepts only well-formed UTF-8 that holds no NUL
 * byte, and validTextPrefix returns the longest leading part that passes. plistKey, plistString
 * and plistTextPrefix read dictionary keys and string nodes by their full length. Every table row
 * is named with SCOPED_TRACE, so a failing row identifies itself. The second test parses both XML
 * and binary files, so a NUL can arrive as a raw byte in XML or as U+0000 in a binary key or
 * string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/PlistText.h"
#include "base/Utf8.h"
#include "support/PlistBytes.h"

using namespace kelvara;
using namespace std::string_literals;
using kelvara::test_support::binaryPlistWithNulsForEAcute;
using kelvara::test_support::xmlPlist;

namespace {

TEST(PlistText, IsWellFormedUtf8WithoutANul) {
    struct Case {
        std::string text;
        bool isText;
        std::string validPrefix;
    };
    // Each validPrefix stops just before the first byte that breaks the rule. For "da\0rk"s the
    // NUL at index 2 leaves "da". The s suffix keeps the NUL in the std::string, where a plain
    // literal would end at it.
    const Case cases[] = {
        {"", true, ""},
        {"dark", true, "dark"},
        {"充电 é \xF0\x9F\x94\x8B \xEF\xBF\xBF", true, "充电 é \xF0\x9F\x94\x8B \xEF\xBF\xBF"},
        {"da\0rk"s, false, "da"},
        {"\xFF", false, ""},
        {"magsafeIndic\x9F\x90" "eChargeLimit", false, "magsafeIndic"},
        {"a\xC0\x80" "b", false, "a"},      // an overlong NUL
        {"a\xE0\x80\x80", false, "a"},     // overlong
        {"a\xED\xA0\x80", false, "a"},     // a surrogate
        {"a\xF4\x90\x80\x80", false, "a"}, // above U+10FFFF
        {"a\xE2\x82", false, "a"},          // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(isPlistText(c.text), c.isText);
        EXPECT_EQ(validTextPrefix(c.text), c.validPrefix);
    }
    // UTF-8 itself allows the NUL.
    EXPECT_TRUE(isValidUtf8("da\0rk"s));
}

TEST(PlistText, KeysAndStringsAreReadByLengthAndRefusedUnlessText) {
    // Builds a one-entry dictionary and serializes it with the support helper. The cases below
    // show an é in the key or value coming back as U+0000 after parsing, which is why their
    // prefixes end just before it.
    auto binary = [](const char* key, const char* value) {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, key, plist_new_string(value));
        return binaryPlistWithNulsForEAcute(dict);
    };
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::string> key;
        // What plistTextPrefix yields even when plistKey refuses the key, e.g. "magsafeIndic" for
        // the key broken at byte 0x9F.
        std::string keyPrefix;
        // std::nullopt means the string node was refused as text, not that it was empty.
        std::optional<std::string> value;
        std::string valuePrefix;
    };
    const Case cases[] = {
        {"xml text", xmlPlist("<key>\xC3\xA9t\xC3\xA9</key><string>dark \xF0\x9F\x94\x8B</string>"), "\xC3\xA9t\xC3\xA9",
         "\xC3\xA9t\xC3\xA9", "dark \xF0\x9F\x94\x8B", "dark \xF0\x9F\x94\x8B"},
        {"xml string with a NUL", xmlPlist("<key>appearance</key><string>da\0rk</string>"s), "appearance",
         "appearance", std::nullopt, "da"},
        {"binary UTF-16 key with U+0000", binary("a\xC3\xA9" "b", "x"), std::nullopt, "a", "x", "x"},
        {"binary UTF-16 string with U+0000", binary("k", "da\xC3\xA9rk"), "k", "k", std::nullopt, "da"},
        {"xml key not UTF-8", xmlPlist("<key>magsafeIndic\x9F\x90" "eChargeLimit</key><true/>"), std::nullopt,
         "magsafeIndic", std::nullopt, ""},
        {"xml string not UTF-8", xmlPlist("<key>k</key><string>\xFF</string>"), "k", "k", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plist_t root = nullptr;
        plist_from_memory(c.file.data(), static_cast<uint32_t>(c.file.size()), &root);
        // ASSERT ends the whole test, not just this row, when parsing gives no root.
        ASSERT_TRUE(root);
        const auto entries = plistEntries(root);
        ASSERT_EQ(entries.size(), 1u);
        const auto [key, value] = entries.front();
        EXPECT_EQ(plistKey(key), c.key);
        EXPECT_EQ(plistTextPrefix(key), c.keyPrefix);
        EXPECT_EQ(plistString(value), c.value);
        // Only string values get a text prefix. The <true/> value in the non-UTF-8 key row is
        // skipped, so its empty valuePrefix is never checked.
        if (plist_get_node_type(value) == PLIST_STRING) {
            EXPECT_EQ(plistTextPrefix(value), c.valuePrefix);
        }
        // Each reads only its own kind of node.
        EXPECT_EQ(plistString(key), std::nullopt);
        EXPECT_EQ(plistKey(value), std::nullopt);
        plist_free(root);
    }
    // A null node yields no entries and no string rather than failing.
    EXPECT_TRUE(plistEntries(nullptr).empty());
    EXPECT_EQ(plistString(nullptr), std::nullopt);
}

}  // namespace
