#include "app/charge/ClamshellHandBack.h"

#include "app/charge/XPCClient.h"
#include "base/Log.h"

namespace kelvara::app {

std::shared_ptr<ChargeHandBack> giveBackClamshellSleep(Executor& main, std::shared_ptr<XPCClient> xpcClient) {
    auto handBack = std::make_shared<ChargeHandBack>(main, std::vector{HandBackPart::lidSleep});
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
