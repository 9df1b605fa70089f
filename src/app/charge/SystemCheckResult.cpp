/*
 * Maps check statuses to and from their display text, and turns a result's items into the warning
 * banner text.
 */
#include "app/charge/SystemCheckResult.h"

namespace kelvara::app {

const char* rawText(SystemCheckStatus status) {
    switch (status) {
        case SystemCheckStatus::enabled: return "开启";
        case SystemCheckStatus::disabled: return "关闭";
        case SystemCheckStatus::uncertain: return "未知";
    }
    // This is reached only for a value outside the enum, which reads as uncertain.
    return "未知";
}

std::optional<SystemCheckStatus> systemCheckStatusFromText(const std::string& text) {
    for (auto status : {SystemCheckStatus::enabled, SystemCheckStatus::disabled, SystemCheckStatus::uncertain}) {
        if (text == rawText(status)) return status;
    }
    return std::nullopt;
}

bool SystemCheckResult::hasWarnings() const {
    for (const auto& item : items) {
        // Only enabled counts as a warning; uncertain does not.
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
    // A lone conflict that has its own summaryText uses it. Otherwise the titles are joined, so
    // two items A and B give 「A、B」 followed by the generic sentence.
    if (on.size() == 1 && on[0]->summaryText) return *on[0]->summaryText;
    std::string titles;
    for (const auto* item : on) titles += (titles.empty() ? "" : "、") + item->title;
    return "「" + titles + "」已开启，可能影响充电控制";
}

}  // namespace kelvara::app
