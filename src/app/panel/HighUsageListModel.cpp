/*
 * Builds the plain list model: a row for each of the first items up to the limit, the empty text
 * when there are none, and the sizes of the chosen variant.
 */
#include "app/panel/HighUsageListModel.h"

#include <algorithm>

#include "app/ui/StringTable.h"
#include "base/Format.h"

namespace kelvara::app {

HighUsageListModel::Sizes HighUsageListModel::sizesFor(bool compact) {
    return compact ? Sizes{4, 5, 10, 13} : Sizes{6, 7, 11, 15};
}

std::string HighUsageListModel::powerText(double watts) { return format("%.1f W", watts); }

HighUsageListModel HighUsageListModel::make(const std::vector<HighPowerApp>& items, int limit, bool compact,
                                            bool measuring) {
    HighUsageListModel m;
    m.sizes = sizesFor(compact);
    if (items.empty()) {
        m.emptyText = ui::localized(measuring ? "正在测量…" : "没有高功耗的应用程序");
        return m;
    }
    // With 5 items and a limit of 3, shown is 3. A limit of 0 or below gives no rows and, since
    // items exist, no empty text either.
    const std::size_t shown = std::min(items.size(), std::size_t(std::max(limit, 0)));
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& item = items[i];
        m.rows.push_back({item.id, item.name, powerText(item.watts), item.icon});
    }
    return m;
}

}  // namespace kelvara::app
