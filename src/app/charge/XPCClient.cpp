/*
 * Keeps one connection to the privileged helper and wraps each helper request as a method that
 * answers through a completion, with a not-connected answer when no proxy can be had. connect
 * opens a connection and verifyConnection asks for the helper's version. The first answer or the
 * timeout then decides between connected and a failed state that schedules a reconnect with a
 * doubling delay. Reports from connections, proxies and replies come back to the main executor
 * through MainHop, where connectionId_ and the verify and health-check tokens discard any that
 * belong to a replaced connection or check. A proxy error starts a ping health check rather than
 * an immediate reconnect.
 */
#include "app/charge/XPCClient.h"

#include <cmath>
#include <mutex>

#include "base/Format.h"
#include "base/Log.h"
#include "shared/HelperProtocolWire.h"

namespace kelvara::app {

namespace {

constexpr const char* kClientLog = "XPCClient";
constexpr const char* kCannotConnect = "无法连接到 Helper";
constexpr const char* kUnknownError = "未知错误";
constexpr const char* kNoResponse = "Helper 无响应";
constexpr const char* kNeedsApproval =
    "Helper 已注册但未获批准，请在 系统设置 > 通用 > 登录项与扩展 中允许 Kelvara 后台运行";

// Guards g_sharedClient, which shared and setShared may reach from any thread.
std::mutex g_sharedClientMutex;
std::shared_ptr<XPCClient> g_sharedClient;

// A stored flag is true when it is a true boolean or a non-zero integer; a missing value or any
// other type is false.
bool truthy(const std::optional<platform::PropertyValue>& value) {
    if (!value) return false;
    if (auto b = value->asBoolean()) return *b;
    if (auto i = value->asInteger()) return *i != 0;
    return false;
}

// A way back to the main executor for closures that run on other threads:
// it does nothing once the client is gone.
struct MainHop {
    Executor* main;
    std::weak_ptr<void> alive;
    XPCClient* client;

    // The lifetime is checked here, before main is touched, and again when the posted work runs,
    // since the client may be destroyed between the two.
    void operator()(std::function<void(XPCClient&)> fn) const {
        // A connection can report after its client, and the executor the
        // client ran on, are gone.
        if (alive.expired()) return;
        main->post([alive = alive, client = client, fn = std::move(fn)] {
            if (!alive.expired()) fn(*client);
        });
    }
};

}  // namespace

XPCClient::XPCClient(Executor& main, XPCClientDependencies dependencies)
    : main_(main),
      deps_(std::move(dependencies)),
      native_(main, deps_.nativeLimit),
      helperBundleId_(deps_.helperBundleId),
      daemonPlistName_(deps_.helperBundleId + ".plist") {
    // The constructor opens no connection itself; getRemoteProxy, retryConnection and scheduled
    // reconnects call connect.
    checkHelperStatus();
    observeAppActivation();
    autoInstallIfRequested();
}

XPCClient::~XPCClient() {
    // The pending reconnect is cancelled first so it cannot fire during teardown, and the
    // activation observer is dropped before disconnect.
    main_.cancel(reconnectWorkItem_);
    activationObserver_.reset();
    disconnect();
}

std::shared_ptr<XPCClient> XPCClient::shared() {
    std::lock_guard lock(g_sharedClientMutex);
    return g_sharedClient;
}

void XPCClient::setShared(std::shared_ptr<XPCClient> client) {
    std::lock_guard lock(g_sharedClientMutex);
    g_sharedClient = std::move(client);
}

// Lets other code run work on the main executor against this client; the work is skipped if the
// client is gone.
void XPCClient::onMain(std::function<void(XPCClient&)> fn) { MainHop{&main_, lifetime_.weak(), this}(std::move(fn)); }

void XPCClient::checkHelperStatus() {
    auto status = deps_.installer ? deps_.installer->registrationStatus() : std::nullopt;
    // Both an enabled helper and one waiting for approval count as installed; no installer, or no
    // status, counts as not installed.
    isHelperInstalled = status && (*status == HelperInstaller::kEnabled || *status == HelperInstaller::kRequiresApproval);
}

void XPCClient::autoInstallIfRequested() {
    auto defaults = deps_.defaults ? deps_.defaults : platform::UserDefaults::standard();
    if (!defaults || !truthy(defaults->object(kAutoInstallKey))) return;
    // Removed first, so that it acts once even when the install fails.
    defaults->remove(kAutoInstallKey);
    // The install starts kAutoInstallDelay after construction and is skipped if the client is gone
    // by then.
    main_.postAfter(seconds(kAutoInstallDelay), weakCapture(this, lifetime_, [](XPCClient& self) {
                        Log::write(kClientLog, "检测到 AUTO_INSTALL_HELPER，自动发起管理员安装");
                        if (!self.deps_.installer) return;
                        self.deps_.installer->installHelperWithAdminPrivileges([](bool ok, std::string message) {
                            Log::writef(kClientLog, "自动管理员安装：%s - %s", ok ? "成功" : "失败", message.c_str());
                        });
                    }));
}

void XPCClient::observeAppActivation() {
    if (!deps_.applicationEvents) return;
    activationObserver_ = deps_.applicationEvents->observe(
        main_, weakCapture(this, lifetime_, [](XPCClient& self, platform::ApplicationEvent event) {
            // Becoming active retries only while disconnected, and a retry starts the backoff over
            // from its first attempt.
            if (event == platform::ApplicationEvent::DidBecomeActive && !self.isConnected()) self.retryConnection();
        }));
}

void XPCClient::connect() {
    // An existing connection, even one not yet verified, makes this do nothing.
    if (connection_) return;
    connectionState = XPCConnectionState::connecting();

    // With no connector, or when connecting fails, nothing is stored. The verification below then
    // settles as not connected, which schedules a reconnect.
    auto connection = deps_.connector ? deps_.connector->connect(helperBundleId_) : nullptr;
    if (connection) {
        // Each connection gets a fresh id that its handlers capture, and connectionId_ holds the
        // current one.
        const std::uint64_t id = nextConnectionId_++;
        MainHop hop{&main_, lifetime_.weak(), this};
        // A dropped connection may still report; only the current one counts.
        connection->setInvalidationHandler([hop, id] {
            hop([id](XPCClient& self) {
                if (self.connectionId_ == id) self.handleConnectionInvalidated();
            });
        });
        connection->setInterruptionHandler([hop, id] {
            hop([id](XPCClient& self) {
                if (self.connectionId_ == id) self.handleConnectionInterrupted();
            });
        });
        connection_ = connection;
        connectionId_ = id;
        // A proxy from an earlier connection must not be reused for the new one.
        cachedRemoteProxy_.reset();
        connection->resume();
    }
    verifyConnection(seconds(kVerifyTimeout));
}

void XPCClient::verifyConnection(Duration timeout) {
    // Each verification takes a new token. Whichever of the reply and the timeout reaches settle
    // first with that token still current decides, and settle bumps the token so the other is
    // ignored. For example, a version arriving after 1 s settles as connected, and the later
    // timeout finds the token changed.
    const std::uint64_t token = ++verifyToken_;
    auto settle = [token](XPCClient& self, const std::optional<std::string>& version) {
        if (self.verifyToken_ != token) return;
        ++self.verifyToken_;
        self.handleVerifyResult(version);
    };
    MainHop hop{&main_, lifetime_.weak(), this};
    // Without a connection there is nothing to ask: the answer is no version.
    if (auto proxy = connection_ ? getRemoteProxy() : nullptr) {
        proxy->getHelperVersionWithReply([hop, settle](std::optional<std::string> version) {
            hop([settle, version](XPCClient& self) { settle(self, version); });
        });
    } else {
        // The result is posted rather than settled at once, so it lands on a later main turn, as a
        // hopped reply does.
        hop([settle](XPCClient& self) { settle(self, std::nullopt); });
    }
    // The timeout settles as no version when the helper has not replied in time.
    main_.postAfter(timeout, weakCapture(this, lifetime_, [settle](XPCClient& self) { settle(self, std::nullopt); }));
}

void XPCClient::handleVerifyResult(const std::optional<std::string>& version) {
    // A version of any value means the helper answered, so the connection and backoff state are
    // reset.
    if (version) {
        isConnected = true;
        connectionError = std::nullopt;
        connectionState = XPCConnectionState::connected();
        reconnectAttempts_ = 0;
        isReconnecting_ = false;
        return;
    }
    isConnected = false;
    cachedRemoteProxy_.reset();
    connectionError = std::string(kCannotConnect);
    connectionState = XPCConnectionState::failed(kCannotConnect);
    // The install check may set connectionError to an approval hint; scheduleReconnect overwrites
    // that text once the retries are used up.
    attemptAutoInstallIfNeeded();
    scheduleReconnect();
}

void XPCClient::handleConnectionInvalidated() {
    isConnected = false;
    cachedRemoteProxy_.reset();
    // An invalidated connection is forgotten here. An interrupted one is kept until the scheduled
    // reconnect drops it.
    connection_.reset();
    connectionId_ = 0;
    connectionState = XPCConnectionState::disconnected();
    scheduleReconnect();
}

void XPCClient::handleConnectionInterrupted() {
    isConnected = false;
    cachedRemoteProxy_.reset();
    connectionState = XPCConnectionState::disconnected();
    scheduleReconnect();
}

void XPCClient::scheduleReconnect() {
    // Only one reconnect is pending at a time; a failure while it waits adds no attempt.
    if (isReconnecting_) return;
    // Attempts run from 0 to maxReconnectAttempts_ - 1. Once that many have been scheduled, the
    // state turns failed and nothing further is scheduled until retryConnection, disconnect or a
    // verified connection resets the count.
    if (reconnectAttempts_ > maxReconnectAttempts_ - 1) {
        connectionError = format("连接失败，已达到最大重试次数 (%d 次)", maxReconnectAttempts_);
        connectionState = XPCConnectionState::failed(connectionError().value_or(kUnknownError));
        return;
    }
    isReconnecting_ = true;
    const int n = reconnectAttempts_++;
    // The delay doubles with each attempt, 2 to the power n seconds, so attempts 0, 1, 2 and 3
    // wait 1, 2, 4 and 8 seconds.
    reconnectWorkItem_ = main_.postAfter(seconds(std::ldexp(1.0, n)), weakCapture(this, lifetime_, [](XPCClient& self) {
                                             self.reconnectWorkItem_ = 0;
                                             self.isReconnecting_ = false;
                                             // The old connection is dropped before connect,
                                             // because connect does nothing while connection_ is
                                             // set.
                                             self.dropConnection();
                                             self.cachedRemoteProxy_.reset();
                                             self.connect();
                                         }));
}

void XPCClient::retryConnection() {
    // A manual retry resets the backoff and cancels any pending reconnect before connecting at
    // once.
    reconnectAttempts_ = 0;
    main_.cancel(reconnectWorkItem_);
    reconnectWorkItem_ = 0;
    isReconnecting_ = false;
    dropConnection();
    cachedRemoteProxy_.reset();
    connect();
}

void XPCClient::disconnect() {
    // Clearing the backoff here means a later connect starts again from attempt 0.
    main_.cancel(reconnectWorkItem_);
    reconnectWorkItem_ = 0;
    isReconnecting_ = false;
    reconnectAttempts_ = 0;
    // A running verification or health check would otherwise schedule a
    // reconnect after all.
    ++verifyToken_;
    // Cancelling the timer alone would not stop a ping already sent; changing the token makes that
    // ping's reply and timeout be ignored.
    ++healthCheckToken_;
    main_.cancel(healthCheckWorkItem_);
    healthCheckWorkItem_ = 0;
    cachedRemoteProxy_.reset();
    dropConnection();
    isConnected = false;
    connectionState = XPCConnectionState::disconnected();
}

// A connection that is let go is invalidated, so it holds no socket and its
// late reports find it no longer current.
void XPCClient::dropConnection() {
    // The connection is taken out and its id cleared before invalidate, so any report that
    // invalidation triggers already finds connectionId_ changed.
    auto old = std::move(connection_);
    connection_.reset();
    connectionId_ = 0;
    if (old) old->invalidate();
}

void XPCClient::attemptAutoInstallIfNeeded() {
    // There is at most one install attempt per client, and only when an installer and a readable
    // status exist.
    if (hasAttemptedAutoInstall_ || !deps_.installer) return;
    auto status = deps_.installer->registrationStatus();
    if (!status) return;
    // A helper awaiting approval is not installed again; connectionError carries the approval hint
    // instead.
    if (*status == HelperInstaller::kRequiresApproval) {
        hasAttemptedAutoInstall_ = true;
        Log::writef(kClientLog, "%s", kNeedsApproval);
        connectionError = std::string(kNeedsApproval);
        return;
    }
    if (*status != HelperInstaller::kNotRegistered) return;
    hasAttemptedAutoInstall_ = true;
    Log::write(kClientLog, "Helper 未注册，自动执行安装");
    MainHop hop{&main_, lifetime_.weak(), this};
    // The log line is written where the completion runs, and the state change goes through the
    // main hop.
    installHelper([hop](bool ok, std::string message) {
        Log::writef(kClientLog, "自动安装 Helper：%s - %s", ok ? "成功" : "失败", message.c_str());
        hop([ok, message](XPCClient& self) {
            // A connection verified in the meantime keeps its state. Otherwise the install message
            // is shown, and only a failure marks the state failed.
            if (self.isConnected()) return;
            self.connectionError = message;
            if (!ok) self.connectionState = XPCConnectionState::failed(message);
        });
    });
}

void XPCClient::scheduleConnectionHealthCheck() {
    // Scheduling again restarts the delay, so a burst of proxy errors yields one check
    // kHealthCheckDelay after the last error.
    main_.cancel(healthCheckWorkItem_);
    const std::uint64_t token = ++healthCheckToken_;
    healthCheckWorkItem_ = main_.postAfter(seconds(kHealthCheckDelay), weakCapture(this, lifetime_, [token](XPCClient& self) {
                                               self.healthCheckWorkItem_ = 0;
                                               if (self.healthCheckToken_ == token) self.runHealthCheck(token);
                                           }));
}

void XPCClient::runHealthCheck(std::uint64_t token) {
    // A fresh proxy is taken rather than the cached one; without a connection the check fails at
    // once and a reconnect is scheduled.
    auto proxy = connection_ ? connection_->remoteObjectProxy(nullptr) : nullptr;
    if (!proxy) {
        isConnected = false;
        scheduleReconnect();
        return;
    }
    // answered is shared by the hopped reply and the timeout, both on the main executor, so
    // whichever runs first decides.
    auto answered = std::make_shared<bool>(false);
    const std::uint64_t id = connectionId_;
    MainHop hop{&main_, lifetime_.weak(), this};
    // A failed ping completes too, without a text: that is no answer.
    proxy->pingWithReply([hop, token, id, answered](std::optional<std::string> text) {
        // A ping with no text returns here without hopping, which leaves the timeout to fail the
        // check.
        if (!text) return;
        hop([token, id, answered](XPCClient& self) {
            if (self.healthCheckToken_ != token || self.connectionId_ != id) return;
            *answered = true;
            self.isConnected = true;
            self.connectionState = XPCConnectionState::connected();
            self.connectionError = std::nullopt;
        });
    });
    // The ping checked this connection only: a newer one is not failed by it.
    main_.postAfter(seconds(kPingTimeout), weakCapture(this, lifetime_, [token, id, answered](XPCClient& self) {
                        // The timeout fails the connection only if this check is still the latest,
                        // no answer came, and the connection is the one that was pinged.
                        if (self.healthCheckToken_ != token || *answered || self.connectionId_ != id) return;
                        self.isConnected = false;
                        // An existing error text, such as the proxy error that started the check,
                        // stays as the reason; kNoResponse is used only when there is none.
                        self.connectionState =
                            XPCConnectionState::failed(self.connectionError().value_or(kNoResponse));
                        self.scheduleReconnect();
                    }));
}

void XPCClient::handleProxyError(const std::string& description) {
    // A proxy error is not taken as a lost connection: the cached proxy is dropped and a health
    // check decides.
    connectionError = description;
    cachedRemoteProxy_.reset();
    Log::writef(kClientLog, "远程调用失败（先做健康检查）：%s", description.c_str());
    scheduleConnectionHealthCheck();
}

XPCClient::Proxy XPCClient::getRemoteProxy() {
    // The proxy is cached per connection and cleared whenever the connection changes or a proxy
    // error comes in.
    if (cachedRemoteProxy_) return cachedRemoteProxy_;
    if (!connection_) {
        // Without a connection, one is started but this call gets no proxy, so the caller answers
        // not connected even though a connection may follow.
        connect();
        return nullptr;
    }
    const std::uint64_t id = connectionId_;
    MainHop hop{&main_, lifetime_.weak(), this};
    // The error handler captures the connection id, so an error from an older connection's proxy
    // is ignored.
    cachedRemoteProxy_ = connection_->remoteObjectProxy([hop, id](const std::string& description) {
        hop([id, description](XPCClient& self) {
            if (self.connectionId_ == id) self.handleProxyError(description);
        });
    });
    return cachedRemoteProxy_;
}

template <class Send, class NotConnected>
void XPCClient::call(Send send, NotConnected notConnected) {
    // With no proxy, notConnected runs synchronously on the caller's thread; otherwise send hands
    // the request to the proxy.
    auto proxy = getRemoteProxy();
    if (!proxy) {
        notConnected();
        return;
    }
    send(*proxy);
}

// ---- Calls ----

namespace {

// A completion that may be empty: the helper's reply is then dropped.
template <class F>
F orNothing(F f) {
    // An empty completion becomes one that ignores its arguments, so every path below can call it
    // without checking.
    if (!f) f = [](auto&&...) {};
    return f;
}

}  // namespace

// Defines a wrapper for each helper method that has a flag-and-text reply; without a proxy it
// answers false with kNotConnected. The lambdas capture by reference, which holds because call
// runs them before it returns.
#define KELVARA_FLAG_TEXT_CALL(wrapper, method)                                                       \
    void XPCClient::wrapper(shared::FlagTextReply completion) {                                       \
        completion = orNothing(std::move(completion));                                                \
        call([&](shared::HelperProtocol& p) { p.method(completion); },                                 \
             [&] { completion(false, kNotConnected); });                                              \
    }

KELVARA_FLAG_TEXT_CALL(enableCharging, enableChargingWithReply)
KELVARA_FLAG_TEXT_CALL(disableCharging, disableChargingWithReply)
KELVARA_FLAG_TEXT_CALL(enableDischarge, enableDischargeWithReply)
KELVARA_FLAG_TEXT_CALL(disableDischarge, disableDischargeWithReply)
KELVARA_FLAG_TEXT_CALL(enableLowPowerMode, enableLowPowerModeWithReply)
KELVARA_FLAG_TEXT_CALL(disableLowPowerMode, disableLowPowerModeWithReply)
KELVARA_FLAG_TEXT_CALL(uninstallHelper, uninstallHelperWithReply)
KELVARA_FLAG_TEXT_CALL(getLowPowerModeStatus, getLowPowerModeStatusWithReply)
KELVARA_FLAG_TEXT_CALL(clearNativeChargeLimit, clearNativeChargeLimitWithReply)

#undef KELVARA_FLAG_TEXT_CALL

void XPCClient::ping(shared::TextReply completion) {
    completion = orNothing(std::move(completion));
    // Without a proxy the answer is no text, the same form as a ping that failed.
    call([&](shared::HelperProtocol& p) { p.pingWithReply(completion); }, [&] { completion(std::nullopt); });
}

void XPCClient::getHelperVersion(shared::TextReply completion) {
    completion = orNothing(std::move(completion));
    call([&](shared::HelperProtocol& p) { p.getHelperVersionWithReply(completion); },
         [&] { completion(std::nullopt); });
}

void XPCClient::readSMCKey(const std::string& key, shared::FlagTextDataReply completion) {
    completion = orNothing(std::move(completion));
    // Without a proxy the answer is false, kNotConnected and empty data.
    call([&](shared::HelperProtocol& p) { p.readSMCKey(key, completion); },
         [&] { completion(false, kNotConnected, {}); });
}

void XPCClient::writeSMCKey(const std::string& key, const shared::HelperData& data,
                            shared::FlagTextReply completion) {
    completion = orNothing(std::move(completion));
    call([&](shared::HelperProtocol& p) { p.writeSMCKey(key, data, completion); },
         [&] { completion(false, kNotConnected); });
}

void XPCClient::setMagSafeLED(const std::string& mode, shared::FlagTextReply completion) {
    completion = orNothing(std::move(completion));
    call([&](shared::HelperProtocol& p) { p.setMagSafeLEDMode(mode, completion); },
         [&] { completion(false, kNotConnected); });
}

void XPCClient::configureSleepBehavior(bool stopChargingOnSleep, bool preventSleepAboveLimit,
                                       std::int64_t chargeLimit, shared::FlagTextReply completion) {
    completion = orNothing(std::move(completion));
    call(
        [&](shared::HelperProtocol& p) {
            // The helper receives both effective flags and the limit in one request.
            p.configureSleepBehaviorWithStopChargingOnSleep(stopChargingOnSleep, preventSleepAboveLimit, chargeLimit,
                                                            completion);
        },
        [&] { completion(false, kNotConnected); });
}

void XPCClient::getSleepPreventionStatus(std::function<void(bool)> completion) {
    completion = orNothing(std::move(completion));
    call(
        [&](shared::HelperProtocol& p) {
            // A reply without a value counts as not prevented, as does having no connection.
            p.getSleepPreventionStatusWithReply([completion](std::optional<bool> flag) { completion(flag.value_or(false)); });
        },
        [&] { completion(false); });
}

void XPCClient::getChargingState(shared::FlagFlagTextReply completion) {
    completion = orNothing(std::move(completion));
    call([&](shared::HelperProtocol& p) { p.getChargingStateWithReply(completion); },
         [&] { completion(false, false, kNotConnected); });
}

void XPCClient::setLowPowerMode(bool enabled, bool onBattery, shared::FlagTextReply completion) {
    completion = orNothing(std::move(completion));
    call([&](shared::HelperProtocol& p) { p.setLowPowerMode(enabled, onBattery, completion); },
         [&] { completion(false, kNotConnected); });
}

void XPCClient::getLowPowerModeSettings(shared::ThreeFlagsTextReply completion) {
    completion = orNothing(std::move(completion));
    call([&](shared::HelperProtocol& p) { p.getLowPowerModeSettingsWithReply(completion); },
         [&] { completion(false, false, false, kNotConnected); });
}

void XPCClient::readNativeChargeState(NativeLimitRequest::Completion completion) {
    native_.read(std::move(completion));
}

void XPCClient::setNativeChargeLimit(int limit, shared::FlagTextReply completion) {
    completion = orNothing(std::move(completion));
    // The native limit goes through native_ rather than the proxy. Success reports the confirmed
    // snapshot: enabled with limit 80 gives 80%, and a disabled limit gives 100%.
    native_.set(limit, [completion](const NativeController::Result<NativeController::Snapshot>& result) {
        if (!result.ok()) {
            completion(false, "系统充电上限未确认：" + result.error().localizedDescription());
            return;
        }
        const auto& snapshot = result.value();
        completion(true, format("系统充电上限已确认：%d%%", snapshot.enabled ? snapshot.limit : 100));
    });
}

void XPCClient::getNativeChargeLimit(shared::IntegerReply completion) {
    completion = orNothing(std::move(completion));
    // Without a proxy the answer is no limit.
    call([&](shared::HelperProtocol& p) { p.getNativeChargeLimitWithReply(completion); },
         [&] { completion(std::nullopt); });
}

void XPCClient::setSystemSmartCharging(bool enabled, shared::FlagTextReply completion) {
    completion = orNothing(std::move(completion));
    call(
        [&](shared::HelperProtocol& p) {
            Executor* main = &main_;
            // Unlike the other calls here, this reply is posted to the main executor before
            // completion runs, and having no connection answers kPrivilegedNotConnected.
            p.setSystemSmartCharging(enabled, [main, completion](bool ok, std::string message) {
                main->post([completion, ok, message] { completion(ok, message); });
            });
        },
        [&] { completion(false, kPrivilegedNotConnected); });
}

void XPCClient::getSystemSmartChargingState(shared::FlagFlagTextReply completion) {
    completion = orNothing(std::move(completion));
    call([&](shared::HelperProtocol& p) { p.getSystemSmartChargingStateWithReply(completion); },
         [&] { completion(false, false, kNotConnected); });
}

void XPCClient::readInstantPowerTelemetry(shared::TelemetryReply completion) {
    completion = orNothing(std::move(completion));
    // Without a proxy the answer is all-zero telemetry with a false flag.
    call([&](shared::HelperProtocol& p) { p.readInstantPowerTelemetryWithReply(completion); },
         [&] { completion(0, 0, 0, 0, false); });
}

void XPCClient::postDarwinNotification(const std::string& name, std::function<void(bool)> completion) {
    completion = orNothing(std::move(completion));
    call(
        [&](shared::HelperProtocol& p) {
            // A missing result counts as not posted.
            p.postDarwinNotification(name, [completion](std::optional<bool> ok) { completion(ok.value_or(false)); });
        },
        [&] { completion(false); });
}

void XPCClient::setClamshellSleepDisabled(bool disabled, shared::FlagTextReply completion) {
    completion = orNothing(std::move(completion));
    call(
        [&](shared::HelperProtocol& p) {
            // A request the helper never answers may still have been carried out.
            if (disabled) *clamshellSleepMaybeOff_ = true;
            // The flag's pointer is copied into the reply, so the reply updates the client's flag
            // even when it arrives after this call returns.
            p.setClamshellSleepDisabled(disabled, [maybeOff = clamshellSleepMaybeOff_, disabled,
                                                   completion](bool ok, std::string message) {
                // Only a confirmed request that turns clamshell sleep back on clears the flag. A
                // failed one leaves it set, since sleep may still be disabled.
                if (ok && !disabled) *maybeOff = false;
                completion(ok, std::move(message));
            });
        },
        [&] { completion(false, kNotConnected); });
}

void XPCClient::getClamshellSleepDisabled(shared::FlagReply completion) {
    completion = orNothing(std::move(completion));
    call(
        [&](shared::HelperProtocol& p) {
            p.getClamshellSleepDisabledWithReply(
                [maybeOff = clamshellSleepMaybeOff_, completion](std::optional<bool> disabled) {
                    // A known state from the helper overwrites the flag either way, and no answer
                    // leaves it unchanged.
                    if (disabled) *maybeOff = *disabled;
                    completion(disabled);
                });
        },
        [&] { completion(std::nullopt); });
}

void XPCClient::restoreOriginalSMCValues(shared::IntegerTextReply completion) {
    completion = orNothing(std::move(completion));
    // Without a proxy the answer is -1 with kNotConnected.
    call([&](shared::HelperProtocol& p) { p.restoreOriginalSMCValuesWithReply(completion); },
         [&] { completion(-1, kNotConnected); });
}

}  // namespace kelvara::app
