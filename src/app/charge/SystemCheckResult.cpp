#include "app/charge/SystemCheckResult.h"

namespace kelvara::app {

std::optional<SystemCheckStatus> systemCheckStatusFromText(const std::string& text) {
    return fromRawText<SystemCheckStatus>(text);
}

bool SystemCheckResult::hasWarnings() const {
    for (const auto& item : items) {
        if (item.status == SystemCheckStatus::enabled) return true;
    }
    return false;
}

std::string SystemCheckResult::warningSummary() const {
    std::vector<const SystemCheckItem*> on;
    for (const auto& item : items) {
        if (item.status == SystemCheckStatus::enabled) on.push_back(&item);
    }
    if (on.empty()) return "";
    if (on.size() == 1 && on[0]->summaryText) return *on[0]->summaryText;
    std::string titles;
    for (const auto* item : on) titles += (titles.empty() ? "" : "、") + item->title;
    return "「" + titles + "」已开启，可能影响充电控制";
}

}  // namespace kelvara::app
