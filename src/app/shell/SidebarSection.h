#pragma once
// The settings window's pages, in sidebar order, and the sidebar's groups.
// A page's raw text is its identity and its label at once.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::app {

enum class SidebarSection {
    dashboard,
    chargeControl,
    sleepBehavior,
    energyUsage,
    schedule,
    shortcuts,
    flipDock,
    menuBar,
    other,
};

inline constexpr std::array<SidebarSection, 9> kAllSidebarSections{
    SidebarSection::dashboard, SidebarSection::chargeControl, SidebarSection::sleepBehavior,
    SidebarSection::energyUsage, SidebarSection::schedule,     SidebarSection::shortcuts,
    SidebarSection::flipDock,  SidebarSection::menuBar,       SidebarSection::other,
};

// The label shown in the sidebar, also the section's id.
const char* rawValue(SidebarSection section);
const char* symbolName(SidebarSection section);
// Exact match on the raw text only; anything else is no section.
std::optional<SidebarSection> sidebarSectionFromRawValue(std::string_view text);

struct SidebarGroup {
    std::string id;
    std::optional<std::string> title;
    std::vector<SidebarSection> sections;

    static const std::vector<SidebarGroup>& all();
};

}  // namespace kelvara::app
