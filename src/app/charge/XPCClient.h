#pragma once
// The application's one client of the helper's service: opens and verifies
// the connection, publishes whether the helper answers, reconnects with
// back-off after a failure, checks the link again after a failed call,
// retries when the application becomes active, and falls back on an
// automatic install when the helper turns out to be missing. It also
// carries the typed calls to the helper and the two in-process requests for
// the system's native charge limit.
//
// Main thread only. Every call completes exactly once: at once with the
// not-connected answer when there is no connection, otherwise with the
// helper's reply (or the method's failure values when the link fails) on
// the connection's own queue. Callbacks of a connection that is no longer
// the current one are ignored.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/charge/HelperConnection.h"
#include "app/charge/HelperInstaller.h"
#include "app/charge/NativeLimitRequest.h"
#include "app/charge/XPCConnectionState.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/Signal.h"
#include "platform/ApplicationEvents.h"
#include "platform/UserDefaults.h"
#include "shared/HelperProtocol.h"
#include "shared/NativeChargeLimitController.h"

namespace kelvara::app {

// The helper's bundle identifier, launchd label and service name at once.
inline constexpr const char* kHelperBundleIdentifier = "com.kelvara.KelvaraHelper";

struct XPCClientDependencies {
    std::shared_ptr<HelperConnector> connector;
    // The application's defaults domain; null: the process-wide one.
    std::shared_ptr<platform::UserDefaults> defaults;
    // Null: nothing reports activation.
    platform::ApplicationEvents* applicationEvents = nullptr;
    // Null: no status, no automatic install.
    std::shared_ptr<HelperInstaller> installer;
    // Null: the process-wide controller.
    std::shared_ptr<shared::NativeChargeLimitController> nativeLimit;
    std::string helperBundleId = kHelperBundleIdentifier;
};

class XPCClient final : public HelperInstaller {
public:
    using NativeController = shared::NativeChargeLimitController;

    static constexpr int kMaxReconnectAttempts = 3;
    static constexpr double kVerifyTimeout = 3.0;
    static constexpr double kHealthCheckDelay = 0.6;
    static constexpr double kPingTimeout = 1.5;
    static constexpr double kAutoInstallDelay = 2.0;
    static constexpr const char* kAutoInstallKey = "AUTO_INSTALL_HELPER";
    static constexpr const char* kNotConnected = "未连接到 Helper";
    static constexpr const char* kPrivilegedNotConnected = "特权 Helper 未连接";

    XPCClient(Executor& main, XPCClientDependencies dependencies);
    ~XPCClient() override;
    XPCClient(const XPCClient&) = delete;
    XPCClient& operator=(const XPCClient&) = delete;

    // The process-wide client, installed by the application at start-up.
    static std::shared_ptr<XPCClient> shared();
    static void setShared(std::shared_ptr<XPCClient> client);

    Published<bool> isConnected{false};
    Published<bool> isHelperInstalled{false};
    Published<std::optional<std::string>> connectionError{std::nullopt};
    Published<XPCConnectionState> connectionState{XPCConnectionState::disconnected()};

    const std::string& helperBundleIdentifier() const { return helperBundleId_; }
    const std::string& daemonPlistName() const { return daemonPlistName_; }
    int reconnectAttempts() const { return reconnectAttempts_; }
    bool isReconnecting() const { return isReconnecting_; }
    bool hasConnection() const { return connection_ != nullptr; }

    void connect();
    void disconnect();
    void retryConnection();

    // Installation and removal (XPCClientInstallation.cpp): the installer's
    // operations, with the state their results imply published here.
    std::optional<int> registrationStatus() override;
    void installHelper(Completion completion) override;
    void installHelperWithAdminPrivileges(Completion completion) override;
    bool isLibraryHelperDeployed() override;
    // The removal's state comes from the status and deployment read after
    // it, so a removal that failed leaves the helper counted as installed.
    void unregisterHelper(Completion completion) override;
    void openLoginItemsSettings() override;
    // One line, read afresh each time.
    std::string daemonStatusText();
    bool daemonNeedsApproval();

    // Calls to the helper. Without a connection each answers at once with
    // its not-connected values and a connection is opened.
    void ping(shared::TextReply completion);
    void getHelperVersion(shared::TextReply completion);
    void enableCharging(shared::FlagTextReply completion);
    void disableCharging(shared::FlagTextReply completion);
    void enableDischarge(shared::FlagTextReply completion);
    void disableDischarge(shared::FlagTextReply completion);
    void enableLowPowerMode(shared::FlagTextReply completion);
    void disableLowPowerMode(shared::FlagTextReply completion);
    void readSMCKey(const std::string& key, shared::FlagTextDataReply completion);
    void writeSMCKey(const std::string& key, const shared::HelperData& data, shared::FlagTextReply completion);
    void uninstallHelper(shared::FlagTextReply completion);
    // mode: "normal", "alwaysOff" or "alwaysOn".
    void setMagSafeLED(const std::string& mode, shared::FlagTextReply completion);
    void configureSleepBehavior(bool stopChargingOnSleep, bool preventSleepAboveLimit, std::int64_t chargeLimit,
                                shared::FlagTextReply completion);
    void getSleepPreventionStatus(std::function<void(bool)> completion);
    void getChargingState(shared::FlagFlagTextReply completion);
    void getLowPowerModeStatus(shared::FlagTextReply completion);
    void setLowPowerMode(bool enabled, bool onBattery, shared::FlagTextReply completion);
    void getLowPowerModeSettings(shared::ThreeFlagsTextReply completion);
    // In-process, with a time-out; the completion runs on the main thread.
    void readNativeChargeState(NativeLimitRequest::Completion completion);
    void setNativeChargeLimit(int limit, shared::FlagTextReply completion);
    void clearNativeChargeLimit(shared::FlagTextReply completion);
    void getNativeChargeLimit(shared::IntegerReply completion);
    // The only wrapper whose reply is moved to the main thread.
    void setSystemSmartCharging(bool enabled, shared::FlagTextReply completion);
    void getSystemSmartChargingState(shared::FlagFlagTextReply completion);
    void readInstantPowerTelemetry(shared::TelemetryReply completion);
    void postDarwinNotification(const std::string& name, std::function<void(bool)> completion);
    void setClamshellSleepDisabled(bool disabled, shared::FlagTextReply completion);
    void getClamshellSleepDisabled(shared::FlagReply completion);
    // Whether lid-closed sleep may be off through this application: from a
    // request to switch it off (or the helper saying it is off) until the
    // helper says it is back. Any thread.
    bool mayHaveDisabledClamshellSleep() const { return *clamshellSleepMaybeOff_; }
    void restoreOriginalSMCValues(shared::IntegerTextReply completion);

private:
    using Proxy = std::shared_ptr<shared::HelperProtocol>;

    void checkHelperStatus();
    void autoInstallIfRequested();
    void observeAppActivation();
    void verifyConnection(Duration timeout);
    void handleVerifyResult(const std::optional<std::string>& version);
    void handleConnectionInvalidated();
    void handleConnectionInterrupted();
    void scheduleReconnect();
    void attemptAutoInstallIfNeeded();
    void scheduleConnectionHealthCheck();
    void runHealthCheck(std::uint64_t token);
    void handleProxyError(const std::string& description);
    Proxy getRemoteProxy();
    void dropConnection();
    // fn runs on the main executor while this client lives.
    void onMain(std::function<void(XPCClient&)> fn);
    // Sends through the proxy, or answers with notConnected at once.
    template <class Send, class NotConnected>
    void call(Send send, NotConnected notConnected);

    Executor& main_;
    XPCClientDependencies deps_;
    NativeLimitRequest native_;

    std::shared_ptr<HelperConnection> connection_;
    // Identifies the current connection to its handlers; 0: none.
    std::uint64_t connectionId_ = 0;
    std::uint64_t nextConnectionId_ = 1;
    std::string helperBundleId_;
    std::string daemonPlistName_;
    int maxReconnectAttempts_ = kMaxReconnectAttempts;
    int reconnectAttempts_ = 0;
    bool isReconnecting_ = false;
    TaskId reconnectWorkItem_ = 0;
    Proxy cachedRemoteProxy_;
    std::uint64_t verifyToken_ = 0;
    TaskId healthCheckWorkItem_ = 0;
    std::uint64_t healthCheckToken_ = 0;
    Subscription activationObserver_;
    bool hasAttemptedAutoInstall_ = false;
    // Shared with the replies, which may arrive after this client is gone.
    std::shared_ptr<std::atomic<bool>> clamshellSleepMaybeOff_ = std::make_shared<std::atomic<bool>>(false);
    Lifetime lifetime_;
};

}  // namespace kelvara::app
