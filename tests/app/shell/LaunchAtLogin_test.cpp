/*
 * Tests LaunchAtLoginService through two setups. The first gives it a main-app service that
 * registers with a simulated machine's login-item record. The second is the LaunchAgent fixture,
 * which gives it an OS major version, a Library folder and a launchctl path, and checks the plist
 * it writes and the launchctl calls it makes. In both, status() and isEnabled() are expected to
 * follow what the record or the plist file says, so a second service built on the same
 * dependencies sees the same state. Error texts are compared exactly, or by their leading prefix
 * only.
 */
#include <gtest/gtest.h>

#include <plist/plist.h>
#include <sys/stat.h>

#include <fstream>

#include "app/shell/LaunchAtLoginService.h"
#include "base/Log.h"
#include "base/PlistText.h"
#include "platform/sim/InProcessMainAppService.h"
#include "shared/HelperIdentity.h"
#include "sim/Machine.h"

namespace kelvara::app {
namespace {

namespace fs = std::filesystem;
using Status = LaunchAtLoginStatus;

// One service object serves the whole first half, so each later status check shows status()
// tracking the machine's record after every call, not only after construction.
TEST(LaunchAtLoginSystemTest, TheSystemRecordDecidesWhatIsShown) {
    sim::Machine machine;
    platform::sim::InProcessMainAppService mainApp(machine, shared::kAppIdentifier);
    LaunchAtLoginDependencies deps;
    deps.mainApp = &mainApp;

    LaunchAtLoginService fresh(deps);
    EXPECT_EQ(fresh.status(), Status::disabled());
    EXPECT_TRUE(fresh.enable());
    EXPECT_EQ(fresh.status(), Status::enabled());
    EXPECT_TRUE(fresh.isEnabled());
    EXPECT_EQ(machine.loginItems().status(shared::kAppIdentifier), sim::LoginItemStatus::Enabled);
    EXPECT_TRUE(fresh.disable());
    EXPECT_EQ(fresh.status(), Status::disabled());
    EXPECT_FALSE(fresh.isEnabled());

    // A registration that awaits the user's approval is not reported enabled.
    machine.loginItems().setRequiresApproval(true);
    EXPECT_FALSE(fresh.enable());
    EXPECT_EQ(fresh.status(), Status::error("需要用户在系统设置中批准"));
    EXPECT_FALSE(fresh.isEnabled());
    // A service built after the approval flag is set reports the same error at once, without
    // calling enable(), so its starting status is read from the record.
    LaunchAtLoginService atStartUp(deps);
    EXPECT_EQ(atStartUp.status(), Status::error("需要用户在系统设置中批准"));
    EXPECT_FALSE(atStartUp.isEnabled());

    // With refusal on, both enable() and disable() fail, and only the leading part of each message
    // is fixed.
    machine.loginItems().setRefuses(true);
    EXPECT_FALSE(atStartUp.enable());
    EXPECT_EQ(atStartUp.status().kind, Status::Kind::error);
    // rfind with start position 0 can only match at index 0, so a result of 0 means the message
    // begins with the prefix.
    EXPECT_EQ(atStartUp.status().message.rfind("启用失败：", 0), 0u);
    EXPECT_FALSE(atStartUp.disable());
    EXPECT_EQ(atStartUp.status().message.rfind("禁用失败：", 0), 0u);
}

class LaunchAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so tests never share files, and
        // remove_all clears leftovers so no plist from an earlier run looks present.
        root_ = fs::temp_directory_path() /
                ("kelvara-agent-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        deps_.osMajorVersion = 12;
        deps_.userLibrary = root_ / "Library";
        deps_.launchctl = root_ / "bin" / "launchctl";
        deps_.program = "/Applications/Kelvara.app/Contents/MacOS/Kelvara";
    }
    void TearDown() override { fs::remove_all(root_); }

    // A launchctl that records its arguments, then runs the given tail.
    void installLaunchctl(const std::string& tail = "") {
        // The script appends its arguments as one line to root_/calls and writes noise to stderr.
        // The tail then runs, so a tail of "exec sleep 600" records the call and then never exits;
        // chmod 0755 makes the script runnable.
        std::ofstream script(deps_.launchctl);
        script << "#!/bin/sh\necho \"$@\" >> '" << (root_ / "calls").string() << "'\necho noise >&2\n" << tail;
        script.close();
        ::chmod(deps_.launchctl.c_str(), 0755);
    }
    // Reads the whole calls file. If launchctl never ran, the file does not exist, the stream
    // fails to open and the result is empty.
    std::string calls() {
        std::ifstream in(root_ / "calls");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root_;
    LaunchAtLoginDependencies deps_;
};

TEST_F(LaunchAgentTest, EnableWritesAndLoadsTheAgentDisableUnloadsIt) {
    installLaunchctl();
    LaunchAtLoginService service(deps_);
    EXPECT_EQ(service.status(), Status::disabled());
    // No LaunchAgents folder exists beforehand, so enable() has to create it before writing the
    // plist.
    EXPECT_FALSE(fs::exists(root_ / "Library" / "LaunchAgents"));
    EXPECT_TRUE(service.enable());
    EXPECT_EQ(service.status(), Status::enabled());
    EXPECT_TRUE(service.isEnabled());
    const auto plist = *service.agentPlistPath();
    EXPECT_EQ(plist.filename(), "com.kelvara.Kelvara.launcher.plist");
    // Exactly one launchctl run, with arguments "load" and the plist path.
    EXPECT_EQ(calls(), "load " + plist.string() + "\n");

    std::ifstream file(plist);
    const std::string xml((std::istreambuf_iterator<char>(file)), {});
    plist_t dict = nullptr;
    // The written XML is parsed back with libplist; the ASSERT stops the test before a null
    // dictionary would be read.
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &dict);
    ASSERT_TRUE(dict);
    // The executable, not the bundle folder.
    EXPECT_EQ(plistString(plist_array_get_item(plist_dict_get_item(dict, "ProgramArguments"), 0)), deps_.program);
    std::uint8_t runAtLoad = 0;
    plist_get_bool_val(plist_dict_get_item(dict, "RunAtLoad"), &runAtLoad);
    EXPECT_TRUE(runAtLoad);
    plist_free(dict);

    // A new service on the same dependencies reports enabled, from the plist file on disk alone.
    LaunchAtLoginService nextLaunch(deps_);
    EXPECT_TRUE(nextLaunch.isEnabled());

    // Deleting the plist first shows that disable() still succeeds when the file is already gone,
    // and still runs unload with that path.
    fs::remove(plist);
    EXPECT_TRUE(service.disable());  // the file is already gone
    EXPECT_EQ(service.status(), Status::disabled());
    EXPECT_EQ(calls(), "load " + plist.string() + "\nunload " + plist.string() + "\n");
}

TEST_F(LaunchAgentTest, AMissingOrHungLaunchctlIsNoFailure) {
    {
        // No script is installed yet, so the launchctl path names nothing. enable() still succeeds
        // and only logs a load warning.
        LogCapture log;
        LaunchAtLoginService service(deps_);
        EXPECT_TRUE(service.enable());
        EXPECT_TRUE(service.isEnabled());
        EXPECT_TRUE(log.contains("LaunchAgent load warning: "));
    }
    installLaunchctl("exec sleep 600\n");
    deps_.launchctlBound = seconds(0.3);  // it never ends: any bound shows the cut
    LogCapture log;
    LaunchAtLoginService service(deps_);
    // disable() returns true once the 0.3 s bound cuts the hung call, and logs an unload warning
    // instead of failing.
    EXPECT_TRUE(service.disable());
    EXPECT_EQ(service.status(), Status::disabled());
    EXPECT_TRUE(log.contains("LaunchAgent unload warning: "));
}

TEST_F(LaunchAgentTest, AProgramPathThatIsNotTextWritesNoAgent) {
    installLaunchctl();
    // The 0xFF byte is not valid UTF-8, so the path cannot become plist text.
    deps_.program = "/Applications/Kelvara\xFF.app/Contents/MacOS/Kelvara";
    LaunchAtLoginService service(deps_);
    EXPECT_FALSE(service.enable());
    EXPECT_EQ(service.status(), Status::error("生成 plist 数据失败：程序路径不是有效文本"));
    EXPECT_FALSE(fs::exists(*service.agentPlistPath()));
    // The failure comes before any file is written or launchctl is run: the plist is absent and
    // the calls file is empty.
    EXPECT_EQ(calls(), "");
}

TEST_F(LaunchAgentTest, NoLibraryFolderIsAnError) {
    // Without a Library folder the service reports the error from construction on, and both
    // enable() and disable() return false.
    deps_.userLibrary.reset();
    LaunchAtLoginService service(deps_);
    EXPECT_EQ(service.status(), Status::error("无法获取 LaunchAgents 目录"));
    EXPECT_FALSE(service.enable());
    EXPECT_FALSE(service.disable());
}

}  // namespace
}  // namespace kelvara::app
