#pragma once
// The dashboard's three figures tables (battery, health, adapter) and the power-flow card's
// chips, from one battery snapshot. Shown as written; a missing figure reads "—".
#include <optional>
#include <string>
#include <vector>

#include "app/model/PowerDisplayState.h"
#include "app/ui/Color.h"

namespace kelvara::app {

struct SpecTableRow {
    std::string label;
    std::string value;
    bool operator==(const SpecTableRow&) const = default;
};

struct SpecTableContent {
    std::string title;
    std::string icon;
    std::vector<SpecTableRow> rows;
    std::optional<std::string> note;  // shown only without rows
};

struct DashboardSpecTables {
    static std::vector<SpecTableRow> batterySpecRows(const BatteryStatus& status);
    static std::vector<SpecTableRow> batteryHealthRows(const BatteryStatus& status);
    static std::vector<SpecTableRow> adapterSpecRows(const BatteryStatus& status);
    // The three tables in the page's order.
    static std::vector<SpecTableContent> tables(const BatteryStatus& status);
};

struct DashboardChip {
    std::string icon;
    ui::Color color;
    bool systemOrange = false;  // the display chip's colour is the system's orange
    std::string title;
    std::string value;
    bool operator==(const DashboardChip&) const = default;
};

// The power-flow card's chips in order; the display chip only when the flow has a display figure.
std::vector<DashboardChip> dashboardPowerChips(const PowerDisplayState& display);

}  // namespace kelvara::app
