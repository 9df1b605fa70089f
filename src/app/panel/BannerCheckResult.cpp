/*
 * Derives the panel's view of a conflict-check result: whether any item is on, a summary of the
 * enabled titles, and a copy without the native limit.
 */
#include "app/panel/BannerCheckResult.h"

namespace kelvara::app {

bool BannerCheckResult::hasWarnings() const {
    for (const auto& item : items) {
        if (item.enabled) return true;
    }
    return false;
}

std::string BannerCheckResult::warningSummary() const {
    std::string titles;
    for (const auto& item : items) {
        if (!item.enabled) continue;
        // The separator goes only between titles, so items A on, B off, C on give A、C inside the
        // quotes.
        if (!titles.empty()) titles += "、";
        titles += item.title;
    }
    return "「" + titles + "」已开启，可能影响充电控制";
}

BannerCheckResult BannerCheckResult::filtered(bool nativeControlReady) const {
    if (!nativeControlReady) return *this;
    BannerCheckResult out;
    for (const auto& item : items) {
        if (item.title != kNativeLimitTitle) out.items.push_back(item);
    }
    return out;
}

}  // namespace kelvara::app
