/*
 * Checks how HighUsageListModel::make turns a list of high-power apps into rows or an empty-list
 * text, along with its power formatting and size table. Rows are cut to the limit. The empty text
 * appears only when there are no items, and a measuring text takes the place of the none text
 * while the last flag is true.
 */
#include "app/panel/HighUsageListModel.h"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using ListModel = HighUsageListModel;

// Builds count apps with path ids, names App0… and power falling from 10 by one per item, with no
// icon or other optional data.
std::vector<HighPowerApp> apps(int count) {
    std::vector<HighPowerApp> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({"/Applications/App" + std::to_string(i) + ".app", "App" + std::to_string(i), 10.0 - i,
                       std::nullopt, std::nullopt});
    }
    return out;
}

TEST(HighUsageListModelTest, FirstRowsUpToTheLimit) {
    const auto m = ListModel::make(apps(6), 3, true, false);
    ASSERT_EQ(m.rows.size(), 3u);
    EXPECT_EQ(m.rows[0].name, "App0");
    EXPECT_EQ(m.rows[2].id, "/Applications/App2.app");
    EXPECT_EQ(m.emptyText, std::nullopt);
    // A list shorter than the limit yields every item.
    EXPECT_EQ(ListModel::make(apps(2), 6, false, false).rows.size(), 2u);
    // Items while still measuring: the rows, not the measuring text.
    EXPECT_EQ(ListModel::make(apps(2), 3, true, true).rows.size(), 2u);
    EXPECT_EQ(ListModel::make(apps(2), 3, true, true).emptyText, std::nullopt);
    // Limit 0 or below: an empty stack, not the empty-list text.
    for (int limit : {0, -1}) {
        const auto none = ListModel::make(apps(2), limit, true, false);
        EXPECT_TRUE(none.rows.empty()) << limit;
        EXPECT_EQ(none.emptyText, std::nullopt) << limit;
    }
}

TEST(HighUsageListModelTest, EmptyTexts) {
    EXPECT_EQ(ListModel::make({}, 3, true, true).emptyText, "正在测量…");
    EXPECT_EQ(ListModel::make({}, 3, true, false).emptyText, "没有高功耗的应用程序");
    EXPECT_EQ(ListModel::make({}, 0, false, false).emptyText, "没有高功耗的应用程序");
}

TEST(HighUsageListModelTest, PowerAndNamesAsWritten) {
    struct Case {
        double watts;
        const char* text;
    };
    // Power is rounded to one decimal place: 0.04 gives 0.0 and 12.345 gives 12.3.
    for (const Case c : {Case{0.04, "0.0 W"}, Case{12.345, "12.3 W"}, Case{6, "6.0 W"}}) {
        EXPECT_EQ(ListModel::powerText(c.watts), c.text);
    }
    auto items = apps(1);
    // The name holds markup and format specifiers and must come back untouched in the row, along
    // with the icon.
    items[0].name = "<img src=x> <a href=y>%@ %s</a>";
    items[0].icon = platform::FileIcon{"/tmp/icon.png", 32, 32};
    const auto m = ListModel::make(items, 3, true, false);
    EXPECT_EQ(m.rows[0].name, "<img src=x> <a href=y>%@ %s</a>");
    EXPECT_EQ(m.rows[0].icon, items[0].icon);
}

TEST(HighUsageListModelTest, SizesByVariant) {
    EXPECT_EQ(ListModel::sizesFor(true), (ListModel::Sizes{4, 5, 10, 13}));
    EXPECT_EQ(ListModel::sizesFor(false), (ListModel::Sizes{6, 7, 11, 15}));
}

}  // namespace
}  // namespace kelvara::app
