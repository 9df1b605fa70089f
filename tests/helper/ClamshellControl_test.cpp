#include <gtest/gtest.h>

#include "HelperServiceFixture.h"
#include "base/Log.h"
#include "helper/ClamshellStateFile.h"

using namespace kelvara;
using namespace kelvara::helper;
using namespace kelvara::helper::test;

namespace {

FlagText setClamshell(HelperServiceRig& rig, bool disabled) {
    return rig.flagText([disabled](HelperService& s, auto r) { s.setClamshellSleepDisabled(disabled, r); });
}

bool statusOf(HelperServiceRig& rig) {
    bool flag = false;
    rig.service->getClamshellSleepDisabledWithReply([&](std::optional<bool> f) { flag = f.value_or(false); });
    return flag;
}

}  // namespace

TEST(ClamshellControl, SwitchingOffAndGivingBackReachTheRootDomainAndTheStatus) {
    HelperServiceRig rig;
    auto& machine = rig.mac.machine;
    LogCapture log;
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
    PowerBehaviorController restarted(*rig.smc, rig.configDir.path());
    EXPECT_TRUE(restarted.clamshellSleepDisabledByUs());

    // The same file from another boot is forgotten.
    auto path = rig.configDir.path() / ClamshellStateFile::kFileName;
    ASSERT_FALSE(ClamshellStateFile::save(path, ClamshellState{true, "another-boot"}));
    PowerBehaviorController afterReboot(*rig.smc, rig.configDir.path());
    EXPECT_FALSE(afterReboot.clamshellSleepDisabledByUs());
}

TEST(ClamshellControl, ARefusedRequestFailsAndKeepsTheFlag) {
    HelperServiceRig rig;
    ASSERT_TRUE(setClamshell(rig, true).flag);
    rig.platform.gate().openFails = true;
    LogCapture log;
    EXPECT_EQ(setClamshell(rig, false), (FlagText{false, "合盖禁睡设置失败（IOPMrootDomain 调用出错）"}));
    EXPECT_TRUE(log.contains("[KelvaraHelper] IOPMrootDomain 打开失败"));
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
    EXPECT_NE(lines.front().find("合盖禁睡已下发：关（恢复默认）"), std::string::npos) << lines.front();
}
