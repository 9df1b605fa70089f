#include "app/entry/AppDelegate.h"

#include "app/charge/XPCHelperConnector.h"
#include "platform/DarwinNotifications.h"
#include "shared/HelperIdentity.h"

namespace kelvara::app {

namespace {
// How long quitting waits for the helper's last replies.
constexpr double kHandBackBound = 1.0;
}  // namespace

AppDelegate::AppDelegate(Executor& main, platform::Platform& platform, platform::CodeSigning& codeSigning,
                         platform::ApplicationEvents* applicationEvents)
    : main_(main), platform_(platform), codeSigning_(codeSigning), applicationEvents_(applicationEvents) {}

void AppDelegate::applicationDidFinishLaunching() {
    settings_ = std::make_shared<SettingsManager>();
    SettingsManager::setAppInstance(settings_);

    batteryService_ = std::make_shared<BatteryService>(main_, platform_, applicationEvents_, settings_);

    XPCClientDependencies link;
    link.connector = std::make_shared<XPCHelperConnector>(
        main_, codeSigning_, helperPeerRequirement(shared::kHelperIdentifier, shared::kTeamIdentifier));
    link.applicationEvents = applicationEvents_;
    link.helperBundleId = shared::kHelperIdentifier;
    xpcClient_ = std::make_shared<XPCClient>(main_, std::move(link));
    XPCClient::setShared(xpcClient_);

    gauging_ = std::make_unique<AppleBatteryGaugingMonitor>(main_, platform::DarwinNotifications::defaultCenter());

    ChargeServiceHooks hooks;
    hooks.systemInfo = &platform_.systemInfo();
    hooks.gauging = gauging_.get();
    // The engine connects to the helper as its last initialisation step.
    chargeService_ = std::make_unique<ChargeService>(main_, batteryService_, xpcClient_, std::move(hooks));

    batteryService_->start();
    gauging_->start();
}

void AppDelegate::applicationWillTerminate() {
    if (!chargeService_) return;
    if (settings_->stopChargingOnAppQuit()) chargeService_->enableCharging();
    batteryService_->stop();
    auto handBack = chargeService_->cleanup();
    handBack->waitFor(seconds(kHandBackBound));
}

}  // namespace kelvara::app
