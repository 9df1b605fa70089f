#pragma once
// What the conflict check found: one item per check, and the banner text
// built from the items that are on.
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"

namespace kelvara::app {

enum class SystemCheckStatus { enabled, disabled, uncertain };

// "开启", "关闭", "未知".
const char* rawText(SystemCheckStatus status);
std::optional<SystemCheckStatus> systemCheckStatusFromText(const std::string& text);

struct SystemCheckItem {
    std::string title;
    std::string description;
    SystemCheckStatus status = SystemCheckStatus::uncertain;
    std::string impactDescription;
    // Replaces the generic banner text when this is the only conflict.
    std::optional<std::string> summaryText;
    bool operator==(const SystemCheckItem&) const = default;
};

struct SystemCheckResult {
    std::vector<SystemCheckItem> items;
    WallTime checkTime{};
    bool operator==(const SystemCheckResult&) const = default;

    bool hasWarnings() const;
    std::string warningSummary() const;
};

}  // namespace kelvara::app
