/*
 * Tests the sidebar section enum: exact parsing of raw values, the four groups that order the
 * sections, and the page route each section maps to.
 */
#include <gtest/gtest.h>

#include "app/shell/SettingsPageRoute.h"
#include "app/shell/SidebarSection.h"

namespace kelvara::app {
namespace {

// Raw values are the display titles, not the enumerator names. Parsing neither trims spaces, folds
// case nor matches prefixes, so each listed text yields nullopt.
TEST(SidebarSectionTest, RawValuesParseExactlyAndNothingElse) {
    for (auto section : kAllSidebarSections) EXPECT_EQ(sidebarSectionFromRawValue(rawValue(section)), section);
    EXPECT_EQ(sidebarSectionFromRawValue("睡眠行为"), SidebarSection::sleepBehavior);
    for (const char* text : {"sleepBehavior", "睡眠行为 ", " 睡眠行为", "", "Dashboard", "仪表"}) {
        EXPECT_EQ(sidebarSectionFromRawValue(text), std::nullopt) << text;
    }
}

// Flattening the groups must give exactly kAllSidebarSections, which shows that every section sits
// in one group once, in declaration order. Only the first group has no title.
TEST(SidebarSectionTest, GroupsHoldEveryPageOnceInDeclarationOrder) {
    const auto& groups = SidebarGroup::all();
    ASSERT_EQ(groups.size(), 4u);
    std::vector<std::string> ids;
    std::vector<SidebarSection> flattened;
    for (const auto& g : groups) {
        ids.push_back(g.id);
        flattened.insert(flattened.end(), g.sections.begin(), g.sections.end());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"top", "battery", "automation", "appearance"}));
    EXPECT_EQ(groups[0].title, std::nullopt);
    EXPECT_EQ(groups[1].title, "电池保养");
    EXPECT_EQ(groups[2].title, "自动化");
    EXPECT_EQ(groups[3].title, "外观");
    EXPECT_EQ(flattened, std::vector<SidebarSection>(kAllSidebarSections.begin(), kAllSidebarSections.end()));
    EXPECT_STREQ(symbolName(SidebarSection::flipDock), "laptopcomputer.and.arrow.down");
}

// Each route is a page, an optional battery care focus and a flag. The flag is true only for the
// dashboard and the three battery care sections, and those three share the batteryCare page and
// differ only in focus.
TEST(SidebarSectionTest, RoutingGivesEachSectionItsPageFocusAndTimer) {
    using R = SettingsPageRoute;
    const std::pair<SidebarSection, R> table[] = {
        {SidebarSection::dashboard, R{SettingsPage::dashboard, std::nullopt, true}},
        {SidebarSection::chargeControl, R{SettingsPage::batteryCare, BatteryCareFocus::charge, true}},
        {SidebarSection::sleepBehavior, R{SettingsPage::batteryCare, BatteryCareFocus::sleep, true}},
        {SidebarSection::energyUsage, R{SettingsPage::batteryCare, BatteryCareFocus::energy, true}},
        {SidebarSection::schedule, R{SettingsPage::automation, std::nullopt, false}},
        {SidebarSection::shortcuts, R{SettingsPage::shortcuts, std::nullopt, false}},
        {SidebarSection::flipDock, R{SettingsPage::popoverSettings, std::nullopt, false}},
        {SidebarSection::menuBar, R{SettingsPage::menuBarSettings, std::nullopt, false}},
        {SidebarSection::other, R{SettingsPage::appearance, std::nullopt, false}},
    };
    // Streams the raw value so that a failure names the section.
    for (const auto& [section, route] : table) EXPECT_EQ(routeFor(section), route) << rawValue(section);
}

}  // namespace
}  // namespace kelvara::app
