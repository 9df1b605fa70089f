#pragma once
// What the panel needs of a conflict check: the checked items, each with its
// title and whether the conflicting setting is on. The conflict-check
// service publishes it; the panel only filters and shows it.
#include <string>
#include <vector>

namespace kelvara::app {

struct BannerCheckItem {
    std::string title;
    bool enabled = false;  // the conflicting setting is on
    bool operator==(const BannerCheckItem&) const = default;
};

struct BannerCheckResult {
    std::vector<BannerCheckItem> items;

    // The system's own charge limit, as the check titles it.
    static constexpr const char* kNativeLimitTitle = "充电上限";

    bool hasWarnings() const;
    // 「A、B」已开启，可能影响充电控制
    std::string warningSummary() const;
    // Once this application controls the system's native limit, that limit
    // is its own and no conflict.
    BannerCheckResult filtered(bool nativeControlReady) const;
};

}  // namespace kelvara::app
