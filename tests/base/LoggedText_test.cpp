/*
 * Checks that loggedText keeps text up to a byte limit, 256 by default, cuts only on a character
 * boundary, and appends the full byte count.
 */
#include <gtest/gtest.h>

#include "base/LoggedText.h"

using namespace kelvara;

TEST(LoggedText, CutsAfterTheLimitOnACharacterBoundaryAndSaysSo) {
    const std::string han = "电";  // three bytes
    struct Case {
        std::string text;
        std::string expected;
    };
    // With 255 ASCII bytes, the first three-byte character ends at byte 258, past 256, yet it is
    // kept. The cut falls after the character that crosses the limit, and the total is 255 + 6 =
    // 261.
    const Case cases[] = {
        {"", ""},
        {std::string(256, 'a'), std::string(256, 'a')},
        {std::string(257, 'a'), std::string(256, 'a') + "…[cut, 257 bytes]"},
        {std::string(100 * 1024, 'a'), std::string(256, 'a') + "…[cut, 102400 bytes]"},
        {std::string(255, 'a') + han + han, std::string(255, 'a') + han + "…[cut, 261 bytes]"},
        // Malformed: continuation bytes alone count as one character per four.
        {std::string(2000, '\x80'), std::string(1024, '\x80') + "…[cut, 2000 bytes]"},
    };
    for (const auto& c : cases) EXPECT_EQ(loggedText(c.text), c.expected) << c.text.size();
    // The second argument sets the limit: 3 keeps abc out of 6 bytes.
    EXPECT_EQ(loggedText("abcdef", 3), "abc…[cut, 6 bytes]");
}
