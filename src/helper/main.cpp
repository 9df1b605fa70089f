// KelvaraHelper: the privileged daemon. launchd starts it on the first
// connection to its service and hands it the listening socket; it serves
// the application until it is removed or stopped.
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/Log.h"
#include "base/RunLoopExecutor.h"
#include "helper/DischargeOwnerWatch.h"
#include "helper/HelperDelegate.h"
#include "helper/HelperService.h"
#include "helper/PowerBehaviorController.h"
#include "platform/DarwinNotifications.h"
#include "platform/LaunchActivation.h"
#include "platform/sim/InProcessDarwinNotifications.h"
#include "platform/sim/RemotePlatform.h"
#include "platform/sim/RemotePowerAssertions.h"
#include "platform/sim/RemotePowerUI.h"
#include "platform/sim/RemoteSystemPower.h"
#include "platform/sim/SimCodeSigning.h"
#include "platform/xpc/XPCListener.h"
#include "shared/HelperIdentity.h"
#include "shared/NativeChargeLimitController.h"

using namespace kelvara;

int main() {
    // Descriptors 0-2 stay taken, so no socket ever lands on them.
    int spare;
    while ((spare = ::open("/dev/null", O_RDWR)) >= 0 && spare <= 2) {
    }
    if (spare > 2) ::close(spare);
    std::signal(SIGPIPE, SIG_IGN);

    // Made first: it claims the privileged channel launchd handed down.
    platform::sim::RemotePlatform platform;
    platform::Platform::setCurrent(&platform);
    platform::DarwinNotifications::setDefaultCenter(std::make_shared<platform::sim::InProcessDarwinNotifications>());
    RunLoopExecutor mainLoop;

    // Sleep and wake messages and the evaluation timer run on the main loop;
    // these live as long as the controller, which is never destroyed.
    auto* systemPower = new platform::sim::RemoteSystemPower(platform.link().shared_from_this());
    auto* assertions = new platform::sim::RemotePowerAssertions(platform.link().shared_from_this());
    helper::PowerBehaviorController::setSharedPowerServices({mainLoop, *systemPower, *assertions});
    helper::PowerBehaviorController::shared();

    // Installed before the first connection builds the service over it. The
    // service is never destroyed, so neither is what its controller uses.
    auto* powerUI = new platform::sim::RemotePowerUI(platform.link().shared_from_this());
    shared::NativeChargeLimitController::setShared(
        std::make_shared<shared::NativeChargeLimitController>(*powerUI, platform.systemInfo()));

    platform::sim::SimCodeSigning codeSigning;
    helper::DischargeOwnerWatch dischargeWatch(mainLoop,
                                               [] { helper::HelperService::shared().endAbandonedDischarge(); });
    helper::HelperDelegate delegate(mainLoop, &dischargeWatch);
    std::string error;
    std::unique_ptr<platform::XPCListener> listener;
    if (auto fd = platform::LaunchActivation::claimListeningSocket(shared::kHelperIdentifier)) {
        listener = platform::XPCListener::fromDescriptor(*fd, codeSigning, mainLoop, &error);
    } else {
        // Started by hand: the service's socket is ours to make.
        listener = platform::XPCListener::forService(shared::kHelperIdentifier, codeSigning, mainLoop, &error);
    }
    if (!listener) {
        Log::writef("KelvaraHelper", "无法监听 XPC 服务 %s：%s", shared::kHelperIdentifier, error.c_str());
        return 1;
    }
    listener->setDelegate(&delegate);
    listener->resume();
    Log::writef("KelvaraHelper", "守护进程已启动，XPC 服务 %s 就绪", shared::kHelperIdentifier);
    mainLoop.run();
    return 0;
}
