/*
 * Tests SMCController against a simulated Mac: which control keys it settles on, what its control
 * writes put on the machine, and how it saves, restores and persists each key's original value.
 * Each test builds a SimSmc whose controller reaches the simulated machine through an overlay that
 * counts driver calls and can make the next read or write of a key fail. Tests then compare the
 * controller's answers with the machine's bytes and the call counts. connect() must come before
 * any probe, read or write takes effect; while disconnected the controller touches nothing.
 */
#include "helper/SMCController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "SimSmcFixture.h"
#include "base/Log.h"

using namespace kelvara;
using namespace kelvara::helper;
using helper::test::SimSmc;

namespace {
using Profile = sim::MachineProfile;
}

// Table-driven. Each case removes keys from a profile and states which charge and discharge keys
// connect() should resolve, plus the log lines expected. For example "intel without BC0" removes
// "BC0 ", so resolution falls through to CH0C.
TEST(SMCControllerResolution, PicksEachMachinesKeysInCandidateOrder) {
    const struct {
        const char* name;
        Profile profile;
        // Keys deleted from the simulated machine before connecting, so later candidates get their
        // turn.
        std::vector<std::string> removed;
        // std::nullopt means no candidate key exists on the machine.
        std::optional<std::string> charge;
        std::optional<std::string> discharge;
        // A null log pointer means that line is not checked for the case.
        const char* chargeLog;
        const char* dischargeLog;
    } cases[] = {
        {"apple silicon", Profile::appleSiliconSequoia(), {}, "CH0B", "CH0I",
         "[SMCController] 充电控制键探测：CH0B", "[SMCController] 强制放电键探测：CH0I"},
        {"apple silicon 26", Profile::appleSiliconTahoe(), {}, "CH0B", "CHIE",
         "[SMCController] 充电控制键探测：CH0B", "[SMCController] 强制放电键探测：CHIE"},
        {"apple silicon without CH0B", Profile::appleSiliconSequoia(), {"CH0B"}, "CH0C", "CH0I",
         "[SMCController] 充电控制键探测：CH0C", nullptr},
        {"intel", Profile::intel(), {}, "BC0 ", "CH0I", "[SMCController] 充电控制键探测：BC0 ", nullptr},
        {"intel without BC0", Profile::intel(), {"BC0 "}, "CH0C", "CH0I", nullptr, nullptr},
        {"no control keys", Profile::appleSiliconSequoia(), {"CH0B", "CH0C", "CH0I"}, std::nullopt, std::nullopt,
         "[SMCController] 充电控制键探测：无（本机禁充不可用）",
         "[SMCController] 强制放电键探测：无（本机不支持强制放电）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimSmc mac(c.profile);
        // Keys are removed before connect so that the probe run during connect sees the reduced
        // key set.
        for (const auto& k : c.removed) mac.machine.removeSmcKey(k);
        // The capture starts before connect because the probe's log lines are written there.
        LogCapture log;
        ASSERT_TRUE(mac.controller->connect());
        EXPECT_EQ(mac.controller->resolvedChargeControlKey(), c.charge);
        EXPECT_EQ(mac.controller->dischargeControlKey(), c.discharge);
        if (c.chargeLog) {
            EXPECT_TRUE(log.contains(c.chargeLog));
        }
        if (c.dischargeLog) {
            EXPECT_TRUE(log.contains(c.dischargeLog));
        }
    }
}

// The Intel candidate list starts with "BC0 ". Because this machine has that key, CH0C is never
// probed.
TEST(SMCControllerResolution, IntelTriesItsOwnKeyBeforeCH0C) {
    SimSmc mac(Profile::intel());
    EXPECT_EQ(mac.controller->chargeControlKey(), "BC0 ");
    EXPECT_EQ(mac.controller->chargeControlKeyCandidates(), (std::vector<std::string>{"BC0 ", "CH0C"}));
    mac.controller->connect();
    mac.controller->resolvedChargeControlKey();
    // Exactly one driver call: probing stops at the first key that exists.
    EXPECT_EQ(mac.overlay().calls("BC0 "), 1);
    EXPECT_EQ(mac.overlay().calls("CH0C"), 0);
}

// While disconnected, the charge key comes from the profile with no driver call. Once connected,
// the key is probed once and cached. The cached key survives disconnect, while the discharge key
// is probed again after reopening. An answer of "none" is cached as well.
TEST(SMCControllerResolution, CachesWhileConnectedAndProbesAgainAfterReopen) {
    SimSmc mac;
    auto& smc = *mac.controller;
    // Disconnected: the map's key, not cached, no driver call.
    EXPECT_EQ(smc.resolvedChargeControlKey(), "CH0B");
    EXPECT_EQ(smc.dischargeControlKey(), std::nullopt);
    EXPECT_EQ(mac.overlay().totalCalls(), 0);

    // CH0B is removed before connecting, so the probe moves on to CH0C.
    mac.machine.removeSmcKey("CH0B");
    ASSERT_TRUE(smc.connect());
    EXPECT_EQ(smc.resolvedChargeControlKey(), "CH0C");
    // Driver calls made by the first probe; a repeated query must add none.
    int probes = mac.overlay().totalCalls();
    EXPECT_GT(probes, 0);
    EXPECT_EQ(smc.resolvedChargeControlKey(), "CH0C");
    EXPECT_EQ(mac.overlay().totalCalls(), probes);

    // A machine without a key answers "none" from the cache too.
    mac.machine.removeSmcKey("CH0I");
    // CH0I was removed while connected, so only a fresh probe after reconnecting can find it gone.
    smc.disconnect();
    EXPECT_EQ(smc.resolvedChargeControlKey(), "CH0C");  // kept across disconnect
    ASSERT_TRUE(smc.connect());
    EXPECT_EQ(smc.dischargeControlKey(), std::nullopt);
    int after = mac.overlay().totalCalls();
    EXPECT_EQ(smc.dischargeControlKey(), std::nullopt);
    // With no discharge key, enabling discharge fails and disabling it reports success, and
    // neither makes a driver call.
    EXPECT_FALSE(smc.enableDischarge());
    EXPECT_TRUE(smc.disableDischarge());
    EXPECT_EQ(mac.overlay().totalCalls(), after);
}

// On a closed connection, every read, write and check returns false or nullopt. No call reaches
// the overlay and the machine byte stays 0.
TEST(SMCControllerWrites, ClosedConnectionDoesNothing) {
    SimSmc mac;
    auto& smc = *mac.controller;
    EXPECT_FALSE(smc.writeUInt8("CH0B", 2));
    EXPECT_FALSE(smc.enableCharging());
    EXPECT_EQ(smc.readUInt8("CH0B"), std::nullopt);
    EXPECT_FALSE(smc.keyExists("CH0B"));
    EXPECT_EQ(smc.isChargingEnabled(), std::nullopt);
    EXPECT_EQ(mac.machineByte("CH0B"), 0);
    EXPECT_EQ(mac.overlay().totalCalls(), 0);
}

// Values observed on the machine: disableCharging and setPassthroughMode write 2 to CH0B,
// enableDischarge writes 8 to CH0I, disableDischarge writes 0, and setNormalMode sets both keys to
// 0.
TEST(SMCControllerWrites, ControlOperationsWriteTheirValues) {
    SimSmc mac;
    auto& smc = *mac.controller;
    ASSERT_TRUE(smc.connect());
    EXPECT_TRUE(smc.disableCharging());
    EXPECT_EQ(mac.machineByte("CH0B"), 2);
    EXPECT_EQ(smc.isChargingEnabled(), false);
    EXPECT_TRUE(smc.enableCharging());
    EXPECT_EQ(smc.isChargingEnabled(), true);
    EXPECT_TRUE(smc.setPassthroughMode());
    EXPECT_EQ(mac.machineByte("CH0B"), 2);
    EXPECT_TRUE(smc.enableDischarge());
    EXPECT_EQ(mac.machineByte("CH0I"), 8);
    EXPECT_TRUE(smc.disableDischarge());
    EXPECT_EQ(mac.machineByte("CH0I"), 0);
    smc.enableDischarge();
    smc.disableCharging();
    EXPECT_TRUE(smc.setNormalMode());
    EXPECT_EQ(mac.machineByte("CH0I"), 0);
    EXPECT_EQ(mac.machineByte("CH0B"), 0);
}

// Only the first write to a key saves the machine's value. After writing 2 and then 0, the saved
// value is still 0x01. Restoring writes 1 back, logs each key and the total count, and drops the
// saved entry.
TEST(SMCControllerSavedValues, SavesOnceAndRestoresTheMachinesValue) {
    SimSmc mac;
    auto& smc = *mac.controller;
    mac.machine.setSmcBytes("CH0B", {0x01});
    ASSERT_TRUE(smc.connect());
    EXPECT_TRUE(smc.writeUInt8("CH0B", 2));
    EXPECT_TRUE(smc.writeUInt8("CH0B", 0));
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), 1);
    EXPECT_EQ(mac.machineByte("CH0B"), 0);

    LogCapture log;
    EXPECT_EQ(smc.restoreOriginalValues(), 1);
    EXPECT_EQ(mac.machineByte("CH0B"), 1);
    EXPECT_TRUE(log.contains("[SMCController] 已恢复键 CH0B → 0x01"));
    EXPECT_TRUE(log.contains("[SMCController] 原值恢复完成：1 个键"));
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), std::nullopt);

    // The next write saves the then-current value afresh.
    mac.machine.setSmcBytes("CH0B", {0x03});
    // The entry was dropped by the restore, so this write saves the then-current 3.
    smc.writeUInt8("CH0B", 2);
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), 3);
}

// uint16 keys are saved like uint8 keys, and restoreOriginalValues counts both widths: TS16 and
// CH0B give 2.
TEST(SMCControllerSavedValues, SixteenBitValuesAndFailedWrites) {
    SimSmc mac;
    auto& smc = *mac.controller;
    mac.overlay().setKey("TS16", helper::test::FakeKey{"ui16", {0x12, 0x34}});
    ASSERT_TRUE(smc.connect());
    EXPECT_TRUE(smc.writeUInt16("TS16", 0xABCD));
    EXPECT_EQ(smc.readUInt16("TS16"), 0xABCD);
    EXPECT_EQ(smc.savedOriginalUInt16("TS16"), 0x1234);

    // A write the SMC refuses still keeps the saved original.
    mac.overlay().failWrites("CH0B", 1);
    EXPECT_FALSE(smc.writeUInt8("CH0B", 2));
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), 0);

    LogCapture log;
    EXPECT_EQ(smc.restoreOriginalValues(), 2);
    EXPECT_EQ(smc.readUInt16("TS16"), 0x1234);
    EXPECT_TRUE(log.contains("[SMCController] 已恢复键 TS16 → 0x1234"));
    EXPECT_TRUE(log.contains("[SMCController] 原值恢复完成：2 个键"));
}

// If the read before a key's first write fails, the key is marked as written by the helper and is
// never saved afterwards, since any later read could return the helper's own value.
TEST(SMCControllerSavedValues, NeverSavesAValueTheHelperWrote) {
    SimSmc mac;
    auto& smc = *mac.controller;
    mac.machine.setSmcBytes("CH0B", {0x01});
    ASSERT_TRUE(smc.connect());
    // The read that would save CH0B's original fails once.
    mac.overlay().failReads("CH0B", 1);
    EXPECT_TRUE(smc.writeUInt8("CH0B", 2));  // the save read failed, the write went through
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), std::nullopt);
    EXPECT_TRUE(smc.writeUInt8("CH0B", 2));  // now the key reads our 2: not an original
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), std::nullopt);
    // Nothing was saved, so nothing is restored.
    EXPECT_EQ(smc.restoreOriginalValues(), 0);

    // A write that never landed leaves the machine's value, which is saved next time.
    mac.overlay().failReads("CH0I", 1);
    mac.overlay().failWrites("CH0I", 1);
    // Here the write fails as well as the read, so the key is not marked. The next write reads the
    // machine's 0 and saves it.
    EXPECT_FALSE(smc.writeUInt8("CH0I", 8));
    EXPECT_TRUE(smc.writeUInt8("CH0I", 8));
    EXPECT_EQ(smc.savedOriginalUInt8("CH0I"), 0);
}

// A restore whose write fails keeps that entry and counts only the keys it put back. The next
// restore retries the failed key.
TEST(SMCControllerSavedValues, FailedRestoreIsKeptForTheNextOne) {
    SimSmc mac;
    auto& smc = *mac.controller;
    mac.machine.setSmcBytes("CH0B", {0x01});
    ASSERT_TRUE(smc.connect());
    smc.writeUInt8("CH0B", 2);
    smc.writeUInt8("CH0I", 8);

    mac.overlay().failWrites("CH0B", 1);
    {
        LogCapture log;
        // The count of 1 is CH0I, which went back to 0; CH0B failed.
        EXPECT_EQ(smc.restoreOriginalValues(), 1);
        EXPECT_TRUE(log.contains("[SMCController] 恢复键 CH0B 失败"));
        EXPECT_TRUE(log.contains("[SMCController] 原值恢复完成：1 个键"));
    }
    EXPECT_EQ(mac.machineByte("CH0B"), 2);
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), 1);
    // Still ours, so a write in between must not re-save it.
    smc.writeUInt8("CH0B", 2);
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), 1);

    // The retry puts CH0B back to its original 1.
    EXPECT_EQ(smc.restoreOriginalValues(), 1);
    EXPECT_EQ(mac.machineByte("CH0B"), 1);
    EXPECT_EQ(mac.machineByte("CH0I"), 0);
}

// Restoring while disconnected returns 0, logs nothing and keeps every entry for after the
// reconnect.
TEST(SMCControllerSavedValues, RestoreWhileDisconnectedKeepsEverything) {
    SimSmc mac;
    auto& smc = *mac.controller;
    mac.machine.setSmcBytes("CH0B", {0x01});
    ASSERT_TRUE(smc.connect());
    smc.writeUInt8("CH0B", 2);
    smc.disconnect();
    LogCapture log;
    EXPECT_EQ(smc.restoreOriginalValues(), 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), 1);
    ASSERT_TRUE(smc.connect());
    EXPECT_EQ(smc.restoreOriginalValues(), 1);
    EXPECT_EQ(mac.machineByte("CH0B"), 1);
}

// XPC threads and the sleep handler write the same key while restores run;
// the machine's own value must be what ends up saved and restored.
TEST(SMCControllerSavedValues, ConcurrentWritesAndRestoresKeepTheMachinesValue) {
    // Six threads run 300 iterations each. Thread 0 restores on every tenth iteration while the
    // others alternate writing 2 and 0. Any saved value other than 1 means a helper-written value
    // was taken as the original. wrongSaves is atomic because all threads increment it.
    SimSmc mac;
    auto& smc = *mac.controller;
    mac.machine.setSmcBytes("CH0B", {0x01});
    ASSERT_TRUE(smc.connect());
    // Stderr logging is switched off during the run so the many restore log lines stay out of the
    // test output.
    Log::setStderrEnabled(false);

    std::atomic<int> wrongSaves{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (t == 0 && i % 10 == 0) {
                    smc.restoreOriginalValues();
                } else {
                    // (i + t) % 2 alternates the value: for example t=1, i=0 writes 2, and i=1
                    // writes 0.
                    smc.writeUInt8("CH0B", (i + t) % 2 ? 2 : 0);
                }
                auto saved = smc.savedOriginalUInt8("CH0B");
                if (saved && *saved != 1) ++wrongSaves;
            }
        });
    }
    for (auto& th : threads) th.join();
    // The final restore after join must leave the machine's own 1 in CH0B.
    smc.restoreOriginalValues();
    Log::setStderrEnabled(true);

    EXPECT_EQ(wrongSaves.load(), 0);
    EXPECT_EQ(mac.machineByte("CH0B"), 1);
}

namespace {

// A controller over the same simulated Mac that keeps its saved values in a
// file of a fresh folder; restart() stands for launchd starting the helper
// again.
class SavedValuesOnDisk : public ::testing::Test {
protected:
    // mkdtemp gives a folder unique to this test. The record file lives in a subfolder created
    // here, and restart() builds the first controller over it.
    void SetUp() override {
        char pattern[] = "/tmp/kelvara-smc-saved-XXXXXX";
        // mkdtemp replaces the XXXXXX in the buffer itself and returns nullptr on failure.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        file = dir_ / "Kelvara" / "smc-saved-values.json";
        std::filesystem::create_directories(file.parent_path());
        restart();
    }
    void TearDown() override {
        // The controller is destroyed before its folder is deleted.
        mac.controller.reset();
        std::filesystem::remove_all(dir_);
    }
    // The old controller is destroyed before the new one is built with the same platform and file.
    // The new one can therefore learn saved state only from the file.
    SMCController& restart() {
        mac.controller.reset();
        mac.controller = std::make_unique<SMCController>(mac.platform, file);
        return *mac.controller;
    }
    std::string fileText() const {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    SimSmc mac;
    std::filesystem::path file;

private:
    std::filesystem::path dir_;
};

}  // namespace

// Saved originals and helper-written marks outlive a restart. CH0B's original 1 survives, and
// CH0I, whose pre-write read failed, stays marked, so its 8 is not saved after the restart.
TEST_F(SavedValuesOnDisk, ARestartedHelperRestoresTheMachinesValuesNotItsOwn) {
    mac.machine.setSmcBytes("CH0B", {0x01});
    auto* smc = mac.controller.get();
    ASSERT_TRUE(smc->connect());
    EXPECT_TRUE(smc->disableCharging());
    // A key whose value could not be read before the first write: ours from then on.
    mac.overlay().failReads("CH0I", 1);
    EXPECT_TRUE(smc->enableDischarge());
    // The record file must be readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    smc = &restart();
    ASSERT_TRUE(smc->connect());
    EXPECT_EQ(smc->savedOriginalUInt8("CH0B"), 1);
    // Writing again after the restart must not take 2 or 8 for originals.
    EXPECT_TRUE(smc->disableCharging());
    EXPECT_TRUE(smc->enableDischarge());
    EXPECT_EQ(smc->savedOriginalUInt8("CH0B"), 1);
    EXPECT_EQ(smc->savedOriginalUInt8("CH0I"), std::nullopt);

    // Only CH0B is restored; CH0I was never saved and keeps 8.
    EXPECT_EQ(smc->restoreOriginalValues(), 1);
    EXPECT_EQ(mac.machineByte("CH0B"), 1);
    EXPECT_EQ(mac.machineByte("CH0I"), 8);
    // What was put back is forgotten on disk too.
    smc = &restart();
    ASSERT_TRUE(smc->connect());
    // After a complete restore, the restarted controller loads no saved entries.
    EXPECT_FALSE(smc->hasSavedOriginals());
    mac.machine.setSmcBytes("CH0B", {0x00});
    smc->disableCharging();
    // With the record empty, this write saves the current 0 as CH0B's original.
    EXPECT_EQ(smc->savedOriginalUInt8("CH0B"), 0);
}

// Each text is either malformed JSON or a shape the loader rejects: a uint8 value of 300, a
// five-character key, a number inside "written", or no "written" list at all.
TEST_F(SavedValuesOnDisk, ADamagedFileIsSetAsideAndReadsAsEmpty) {
    const char* damaged[] = {
        "{\"uint8\":{\"CH0B\":",
        "[]",
        "{\"uint8\":{\"CH0B\":300},\"uint16\":{},\"written\":[]}",
        "{\"uint8\":{\"CH0BX\":2},\"uint16\":{},\"written\":[]}",
        "{\"uint8\":{},\"uint16\":{},\"written\":[2]}",
        "{\"uint8\":{},\"uint16\":{}}",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // The leftover from the previous iteration is removed so the check reads this iteration's
        // text.
        std::filesystem::remove(file.string() + ".damaged");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // restart loads it.
        std::ofstream(file) << text;
        mac.machine.setSmcBytes("CH0B", {0x02});
        LogCapture log;
        // The log is captured before restart because loading the file writes the log line.
        auto& smc = restart();
        EXPECT_TRUE(log.contains("[SMCController] SMC 原值记录已损坏，已另存为 " + file.string() + ".damaged"));
        std::ifstream aside(file.string() + ".damaged");
        // The set-aside file holds the damaged text byte for byte.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), text);
        EXPECT_FALSE(smc.hasSavedOriginals());

        // Treated as empty: the next write saves the machine's value and a sound file.
        ASSERT_TRUE(smc.connect());
        smc.enableCharging();
        EXPECT_EQ(smc.savedOriginalUInt8("CH0B"), 2);
        // A fresh controller reads the 2 back, showing the rewritten file loads.
        EXPECT_EQ(restart().savedOriginalUInt8("CH0B"), 2);
    }
}
