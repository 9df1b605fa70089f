/*
 * Tests the helper installer against fakes for service management, the system version, code
 * signing and the administrator prompt, with a manual executor as the main thread and a fresh
 * temporary directory as the simulated root. Registration through service management answers
 * synchronously, based on the faked OS version and daemon status. The administrator path first
 * checks the signature of the helper inside the app bundle. It then writes a script into the
 * temporary folder and hands an AppleScript command to the runner, which holds the completion
 * until the test answers it. Each test captures the installer's (ok, text) completion through
 * record() and checks that no script file is left behind.
 */
#include "app/charge/HelperInstallation.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/ManualExecutor.h"
#include "platform/SimulationRoot.h"

using namespace kelvara;
using namespace kelvara::app;
using platform::DaemonServiceStatus;

namespace {

namespace fs = std::filesystem;

// The identifier and team the fakes report; placeBundleHelper signs with exactly these, so its
// identity passes the installer's check.
const std::string kHelperLabel = "com.kelvara.KelvaraHelper";
const std::string kHelperTeam = "KELVARA000";

// The status moves to afterRegister only when registration succeeds, but it moves to
// afterUnregister on every unregistration whatever the result. A case where unregistering fails
// must therefore set afterUnregister to the status it expects to remain.
struct FakeServiceManagement final : platform::ServiceManagement {
    DaemonServiceStatus status = DaemonServiceStatus::NotRegistered;
    DaemonServiceStatus afterRegister = DaemonServiceStatus::Enabled;
    platform::ServiceManagementResult registerResult{true, {}};
    platform::ServiceManagementResult unregisterResult{true, {}};
    DaemonServiceStatus afterUnregister = DaemonServiceStatus::NotRegistered;
    // Counts calls, so a case can prove the installer never reached registerDaemon; for example,
    // the 12.7 case expects 0.
    int registrations = 0;
    int unregistrations = 0;

    DaemonServiceStatus daemonStatus(const std::string&) override { return status; }
    platform::ServiceManagementResult registerDaemon(const std::string&) override {
        ++registrations;
        if (registerResult.ok) status = afterRegister;
        return registerResult;
    }
    platform::ServiceManagementResult unregisterDaemon(const std::string&) override {
        ++unregistrations;
        status = afterUnregister;
        return unregisterResult;
    }
};

// Answers only kern.osproductversion, which the installer reads for its macOS version gate;
// everything else is empty.
struct FakeSystemInfo final : platform::SystemInfo {
    std::string version = "15.0";
    std::optional<std::string> stringValue(const std::string& name) override {
        if (name == "kern.osproductversion") return version;
        return std::nullopt;
    }
    std::optional<std::int64_t> intValue(const std::string&) override { return std::nullopt; }
};

// staticCodeOfFile ignores the path and returns code, which stays empty until placeBundleHelper
// sets it; clearing it models a helper whose signature cannot be read.
struct FakeCodeSigning final : platform::CodeSigning {
    std::optional<platform::StaticCode> code;
    std::optional<platform::CodeIdentity> identityOfProcess(std::int32_t) override { return std::nullopt; }
    std::optional<platform::StaticCode> staticCodeOfFile(const std::string&) override { return code; }
};

// Holds each run until the test answers it; what the script did is up to
// the test.
struct FakeRunner final : AdminCommandRunner {
    std::vector<std::string> scripts;
    std::vector<Completion> pending;
    std::vector<std::string> scriptFiles;  // the script text each run found on disk
    void run(const std::string& script, Completion done) override {
        scripts.push_back(script);
        // Takes the path between the quotes after "cat '" (five characters) and reads the file
        // immediately, because the installer deletes the script once the run completes.
        auto from = script.find("cat '") + 5;
        std::ifstream in(script.substr(from, script.find('\'', from) - from));
        scriptFiles.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        pending.push_back(std::move(done));
    }
    // Resolves the oldest pending run first, reporting that the command ran with the given exit
    // status and output. An ASSERT failure here only returns from answer, not from the test.
    void answer(int status, std::string output = "") {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(AdminCommandResult{true, status, std::move(output), {}});
    }
};

struct HelperInstallationTest : ::testing::Test {
    ManualExecutor main;
    FakeServiceManagement sm;
    FakeSystemInfo info;
    FakeCodeSigning signing;
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
    fs::path root;
    fs::path temp;
    std::unique_ptr<HelperInstallation> installation;
    std::optional<std::pair<bool, std::string>> result;
    // Captured at construction, before SetUp replaces the current root, so that TearDown can
    // restore it.
    fs::path previousRoot = platform::SimulationRoot::current();

    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, giving each test its own root; temp lives inside
        // it so remove_all clears script leftovers too.
        char pattern[] = "/tmp/kelvara-install-XXXXXX";
        root = ::mkdtemp(pattern);
        temp = root / "tmp";
        fs::create_directories(temp);
        platform::SimulationRoot::setCurrent(root);
        HelperInstallationDependencies d;
        d.serviceManagement = &sm;
        d.systemInfo = &info;
        d.codeSigning = &signing;
        // The fixture keeps its own reference to the runner, so it can inspect the scripts and
        // answer pending runs.
        d.runner = runner;
        d.label = kHelperLabel;
        d.teamIdentifier = kHelperTeam;
        d.temporaryFolder = temp;
        installation = std::make_unique<HelperInstallation>(main, std::move(d));
    }
    void TearDown() override {
        // The installation is destroyed first, while the simulated root it was built under is
        // still current and still on disk.
        installation.reset();
        platform::SimulationRoot::setCurrent(previousRoot);
        fs::remove_all(root);
    }
    // Clears result, so a call that never completes leaves it empty; the lambda captures this and
    // must not outlive the fixture.
    HelperInstaller::Completion record() {
        result.reset();
        return [this](bool ok, std::string text) { result.emplace(ok, text); };
    }
    // Puts an executable where the installer looks inside the app bundle under root, and makes
    // signing report the expected identifier and team with digest "ab12".
    void placeBundleHelper() {
        auto file = root / "Applications/Kelvara.app/Contents/Library/LaunchDaemons/KelvaraHelper";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "helper";
        fs::permissions(file, fs::perms(0755));
        signing.code = platform::StaticCode{{kHelperLabel, kHelperTeam, true, {}}, "ab12"};
    }
    // Models an earlier administrator deployment: a program file at the /Library location the
    // removal script cleans up.
    void deploy() {
        auto file = root / "Library/PrivilegedHelperTools" / kHelperLabel;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "helper";
        fs::permissions(file, fs::perms(0755));
    }
    // True when the temporary folder holds nothing, meaning every script file written for a run
    // has been removed.
    bool noScriptLeft() const { return fs::is_empty(temp); }
};

TEST_F(HelperInstallationTest, RegistrationOutcomes) {
    struct Case {
        std::string version;
        DaemonServiceStatus before, after;
        bool registers;
        bool ok;
        std::string text;
        int registrations;
    };
    // Versions below 13 and a NotFound status are refused before registering. A failed
    // registration quotes its error text. Enabled means success. RequiresApproval is ok but asks
    // for approval. Any other status after registering fails, with one registration recorded.
    const Case cases[] = {
        {"12.7", DaemonServiceStatus::NotRegistered, DaemonServiceStatus::Enabled, true, false,
         "安装特权助手需要 macOS 13 或更高版本", 0},
        {"15.0", DaemonServiceStatus::NotFound, DaemonServiceStatus::Enabled, true, false,
         "系统未识别到内置守护进程（开发签名下 SMAppService 不可用），请改用「用管理员密码安装」", 0},
        {"15.0", DaemonServiceStatus::NotRegistered, DaemonServiceStatus::Enabled, false, false,
         "Helper 注册失败：无法注册守护进程", 1},
        {"15.0", DaemonServiceStatus::NotRegistered, DaemonServiceStatus::Enabled, true, true, "安装成功", 1},
        {"13.0", DaemonServiceStatus::NotRegistered, DaemonServiceStatus::RequiresApproval, true, true,
         "已提交注册，请在 系统设置 > 通用 > 登录项与扩展 中允许 Kelvara 后台运行", 1},
        {"15.0", DaemonServiceStatus::NotRegistered, DaemonServiceStatus::NotFound, true, false,
         "Helper 注册状态异常（3），请在系统设置中检查后重试", 1},
    };
    for (const auto& c : cases) {
        info.version = c.version;
        // A fresh fake resets the counters and all results for each case; assigning in place keeps
        // the &sm address held by the installer valid.
        sm = FakeServiceManagement{};
        sm.status = c.before;
        sm.afterRegister = c.after;
        // The error text is given only when registration fails, which is the case whose message
        // quotes it.
        sm.registerResult = {c.registers, c.registers ? "" : "无法注册守护进程"};
        installation->installHelper(record());
        // Nothing runs main before this check, so the registration path must complete inside
        // installHelper itself.
        ASSERT_TRUE(result) << c.text;  // before it returns
        EXPECT_EQ(*result, std::make_pair(c.ok, c.text));
        EXPECT_EQ(sm.registrations, c.registrations) << c.text;
    }
    // Below macOS 13 the status query gives nothing, whatever service management would say.
    info.version = "12.7";
    EXPECT_EQ(installation->registrationStatus(), std::nullopt);
}

TEST_F(HelperInstallationTest, AdministratorInstallChecksTheBundlesHelperFirst) {
    installation->installHelperWithAdminPrivileges(record());
    // The first attempt runs before any helper exists in the bundle.
    main.runUntilIdle();
    EXPECT_EQ(result, std::make_pair(false, std::string("App 包内缺少 Helper 可执行文件，请重新安装 Kelvara")));

    placeBundleHelper();
    // A wrong team and a wrong identifier are each rejected as an invalid signature, even though
    // the signature is otherwise marked valid.
    for (auto identity : {platform::CodeIdentity{kHelperLabel, "OTHERTEAM0", true, {}},
                          platform::CodeIdentity{"com.example.other", kHelperTeam, true, {}}}) {
        signing.code = platform::StaticCode{identity, "ab12"};
        installation->installHelperWithAdminPrivileges(record());
        main.runUntilIdle();
        EXPECT_EQ(result, std::make_pair(false, std::string("App 包内的 Helper 签名无效，未安装")));
    }
    // With the helper present but no readable static code, the install also fails; only the flag
    // is checked.
    signing.code.reset();
    installation->installHelperWithAdminPrivileges(record());
    main.runUntilIdle();
    EXPECT_FALSE(result->first);
    // All three refusals happen before the runner is called, and none of them writes a script.
    EXPECT_TRUE(runner->scripts.empty());  // nothing reached the prompt
    EXPECT_TRUE(noScriptLeft());
}

TEST_F(HelperInstallationTest, AdministratorInstallRunsAVerifiedScriptAndLeavesNoFile) {
    placeBundleHelper();
    installation->installHelperWithAdminPrivileges(record());
    // The runner is called inside installHelperWithAdminPrivileges, before main runs anything.
    ASSERT_EQ(runner->scripts.size(), 1u);
    const std::string& script = runner->scripts[0];
    // rfind with position 0 equal to 0 means the script starts with this prefix.
    EXPECT_EQ(script.rfind("do shell script \"", 0), 0u);
    EXPECT_NE(script.find("\" with administrator privileges"), std::string::npos);
    // The digest of the helper's signed bytes is in the script, and the
    // script's own digest in the command that runs it.
    EXPECT_NE(runner->scriptFiles[0].find("DIGEST='ab12'"), std::string::npos);
    EXPECT_NE(script.find("shasum -a 256"), std::string::npos);
    // While the prompt is pending, the script file is still on disk for the command to check and
    // run.
    EXPECT_FALSE(noScriptLeft());
    runner->answer(0, "installed\n");
    main.runUntilIdle();
    EXPECT_EQ(result, std::make_pair(true, std::string("已通过管理员权限安装并启动 Helper")));
    EXPECT_TRUE(noScriptLeft());

    installation->installHelperWithAdminPrivileges(record());
    // A non-zero exit fails, with the command's output appended after the cancelled-or-refused
    // prefix; the script is removed on failure too.
    runner->answer(1, "0:120: execution error: User canceled. (-128)\n");
    main.runUntilIdle();
    EXPECT_EQ(result, std::make_pair(false, std::string("安装失败（取消或拒绝）：0:120: execution error: User canceled. (-128)")));
    EXPECT_TRUE(noScriptLeft());
}

TEST_F(HelperInstallationTest, APromptNobodyAnswersIsGivenUpOnceAfterFiveMinutes) {
    placeBundleHelper();
    int answers = 0;
    installation->installHelperWithAdminPrivileges([&](bool ok, std::string text) {
        ++answers;
        result.emplace(ok, text);
    });
    // At 299 seconds nothing has fired; the 300th second gives up exactly once.
    main.advance(seconds(299.0));
    EXPECT_EQ(answers, 0);
    main.advance(seconds(1.0));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(result, std::make_pair(false, std::string("安装失败（取消或拒绝）：等待管理员授权超时")));
    EXPECT_TRUE(noScriptLeft());
    // The installer discards the runner's completion after the timeout, so the answer count stays
    // at 1.
    runner->answer(0, "installed");  // approved at last: too late to count
    main.runUntilIdle();
    EXPECT_EQ(answers, 1);
}

TEST_F(HelperInstallationTest, RemovalIsDoneOnlyWhenNothingIsLeftRegisteredOrDeployed) {
    struct Case {
        const char* what;
        DaemonServiceStatus before;
        bool deployed;
        int cleanupStatus;  // the script removes the deployment when 0
        platform::ServiceManagementResult unregistered;
        DaemonServiceStatus after;
        bool ok;
        std::string text;
    };
    // The outcome follows the daemon status after unregistering, not the result's ok flag. In the
    // third case unregistering reports failure, yet NotRegistered afterwards counts as success. A
    // cleanup exit of 0 adds the /Library-and-logs suffix. A cancelled cleanup succeeds only when
    // nothing is deployed.
    const Case cases[] = {
        {"approved, nothing deployed", DaemonServiceStatus::Enabled, false, 0, {true, {}},
         DaemonServiceStatus::NotRegistered, true, "Helper 已卸载（含 /Library 部署与日志）"},
        {"cancelled, nothing deployed", DaemonServiceStatus::Enabled, false, 1, {true, {}},
         DaemonServiceStatus::NotRegistered, true, "Helper 已卸载"},
        {"administrator deployment only", DaemonServiceStatus::NotRegistered, true, 0, {false, "服务未注册"},
         DaemonServiceStatus::NotRegistered, true, "Helper 已卸载（含 /Library 部署与日志）"},
        {"unregistration fails", DaemonServiceStatus::Enabled, false, 0, {false, "拒绝"},
         DaemonServiceStatus::Enabled, false, "Helper 卸载失败：拒绝"},
        {"cancelled with a deployment", DaemonServiceStatus::Enabled, true, 1, {true, {}},
         DaemonServiceStatus::NotRegistered, false,
         "Helper 卸载失败：管理员安装的 Helper 仍在 /Library 中（清理被取消或失败）"},
    };
    for (const auto& c : cases) {
        // Every case starts with no /Library tree, and deployed cases recreate the program file.
        fs::remove_all(root / "Library");
        if (c.deployed) deploy();
        sm = FakeServiceManagement{};
        sm.status = c.before;
        sm.unregisterResult = c.unregistered;
        sm.afterUnregister = c.after;
        installation->unregisterHelper(record());
        // The cleanup script is requested in every case, even when nothing was registered or
        // deployed.
        ASSERT_EQ(runner->pending.size(), 1u) << c.what;  // the cleanup asks every time
        EXPECT_NE(runner->scriptFiles.back().find("launchctl bootout"), std::string::npos);
        // The runner never executes scripts, so a successful cleanup is modelled by deleting
        // /Library before answering with status 0.
        if (c.cleanupStatus == 0) fs::remove_all(root / "Library");
        runner->answer(c.cleanupStatus);
        main.runUntilIdle();
        EXPECT_EQ(result, std::make_pair(c.ok, c.text)) << c.what;
        // unregisterDaemon is called exactly once per case, whatever the status before it.
        EXPECT_EQ(sm.unregistrations, 1) << c.what;
        EXPECT_TRUE(noScriptLeft()) << c.what;
    }
}

}  // namespace
