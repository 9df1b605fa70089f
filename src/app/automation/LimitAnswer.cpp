/*
 * Builds the limit text from the value the engine holds, not the one asked, and adds the notice in
 * full-width brackets only when they differ. For example, asked 95 and held 90 gives the prefix,
 * then "90%", then the notice.
 */
#include "app/automation/LimitAnswer.h"

#include "app/charge/ChargeService.h"

namespace kelvara::app {

std::string limitAnswer(const ChargeService& engine, std::string_view prefix, std::int64_t asked) {
    const std::int64_t held = engine.chargeLimit();
    std::string answer = std::string(prefix) + std::to_string(held) + "%";
    const auto& notice = engine.nativeLimitNotice();
    if (held != asked && notice) answer += "（" + *notice + "）";
    return answer;
}

}  // namespace kelvara::app
