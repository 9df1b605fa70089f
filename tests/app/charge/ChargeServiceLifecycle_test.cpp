// The helper banner, sleep, helper removal and quitting.
#include <chrono>
#include <thread>

#include "ChargeServiceFixture.h"
#include "app/charge/QuitHandBackBound.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::app::testing;
using platform::PropertyValue;

namespace {

using Commands = std::vector<std::string>;

struct ChargeLifecycleTest : ChargeEngineTest {};

// Runs the engine on the Monterey machine profile, which RemovalNeedsVentura relies on.
struct MontereyLifecycleTest : ChargeEngineTest {
    MontereyLifecycleTest() : ChargeEngineTest(monterey()) {}
};

struct NativeLifecycleTest : ChargeEngineTest {
    // The system's limit stays out of reach here: these cases are about what
    // the engine does before and without it.
    NativeLifecycleTest() : ChargeEngineTest(sim::MachineProfile::appleSiliconTahoe()) { nativeLimit = nullptr; }
};

}  // namespace

TEST_F(ChargeLifecycleTest, BannerWaitsLongerForAnInstalledHelper) {
    struct Case {
        bool installed;
        double shownAt;
    };
    // The banner appears after 2.5 s while an installed helper has not answered its version
    // request, and after 0.9 s when none is registered; each case checks 50 ms before and at that
    // moment, and the late reply hides it.
    for (const auto c : {Case{true, 2.5}, Case{false, 0.9}}) {
        SCOPED_TRACE(c.installed);
        engine.reset();
        installer->status = c.installed ? HelperInstaller::kEnabled : HelperInstaller::kNotRegistered;
        helper->holdVersion = true;  // verification stays open
        build();
        advance(c.shownAt - 0.05);
        EXPECT_FALSE(engine->shouldShowHelperSetupBanner());
        advance(0.05);
        EXPECT_TRUE(engine->shouldShowHelperSetupBanner());
        helper->heldVersion();
        main.runUntilIdle();
        EXPECT_FALSE(engine->shouldShowHelperSetupBanner());
    }
}

TEST_F(ChargeLifecycleTest, BannerStaysHiddenWhenTheHelperAnswersInTime) {
    installer->status = HelperInstaller::kEnabled;
    helper->holdVersion = true;
    build();
    // The reply at 2.0 s lands before the 2.5 s wait for an installed helper, so the banner never
    // shows.
    advance(2.0);
    helper->heldVersion();
    advance(1.0);
    EXPECT_FALSE(engine->shouldShowHelperSetupBanner());
    EXPECT_TRUE(engine->isControlAvailable());
}

TEST_F(ChargeLifecycleTest, SleepPausesChargingUntilWake) {
    start();
    engine->applySleepChargeInhibit(true);
    EXPECT_EQ(helper->commands(), Commands{"disableCharging"});
    main.runUntilIdle();
    engine->applySleepChargeInhibit(false);
    main.runUntilIdle();
    EXPECT_EQ(helper->commands(), (Commands{"disableCharging", "enableCharging"}));
    EXPECT_TRUE(engine->isChargingEnabled());
}

// With the engine already discharging, neither entering nor leaving sleep sends a command.
TEST_F(ChargeLifecycleTest, SleepDuringDischargeChangesNothing) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    helper->calls.clear();
    engine->applySleepChargeInhibit(true);
    engine->applySleepChargeInhibit(false);
    EXPECT_TRUE(helper->commands().empty());
}

TEST_F(ChargeLifecycleTest, CleanupSwitchesSailingOffAndHandsChargingBack) {
    defaults->values["isSailingModeEnabled"] = PropertyValue::boolean(true);
    start(77);                          // between the bounds: sailing asks nothing
    // Assigned directly so the engine believes charging is held, without going through the helper.
    engine->isChargingEnabled = false;  // held
    engine->enableCharging();           // the delegate's quit request
    auto handBack = engine->cleanup();
    // waitFor with zero returns true only if the hand-back already finished, here because the
    // reply came back synchronously.
    EXPECT_TRUE(handBack->waitFor(Duration::zero()));
    EXPECT_EQ(helper->commands(), Commands{"enableCharging"});
    EXPECT_FALSE(engine->isSailingModeEnabled());
    EXPECT_EQ(defaults->boolean("isSailingModeEnabled"), false);
    EXPECT_TRUE(engine->isChargingEnabled());
    EXPECT_EQ(ChargeService::shared(), nullptr);

    // The queued request was cancelled, and the battery no longer drives it.
    helper->calls.clear();
    // After cleanup, neither the cancelled request nor a battery reading above the upper bound may
    // reach the helper.
    advance(2.0);
    publish(90);
    advance(1.0);
    EXPECT_TRUE(helper->calls.empty());
}

TEST_F(ChargeLifecycleTest, CleanupEndsADischargeBeforeChargingOn) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    helper->calls.clear();
    auto handBack = engine->cleanup();
    EXPECT_TRUE(handBack->waitFor(Duration::zero()));
    // The discharge is always turned off before charging is turned on.
    EXPECT_EQ(helper->commands(), (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_FALSE(machine.status().chargeInhibited);
}

TEST_F(ChargeLifecycleTest, AHoldStepWaitingToRetryAtQuitSendsNothingAfterTheHandBack) {
    start(80 - 1.0);
    // A charging-off command in flight whose reply fails, so the hold step
    // that comes meanwhile waits to try again.
    helper->holdReplies = true;
    helper->failures["disableCharging"] = "忙";
    engine->applySleepChargeInhibit(true);
    ASSERT_TRUE(engine->isApplyingCommand());
    // Drives the hold step with kHoldTries while the disableCharging reply is held and set to
    // fail, so that step is left waiting to retry.
    ChargeServiceProbe::stopDischargeAndEnterBypass(*engine, ChargeService::kHoldTries);
    helper->failures.clear();
    helper->holdReplies = false;
    helper->calls.clear();

    auto handBack = engine->cleanup();
    helper->releaseAll();
    EXPECT_TRUE(handBack->waitFor(Duration::zero()));
    advance(3.0);
    // After the hand-back, releasing the failed reply and letting timers run must add no retry
    // from the hold step; only the hand-back's two commands appear.
    EXPECT_EQ(helper->commands(), (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_FALSE(machine.status().chargeInhibited);
}

TEST_F(ChargeLifecycleTest, WorkQueuedBeforeQuitSendsNothingAfterTheHandBack) {
    start(81);  // held at the limit
    helper->calls.clear();
    // Already queued when quitting: a look at the battery and a request.
    main.post([&] { engine->checkChargeControl(); });
    main.post([&] { engine->disableCharging(); });
    auto handBack = engine->cleanup();
    EXPECT_TRUE(handBack->waitFor(Duration::zero()));
    advance(3.0);
    EXPECT_EQ(helper->commands(), Commands{"enableCharging"});
    EXPECT_FALSE(machine.status().chargeInhibited);
}

TEST_F(ChargeLifecycleTest, QuitWaitsForRepliesArrivingOnAnotherThread) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    helper->calls.clear();
    helper->holdReplies = true;
    auto handBack = engine->cleanup();
    // False here because the disableDischarge reply is held, so the hand-back cannot finish yet.
    EXPECT_FALSE(handBack->waitFor(Duration::zero()));

    // The helper answers on its own thread while the main thread waits; the
    // charging-on step runs inside the wait, not on the (blocked) loop.
    std::thread link([&] {
        while (helper->held.empty()) std::this_thread::yield();
        helper->holdReplies = false;
        helper->releaseOne();
    });
    // The wait itself runs the enableCharging step when the reply lands, since the loop is blocked
    // in this call.
    EXPECT_TRUE(handBack->waitFor(seconds(30)));
    link.join();
    EXPECT_EQ(helper->commands(), (Commands{"disableDischarge", "enableCharging"}));
}

// On a loaded machine a reply through the helper can take seconds; the quit
// still waits for it and leaves the battery charging.
TEST_F(ChargeLifecycleTest, QuitWaitsForAHelperSlowedDownByALoadedMachine) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    helper->calls.clear();
    helper->holdReplies = true;
    auto handBack = engine->cleanup();
    std::thread link([&] {
        while (helper->held.empty()) std::this_thread::yield();
        // The expectation at 376 holds only if kQuitHandBackBound exceeds this 2.5 s delay.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        helper->holdReplies = false;
        helper->releaseOne();
    });
    EXPECT_TRUE(handBack->waitFor(kQuitHandBackBound));
    link.join();
    EXPECT_EQ(helper->commands(), (Commands{"disableDischarge", "enableCharging"}));
    EXPECT_FALSE(machine.status().dischargeForced);
    EXPECT_FALSE(machine.status().chargeInhibited);
}

// Quitting while a command is in flight: once it lands (here on the link's
// thread while the main thread waits), the machine is left charging
// normally, whatever the command did.
TEST_F(ChargeLifecycleTest, QuitHandsChargingBackAfterTheCommandInFlight) {
    struct Case {
        const char* name;
        double level;
        bool discharge;
        Commands inFlight;
    };
    // A hold starts at 75 and crosses into the limit at 80, sending disableCharging; a discharge
    // starts at 85 with auto-discharge on and sends enableDischarge within half a second.
    const Case cases[] = {
        {"a hold", 80, false, {"disableCharging"}},
        {"a discharge start", 85, true, {"enableDischarge"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        // The simulated machine outlives engine.reset(), so these bytes are zeroed before each
        // case.
        machine.setSmcBytes("CH0B", {0});
        machine.setSmcBytes("CH0C", {0});
        start(c.discharge ? c.level : 75);
        helper->holdReplies = true;
        if (c.discharge) {
            engine->setAutoDischarge(true);
            helper->calls.clear();
            advance(0.5);
        } else {
            publish(c.level);
        }
        ASSERT_EQ(helper->commands(), c.inFlight);

        auto handBack = engine->cleanup();
        EXPECT_FALSE(handBack->isFinished());
        EXPECT_EQ(helper->commands(), c.inFlight) << "nothing is sent before the command lands";
        std::thread link([&] {
            helper->holdReplies = false;
            helper->releaseAll();
        });
        EXPECT_TRUE(handBack->waitFor(seconds(30)));
        link.join();
        EXPECT_FALSE(machine.status().dischargeForced);
        EXPECT_FALSE(machine.status().chargeInhibited);
    }
}

TEST_F(ChargeLifecycleTest, CleanupWithChargingOnSendsNothing) {
    start();
    auto handBack = engine->cleanup();
    // Charging was never held, so the hand-back is finished at once and sends nothing.
    EXPECT_TRUE(handBack->isFinished());
    EXPECT_TRUE(helper->commands().empty());
}

TEST_F(NativeLifecycleTest, CleanupOnTheNativePathSendsNothing) {
    start(80);
    engine->isChargingEnabled = false;
    // Even with charging marked as held, the native path hands nothing back through the helper.
    auto handBack = engine->cleanup();
    EXPECT_TRUE(handBack->isFinished());
    EXPECT_TRUE(helper->commands().empty());
}

TEST_F(NativeLifecycleTest, QuitMidDischargeEndsTheDischargeOnly) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    ASSERT_TRUE(machine.status().dischargeForced);
    helper->calls.clear();
    auto handBack = engine->cleanup();
    EXPECT_TRUE(handBack->waitFor(Duration::zero()));
    // Only the discharge is ended; no enableCharging follows on this path.
    EXPECT_EQ(helper->commands(), Commands{"disableDischarge"});
    EXPECT_FALSE(machine.status().dischargeForced);
}

TEST_F(ChargeLifecycleTest, RemovalHandsChargingBackBeforeRemoving) {
    start();
    std::optional<std::pair<bool, std::string>> result;
    engine->uninstallPrivilegedHelper([&](bool ok, std::string message) { result.emplace(ok, message); });
    main.runUntilIdle();
    // Removal first hands charging back and restores the SMC values, and the unregister comes only
    // after that sequence.
    EXPECT_EQ(helper->commands(), (Commands{"disableDischarge", "enableCharging", "restoreOriginalSMCValues"}));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->first);
    EXPECT_EQ(unregistered.size(), 1u);
    advance(3.0);
    // Waiting longer must not unregister a second time.
    EXPECT_EQ(unregistered.size(), 1u);
}

TEST_F(ChargeLifecycleTest, RemovalGivesClamshellSleepBackBeforeRemoving) {
    start();
    helper->clamshellSleepDisabled = true;  // the helper switched it off for the user
    engine->uninstallPrivilegedHelper(nullptr);
    main.runUntilIdle();
    EXPECT_EQ(helper->commands(), (Commands{"disableDischarge", "enableCharging", "restoreOriginalSMCValues",
                                            "setClamshellSleepDisabled off"}));
    EXPECT_FALSE(helper->clamshellSleepDisabled);
    EXPECT_EQ(unregistered.size(), 1u);
}

TEST_F(ChargeLifecycleTest, RemovalGoesOnWhenTheHelperDoesNotAnswer) {
    start();
    helper->holdReplies = true;
    bool done = false;
    engine->uninstallPrivilegedHelper([&](bool, std::string) { done = true; });
    // Removal waits up to kRemovalHandBackBound for the unanswered helper, then unregisters anyway
    // and reports done.
    advance(ChargeService::kRemovalHandBackBound - 0.1);
    EXPECT_TRUE(unregistered.empty());
    advance(0.1);
    EXPECT_EQ(unregistered.size(), 1u);
    EXPECT_TRUE(done);

    // Replies after the bound send nothing more to the helper being removed.
    helper->holdReplies = false;
    helper->releaseAll();
    advance(1.0);
    // Replies released after the bound send nothing further, so the first command is all the
    // helper ever received.
    EXPECT_EQ(helper->commands(), Commands{"disableDischarge"});
}

TEST_F(ChargeLifecycleTest, AHelperThatCannotHandChargingBackIsKept) {
    struct Case {
        const char* name;
        std::function<void(ChargeEngineTest&)> trouble;  // during the hand-back
    };
    // Three failures during the hand-back: the link killed while the helper hangs, an
    // enableCharging refusal, and no answer at all; each must fail removal with
    // kRemovalFailedPrefix and keep the helper.
    const Case cases[] = {
        {"the link drops mid-removal",
         [](ChargeEngineTest& t) {
             t.helper->hung = true;
             t.main.runUntilIdle();
             t.link->killHelper();
         }},
        {"the helper refuses", [](ChargeEngineTest& t) { t.helper->failures["enableCharging"] = "SMC 写入失败"; }},
        {"the helper does not answer", [](ChargeEngineTest& t) { t.helper->hung = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        unregistered.clear();
        helper->hung = false;
        helper->failures.clear();
        start(85);  // held at the limit
        ASSERT_TRUE(machine.status().chargeInhibited);

        std::optional<std::pair<bool, std::string>> result;
        engine->uninstallPrivilegedHelper([&](bool ok, std::string message) { result.emplace(ok, message); });
        c.trouble(*this);
        advance(ChargeService::kRemovalHandBackBound);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->first);
        EXPECT_EQ(result->second.rfind(ChargeService::kRemovalFailedPrefix, 0), 0u) << result->second;
        EXPECT_TRUE(unregistered.empty());

        // The helper kept, a later removal hands charging back and goes on.
        helper->hung = false;
        helper->failures.clear();
        advance(3.0);
        result.reset();
        engine->uninstallPrivilegedHelper([&](bool ok, std::string message) { result.emplace(ok, message); });
        advance(1.0);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->first) << result->second;
        EXPECT_EQ(unregistered.size(), 1u);
        EXPECT_FALSE(machine.status().chargeInhibited);
    }
}

TEST_F(ChargeLifecycleTest, NothingHoldsChargingAgainWhileTheHelperIsRemoved) {
    start(85);
    ASSERT_TRUE(machine.status().chargeInhibited);
    // Keeps the unregister callback pending, so removal stays in progress after the hand-back.
    holdUnregister = true;  // the administrator prompt stays open
    std::optional<bool> result;
    engine->uninstallPrivilegedHelper([&](bool ok, std::string) { result = ok; });
    advance(1.0);
    ASSERT_EQ(unregistered.size(), 1u);
    EXPECT_FALSE(machine.status().chargeInhibited);
    helper->calls.clear();
    publish(86);
    advance(30.0);
    // While removal is pending, readings above the limit over 30 s must not send disableCharging.
    EXPECT_EQ(helper->count("disableCharging"), 0);
    EXPECT_FALSE(machine.status().chargeInhibited);

    // Cancelled: the helper stays and holds the limit again.
    std::exchange(pendingUnregister, nullptr)(false, "Helper 卸载失败：User canceled. (-128)");
    main.runUntilIdle();
    EXPECT_EQ(result, false);
    publish(86.5);
    advance(3.0);
    EXPECT_TRUE(machine.status().chargeInhibited);
}

TEST_F(ChargeLifecycleTest, RemovalWaitsForTheCommandInFlight) {
    start(75);
    helper->holdReplies = true;
    // Reaching 80 sends disableCharging, whose reply is held when removal is asked for.
    publish(80);
    engine->uninstallPrivilegedHelper(nullptr);
    advance(0.5);
    EXPECT_EQ(helper->commands(), Commands{"disableCharging"});
    helper->holdReplies = false;
    helper->releaseAll();
    advance(0.5);
    // The removal sequence starts only after the held reply is released, never interleaved with
    // it.
    EXPECT_EQ(helper->commands(),
              (Commands{"disableCharging", "disableDischarge", "enableCharging", "restoreOriginalSMCValues"}));
    EXPECT_FALSE(machine.status().chargeInhibited);
    EXPECT_EQ(unregistered.size(), 1u);
}

TEST_F(ChargeLifecycleTest, OnlyAnUnconnectedHelperIsLookedUpForApproval) {
    installer->status = HelperInstaller::kRequiresApproval;
    helper->holdVersion = true;  // not connected yet
    build();
    installer->statusAsked = 0;
    EXPECT_TRUE(engine->helperNeedsApproval());
    // Asking while the helper is not yet connected queries the installer once; once connected, the
    // answer is false with no query.
    EXPECT_EQ(installer->statusAsked, 1);
    helper->heldVersion();
    main.runUntilIdle();
    ASSERT_TRUE(xpc->isConnected());
    installer->statusAsked = 0;
    EXPECT_FALSE(engine->helperNeedsApproval());
    EXPECT_EQ(installer->statusAsked, 0);
}

TEST_F(ChargeLifecycleTest, EveryConnectionEndsADischargeTheEngineDoesNotKnowOf) {
    // The first command of a connection is disableDischarge when the byte is set and the engine
    // started no discharge itself.
    machine.setSmcBytes("CH0I", {1});  // left by an earlier run
    build();
    EXPECT_EQ(helper->commands().front(), "disableDischarge");
    EXPECT_FALSE(machine.status().dischargeForced);

    // Set again before killing the link, so the reconnection must clear it anew.
    machine.setSmcBytes("CH0I", {1});
    link->killHelper();
    advance(2.0);
    EXPECT_TRUE(xpc->isConnected());
    EXPECT_FALSE(machine.status().dischargeForced) << "again on a reconnection";
}

TEST_F(ChargeLifecycleTest, AReconnectionLeavesTheEnginesOwnDischargeRunning) {
    start(85);
    engine->setAutoDischarge(true);
    advance(1.0);
    ASSERT_TRUE(engine->isDischarging());
    helper->calls.clear();
    link->killHelper();
    advance(2.0);
    EXPECT_TRUE(xpc->isConnected());
    // A discharge the engine started itself is kept running across a reconnection.
    EXPECT_EQ(helper->count("disableDischarge"), 0);
    EXPECT_TRUE(machine.status().dischargeForced);
}

TEST_F(MontereyLifecycleTest, RemovalNeedsVentura) {
    start();
    std::optional<std::pair<bool, std::string>> result;
    engine->uninstallPrivilegedHelper([&](bool ok, std::string message) { result.emplace(ok, message); });
    main.runUntilIdle();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->first);
    // On this profile removal fails at once with kRemovalNeedsVentura, sending no command and
    // unregistering nothing.
    EXPECT_EQ(result->second, ChargeService::kRemovalNeedsVentura);
    EXPECT_TRUE(helper->commands().empty());
    EXPECT_TRUE(unregistered.empty());
}

TEST_F(ChargeLifecycleTest, ControlComesBackWhenLaunchdRestartsAKilledHelper) {
    start(75);
    helper->hung = true;
    publish(80);  // the hold is sent; the helper dies before acting on it
    ASSERT_EQ(helper->commands(), Commands{"disableCharging"});
    link->killHelper();
    helper->hung = false;  // launchd starts it again on the next connection
    main.runUntilIdle();
    // The in-flight call fails when the link dies, so the engine is no longer applying a command.
    EXPECT_FALSE(engine->isApplyingCommand()) << "the call failed with the link";

    // Five readings a second apart give the engine time to reconnect and hold the limit again.
    for (int i = 0; i < 5; ++i) {
        publish(80.2);
        advance(1.0);
    }
    EXPECT_TRUE(xpc->isConnected());
    EXPECT_TRUE(engine->isControlAvailable());
    EXPECT_TRUE(machine.status().chargeInhibited) << "the limit holds";
    EXPECT_EQ(engine->chargeMode(), ChargeMode::limited);
}
