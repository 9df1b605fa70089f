/*
 * Keeps one table of each section's raw text and symbol name, which all three lookups read, and
 * builds the sidebar's grouping once.
 */
#include "app/shell/SidebarSection.h"

namespace kelvara::app {

namespace {

struct SectionInfo {
    SidebarSection section;
    const char* raw;
    const char* symbol;
};

// Rows must stay in the enum's declaration order, because info indexes by the enum's integer
// value. For example, schedule is 4 and so reads the fifth row.
constexpr std::array<SectionInfo, 9> kInfo{{
    {SidebarSection::dashboard, "仪表板", "square.grid.2x2"},
    {SidebarSection::chargeControl, "充电控制", "bolt.batteryblock"},
    {SidebarSection::sleepBehavior, "睡眠行为", "moon"},
    {SidebarSection::energyUsage, "能源使用", "leaf"},
    {SidebarSection::schedule, "定时设置", "calendar.badge.clock"},
    {SidebarSection::shortcuts, "捷径", "bolt.horizontal.circle"},
    {SidebarSection::flipDock, "翻盖", "laptopcomputer.and.arrow.down"},
    {SidebarSection::menuBar, "菜单栏", "menubar.rectangle"},
    {SidebarSection::other, "其他", "shippingbox"},
}};

// Precondition: section is one of the nine enumerators.
const SectionInfo& info(SidebarSection section) { return kInfo[static_cast<std::size_t>(section)]; }

}  // namespace

const char* rawValue(SidebarSection section) { return info(section).raw; }

const char* symbolName(SidebarSection section) { return info(section).symbol; }

// Linear scan that returns the first row whose raw text equals text byte for byte. No trimming or
// case folding is done.
std::optional<SidebarSection> sidebarSectionFromRawValue(std::string_view text) {
    for (const auto& entry : kInfo) {
        if (text == entry.raw) return entry.section;
    }
    return std::nullopt;
}

// Built on the first call and returned as the same vector after that. The "top" group has no
// title, so no header is drawn above the dashboard row.
const std::vector<SidebarGroup>& SidebarGroup::all() {
    static const std::vector<SidebarGroup> groups{
        {"top", std::nullopt, {SidebarSection::dashboard}},
        {"battery",
         "电池保养",
         {SidebarSection::chargeControl, SidebarSection::sleepBehavior, SidebarSection::energyUsage}},
        {"automation", "自动化", {SidebarSection::schedule, SidebarSection::shortcuts}},
        {"appearance", "外观", {SidebarSection::flipDock, SidebarSection::menuBar, SidebarSection::other}},
    };
    return groups;
}

}  // namespace kelvara::app
