// The install and removal scripts run for real: through the simulated Mac's
// osascript, as root, with its launchctl and chown, on a temporary root.
#include "app/charge/HelperInstallation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <nlohmann/json.hpp>

#include "app/charge/OsascriptRunner.h"
#include "base/ManualExecutor.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/SimCodeSigning.h"
#include "platform/sim/SimServiceManagement.h"
#include "sim/SimdTestDaemon.h"

using namespace kelvara;
using namespace kelvara::app;
using kelvara::sim::testing::SimdTestDaemon;

namespace {

namespace fs = std::filesystem;

// The identifier and team the simulated signing tool stamps on the helper in SetUp; the
// installation is given the same pair.
const std::string kLabel = "com.kelvara.KelvaraHelper";
const std::string kTeam = "KELVARA000";
// Spaces, both quotes, a dollar sign and a backslash: the shell and the
// AppleScript string must both take it literally.
const std::string kBundle = "/Applications/Kel va'r\"$HOME\\a.app";

// Reports 15.0 for the OS product version and nothing else.
struct SystemVersion final : platform::SystemInfo {
    std::optional<std::string> stringValue(const std::string& name) override {
        if (name == "kern.osproductversion") return std::string("15.0");
        return std::nullopt;
    }
    std::optional<std::int64_t> intValue(const std::string&) override { return std::nullopt; }
};

// Waits for osascript on the calling thread, so the answer is there when
// run() returns; the bound only keeps a broken machine from hanging the test.
struct WaitingRunner final : AdminCommandRunner {
    explicit WaitingRunner(std::string path) : inner(std::move(path)) {}
    void run(const std::string& script, Completion done) override {
        // The promise is shared with the callback, so it stays alive even if the wait below gives
        // up and run returns first.
        auto promise = std::make_shared<std::promise<AdminCommandResult>>();
        auto answer = promise->get_future();
        inner.run(script, [promise](AdminCommandResult r) { promise->set_value(std::move(r)); });
        // If this assertion fails, run returns without calling done, and install() or remove()
        // then reports "no answer".
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        done(answer.get());
    }
    OsascriptRunner inner;
};

// Returns the whole file, or an empty string when it cannot be opened.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct HelperScriptsOnTheMac : ::testing::Test {
    SimdTestDaemon daemon;
    ManualExecutor main;
    SystemVersion version;
    fs::path previousRoot = platform::SimulationRoot::current();
    fs::path temp;
    std::unique_ptr<platform::sim::SimServiceManagement> sm;
    std::unique_ptr<platform::sim::SimCodeSigning> signing;
    std::unique_ptr<HelperInstallation> installation;

    void SetUp() override {
        // Every test needs the simulated machine's daemon; if it is not up, its startup log
        // explains why.
        ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
        const fs::path& root = daemon.root();
        platform::SimulationRoot::setCurrent(root);
        ::setenv("KELVARA_SIM_ROOT", root.c_str(), 1);
        temp = root / "private-tmp";
        fs::create_directories(temp);
        // map turns the Mac path inside the awkwardly named bundle into a path under the simulated
        // root; a copy of /bin/sleep gives a real executable to sign.
        auto helper = platform::SimulationRoot::map(kBundle + "/Contents/Library/LaunchDaemons/KelvaraHelper");
        fs::create_directories(helper.parent_path());
        fs::copy_file("/bin/sleep", helper);
        fs::permissions(helper, fs::perms(0755));
        // Signs as root through the daemon's tool with the label and team the installation
        // expects, so the signature check passes.
        auto signedHelper = daemon.tool({"sudo", "sign", helper.string(), "--identifier", kLabel, "--team", kTeam,
                                         "--developer-id"});
        ASSERT_EQ(signedHelper.exitCode, 0) << signedHelper.err;

        sm = std::make_unique<platform::sim::SimServiceManagement>(root);
        signing = std::make_unique<platform::sim::SimCodeSigning>(root);
        HelperInstallationDependencies d;
        d.serviceManagement = sm.get();
        d.systemInfo = &version;
        d.codeSigning = signing.get();
        // Commands go through the simulated machine's osascript, so the generated AppleScript and
        // shell scripts really run.
        d.runner = std::make_shared<WaitingRunner>((root / "usr/bin/osascript").string());
        d.label = kLabel;
        d.teamIdentifier = kTeam;
        // Using kBundle as the bundle path forces every script built from it to quote it
        // correctly.
        d.bundlePath = kBundle;
        d.temporaryFolder = temp;
        installation = std::make_unique<HelperInstallation>(main, std::move(d));
    }
    void TearDown() override {
        ::unsetenv("KELVARA_SIM_ROOT");
        platform::SimulationRoot::setCurrent(previousRoot);
    }
    // WaitingRunner answers synchronously, so after main drains, the completion has run unless the
    // runner assertion failed.
    std::pair<bool, std::string> install() {
        std::optional<std::pair<bool, std::string>> result;
        installation->installHelperWithAdminPrivileges([&](bool ok, std::string text) { result.emplace(ok, text); });
        main.runUntilIdle();
        EXPECT_TRUE(result);
        return result.value_or(std::make_pair(false, std::string("no answer")));
    }
    std::pair<bool, std::string> remove() {
        std::optional<std::pair<bool, std::string>> result;
        installation->unregisterHelper([&](bool ok, std::string text) { result.emplace(ok, text); });
        main.runUntilIdle();
        EXPECT_TRUE(result);
        return result.value_or(std::make_pair(false, std::string("no answer")));
    }
    // The parse is called so that it does not throw; output that is not JSON yields a discarded
    // value and fails the size checks instead.
    nlohmann::json jobs() { return nlohmann::json::parse(daemon.tool({"launchd", "--json"}).out, nullptr, false); }
    fs::path mapped(const std::string& mac) const { return platform::SimulationRoot::map(mac); }
};

TEST_F(HelperScriptsOnTheMac, InstallsAsRootReplacesAnEarlierDeploymentAndRemovesEverything) {
    // With the prompt set to cancel, the failure text begins with the cancelled prefix and carries
    // osascript's own cancellation output.
    ASSERT_EQ(daemon.tool({"admin-prompt", "cancel"}).exitCode, 0);
    auto cancelled = install();
    EXPECT_FALSE(cancelled.first);
    EXPECT_EQ(cancelled.second.rfind("安装失败（取消或拒绝）：", 0), 0u) << cancelled.second;
    EXPECT_NE(cancelled.second.find("User canceled. (-128)"), std::string::npos);

    ASSERT_EQ(daemon.tool({"admin-prompt", "approve"}).exitCode, 0);
    EXPECT_EQ(install(), std::make_pair(true, std::string("已通过管理员权限安装并启动 Helper")));
    const fs::path plist = mapped("/Library/LaunchDaemons/" + kLabel + ".plist");
    // The installed plist must match the generator's output byte for byte, naming the unmapped
    // /Library program path.
    EXPECT_EQ(readFile(plist), HelperScripts::launchDaemonPlist(kLabel, "/Library/PrivilegedHelperTools/" + kLabel));
    auto list = jobs();
    ASSERT_EQ(list.size(), 1u) << list.dump();
    EXPECT_EQ(list[0]["label"], kLabel);
    // The owner strings check that the script ran as root and set root:wheel ownership with modes
    // 644 and 755.
    EXPECT_EQ(list[0]["sourceOwner"], "root:wheel 644");
    EXPECT_EQ(list[0]["programOwner"], "root:wheel 755");
    EXPECT_GE(list[0]["runs"], 1);  // kickstarted
    EXPECT_TRUE(installation->isLibraryHelperDeployed());
    // The loaded job is booted out before the copy, so a second install
    // bootstraps it again instead of failing.
    EXPECT_EQ(install().first, true);
    // Both installs left no script behind in the temporary folder.
    EXPECT_TRUE(fs::is_empty(temp));

    EXPECT_EQ(remove(), std::make_pair(true, std::string("Helper 已卸载（含 /Library 部署与日志）")));
    // Removal clears the plist, the program and both log files.
    for (const auto& mac : {"/Library/LaunchDaemons/" + kLabel + ".plist", "/Library/PrivilegedHelperTools/" + kLabel,
                            std::string(HelperScripts::kOutLog), std::string(HelperScripts::kErrorLog)}) {
        EXPECT_FALSE(fs::exists(mapped(mac))) << mac;
    }
    EXPECT_TRUE(jobs().empty());
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(HelperScriptsOnTheMac, ARemovalThatLeavesAFileBehindIsNotClean) {
    ASSERT_EQ(install().first, true);
    // Something in the property list's place that rm -f cannot remove.
    const fs::path plist = mapped("/Library/LaunchDaemons/" + kLabel + ".plist");
    // A non-empty directory now stands where the plist was.
    fs::remove(plist);
    fs::create_directories(plist / "inside");
    // The result is still ok, but the suffix saying the deployment and logs were removed is
    // dropped, because a file remains.
    EXPECT_EQ(remove(), std::make_pair(true, std::string("Helper 已卸载")));  // the program is gone all the same
    EXPECT_FALSE(installation->isLibraryHelperDeployed());
}

TEST_F(HelperScriptsOnTheMac, AHelperChangedAfterTheCheckIsNotInstalled) {
    // The script carries the digest of the bytes that were checked; a copy
    // that differs is removed before anything runs it.
    const auto helper = mapped(kBundle + "/Contents/Library/LaunchDaemons/KelvaraHelper");
    // The script is built directly with a digest of 64 zeros, bypassing the installation's
    // signature check, so the copied bytes cannot match.
    auto script = HelperScripts::installScript(HelperDeployment{
        kLabel, helper.string(), std::string(64, '0'), mapped("/Library/PrivilegedHelperTools").string(),
        mapped("/Library/PrivilegedHelperTools/" + kLabel).string(),
        mapped("/Library/LaunchDaemons/" + kLabel + ".plist").string(), "/Library/PrivilegedHelperTools/" + kLabel,
        mapped(HelperScripts::kOutLog).string(), mapped(HelperScripts::kErrorLog).string()});
    std::ofstream(temp / "install.sh") << script;
    WaitingRunner runner((daemon.root() / "usr/bin/osascript").string());
    AdminCommandResult result;
    // The command runs bash on the quoted script path inside the administrator AppleScript, the
    // same way the installation runs its scripts.
    runner.run(HelperScripts::adminAppleScript("/bin/bash " + HelperScripts::shellQuoted((temp / "install.sh").string())),
               [&](AdminCommandResult r) { result = r; });
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_NE(result.output.find("Helper 可执行文件已被改动，未安装"), std::string::npos) << result.output;
    // Neither the final program nor the .new file remains after the rejected copy.
    EXPECT_FALSE(fs::exists(mapped("/Library/PrivilegedHelperTools/" + kLabel)));
    EXPECT_FALSE(fs::exists(mapped("/Library/PrivilegedHelperTools/" + kLabel + ".new")));
}

}  // namespace
