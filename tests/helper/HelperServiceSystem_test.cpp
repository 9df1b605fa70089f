/*
 * Tests the helper's paths that do not drive charging. Low-power commands run through the rig's
 * FakePmset, which records each argument list and returns a canned result; the tests check both
 * the pmset arguments and the reply built from its output. lowPowerValue and lowPowerSettings are
 * checked directly on sample pmset text, and ProcessPmsetRunner is checked against real shell
 * scripts written to a temporary folder. The remaining tests cover ping and version, posting
 * Darwin notifications, and the information dictionary linked into the executable.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "HelperServiceFixture.h"
#include "base/Log.h"
#include "base/ManualExecutor.h"
#include "helper/HelperInfo.h"
#include "helper/LowPowerModeOutput.h"
#include "helper/PmsetRunner.h"
#include "platform/CodeRequirement.h"
#include "shared/HelperIdentity.h"

using namespace kelvara;
using namespace kelvara::helper;
using helper::test::FlagText;
using helper::test::HelperServiceRig;
using Args = std::vector<std::string>;

TEST(HelperServiceLowPower, RunsPmsetWithEachMethodsArgumentsAndReportsItsOutput) {
    // Each case pairs a service method with the pmset arguments it must send, its success reply,
    // and the prefix its failure reply puts before pmset's output. The last two cases show
    // setLowPowerMode's first flag giving the value and the second choosing -b over -c.
    const struct {
        const char* name;
        std::function<void(HelperService&, shared::FlagTextReply)> call;
        Args args;
        FlagText ok;
        const char* failPrefix;
    } cases[] = {
        {"enable", [](HelperService& s, auto r) { s.enableLowPowerModeWithReply(r); }, {"-a", "lowpowermode", "1"},
         {true, "低电量模式已开启"}, "开启失败："},
        {"disable", [](HelperService& s, auto r) { s.disableLowPowerModeWithReply(r); }, {"-a", "lowpowermode", "0"},
         {true, "低电量模式已关闭"}, "关闭失败："},
        {"adapter on", [](HelperService& s, auto r) { s.setLowPowerMode(true, false, r); }, {"-c", "lowpowermode", "1"},
         {true, "success"}, "设置低电量模式失败："},
        {"battery off", [](HelperService& s, auto r) { s.setLowPowerMode(false, true, r); },
         {"-b", "lowpowermode", "0"}, {true, "success"}, "设置低电量模式失败："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelperServiceRig rig;
        EXPECT_EQ(rig.flagText(c.call), c.ok);
        rig.pmset->answer(false, "pmset: must be run as root\n");
        EXPECT_EQ(rig.flagText(c.call), (FlagText{false, std::string(c.failPrefix) + "pmset: must be run as root\n"}));
        // Exactly two runs, so a failure is reported without a retry.
        EXPECT_EQ(rig.pmset->calls(), (std::vector<Args>{c.args, c.args}));
        // Low-power commands never touch the SMC or the charging state.
        EXPECT_EQ(rig.mac.overlay().calls("CH0B"), 0);
    }
}

// The reply flag carries the mode read from the live settings. The text is "success" only when
// pmset succeeded and printed a usable lowpowermode line, so the last case fails even though its
// output holds such a line.
TEST(HelperServiceLowPower, ReadsTheLiveValue) {
    const struct {
        bool success;
        const char* output;
        FlagText reply;
    } cases[] = {
        {true, "System-wide power settings:\nCurrently in use:\n lowpowermode         1\n", {true, "success"}},
        {true, "Currently in use:\n lowpowermode 0\n", {false, "success"}},
        {true, "Currently in use:\n standby 1\n", {false, "读取当前低电量模式失败"}},
        {false, " lowpowermode 1\n", {false, "读取当前低电量模式失败"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        HelperServiceRig rig;
        rig.pmset->answer(c.success, c.output);
        EXPECT_EQ(rig.flagText([](HelperService& s, auto r) { s.getLowPowerModeStatusWithReply(r); }), c.reply);
        EXPECT_EQ(rig.pmset->calls(), (std::vector<Args>{{"-g", "live"}}));
    }
}

// The reply is the success flag, then the battery and adapter settings, then text. Both sections
// need a lowpowermode line, or all three flags come back false.
TEST(HelperServiceLowPower, ReadsThePerSourceSettings) {
    const struct {
        bool success;
        const char* output;
        std::tuple<bool, bool, bool, std::string> reply;
    } cases[] = {
        {true, "Battery Power:\n lowpowermode 1\nAC Power:\n lowpowermode 0\n", {true, true, false, "success"}},
        {true, "Battery Power:\n lowpowermode 1\nAC Power:\n standby 1\n",
         {false, false, false, "当前系统未提供完整的分电源低电量策略"}},
        {false, "pmset: cannot reach the power management service\n",
         {false, false, false, "读取电源策略失败：pmset: cannot reach the power management service\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        HelperServiceRig rig;
        rig.pmset->answer(c.success, c.output);
        std::tuple<bool, bool, bool, std::string> got;
        rig.service->getLowPowerModeSettingsWithReply(
            [&](bool a, bool b, bool d, std::string t) { got = {a, b, d, t}; });
        EXPECT_EQ(got, c.reply);
        EXPECT_EQ(rig.pmset->calls(), (std::vector<Args>{{"-g", "custom"}}));
    }
}

// Per these cases, the name is matched case-sensitively, blanks and tabs around it are allowed,
// and a line without a value gives nothing. Among several matching lines, the later one decides.
TEST(LowPowerModeOutput, LiveValueLines) {
    const struct {
        const char* text;
        std::optional<bool> value;
    } cases[] = {
        {"   lowpowermode      1", true},
        {"lowpowermode\t0\n", false},
        {"lowpowermode 1 extra\nlowpowermode 0", false},
        {"lowpowermode 2\nlowpowermode 1", true},
        {"Lowpowermode 1", std::nullopt},
        {"lowpowermode", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lowPowerValue(c.text), c.value);
    }
}

// Only lines under the Battery Power: and AC Power: headings count, even with blanks around a
// heading. The UPS section is skipped, and an AC section without the key leaves adapter unset.
TEST(LowPowerModeOutput, SectionsOfTheCustomSettings) {
    auto s = lowPowerSettings(
        " lowpowermode 1\n"  // before any section: ignored
        "\tBattery Power:  \n"
        " lowpowermode 0\n"
        " lowpowermode 1\n"  // a later line of the section wins
        "UPS Power:\n"
        " lowpowermode 0\n"
        "AC Power:\n"
        " standby 1\n");
    EXPECT_EQ(s.battery, true);
    EXPECT_EQ(s.adapter, std::nullopt);
}

class PmsetProcessTest : public ::testing::Test {
protected:
    // Each test gets its own folder, in which script writes the fake tool as an owner-executable
    // file named pmset.
    void SetUp() override {
        char pattern[] = "/tmp/kelvara-pmset-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string script(const std::string& body) {
        auto path = dir_ / "pmset";
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }

    std::filesystem::path dir_;
};

TEST_F(PmsetProcessTest, CombinedOutputAndExitStatus) {
    ProcessPmsetRunner ok(script("echo \"args: $*\"; echo warn >&2; exit 0"));
    auto r = ok.run({"-g", "live"});
    EXPECT_TRUE(r.success);
    // Standard error is merged into the output, here after standard output, in the order the
    // script wrote it.
    EXPECT_EQ(r.output, "args: -g live\nwarn\n");

    ProcessPmsetRunner failing(script("echo 'pmset: must be run as root' >&2; exit 1"));
    r = failing.run({"-a", "lowpowermode", "1"});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.output, "pmset: must be run as root\n");

    ProcessPmsetRunner garbled(script("printf 'lowpowermode \\377\\n'"));
    r = garbled.run({});
    EXPECT_TRUE(r.success);
    // Output that cannot be read as text is dropped, while the exit status still decides success.
    EXPECT_EQ(r.output, "");
}

TEST_F(PmsetProcessTest, MissingToolReportsTheSystemError) {
    ProcessPmsetRunner missing((dir_ / "absent").string());
    auto r = missing.run({"-g", "live"});
    EXPECT_FALSE(r.success);
    // With no tool to run, the output is the system's message for a missing file.
    EXPECT_EQ(r.output, std::strerror(ENOENT));
}

TEST_F(PmsetProcessTest, HungToolIsKilledAndFails) {
    // The tool and what it started would run for minutes.
    ProcessPmsetRunner hung(script("echo started; sleep 300 & sleep 300"), seconds(0.3));
    // The background sleep keeps the output pipe open after the foreground one ends, so the runner
    // must stop at its 0.3 second deadline instead of waiting for end of output. What was printed
    // before the deadline is kept, and a timeout notice is added.
    auto r = hung.run({"-a", "lowpowermode", "1"});
    EXPECT_FALSE(r.success);
    EXPECT_NE(r.output.find("started\n"), std::string::npos);
    EXPECT_NE(r.output.find("未在"), std::string::npos);
}

TEST_F(PmsetProcessTest, ToolThatClosesItsOutputAndHangsIsKilledAtTheDeadline) {
    // Were the exit waited for without the deadline, this would end in
    // success once the pause is over.
    ProcessPmsetRunner silent(script("echo started; exec >&- 2>&-; sleep 5; exit 0"), seconds(0.3));
    auto r = silent.run({"-g", "live"});
    EXPECT_FALSE(r.success);
    EXPECT_NE(r.output.find("started\n"), std::string::npos);
    EXPECT_NE(r.output.find("未在 0.3 秒内结束，已终止"), std::string::npos);
}

TEST_F(PmsetProcessTest, ToolThatExitsWhileItsChildHoldsTheOutputSucceeds) {
    auto childFile = dir_ / "child";
    // The script exits at once but leaves a background sleep holding its output open; the test
    // expects success with the output printed before the exit, without waiting for that child.
    ProcessPmsetRunner leaving(script("echo done; sleep 30 & echo $! > '" + childFile.string() + "'; exit 0"));
    auto r = leaving.run({});
    pid_t child = 0;
    std::ifstream(childFile) >> child;
    // The leftover child is killed so it does not outlive the test.
    if (child > 0) ::kill(child, SIGKILL);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.output, "done\n");
}

TEST(HelperServiceSystem, PingAndVersion) {
    HelperServiceRig rig;
    // The version reply is the rig's fixed version callback.
    rig.service->pingWithReply([](std::optional<std::string> t) { EXPECT_EQ(t, "pong"); });
    rig.service->getHelperVersionWithReply([](std::optional<std::string> t) { EXPECT_EQ(t, "0.1.137"); });
}

TEST(HelperServiceSystem, DarwinNotifications) {
    HelperServiceRig rig;
    ManualExecutor executor;
    int delivered = 0;
    // Deliveries run on the manual executor, so observers fire only when the test drains it.
    auto registration = rig.darwin->observe("com.kelvara.test", executor, [&] { ++delivered; });
    // An observer on the empty name shows that the refused empty post reached no one, since
    // delivered is only 1 after the next drain.
    auto empty = rig.darwin->observe("", executor, [&] { ++delivered; });

    LogCapture log;
    std::optional<bool> reply;
    // An empty name is refused with false, and nothing is logged.
    rig.service->postDarwinNotification("", [&](std::optional<bool> r) { reply = r; });
    EXPECT_EQ(reply, false);
    EXPECT_TRUE(log.lines().empty());

    rig.service->postDarwinNotification("com.kelvara.test", [&](std::optional<bool> r) { reply = r; });
    executor.runUntilIdle();
    EXPECT_EQ(reply, true);
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(log.contains("[HelperService] Darwin 通知已发送：com.kelvara.test"));

    // A client's name is logged cut, however long it is.
    const std::string huge(100 * 1024, 'n');
    rig.service->postDarwinNotification(huge, [&](std::optional<bool> r) { reply = r; });
    executor.runUntilIdle();
    const std::string last = log.lines().back();
    EXPECT_LT(last.size(), 400u);
    // The logged name keeps its first 256 bytes plus a marker with the full length, here 100 ×
    // 1024 = 102400.
    EXPECT_NE(last.find(std::string(256, 'n') + "…[cut, 102400 bytes]"), std::string::npos) << last;

    rig.service = nullptr;
    HelperService::Dependencies d;
    d.smc = rig.smc.get();
    d.power = rig.power.get();
    // This service is built without a Darwin notification center, so posting replies false and
    // logs the failure.
    HelperService withoutCenter(d);
    withoutCenter.postDarwinNotification("com.kelvara.test", [&](std::optional<bool> r) { reply = r; });
    EXPECT_EQ(reply, false);
    EXPECT_TRUE(log.contains("[HelperService] Darwin 通知发送失败：com.kelvara.test"));
}

TEST(HelperInfo, EmbeddedPropertyListIsReadFromTheExecutable) {
    // This test program links the helper's information section as the
    // helper does, and reads it from its own file.
    auto info = HelperInfo::mainBundleInfoDictionary();
    ASSERT_TRUE(info);
    auto text = [&](const char* key) {
        auto it = info->find(key);
        return it != info->end() && it->second.asString() ? *it->second.asString() : std::string("<none>");
    };
    EXPECT_EQ(text("CFBundleShortVersionString"), "0.1.137");
    EXPECT_EQ(text("CFBundleVersion"), "137");
    EXPECT_EQ(text("CFBundleIdentifier"), shared::kHelperIdentifier);
    EXPECT_EQ(text("CFBundleExecutable"), "KelvaraHelper");
    EXPECT_EQ(text("CFBundleName"), "KelvaraHelper");
    EXPECT_EQ(text("CFBundlePackageType"), "APPL");
    EXPECT_EQ(text("CFBundleDevelopmentRegion"), "en");
    EXPECT_EQ(text("CFBundleInfoDictionaryVersion"), "6.0");
    EXPECT_EQ(text("LSMinimumSystemVersion"), "12.0");
    EXPECT_EQ(info->at("CFBundleSupportedPlatforms"),
              platform::PropertyValue::array({platform::PropertyValue::string("MacOSX")}));
    EXPECT_EQ(HelperInfo::shortVersion(), "0.1.137");

    // The client requirement in the dictionary must equal the shared one and parse as a code
    // requirement.
    auto requirement = HelperInfo::authorizedClientRequirement();
    ASSERT_TRUE(requirement);
    EXPECT_EQ(*requirement, shared::helperClientRequirement());
    EXPECT_TRUE(platform::CodeRequirement::parse(*requirement));
}

TEST(HelperInfo, FilesWithoutTheSectionHaveNoDictionary) {
    // A program without the section, a plain text file and a missing path all give no dictionary.
    EXPECT_FALSE(HelperInfo::readInfoDictionary("/bin/sh"));
    EXPECT_FALSE(HelperInfo::readInfoDictionary("/etc/hostname"));
    EXPECT_FALSE(HelperInfo::readInfoDictionary("/nonexistent/KelvaraHelper"));
    // shortVersion falls back to "unknown" when there is no dictionary or when the version is not
    // a string.
    EXPECT_EQ(HelperInfo::shortVersion(std::nullopt), "unknown");
    platform::PropertyDict numeric{{"CFBundleShortVersionString", platform::PropertyValue::integer(137)}};
    EXPECT_EQ(HelperInfo::shortVersion(numeric), "unknown");
}
