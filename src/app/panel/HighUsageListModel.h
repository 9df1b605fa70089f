#pragma once
// The rules of the high-usage list: the first rows up to a limit, the two
// empty texts, and the sizes of the compact and regular variants. The list
// only presents what it is given; it never sorts or filters.
#include <optional>
#include <string>
#include <vector>

#include "app/energy/HighPowerApp.h"

namespace kelvara::app {

struct HighUsageListModel {
    struct Sizes {
        double rowSpacing = 0;
        double innerSpacing = 0;
        double fontSize = 0;  // every text and the fallback symbol
        double iconSize = 0;  // the square of the icon or the symbol
        bool operator==(const Sizes&) const = default;
    };
    static constexpr double kMinimumGap = 6;  // before the power column
    static constexpr const char* kFallbackSymbol = "gearshape";

    struct Row {
        std::string id;
        std::string name;   // as written, never localised
        std::string power;  // "%.1f W"
        std::optional<platform::FileIcon> icon;
        bool operator==(const Row&) const = default;
    };

    Sizes sizes;
    std::vector<Row> rows;
    std::optional<std::string> emptyText;  // only when there are no items at all
    bool operator==(const HighUsageListModel&) const = default;

    static Sizes sizesFor(bool compact);
    // A negative limit shows no rows.
    static HighUsageListModel make(const std::vector<HighPowerApp>& items, int limit, bool compact, bool measuring);
    static std::string powerText(double watts);
};

}  // namespace kelvara::app
