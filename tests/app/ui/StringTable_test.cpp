/*
 * Checks localized strings: a key with no entry comes back unchanged, and localizedFormat fills
 * printf-style and positional placeholders from a list of strings.
 */
#include <gtest/gtest.h>

#include "app/ui/StringTable.h"

namespace kelvara::ui {
namespace {

TEST(StringTableTest, AKeyWithoutAnEntryShowsAsWritten) { EXPECT_EQ(localized("电池保养"), "电池保养"); }

TEST(StringTableTest, PlaceholdersAreFilledOnceAndArgumentsNeverReadAsAFormat) {
    struct Case {
        const char* format;
        std::vector<std::string> arguments;
        const char* expected;
    };
    // Positional %2$@ picks arguments by number, %% gives one percent sign, and a percent sign
    // followed by an unknown letter is copied as it stands.
    const Case cases[] = {
        {"%@ 由 %d 制造", {"Anker", "10291"}, "Anker 由 10291 制造"},
        {"%2$@ · %1$@", {"a", "b"}, "b · a"},
        {"%lld%%", {"80"}, "80%"},
        {"%@", {"%1$@ %s %d"}, "%1$@ %s %d"},   // outside text stays as written
        {"%@ and %@", {"only"}, "only and "},   // a missing argument stays empty
        {"100% %x", {}, "100% %x"},             // not a placeholder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(localizedFormat(c.format, c.arguments), c.expected);
    }
}

}  // namespace
}  // namespace kelvara::ui
