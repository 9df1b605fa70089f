/*
 * Drives PowerBehaviorController through sleep, wake and its periodic sleep-prevention timer on a
 * simulated machine in virtual time. SleepRig connects an SMCController to SimSmc, resolves the
 * charge and discharge control keys, and builds the controller over one of two power sources.
 * ScriptedSystemPower delivers power messages by hand and records each acknowledgement with the
 * charge byte at that moment. The in-process system power is tied to the machine's own sleep.
 * Tests run or advance mac.executor for posted work and timer ticks, then read key bytes and held
 * assertions straight from the machine.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "HelperServiceFixture.h"
#include "base/Log.h"
#include "platform/sim/InProcessPowerAssertions.h"
#include "platform/sim/InProcessSystemPower.h"

using namespace kelvara;
using namespace kelvara::helper;
using namespace kelvara::helper::test;
using State = PowerBehaviorController::DesiredChargingState;

namespace {

// Assertion names for the two reasons, matched exactly against the held assertions and the
// creation log.
constexpr const char* kAboveLimit = "Kelvara: 电量高于充电限制，暂缓睡眠以保护电池";
constexpr const char* kDischarging = "Kelvara: 放电中，睡眠会中断放电";

// Power messages delivered by hand; every allowed change is recorded with
// the charge-control byte the machine held at that moment.
class ScriptedSystemPower : public platform::SystemPower {
public:
    struct Allowed {
        std::uint32_t notificationId;
        std::optional<std::uint8_t> chargeByte;
    };
    // Sampled at each acknowledgement, so a test sees what the charge key held when sleep was
    // allowed.
    std::function<std::optional<std::uint8_t>()> chargeByte;
    Callback callback;
    Executor* deliverOn = nullptr;
    std::vector<Allowed> allowed;
    bool refuse = false;

    // With refuse set, returns no registration, as when registration fails. Otherwise it keeps the
    // executor and callback that send uses.
    std::unique_ptr<platform::SystemPowerRegistration> registerForSystemPower(Executor& on, Callback cb) override {
        if (refuse) return nullptr;
        deliverOn = &on;
        callback = std::move(cb);
        return std::make_unique<Registration>(*this);
    }
    // Posts instead of calling, so a message takes effect only when the executor runs. Needs a
    // successful registration first.
    void send(std::uint32_t message, std::uint32_t id) {
        deliverOn->post([this, message, id] { callback(message, id); });
    }

private:
    struct Registration : platform::SystemPowerRegistration {
        explicit Registration(ScriptedSystemPower& p) : power(p) {}
        platform::kern_return_t allowPowerChange(std::uint32_t id) override {
            power.allowed.push_back({id, power.chargeByte()});
            return platform::kIOReturnSuccess;
        }
        ScriptedSystemPower& power;
    };
};

// The in-process machine, its SMC and assertions, and a controller on the
// virtual-time executor, assertion queue included.
struct SleepRig {
    // The SMC controller connects over mac.platform, so its writes pass through the overlay.
    // Unresolved keys become empty strings. chargeByte reads through machineByte, the machine's
    // own store.
    explicit SleepRig(bool realSystemPower = false)
        : smc(mac.platform), assertions(mac.machine, ::getpid(), "KelvaraHelper"),
          inProcessPower(mac.machine, "KelvaraHelper") {
        EXPECT_TRUE(smc.connect());
        chargeKey = smc.resolvedChargeControlKey().value_or("");
        dischargeKey = smc.dischargeControlKey().value_or("");
        scripted.chargeByte = [this] { return mac.machineByte(chargeKey); };
        platform::SystemPower& power =
            realSystemPower ? static_cast<platform::SystemPower&>(inProcessPower) : scripted;
        controller = std::make_unique<PowerBehaviorController>(
            smc, dir.path(), PowerBehaviorController::PowerServices{mac.executor, power, assertions, &mac.executor});
    }

    // Charging clears both flags, and each other state sets exactly one. Running the executor lets
    // the controller's resulting work finish before the call returns.
    void desire(State state) {
        controller->updateDesired([state](PowerBehaviorController::DesiredCharging& d) {
            d.chargeInhibited = state == State::passthrough;
            d.dischargeForced = state == State::discharging;
        });
        mac.executor.runUntilIdle();
    }
    void battery(int level, bool plugged) {
        mac.machine.setHardwarePercent(level);
        mac.machine.setAdapterConnected(plugged);
    }
    std::vector<sim::MachinePower::Assertion> held() const { return mac.machine.power().assertions(); }
    // Returns 0xff for a missing key, a value that no table expects.
    std::uint8_t byte(const std::string& key) const { return mac.machineByte(key).value_or(0xff); }
    void setByte(const std::string& key, std::uint8_t v) { ASSERT_TRUE(smc.writeUInt8(key, v)); }

    TempDir dir;
    SimSmc mac;
    SMCController smc;
    platform::sim::InProcessPowerAssertions assertions;
    platform::sim::InProcessSystemPower inProcessPower;
    ScriptedSystemPower scripted;
    std::string chargeKey;
    std::string dischargeKey;
    std::unique_ptr<PowerBehaviorController> controller;
};

}  // namespace

TEST(SleepWakeHandling, SleepAndWakeWriteTheKeysForTheDesiredState) {
    struct Row {
        State desired;
        bool stopOnSleep;
        std::uint8_t chargeAtAck;  // what the charge key held when sleep was allowed
        std::uint8_t chargeAfterWake;
        std::uint8_t dischargeAfterWake;
        bool restoreLogged;
    };
    // Before sleep both keys hold the desired state's values; a 0x55 marks
    // a key the wake must not touch.
    const Row rows[] = {
        {State::charging, true, 2, 0, 0, true},
        {State::charging, false, 0, 0, 0x55, false},
        {State::passthrough, true, 2, 2, 0x55, false},
        {State::passthrough, false, 2, 2, 0x55, false},
        {State::discharging, true, 2, 2, 8, true},
        {State::discharging, false, 0, 0, 8, false},
    };
    // Worked rows. For charging with stop, the sleep sets charge to 2; the wake then writes charge
    // 0 and discharge 0 over the 0x55 marker and logs the restore. Passthrough already holds 2, so
    // there is neither a stop nor a restore. Discharging with stop restores discharge 8 but leaves
    // charge at 2. Without stop, nothing is restored.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "desired " << static_cast<int>(row.desired) << " stop "
                                        << row.stopOnSleep);
        SleepRig rig;
        rig.controller->configure({row.stopOnSleep, false, 80});
        rig.desire(row.desired);
        // Bytes are set after desire, so every row starts from known values whatever desire wrote.
        rig.setByte(rig.chargeKey, row.desired == State::passthrough ? 2 : 0);
        rig.setByte(rig.dischargeKey, row.desired == State::discharging ? 8 : 0x55);

        LogCapture log;
        rig.scripted.send(platform::kIOMessageSystemWillSleep, 0x5a01);
        rig.mac.executor.runUntilIdle();
        ASSERT_EQ(rig.scripted.allowed.size(), 1u);
        EXPECT_EQ(rig.scripted.allowed[0].notificationId, 0x5a01u);
        EXPECT_EQ(rig.scripted.allowed[0].chargeByte, row.chargeAtAck);
        EXPECT_TRUE(log.contains("[KelvaraHelper] 系统即将睡眠"));
        // Passthrough already inhibits charging, so no stop is logged for it.
        const bool stopped = row.stopOnSleep && row.desired != State::passthrough;
        EXPECT_EQ(log.contains("[KelvaraHelper] 睡眠前已停止充电"), stopped);

        rig.scripted.send(platform::kIOMessageSystemHasPoweredOn, 0x5a02);
        rig.mac.executor.runUntilIdle();
        EXPECT_EQ(rig.scripted.allowed.size(), 1u) << "has-powered-on needs no answer";
        EXPECT_TRUE(log.contains("[KelvaraHelper] 系统已唤醒"));
        EXPECT_EQ(rig.byte(rig.chargeKey), row.chargeAfterWake);
        EXPECT_EQ(rig.byte(rig.dischargeKey), row.dischargeAfterWake);
        EXPECT_EQ(log.contains("[KelvaraHelper] 唤醒后已恢复期望充电状态"), row.restoreLogged);
    }
}

TEST(SleepWakeHandling, FailedWritesAtSleepAndWakeAreLogged) {
    SleepRig rig;
    rig.controller->configure({true, false, 80});
    // Write requests to the charge key fail twice with a nonzero result; key-info and read
    // requests still succeed.
    rig.mac.overlay().failWrites(rig.chargeKey, 2);
    LogCapture log;
    rig.scripted.send(platform::kIOMessageSystemWillSleep, 9);
    rig.mac.executor.runUntilIdle();
    EXPECT_TRUE(log.contains("[KelvaraHelper] 睡眠前停止充电失败"));
    EXPECT_EQ(rig.scripted.allowed.size(), 1u) << "a failed write still lets the system sleep";
    // Nothing was stopped, so the wake has nothing to restore.
    rig.scripted.send(platform::kIOMessageSystemHasPoweredOn, 10);
    rig.mac.executor.runUntilIdle();
    EXPECT_FALSE(log.contains("唤醒后"));
}

// Only messages with a nonzero id are acknowledged, and only those the controller handles: the
// id-0 messages and the unhandled one with id 0x12 get no answer.
TEST(SleepWakeHandling, AcknowledgementRules) {
    SleepRig rig;
    rig.scripted.send(platform::kIOMessageCanSystemSleep, 0x11);
    rig.scripted.send(platform::kIOMessageSystemWillSleep, 0);
    rig.scripted.send(platform::kIOMessageCanSystemSleep, 0);
    rig.scripted.send(0xE0000010, 0x12);
    rig.mac.executor.runUntilIdle();
    ASSERT_EQ(rig.scripted.allowed.size(), 1u);
    EXPECT_EQ(rig.scripted.allowed[0].notificationId, 0x11u);
}

// unregistered is built after configure saved to rig.dir, so it starts with prevention on. At 85%
// and plugged in, it crosses the 80% limit at its first 20-second tick, even without a power
// registration.
TEST(SleepWakeHandling, ARefusedRegistrationIsLoggedAndTheTimerStillRuns) {
    SleepRig rig;
    rig.scripted.refuse = true;
    LogCapture log;
    rig.battery(85, true);
    rig.controller->configure({false, true, 80});
    PowerBehaviorController unregistered(
        rig.smc, rig.dir.path(),
        PowerBehaviorController::PowerServices{rig.mac.executor, rig.scripted, rig.assertions, &rig.mac.executor});
    EXPECT_TRUE(log.contains("[KelvaraHelper] 注册系统电源事件失败"));
    rig.mac.executor.advance(seconds(20));
    EXPECT_TRUE(unregistered.isSleepPreventionActive());
}

TEST(SleepWakeHandling, TheMachineSleepsOnTheHelpersAnswerWithChargingStopped) {
    // Uses the in-process system power, so the machine waits for the helper's answer. No pending
    // sleep and no late clients mean the helper answered after setting the charge key to 2, and
    // the wake wrote 0 back.
    SleepRig rig(true);
    rig.controller->configure({true, false, 80});
    rig.mac.executor.runUntilIdle();
    ASSERT_TRUE(rig.mac.machine.requestSleep(false).started);
    rig.mac.executor.runUntilIdle();
    EXPECT_FALSE(rig.mac.machine.power().sleepPending());
    EXPECT_TRUE(rig.mac.machine.power().lastLateClients().empty());
    EXPECT_EQ(rig.byte(rig.chargeKey), 2);
    rig.mac.machine.wake();
    rig.mac.executor.runUntilIdle();
    EXPECT_EQ(rig.byte(rig.chargeKey), 0);
}

TEST(SleepPrevention, TheAssertionFollowsTheStateTheBatteryAndTheLimit) {
    struct Row {
        const char* name;
        State desired;
        bool preventAboveLimit;
        int limit;
        int level;
        bool plugged;
        const char* reason;  // null: no assertion
    };
    // An assertion is held when discharging, whatever the level or adapter. It is also held when
    // prevention is on, the adapter is plugged in and the level is at or above the limit. So 80 at
    // a limit of 80 qualifies and 79 does not; a limit of 150 is never reached and a limit of 0 is
    // reached at 5. When both apply, discharging is the reason named.
    const Row rows[] = {
        {"discharging unplugged", State::discharging, false, 80, 60, false, kDischarging},
        {"discharging above limit", State::discharging, true, 80, 90, true, kDischarging},
        {"at the limit plugged", State::charging, true, 80, 80, true, kAboveLimit},
        {"above the limit plugged", State::passthrough, true, 80, 85, true, kAboveLimit},
        {"above the limit unplugged", State::charging, true, 80, 85, false, nullptr},
        {"below the limit", State::charging, true, 80, 79, true, nullptr},
        {"switched off", State::charging, false, 80, 85, true, nullptr},
        {"limit 150", State::charging, true, 150, 100, true, nullptr},
        {"limit 0", State::charging, true, 0, 5, true, kAboveLimit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SleepRig rig;
        rig.battery(row.level, row.plugged);
        rig.controller->configure({false, row.preventAboveLimit, row.limit});
        LogCapture log;
        rig.desire(row.desired);
        // Evaluated directly instead of waiting for a timer tick.
        rig.controller->evaluateSleepPrevention();
        rig.mac.executor.runUntilIdle();
        auto held = rig.held();
        EXPECT_EQ(rig.controller->isSleepPreventionActive(), row.reason != nullptr);
        if (!row.reason) {
            EXPECT_TRUE(held.empty());
            continue;
        }
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].type, "PreventSystemSleep");
        EXPECT_EQ(held[0].name, row.reason);
        EXPECT_EQ(held[0].level, 255);
        EXPECT_EQ(held[0].pid, ::getpid());
        EXPECT_TRUE(log.contains(std::string("[KelvaraHelper] 已创建睡眠阻止断言（") + row.reason + "）"));
    }
}

// Evaluation happens only on the 20-second timer. The unplug after the 20 s tick goes unnoticed
// through 39 s, and the assertion is released at the 40 s tick.
TEST(SleepPrevention, UnpluggingReleasesAtTheNextTick) {
    SleepRig rig;
    rig.battery(85, true);
    rig.controller->configure({false, true, 80});
    rig.mac.executor.advance(seconds(20));
    ASSERT_EQ(rig.held().size(), 1u);
    rig.battery(85, false);
    LogCapture log;
    rig.mac.executor.advance(seconds(19));
    EXPECT_EQ(rig.held().size(), 1u);
    rig.mac.executor.advance(seconds(1));
    EXPECT_TRUE(rig.held().empty());
    EXPECT_FALSE(rig.controller->isSleepPreventionActive());
    EXPECT_TRUE(log.contains("[KelvaraHelper] 已释放睡眠阻止断言"));
}

TEST(SleepPrevention, TheWatchdogReleasesAfterTwelveHoursOfMonotonicTime) {
    SleepRig rig;
    // Discharging needs an assertion at once, so the hold starts without a timer tick.
    rig.desire(State::discharging);  // created at t = 0
    ASSERT_EQ(rig.held().size(), 1u);
    const auto firstId = rig.held()[0].id;
    // A wall clock set a day forward changes nothing.
    rig.mac.executor.manualClock().setWall(rig.mac.executor.wallNow() + std::chrono::hours(24));
    // 43200 s is exactly twelve hours, and the hold survives it.
    rig.mac.executor.advance(seconds(43200));
    ASSERT_EQ(rig.held().size(), 1u);
    EXPECT_EQ(rig.held()[0].id, firstId);
    // Nor does one set back: the hold still ends on time. The tick at 43220 s
    // is past 43201 s: released by its watchdog check, recreated by the next tick.
    rig.mac.executor.manualClock().setWall(rig.mac.executor.wallNow() - std::chrono::hours(48));
    LogCapture log;
    rig.mac.executor.advance(seconds(20));
    EXPECT_TRUE(log.contains("[KelvaraHelper] 看门狗触发：睡眠阻止断言超时，强制释放"));
    EXPECT_TRUE(rig.held().empty());
    // Discharging is still desired, so this tick creates a fresh assertion with a new id.
    rig.mac.executor.advance(seconds(20));
    ASSERT_EQ(rig.held().size(), 1u);
    EXPECT_NE(rig.held()[0].id, firstId);
}

TEST(SleepPrevention, AnAssertionTheSystemDroppedIsForgottenAtTheFifthCheckAndRecreated) {
    SleepRig rig;
    rig.battery(85, true);
    rig.controller->configure({false, true, 80});
    rig.mac.executor.advance(seconds(20));  // tick 1 creates and checks once
    ASSERT_EQ(rig.held().size(), 1u);
    // Ticks at 40, 60 and 80 s.
    rig.mac.executor.advance(seconds(20 * 3));  // checks 2-4 see nothing amiss
    ASSERT_TRUE(rig.mac.machine.power().releaseAssertion(rig.held()[0].id));
    // Reconciliation comes only with the fifth check.
    EXPECT_TRUE(rig.controller->isSleepPreventionActive());
    // Tick 5: its evaluation sees the held ID and does nothing; its check reconciles.
    LogCapture log;
    rig.mac.executor.advance(seconds(20));
    EXPECT_TRUE(log.contains("[KelvaraHelper] 看门狗对账：断言已被系统回收，清理本地 ID 待重建"));
    EXPECT_FALSE(rig.controller->isSleepPreventionActive());
    EXPECT_TRUE(rig.held().empty());
    // The tick after reconciliation finds no local id and the same above-limit conditions, so it
    // creates a new assertion.
    rig.mac.executor.advance(seconds(20));
    EXPECT_TRUE(rig.controller->isSleepPreventionActive());
    EXPECT_EQ(rig.held().size(), 1u);
}
