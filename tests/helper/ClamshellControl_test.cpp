/*
 * Tests the helper's clamshell-sleep switch through a HelperServiceRig. A request goes through
 * HelperService to the simulated Mac's power root domain, and the helper keeps a record file in
 * the config directory. A PowerBehaviorController built later on the same directory, standing in
 * for a restarted helper, uses that record to tell whether it switched clamshell sleep off in this
 * boot. The small helpers below send one request, read the status back, and overwrite the record
 * with seeded random bytes. The tests cover repeated requests, a refused root domain, uninstall
 * order, a damaged record, and boot-session texts a load must refuse.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "HelperServiceFixture.h"
#include "base/Log.h"
#include "helper/ClamshellStateFile.h"
#include "support/PlistBytes.h"

using namespace kelvara;
using namespace kelvara::helper;
using namespace kelvara::helper::test;
using namespace std::string_literals;

namespace {

// Sends one setClamshellSleepDisabled request through the rig and returns the flag and text that
// its reply carried.
FlagText setClamshell(HelperServiceRig& rig, bool disabled) {
    return rig.flagText([disabled](HelperService& s, auto r) { s.setClamshellSleepDisabled(disabled, r); });
}

// As a disk error or another program may leave it.
std::string damage(const std::filesystem::path& path) {
    // The fixed seed gives the same 600 bytes on every run, so the test can compare the set-aside
    // copy with the returned string byte for byte.
    std::mt19937 random(30);
    std::string bytes(600, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    // Truncating leaves none of the valid record behind the random bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return bytes;
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as binary; a missing file gives an empty string because the stream
    // never opens.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool statusOf(HelperServiceRig& rig) {
    bool flag = false;
    // An empty reply counts as false, so a status the service could not give fails the EXPECT_TRUE
    // checks instead of passing them.
    rig.service->getClamshellSleepDisabledWithReply([&](std::optional<bool> f) { flag = f.value_or(false); });
    return flag;
}

}  // namespace

TEST(ClamshellControl, SwitchingOffAndGivingBackReachTheRootDomainAndTheStatus) {
    HelperServiceRig rig;
    auto& machine = rig.mac.machine;
    LogCapture log;
    // Asking twice checks that switching off while already off still succeeds with the same text.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(setClamshell(rig, true), (FlagText{true, "合盖禁睡已开启"}));
    EXPECT_TRUE(machine.power().clamshellSleepDisabled());
    EXPECT_TRUE(statusOf(rig));
    EXPECT_TRUE(log.contains("[KelvaraHelper] 合盖禁睡已下发：开（合盖不睡）"));
    EXPECT_EQ(setClamshell(rig, false), (FlagText{true, "合盖禁睡已关闭（恢复系统默认）"}));
    EXPECT_FALSE(machine.power().clamshellSleepDisabled());
    EXPECT_FALSE(statusOf(rig));
    // Giving back without having switched off still asks the root domain.
    EXPECT_EQ(setClamshell(rig, false), (FlagText{true, "合盖禁睡已关闭（恢复系统默认）"}));
    EXPECT_FALSE(statusOf(rig));
}

TEST(ClamshellControl, ARestartedHelperStillKnowsItSwitchedClamshellSleepOffInThisBootOnly) {
    HelperServiceRig rig;
    ASSERT_TRUE(setClamshell(rig, true).flag);
    // Built on the same SMC and config directory, this controller has only the record file to
    // learn from.
    PowerBehaviorController restarted(*rig.smc, rig.configDir.path());
    EXPECT_TRUE(restarted.clamshellSleepDisabledByUs());

    // The same file from another boot is forgotten.
    auto path = rig.configDir.path() / ClamshellStateFile::kFileName;
    // The record names another boot session. In these tests a false result from save means the
    // record was written, and a true one means nothing was written.
    ASSERT_FALSE(ClamshellStateFile::save(path, ClamshellState{true, "another-boot"}));
    PowerBehaviorController afterReboot(*rig.smc, rig.configDir.path());
    EXPECT_FALSE(afterReboot.clamshellSleepDisabledByUs());
}

TEST(ClamshellControl, ARefusedRequestFailsAndKeepsTheFlag) {
    HelperServiceRig rig;
    ASSERT_TRUE(setClamshell(rig, true).flag);
    // Opening the root domain now fails, so the request to give clamshell sleep back never reaches
    // it.
    rig.platform.gate().openFails = true;
    LogCapture log;
    EXPECT_EQ(setClamshell(rig, false), (FlagText{false, "合盖禁睡设置失败（IOPMrootDomain 调用出错）"}));
    EXPECT_TRUE(log.contains("[KelvaraHelper] IOPMrootDomain 打开失败"));
    // Nothing was given back, so both the status and the record still report clamshell sleep
    // switched off.
    EXPECT_TRUE(statusOf(rig));
    PowerBehaviorController restarted(*rig.smc, rig.configDir.path());
    EXPECT_TRUE(restarted.clamshellSleepDisabledByUs());
}

TEST(ClamshellControl, UninstallGivesClamshellSleepBackBeforeRestoringTheSmc) {
    HelperServiceRig rig;
    ASSERT_TRUE(setClamshell(rig, true).flag);
    LogCapture log;
    rig.flagText([](HelperService& s, auto r) { s.uninstallHelperWithReply(r); });
    EXPECT_FALSE(rig.mac.machine.power().clamshellSleepDisabled());
    auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // The clamshell line must be the first thing uninstall logs, which puts it before any of the
    // SMC restore lines.
    EXPECT_NE(lines.front().find("合盖禁睡已下发：关（恢复默认）"), std::string::npos) << lines.front();
}

TEST(ClamshellControl, ADamagedRecordIsKeptAsideAndTheSystemsSettingIsGivenBackAtRemoval) {
    HelperServiceRig rig;
    auto& machine = rig.mac.machine;
    const auto path = rig.configDir.path() / ClamshellStateFile::kFileName;
    ASSERT_TRUE(setClamshell(rig, true).flag);
    const std::string bytes = damage(path);

    LogCapture log;
    // On restart the damaged record is moved to ".damaged" with its bytes unchanged.
    rig.restartHelper();
    EXPECT_EQ(contents(path.string() + ".damaged"), bytes);
    EXPECT_TRUE(log.contains("合盖禁睡记录已损坏，已另存为 " + path.string() + ".damaged")) << log.lines().front();
    EXPECT_TRUE(statusOf(rig)) << "the Mac still stays awake with the lid closed";
    rig.restartHelper();
    EXPECT_TRUE(statusOf(rig)) << "kept again for the next start";

    // Removal still gives clamshell sleep back even though the record could not be read.
    rig.flagText([](HelperService& s, auto r) { s.uninstallHelperWithReply(r); });
    EXPECT_FALSE(machine.power().clamshellSleepDisabled());

    // Damaged while the Mac sleeps with the lid closed as usual: nothing to give back.
    damage(path);
    rig.restartHelper();
    EXPECT_FALSE(statusOf(rig));
    // ".damaged" already exists, so this copy gets ".damaged.1" and the first copy is kept; the
    // record itself is gone.
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".damaged.1"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ClamshellControl, ARecordWhoseBootSessionIsNotTextOrThatIsNestedTooDeepIsDamagedAndNoneIsWritten) {
    using kelvara::test_support::xmlPlist;
    TempDir dir;
    const auto path = dir.path() / ClamshellStateFile::kFileName;
    // Source dictionary for the first case; binaryPlistWithNulsForEAcute builds that case's file
    // from it.
    plist_t nul = plist_new_dict();
    plist_dict_set_item(nul, "clamshellSleepDisabledByUs", plist_new_bool(1));
    plist_dict_set_item(nul, "bootSessionUUID", plist_new_string("5F1C\xC3\xA9" "0B7A"));
    struct Case {
        const char* name;
        std::string file;
    };
    // The first three cases hold a boot-session value a load must refuse; the fourth nests 5000
    // levels deep, deeper than the reader goes.
    const Case cases[] = {
        {"a UTF-16 U+0000", kelvara::test_support::binaryPlistWithNulsForEAcute(nul)},
        {"a NUL", xmlPlist("<key>clamshellSleepDisabledByUs</key><true/>"
                           "<key>bootSessionUUID</key><string>5F1C\0" "0B7A</string>"s)},
        {"not UTF-8", xmlPlist("<key>clamshellSleepDisabledByUs</key><true/>"
                               "<key>bootSessionUUID</key><string>5F1C\x9F\x90" "0B7A</string>")},
        {"nested too deep to be read", kelvara::test_support::nestedBinaryPlist(5000, "bootSessionUUID")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, so its copy is always named ".damaged" and
        // cannot be confused with a copy from an earlier case.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        std::ofstream(path, std::ios::binary) << c.file;
        const auto loaded = ClamshellStateFile::load(path);
        EXPECT_TRUE(loaded.damaged);
        EXPECT_FALSE(loaded.state);
        // A refused load gives no state, marks the record damaged, and keeps the file's bytes
        // aside unchanged.
        EXPECT_EQ(contents(path.string() + ".damaged"), c.file);
    }

    // What a load would refuse is never saved.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    // The s suffix keeps the embedded NUL inside the second value; without it the string would end
    // at the NUL.
    for (std::string bad : {"5F1C\xFF"s, "5F1C\0" "0B7A"s, "5F1C\xC0\x80"s}) {
        EXPECT_TRUE(ClamshellStateFile::save(path, ClamshellState{true, bad}));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // An ordinary text value saves, and loading it returns exactly what was saved.
    ASSERT_FALSE(ClamshellStateFile::save(path, ClamshellState{true, "5F1C-0B7A"}));
    EXPECT_EQ(ClamshellStateFile::load(path).state, (ClamshellState{true, "5F1C-0B7A"}));
}
