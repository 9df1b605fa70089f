#pragma once
// Holds every long-lived service of the application for the life of the
// process, created in the start-up order the rest of the program relies on,
// and hands charging back at quit.
#include <memory>

#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"
#include "app/model/AppleBatteryGaugingMonitor.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "base/Executor.h"
#include "platform/ApplicationEvents.h"
#include "platform/CodeSigning.h"
#include "platform/Platform.h"

namespace kelvara::app {

class AppDelegate {
public:
    // platform, codeSigning and applicationEvents must outlive the delegate.
    AppDelegate(Executor& main, platform::Platform& platform, platform::CodeSigning& codeSigning,
                platform::ApplicationEvents* applicationEvents);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    // Hands charging back to the system; returns once the helper has answered
    // or the bound has passed, so the process may exit afterwards.
    void applicationWillTerminate();

    SettingsManager& settings() { return *settings_; }
    BatteryService& batteryService() { return *batteryService_; }
    ChargeService& chargeService() { return *chargeService_; }
    XPCClient& xpcClient() { return *xpcClient_; }

private:
    Executor& main_;
    platform::Platform& platform_;
    platform::CodeSigning& codeSigning_;
    platform::ApplicationEvents* applicationEvents_;
    std::shared_ptr<SettingsManager> settings_;
    std::shared_ptr<BatteryService> batteryService_;
    std::shared_ptr<XPCClient> xpcClient_;
    std::unique_ptr<AppleBatteryGaugingMonitor> gauging_;
    std::unique_ptr<ChargeService> chargeService_;
};

}  // namespace kelvara::app
