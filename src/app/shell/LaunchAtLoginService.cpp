/*
 * Keeps the launch-at-login setting and its published status in step with the system. From version
 * 13 on, registration goes through mainApp, and the status is read back after each change. Before
 * that, a launch agent property list is written into the user's LaunchAgents folder and loaded or
 * unloaded with launchctl, and the file's presence counts as enabled. The constructor reads the
 * state once. enable and disable put the first failing step's text into status and return false.
 * launchctl runs with its standard streams on /dev/null and is killed if it outlives
 * launchctlBound.
 */
#include "app/shell/LaunchAtLoginService.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <plist/plist.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/PlistText.h"
#include "shared/HelperIdentity.h"

namespace kelvara::app {

namespace {

constexpr const char* kApprovalNeeded = "需要用户在系统设置中批准";
constexpr const char* kNoLaunchAgents = "无法获取 LaunchAgents 目录";

std::string describeLoginError(const std::error_code& error) { return error.message(); }

// The agent's property list: the executable itself, started once at login.
std::optional<std::string> agentPlist(const std::string& label, const std::string& program, std::string* error) {
    // launchd would refuse the file.
    if (!isPlistText(program)) {
        if (error) *error = "程序路径不是有效文本";
        return std::nullopt;
    }
    // Builds a dictionary with Label, a one-element ProgramArguments array holding the program,
    // RunAtLoad true and KeepAlive false. The nodes belong to the dictionary, so the single
    // plist_free below releases the whole tree.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "Label", plist_new_string(label.c_str()));
    plist_t arguments = plist_new_array();
    plist_array_append_item(arguments, plist_new_string(program.c_str()));
    plist_dict_set_item(dict, "ProgramArguments", arguments);
    plist_dict_set_item(dict, "RunAtLoad", plist_new_bool(1));
    plist_dict_set_item(dict, "KeepAlive", plist_new_bool(0));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dict, &xml, &length);
    plist_free(dict);
    // xml starts as null and stays null when no text was produced.
    if (!xml) {
        if (error) *error = "无法编码属性列表";
        return std::nullopt;
    }
    // The text is copied with its reported length, and then the library's buffer is released with
    // free.
    std::string text(xml, length);
    std::free(xml);
    return text;
}

// Waits for a child within bound; false when it had to be killed.
bool waitBounded(pid_t pid, Duration bound) {
    // pidfd_open gives a descriptor that polls readable once the child exits. Where no descriptor
    // is opened, exited stays true and the child is not timed: the waitpid below waits as long as
    // it takes.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool exited = true;
    if (pidfd >= 0) {
        pollfd ready{pidfd, POLLIN, 0};
        // For example, the default bound of 5 s becomes a 5000 ms poll timeout; a poll cut short
        // by a signal is retried with the full timeout.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(bound).count();
        int n;
        do {
            n = ::poll(&ready, 1, static_cast<int>(ms));
        } while (n < 0 && errno == EINTR);
        // A return of 0 is a timeout. Any other poll error also counts as not exited, so the child
        // is killed.
        exited = n > 0;
        ::close(pidfd);
    }
    if (!exited) ::kill(pid, SIGKILL);
    // Reaps the child whether it exited or was killed, so no zombie is left.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return exited;
}

}  // namespace

// The label also names the agent's plist file.
std::string LaunchAtLoginService::launcherLabel() { return std::string(shared::kAppIdentifier) + ".launcher"; }

LaunchAtLoginService::LaunchAtLoginService(LaunchAtLoginDependencies dependencies)
    : dependencies_(std::move(dependencies)) {
    if (usesSystemLoginItem()) {
        refreshThroughSystem();
    } else {
        refreshThroughAgent();
    }
}

// For example, <Library>/LaunchAgents/<identifier>.launcher.plist.
std::optional<std::filesystem::path> LaunchAtLoginService::agentPlistPath() const {
    if (!dependencies_.userLibrary) return std::nullopt;
    return *dependencies_.userLibrary / "LaunchAgents" / (launcherLabel() + ".plist");
}

void LaunchAtLoginService::refreshThroughSystem() {
    using S = platform::DaemonServiceStatus;
    // With no mainApp the status reads as NotFound, so the page shows disabled rather than an
    // error.
    const S system = dependencies_.mainApp ? dependencies_.mainApp->status() : S::NotFound;
    switch (system) {
        case S::Enabled:
            status = LaunchAtLoginStatus::enabled();
            isEnabled = true;
            return;
        case S::RequiresApproval:
            status = LaunchAtLoginStatus::error(kApprovalNeeded);
            isEnabled = false;
            return;
        case S::NotRegistered:
        case S::NotFound:
            status = LaunchAtLoginStatus::disabled();
            isEnabled = false;
            return;
    }
    // Reached only for a status value outside the cases above.
    status = LaunchAtLoginStatus::unknown();
    isEnabled = false;
}

bool LaunchAtLoginService::enable() {
    if (!usesSystemLoginItem()) return enableAgent();
    const auto result = dependencies_.mainApp ? dependencies_.mainApp->registerApp()
                                              : platform::ServiceManagementResult{false, "无法连接到系统服务"};
    if (!result.ok) {
        status = LaunchAtLoginStatus::error("启用失败：" + result.error);
        return false;
    }
    // What the system now holds: a registration may still await approval.
    refreshThroughSystem();
    // enable returns false while the registration still awaits approval, even though the call
    // itself succeeded.
    return isEnabled();
}

bool LaunchAtLoginService::disable() {
    if (!usesSystemLoginItem()) return disableAgent();
    const auto result = dependencies_.mainApp ? dependencies_.mainApp->unregisterApp()
                                              : platform::ServiceManagementResult{false, "无法连接到系统服务"};
    if (!result.ok) {
        status = LaunchAtLoginStatus::error("禁用失败：" + result.error);
        return false;
    }
    refreshThroughSystem();
    // disable reports success once unregistered, whatever state the refresh finds.
    return true;
}

void LaunchAtLoginService::refreshThroughAgent() {
    const auto plist = agentPlistPath();
    if (!plist) {
        // isEnabled keeps its previous value here.
        status = LaunchAtLoginStatus::error(kNoLaunchAgents);
        return;
    }
    std::error_code ignored;
    // An error while checking counts as the file being absent.
    const bool present = std::filesystem::exists(*plist, ignored);
    status = present ? LaunchAtLoginStatus::enabled() : LaunchAtLoginStatus::disabled();
    isEnabled = present;
}

bool LaunchAtLoginService::enableAgent() {
    const auto plist = agentPlistPath();
    if (!plist) {
        status = LaunchAtLoginStatus::error(kNoLaunchAgents);
        return false;
    }
    std::error_code error;
    const auto folder = plist->parent_path();
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            status = LaunchAtLoginStatus::error("创建 LaunchAgents 目录失败：" + describeLoginError(error));
            return false;
        }
    }
    std::string reason;
    const auto data = agentPlist(launcherLabel(), dependencies_.program, &reason);
    if (!data) {
        status = LaunchAtLoginStatus::error("生成 plist 数据失败：" + reason);
        return false;
    }
    // AtomicFile::write returns a failure text, or nothing on success.
    if (auto failure = AtomicFile::write(*plist, *data)) {
        status = LaunchAtLoginStatus::error("写入 plist 文件失败：" + *failure);
        return false;
    }
    // launchctl's outcome is not checked. Once the file is written, enable succeeds, and the
    // status follows the file's presence.
    runLaunchctl("load", *plist);
    refreshThroughAgent();
    return true;
}

bool LaunchAtLoginService::disableAgent() {
    const auto plist = agentPlistPath();
    if (!plist) {
        status = LaunchAtLoginStatus::error(kNoLaunchAgents);
        return false;
    }
    // Unload runs while the file still exists. A plist that is already gone is not an error.
    runLaunchctl("unload", *plist);
    std::error_code error;
    if (std::filesystem::exists(*plist, error)) {
        std::filesystem::remove(*plist, error);
        if (error) {
            status = LaunchAtLoginStatus::error("删除 plist 文件失败：" + describeLoginError(error));
            return false;
        }
    }
    refreshThroughAgent();
    return true;
}

void LaunchAtLoginService::runLaunchctl(const char* verb, const std::filesystem::path& plist) {
    const std::string warning = std::string("LaunchAgent ") + verb + " warning: ";
    const std::string tool = dependencies_.launchctl.string();
    const std::string path = plist.string();
    // posix_spawn takes non-const pointers. The strings outlive the spawn because they live until
    // this function returns.
    char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(verb), const_cast<char*>(path.c_str()), nullptr};
    // Nothing it prints is read, so nothing it prints can block it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, hence strerror(spawned).
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        Log::write("LaunchAtLoginService", warning + std::strerror(spawned));
        return;
    }
    // A launchctl that hangs is killed after launchctlBound; this is only logged.
    if (!waitBounded(pid, dependencies_.launchctlBound)) {
        Log::write("LaunchAtLoginService", warning + "launchctl 未在限定时间内结束，已终止");
    }
}

}  // namespace kelvara::app
