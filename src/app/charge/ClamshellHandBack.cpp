#include "app/charge/ClamshellHandBack.h"

#include "app/charge/XPCClient.h"
#include "base/Log.h"

namespace kelvara::app {

std::shared_ptr<ChargeHandBack> giveBackClamshellSleep(Executor& main, std::shared_ptr<XPCClient> xpcClient) {
    // The helper is asked either way, but lid sleep is reported left off
    // only when this application may have switched it off.
    std::vector<HandBackPart> parts;
    if (xpcClient && xpcClient->mayHaveDisabledClamshellSleep()) parts.push_back(HandBackPart::lidSleep);
    auto handBack = std::make_shared<ChargeHandBack>(main, std::move(parts));
    if (!xpcClient) {
        handBack->finish();
        return handBack;
    }
    xpcClient->getClamshellSleepDisabled([handBack, xpcClient](std::optional<bool> disabledByUs) {
        handBack->schedule([handBack, xpcClient, disabledByUs] {
            if (disabledByUs != true) {
                handBack->finish();
                return;
            }
            xpcClient->setClamshellSleepDisabled(false, [handBack](bool success, std::string message) {
                Log::writef("XPCClient", "%s", (success ? message : "退出时恢复合盖睡眠失败：" + message).c_str());
                handBack->finish();
            });
        });
    });
    return handBack;
}

}  // namespace kelvara::app
