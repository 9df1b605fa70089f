/*
 * Logs which hand-back parts the helper left unanswered at quit. When discharge or charging is
 * among them, it also posts a notice and blocks until the notice is posted or
 * kUnfinishedHandBackNoticeBound has passed.
 */
#include "app/charge/UnfinishedHandBack.h"

#include <algorithm>
#include <future>
#include <memory>
#include <string>

#include "app/charge/NotificationService.h"
#include "base/Log.h"

namespace kelvara::app {

namespace {

const char* nameOf(HandBackPart part) {
    switch (part) {
        case HandBackPart::discharge: return "结束放电";
        case HandBackPart::charging: return "恢复充电";
        case HandBackPart::lidSleep: return "恢复合盖睡眠";
    }
    return "";
}

}  // namespace

void reportUnfinishedHandBack(const std::vector<HandBackPart>& parts) {
    if (parts.empty()) return;
    std::string names;
    for (auto part : parts) names += (names.empty() ? "" : "、") + std::string(nameOf(part));
    Log::write("ChargeService", "退出时交还未完成：" + names + "（Helper 未应答）");
    auto has = [&parts](HandBackPart part) { return std::ranges::find(parts, part) != parts.end(); };
    // Lid sleep alone gets only the log line; the notice is for parts that can leave charging
    // held.
    if (!has(HandBackPart::discharge) && !has(HandBackPart::charging)) return;
    auto posted = std::make_shared<std::promise<void>>();
    auto future = posted->get_future();
    // The completion fulfils the promise, so the wait below ends as soon as the notice is posted.
    NotificationService::shared().handBackUnfinished(has(HandBackPart::lidSleep), [posted] { posted->set_value(); });
    // Waits at most three seconds, and the outcome of the wait is ignored.
    future.wait_for(kUnfinishedHandBackNoticeBound);
}

}  // namespace kelvara::app
