#pragma once
// The charge-control engine: holds what the user chose about charging and
// what it believes about the battery's charging state, and turns every
// published battery status into at most one helper command at a time.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/charge/CalibrationPhase.h"
#include "app/charge/ChargeHandBack.h"
#include "app/charge/ChargeMode.h"
#include "app/charge/ChargeNotices.h"
#include "app/charge/CommandInFlight.h"
#include "app/charge/HelperInstaller.h"
#include "app/charge/NativeLimitRequest.h"
#include "app/charge/SailingPhase.h"
#include "app/model/BatteryService.h"
#include "app/model/MagSafeLEDMode.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/Signal.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "shared/NativeChargeLimitController.h"
#include "platform/UserNotifications.h"

namespace kelvara::app {

class XPCClient;
class AppleBatteryGaugingMonitor;

// What the engine takes from its surroundings; every null or empty member
// falls back to the process-wide one.
struct ChargeServiceHooks {
    // The application's defaults domain.
    std::shared_ptr<platform::UserDefaults> defaults;
    // Machine facts (architecture, system version).
    platform::SystemInfo* systemInfo = nullptr;
    // Where the notices go; null: the application's user notices.
    std::shared_ptr<ChargeNotices> notices;
    // Where the overcharge warning is posted; null: the process's center.
    std::shared_ptr<platform::UserNotificationCenter> notificationCenter;
    // The gauging watcher.
    AppleBatteryGaugingMonitor* gauging = nullptr;
    // The system's own charge limit and optimised charging, read and set
    // in-process; null: the process-wide controller.
    std::shared_ptr<shared::NativeChargeLimitController> nativeLimit;
    // The system's low-power flag; none: off.
    std::function<bool()> lowPowerFlag;
    // Subscribes to the system's power-state changes; none: never told.
    std::function<Subscription(std::function<void()>)> observePowerState;

    // Helper installation and removal as the helper client will carry them;
    // until then they are handed in here. Null: not installed, nothing to do.
    std::shared_ptr<HelperInstaller> installer;
    std::function<bool()> isLibraryHelperDeployed;
    std::function<std::string()> daemonStatusText;
    std::function<void()> openLoginItemsSettings;
    // Completes on the main thread.
    std::function<void(std::function<void(bool, std::string)>)> unregisterHelper;
};

class ChargeService {
public:
    struct PowerTargets {
        bool battery = false;
        bool adapter = false;
    };
    using Hooks = ChargeServiceHooks;
    using Completion = std::function<void(bool success, std::string message)>;

    static constexpr double kDebounceInterval = 0.5;
    static constexpr int kRequestTries = 4;
    static constexpr double kReconcileInterval = 5.0;
    // Sailing asks again for the phase it is in at most this often.
    static constexpr double kSailingReassertInterval = 10.0;
    // Below this level sailing charges, whatever its bounds.
    static constexpr double kSailingSafetyFloor = 20.0;
    // The level at which calibration counts the battery as full.
    static constexpr double kCalibrationFullLevel = 99.5;
    // How long a completed calibration shows before the run ends.
    static constexpr double kCalibrationCompletedDisplay = 2.0;
    static constexpr double kHoldRetryInterval = 0.4;
    static constexpr int kHoldTries = 4;
    static constexpr double kHoldBand = 2.0;
    static constexpr double kNativeDischargeTolerance = 0.5;
    static constexpr double kIdleDischargeLogSpacing = 30.0;
    static constexpr double kBannerDelayInstalled = 2.5;
    static constexpr double kBannerDelayMissing = 0.9;
    // How long helper removal waits for the helper to hand charging back;
    // past it, a helper still holding charging is kept.
    static constexpr double kRemovalHandBackBound = 15.0;
    // The system's own limit: how often it is read, how often the same
    // target is written, and the lowest value it takes.
    static constexpr double kNativeProbeInterval = 10.0;
    static constexpr double kNativeReconcileInterval = 10.0;
    static constexpr double kNativeRetryInterval = 5.0;
    static constexpr int kNativeReassertLimit = 3;
    static constexpr std::int64_t kNativePauseLimit = 80;

    static constexpr const char* kNativeRefusalNotice =
        "macOS 26.4+ 的系统充电上限只支持 80-100%，已自动调整为 80%";
    static constexpr const char* kHelperRefusalNotice =
        "低于 80% 的充电限制需在「充电设置」中开启「允许低于 80%」后使用，已自动调整为 80%";
    static constexpr const char* kRemovalNeedsVentura = "卸载特权助手需要 macOS 13 或更高版本";
    static constexpr const char* kRemovalFailedPrefix = "Helper 卸载失败：";

    // Runs the whole initialisation: loads the stored keys, observes the
    // helper link, the battery and the gauging watcher, and asks the link to
    // connect. The first evaluation follows on the main executor.
    ChargeService(Executor& main, std::shared_ptr<BatteryService> batteryService, std::shared_ptr<XPCClient> xpcClient,
                  Hooks hooks = {});
    ~ChargeService();
    ChargeService(const ChargeService&) = delete;
    ChargeService& operator=(const ChargeService&) = delete;

    // The first engine created while none lived; null after cleanup() or
    // its destruction.
    static ChargeService* shared();

    // True on Apple silicon with macOS 26.4 or later: the system holds the
    // limit itself.
    static bool isNativeChargeLimitSupported(platform::SystemInfo& info);
    bool isNativeChargeLimitSupported() const;

    WillChangeSignal objectWillChange;

    Published<bool> isChargingEnabled{true, &objectWillChange};
    Published<bool> isDischarging{false, &objectWillChange};
    Published<std::int64_t> chargeLimit{80, &objectWillChange};
    Published<bool> autoDischargeEnabled{false, &objectWillChange};
    Published<bool> allowChargeLimitsBelow80{false, &objectWillChange};
    Published<ChargeMode> chargeMode{ChargeMode::normal, &objectWillChange};
    Published<bool> isControlAvailable{false, &objectWillChange};
    Published<std::optional<std::string>> lastError{std::nullopt, &objectWillChange};
    Published<bool> isGaugingActive{false, &objectWillChange};
    Published<bool> isSailingModeEnabled{false, &objectWillChange};
    Published<std::int64_t> sailingUpperLimit{80, &objectWillChange};
    Published<std::int64_t> sailingLowerLimit{75, &objectWillChange};
    Published<SailingPhase> sailingPhase{SailingPhase::idle, &objectWillChange};
    Published<bool> isSailingPaused{false, &objectWillChange};
    Published<std::optional<std::string>> sailingPauseReason{std::nullopt, &objectWillChange};
    Published<bool> isOverheatProtectionEnabled{true, &objectWillChange};
    Published<double> overheatThreshold{38.0, &objectWillChange};
    Published<double> overheatRecoveryThreshold{35.0, &objectWillChange};
    Published<bool> isOverheatPaused{false, &objectWillChange};
    Published<bool> isCalibrating{false, &objectWillChange};
    Published<CalibrationPhase> calibrationPhase{CalibrationPhase::idle, &objectWillChange};
    Published<double> calibrationProgress{0.0, &objectWillChange};
    Published<std::int64_t> calibrationDischargeTarget{20, &objectWillChange};
    Published<std::optional<WallTime>> lastCalibrationDate{std::nullopt, &objectWillChange};
    Published<bool> isLowPowerModeEnabled{false, &objectWillChange};
    Published<bool> lowPowerOnBattery{false, &objectWillChange};
    Published<bool> lowPowerOnAdapter{false, &objectWillChange};
    Published<bool> lowPowerSettingsAvailable{false, &objectWillChange};
    Published<bool> isUpdatingLowPowerMode{false, &objectWillChange};
    Published<std::optional<std::string>> lowPowerSettingsMessage{std::nullopt, &objectWillChange};
    Published<bool> isNativeLimitActive{false, &objectWillChange};
    Published<std::optional<std::string>> nativeLimitNotice{std::nullopt, &objectWillChange};
    Published<std::optional<bool>> systemSmartChargingSupported{std::nullopt, &objectWillChange};
    Published<std::optional<bool>> systemSmartChargingEnabled{std::nullopt, &objectWillChange};
    Published<std::optional<std::string>> smartChargingStatusMessage{std::nullopt, &objectWillChange};
    Published<bool> isUpdatingSmartCharging{false, &objectWillChange};
    Published<bool> isNativeLinkDisabled{false, &objectWillChange};
    Published<std::int64_t> fullChargeRestoreLimit{80, &objectWillChange};
    Published<bool> shouldShowHelperSetupBanner{false, &objectWillChange};
    Published<bool> isHighPowerModeActive{false, &objectWillChange};

    // Set by the application delegate: which power sources high-power mode
    // applies to.
    std::function<PowerTargets()> highPowerTargetsProvider;

    // Limit and top-up requests.
    void setChargeLimit(std::int64_t value);
    void setAutoDischarge(bool on);
    void setAllowChargeLimitsBelow80(bool on);
    void toggleFullCharge();
    void activateFullCharge();
    bool isFullChargeActive() const { return chargeLimit() >= 100; }
    std::int64_t effectiveMinLimit() const;

    // The decision step.
    void checkChargeControl();

    // Requests to the helper: debounced, one command at a time.
    void enableCharging();
    void disableCharging();
    void enableDischarge();
    void disableDischarge();

    // The helper link the engine talks through.
    XPCClient& xpcClient() const { return *xpcClient_; }
    // The probe of the system's native limit has succeeded.
    bool nativeControlReady() const { return nativeControlReady_; }

    // Helper installation, as the panel and the settings page see it.
    bool isPrivilegedHelperInstalled() const;
    bool isPrivilegedHelperReady() const;
    std::string helperDaemonStatusText() const;
    bool helperNeedsApproval() const;
    void installPrivilegedHelper(Completion completion);
    void installPrivilegedHelperWithAdmin(Completion completion);
    void openLoginItemsSettings();
    // Ends any discharge, hands charging back and restores the helper's saved
    // SMC values (waiting, bounded, for the helper), then removes it; a
    // helper that could not hand charging back is kept and the removal fails.
    void uninstallPrivilegedHelper(Completion completion);

    // Power modes, optimised charging and the MagSafe light; each goes
    // through one helper call or one in-process read.
    static constexpr const char* kLowPowerMinHelperVersion = "0.1.27";
    static constexpr const char* smartChargingMinHelperVersion = "0.1.62";
    static constexpr const char* kLowPowerNeedsNewHelper = "请安装新版应用并重新连接 Helper，以使用分电源设置";
    static constexpr const char* kSmartChargingNeedsNewHelper =
        "需要重新安装特权辅助工具（设置 → 其他 → 特权辅助工具）后才能控制优化电池充电";
    static constexpr const char* kSmartChargingUnsupported = "当前硬件不支持优化电池充电";
    // The system's low-power mode on every power source, through the
    // helper; a success updates isLowPowerModeEnabled.
    void enableLowPowerMode();
    void disableLowPowerMode();
    void toggleLowPowerMode();
    // Re-reads the system's state and the helper's per-source settings.
    void refreshLowPowerModeStatus();
    // One power source's setting. A request for the other source while one
    // is in flight waits for that reply, so a policy's two requests both apply.
    void setLowPowerMode(bool enabled, bool onBattery);
    void setHighPowerMode(bool battery, bool adapter);
    void applyHighPowerModeForCurrentSource();
    void refreshSmartChargingState();
    // Returns without calling completion while a switch is in flight.
    void setSystemOptimisedChargingDisabled(bool disabled, Completion completion = nullptr);
    void setMagSafeLEDMode(MagSafeLEDMode mode);

    // Sailing: the charge cycles between two bounds while the adapter is in.
    void enableSailingMode();
    void disableSailingMode();
    void setSailingUpperLimit(std::int64_t value);
    void setSailingLowerLimit(std::int64_t value);

    // Heat protection.
    void setOverheatProtection(bool enabled);
    void setOverheatThreshold(double value);
    void setOverheatRecoveryThreshold(double value);

    // Calibration: charge full, hold, discharge to the target, charge back.
    void startCalibration();
    void stopCalibration();
    void setCalibrationDischargeTarget(std::int64_t value);

    // Charging paused across system sleep.
    void applySleepChargeInhibit(bool sleeping);

    // The engine's part of quitting. The returned hand-back finishes once
    // the helper has answered the last commands (at once when none is
    // needed); the caller waits on it, bounded, before the process exits.
    std::shared_ptr<ChargeHandBack> cleanup();

    // For tests and diagnostics.
    bool isApplyingCommand() const { return isApplying_; }
    bool hasPendingRequest() const { return debounceWorkItem_.has_value(); }

private:
    friend class ChargeServiceProbe;  // tests reach the hold step directly
    using Action = std::function<void(ChargeService&)>;

    // Initialisation.
    void loadPersistedState();
    std::optional<platform::PropertyValue> stored(const char* key) const;
    void write(const char* key, platform::PropertyValue value);
    void updateChargeMode();
    bool systemLowPowerFlag() const;
    platform::SystemInfo& systemInfo() const;
    AppleBatteryGaugingMonitor* gaugingMonitor() const;
    ChargeNotices* notifications() const;

    // Requests.
    void exitFullCharge();
    void postTopUpNotices();

    // Control loop.
    void checkNormalChargeControl();
    void completeDischargeAtTarget();
    void stopDischargeAndEnterBypass(int retriesLeft);
    // afterDischarge: a discharge has just ended, which leaves the charge
    // key as it was before it, whatever the engine believed meanwhile.
    void enterBypass(bool afterDischarge = false);

    // Command dispatch.
    void debouncedApply(Action action, int retriesLeft, bool chargingOn = false);
    void cancelQueuedChargingOn();
    // Drops the queued request and a waiting hold step: nothing may follow a hand-back.
    void cancelQueuedRequests();
    void performEnableCharging();
    void performDisableCharging();
    void performEnableDischarge(bool forSailing = false);
    void performDisableDischarge(Action afterSuccess = nullptr);
    void handleChargingReply(bool enable, bool success, const std::string& message);
    void noteCommandSucceeded();
    void noteCommandFailed(const std::string& message);
    void maybeReconcileSMCState();

    // Observation.
    void setupXPCObservation();
    void setupBatteryObservation();
    void setupGaugingObservation();
    void updateHelperSetupBannerVisibility(bool connected);
    void handleBatteryStatus(const BatteryStatus& status);
    void sendHandBack(const std::shared_ptr<ChargeHandBack>& handBack, bool endDischarge, bool chargingOn);
    void releaseShared();

    // The system's own charge limit.
    using NativeSnapshot = shared::NativeChargeLimitController::Snapshot;
    void initializeNativeChargeControl();
    void synchronizeNativeSnapshot(const NativeSnapshot& snapshot);
    void reconcileNativeChargeLimitIfNeeded();
    void applyNativeChargeLimitIfNeeded();
    void performEnableChargingNative();
    void performDisableChargingNative();
    // Charging off for a pause (heat, sleep): the lowest limit the system
    // takes, whatever held before; the next charging-on restores that.
    void pauseChargingNative();
    void setNativeLinkDisabled(bool disabled);
    void readNativeStateDirect(NativeLimitRequest::Completion completion);
    void setNativeLimitDirect(std::int64_t limit, Completion completion);
    // A write's result came back for limit: false when the limit was
    // changed meanwhile and the write no longer counts.
    bool nativeWriteStillCounts(std::int64_t limit);
    // The system confirmed it holds limit: the engine's state follows.
    void nativeLimitHeld(std::int64_t limit);
    // Asks the system to hold the engine's limit; heldLine is logged once it
    // does. failureEndsHold: a refusal leaves the limit marked as not held.
    void writeNativeLimit(std::int64_t limit, std::string heldLine, bool failureEndsHold);

    // Sailing.
    bool isAdapterConnected(const BatteryStatus& status) const;
    void runSailingStep(const BatteryStatus& status);
    void checkSailingControl();
    void reassertSailingPhase(double level);
    void startForcedDischarge();
    void endDischargeAndCharge();

    // Heat protection and the overcharge warning.
    void checkOverheatProtection();
    void triggerOverheatProtection();
    void recoverFromOverheat();
    void checkOverchargeOnLaunchIfNeeded();
    void postOverchargeNotification(double percentage, std::int64_t limit);

    // Calibration.
    void checkCalibrationControl();
    void completeCalibration();

    // Power modes.
    void handleLowPowerModeReply(bool enabled, bool success, const std::string& message);
    void readLowPowerSettings(const std::optional<std::string>& helperVersion);
    void sendLowPowerMode(bool enabled, bool onBattery);
    void handleSetLowPowerModeReply(bool success, const std::string& message);
    void handleSmartChargingSwitchReply(bool success, const std::string& message, const Completion& completion);
    shared::NativeChargeLimitController* nativeLimit() const;

    // A reply handler that runs fn on the main executor while the engine lives.
    template <class Fn>
    auto onMain(Fn fn) {
        return [main = &main_, alive = lifetime_.weak(), self = this, fn = std::move(fn)](auto... args) {
            main->post([alive, self, fn, args...] {
                if (!alive.expired()) fn(*self, args...);
            });
        };
    }
    // The same for the reply of a command that sets isApplying_: the
    // command counts as in flight until the link answers it.
    template <class Fn>
    auto commandReply(Fn fn) {
        inFlight_->takeOff();
        return [inFlight = inFlight_, post = onMain(std::move(fn))](auto... args) {
            post(args...);
            inFlight->land();
        };
    }

    Executor& main_;
    std::weak_ptr<BatteryService> batteryService_;
    std::shared_ptr<XPCClient> xpcClient_;
    Hooks hooks_;

    bool isApplying_ = false;
    // From the removal's hand-back until its answer: the loop holds nothing.
    bool isRemovingHelper_ = false;
    // From the hand-back at quit on, nothing is sent: work queued before it
    // would switch charging off again behind it.
    bool handedBack_ = false;
    std::shared_ptr<CommandInFlight> inFlight_ = std::make_shared<CommandInFlight>();
    std::optional<TaskId> debounceWorkItem_;
    // A hold step waiting for the command in flight to land.
    std::optional<TaskId> holdRetryWorkItem_;
    // The pending request switches charging on.
    bool debounceChargesOn_ = false;
    std::optional<MonoTime> lastReconcileAt_;
    bool isReconciling_ = false;
    bool isGaugingDeferLogged_ = false;
    std::optional<MonoTime> lastIdleDischargeLogAt_;
    std::optional<TaskId> helperBannerShowWork_;
    bool sleepInhibitPreviouslyCharging_ = false;
    // A command failed while the link stayed up: control is shown as
    // unavailable, but the loop keeps trying and the next success restores it.
    bool controlLostToFailure_ = false;
    std::vector<Subscription> cancellables_;
    Subscription gaugingCancellable_;
    Subscription dischargeNotifyCancellable_;
    std::optional<bool> lastLowPowerSource_;
    std::optional<bool> lastHighPowerSource_;
    PowerTargets highPowerTargets_;
    // Per-source low-power requests waiting for the one in flight, by
    // source (battery first); a later one for the same source replaces it.
    std::optional<bool> heldLowPowerOnBattery_;
    std::optional<bool> heldLowPowerOnAdapter_;

    // Sailing: when it last asked the helper for its phase.
    std::optional<MonoTime> lastSailingRequestAt_;

    // Heat protection and the overcharge warning.
    bool overheatPreviouslyCharging_ = true;
    bool overheatPreviouslyDischarging_ = false;
    bool hasCheckedOverchargeOnLaunch_ = false;
    double overchargeTolerance_ = 2.0;

    // Calibration.
    std::int64_t calibrationPreChargeLimit_ = 80;
    bool calibrationPreAutoDischarge_ = true;
    bool calibrationPreSailingEnabled_ = false;
    std::optional<MonoTime> calibrationHoldStartTime_;
    double calibrationHoldDuration_ = 1800.0;
    // The run's discharging phase started a discharge of its own.
    bool calibrationDischargeStarted_ = false;

    // The system's own charge limit. The direct requests answer within a
    // time-out, so no flag here waits for good on a stuck system call.
    NativeLimitRequest nativeDirect_;
    bool nativeControlReady_ = false;
    bool nativeProbeInFlight_ = false;
    std::int64_t nativeReassertAttempts_ = 0;
    std::int64_t nativeIntentVersion_ = 0;
    std::optional<MonoTime> lastNativeProbeAt_;
    std::optional<MonoTime> lastNativeAttemptAt_;
    std::optional<std::int64_t> pendingNativeTarget_;
    std::int64_t lastAppliedNativeLimit_ = -1;
    std::int64_t lastNativeAttemptLimit_ = -1;
    // Set by a pause until the next charging-on: whether that lifts the
    // system limit to 100 again (it was lifted) rather than holding the
    // engine's limit, and the intent counter at the pause.
    struct NativePause {
        bool wasLifted = false;
        std::int64_t intent = 0;
    };
    std::optional<NativePause> nativePause_;

    Lifetime lifetime_;
};

}  // namespace kelvara::app
