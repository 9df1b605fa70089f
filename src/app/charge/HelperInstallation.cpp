/*
 * Installs and removes the privileged helper by two routes: launch-daemon registration through the
 * service-management dependency, which needs a system major version of 13 or more, and an
 * administrator deployment into /Library. The administrator route checks the bundled executable's
 * signing identity, writes the script into a private temporary folder and runs it through the
 * admin runner, with a timeout racing the reply. Removal always runs the administrator cleanup
 * first, then unregisters and judges success by rereading the status and checking for the deployed
 * file.
 */
#include "app/charge/HelperInstallation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <openssl/evp.h>

#include "base/Format.h"
#include "base/Log.h"
#include "platform/SimulationRoot.h"

namespace kelvara::app {

namespace {

constexpr const char* kInstallationLog = "XPCClient";
constexpr const char* kScriptName = "helper-script.sh";

// Strips spaces, tabs and line ends from both ends, so "  ok\n" becomes "ok"; all-blank text gives
// an empty string.
std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    auto begin = text.find_first_not_of(space);
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// Lowercase hex, 64 characters, the form the wrapper command compares against shasum's output;
// empty if OpenSSL fails.
std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) hex += format("%02x", digest[i]);
    return hex;
}

// True only for a regular file with the owner execute bit; stat follows symbolic links, and a
// missing path gives false.
bool isExecutableFile(const std::filesystem::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// The script in a folder of its own that only the user can reach, created
// exclusively; the folder on success, else nullopt with the reason.
std::optional<std::filesystem::path> writePrivateScript(const std::filesystem::path& base, const std::string& script,
                                                        std::string* error) {
    // mkdtemp fills in the X's in place and creates the folder with mode 0700, so only the user
    // can enter it.
    std::string pattern = (base / "kelvara-helper-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        *error = std::strerror(errno);
        return std::nullopt;
    }
    std::filesystem::path folder = pattern;
    const auto file = folder / kScriptName;
    // O_EXCL and O_NOFOLLOW make the open fail if anything, a symbolic link included, already sits
    // at that name.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    bool written = fd >= 0;
    // A short write continues from done, an interrupted call retries, and a zero or failed write
    // stops the loop.
    for (std::size_t done = 0; written && done < script.size();) {
        ssize_t n = ::write(fd, script.data() + done, script.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    // The open's mode is reduced by the umask, so the execute bits are set again explicitly.
    written = written && ::fchmod(fd, 0700) == 0;
    if (!written) *error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (!written) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return std::nullopt;
    }
    return folder;
}

}  // namespace

HelperInstallation::HelperInstallation(Executor& main, HelperInstallationDependencies dependencies)
    : main_(main), deps_(std::move(dependencies)) {
    if (deps_.temporaryFolder.empty()) {
        std::error_code ec;
        deps_.temporaryFolder = std::filesystem::temp_directory_path(ec);
        if (ec) deps_.temporaryFolder = "/tmp";
    }
}

// std::stoi reads the leading number, so "14.2.1" gives 14; a missing or unparsable value gives 0,
// below 13.
int HelperInstallation::systemMajorVersion() const {
    auto version = deps_.systemInfo ? deps_.systemInfo->stringValue("kern.osproductversion") : std::nullopt;
    if (!version) return 0;
    try {
        return std::stoi(*version);
    } catch (...) {
        return 0;
    }
}

std::string HelperInstallation::daemonPlistPath() const {
    return deps_.bundlePath + "/Contents/Library/LaunchDaemons/" + deps_.label + ".plist";
}

std::string HelperInstallation::bundleExecutablePath() const {
    return deps_.bundlePath + "/Contents/Library/LaunchDaemons/KelvaraHelper";
}

std::optional<int> HelperInstallation::registrationStatus() {
    if (systemMajorVersion() < 13 || !deps_.serviceManagement) return std::nullopt;
    return static_cast<int>(deps_.serviceManagement->daemonStatus(daemonPlistPath()));
}

bool HelperInstallation::isLibraryHelperDeployed() {
    return isExecutableFile(platform::SimulationRoot::map(deployedExecutablePath()));
}

void HelperInstallation::installHelper(Completion completion) {
    if (systemMajorVersion() < 13 || !deps_.serviceManagement) {
        completion(false, "安装特权助手需要 macOS 13 或更高版本");
        return;
    }
    // With kNotFound nothing is registered, and the user is sent to the administrator route.
    if (registrationStatus() == kNotFound) {
        completion(false, "系统未识别到内置守护进程（开发签名下 SMAppService 不可用），请改用「用管理员密码安装」");
        return;
    }
    auto registered = deps_.serviceManagement->registerDaemon(daemonPlistPath());
    if (!registered.ok) {
        completion(false, "Helper 注册失败：" + registered.error);
        return;
    }
    // The status is read again after registering; no status counts as kNotFound and takes the
    // error branch, while pending approval still reports success with instructions.
    const int status = registrationStatus().value_or(kNotFound);
    if (status == kEnabled) {
        completion(true, "安装成功");
    } else if (status == kRequiresApproval) {
        completion(true, "已提交注册，请在 系统设置 > 通用 > 登录项与扩展 中允许 Kelvara 后台运行");
    } else {
        completion(false, format("Helper 注册状态异常（%d），请在系统设置中检查后重试", status));
    }
}

// Paths the script touches are mapped to host paths, but macDestination stays a Mac path because
// the script writes it into the plist's Program entry.
HelperDeployment HelperInstallation::deployment(const std::string& sourceSha256) const {
    HelperDeployment d;
    d.label = deps_.label;
    d.source = platform::SimulationRoot::map(bundleExecutablePath()).string();
    d.sourceSha256 = sourceSha256;
    d.toolsFolder = platform::SimulationRoot::map("/Library/PrivilegedHelperTools").string();
    d.destination = platform::SimulationRoot::map(deployedExecutablePath()).string();
    d.plistPath = platform::SimulationRoot::map(deployedPlistPath()).string();
    d.macDestination = deployedExecutablePath();
    d.outLog = platform::SimulationRoot::map(HelperScripts::kOutLog).string();
    d.errorLog = platform::SimulationRoot::map(HelperScripts::kErrorLog).string();
    return d;
}

void HelperInstallation::installHelperWithAdminPrivileges(Completion completion) {
    // Each answer is posted to the main thread and dropped once this object is gone, so early
    // failures arrive asynchronously too.
    auto finish = [this, completion](bool ok, std::string message) {
        main_.post([alive = lifetime_.weak(), completion, ok, message] {
            if (!alive.expired()) completion(ok, message);
        });
    };
    const auto source = platform::SimulationRoot::map(bundleExecutablePath());
    if (!isExecutableFile(source)) return finish(false, "App 包内缺少 Helper 可执行文件，请重新安装 Kelvara");
    // The bundle is the user's to write: only our team's helper goes to root.
    auto code = deps_.codeSigning ? deps_.codeSigning->staticCodeOfFile(source.string()) : std::nullopt;
    // The identifier must equal the label, the team must match, and a digest must exist; the
    // install script later compares its copy against that digest.
    if (!code || code->identity.identifier != deps_.label || code->identity.teamIdentifier != deps_.teamIdentifier ||
        code->sha256.empty()) {
        return finish(false, "App 包内的 Helper 签名无效，未安装");
    }
    // On success the script's output is replaced by a fixed message; on failure the output is
    // passed through.
    runAsAdministrator(HelperScripts::installScript(deployment(code->sha256)),
                       [completion](bool ok, std::string output) {
                           if (ok) {
                               completion(true, "已通过管理员权限安装并启动 Helper");
                           } else {
                               completion(false, output);
                           }
                       });
}

void HelperInstallation::runAsAdministrator(const std::string& script, std::function<void(bool, std::string)> done) {
    std::string error;
    auto folder = writePrivateScript(deps_.temporaryFolder, script, &error);
    if (!folder) {
        main_.post([alive = lifetime_.weak(), done, error] {
            if (!alive.expired()) done(false, "准备安装脚本失败：" + error);
        });
        return;
    }
    const auto scriptPath = (*folder / kScriptName).string();
    auto removeScript = [folder = *folder] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    };
    // One answer: the exit, or the time-out, whichever comes first.
    auto answered = std::make_shared<bool>(false);
    auto timeout = std::make_shared<TaskId>(0);
    *timeout = main_.postAfter(seconds(kAdminPromptTimeout), [alive = lifetime_.weak(), answered, done, removeScript] {
        if (*answered) return;
        *answered = true;
        removeScript();
        Log::write(kInstallationLog, "管理员授权等待超时，不再等待");
        if (!alive.expired()) done(false, "安装失败（取消或拒绝）：等待管理员授权超时");
    });
    // Root runs only a copy of the script whose digest matches this one, so a file changed after
    // writing is refused.
    const std::string command = HelperScripts::privilegedCommand(scriptPath, sha256Hex(script));
    Executor* main = &main_;
    deps_.runner->run(HelperScripts::adminAppleScript(command),
                      [main, alive = lifetime_.weak(), answered, timeout, done, removeScript](AdminCommandResult r) {
                          main->post([main, alive, answered, timeout, done, removeScript, r] {
                              removeScript();
                              if (*answered) {
                                  Log::writef(kInstallationLog, "管理员命令在超时后结束（状态 %d）", r.exitStatus);
                                  return;
                              }
                              *answered = true;
                              main->cancel(*timeout);
                              if (alive.expired()) return;
                              // Not started gives the start error, a nonzero exit gives the
                              // trimmed output as a failure, and zero gives it as success.
                              if (!r.started) return done(false, "提权失败：" + r.startError);
                              if (r.exitStatus != 0) return done(false, "安装失败（取消或拒绝）：" + trimmed(r.output));
                              done(true, trimmed(r.output));
                          });
                      });
}

void HelperInstallation::cleanupAdminInstalledHelper(std::function<void(bool, std::string)> completion) {
    // The uninstall script uses no digest, so an empty one is passed.
    runAsAdministrator(HelperScripts::uninstallScript(deployment("")), std::move(completion));
}

void HelperInstallation::unregisterHelper(Completion completion) {
    // Every removal runs the cleanup, so it always asks for the password.
    cleanupAdminInstalledHelper([this, completion](bool cleaned, std::string output) {
        if (!cleaned) Log::writef(kInstallationLog, "清理管理员部署未完成：%s", output.c_str());
        platform::ServiceManagementResult unregistered{false, "无法连接到系统服务"};
        if (deps_.serviceManagement) unregistered = deps_.serviceManagement->unregisterDaemon(daemonPlistPath());
        // Done only when launchd would no longer start it from either place.
        const auto status = registrationStatus();
        // Not registered, not found and no status at all each count as unregistered.
        const bool registered = status == kEnabled || status == kRequiresApproval;
        const bool deployed = isLibraryHelperDeployed();
        // Example: cleanup cancelled and unregister succeeded, but the file remains, so deployed
        // is true and the failure names the /Library deployment.
        if (!registered && !deployed) {
            completion(true, cleaned ? "Helper 已卸载（含 /Library 部署与日志）" : "Helper 已卸载");
            return;
        }
        std::string why;
        // If the system still lists the service after a successful call, a fixed message is given
        // instead of the call's error.
        if (registered) why = unregistered.ok ? "系统仍登记着 Helper 服务" : unregistered.error;
        if (deployed) {
            if (!why.empty()) why += "；";
            why += "管理员安装的 Helper 仍在 /Library 中（清理被取消或失败）";
        }
        completion(false, "Helper 卸载失败：" + why);
    });
}

void HelperInstallation::openLoginItemsSettings() {
    if (deps_.openURL) deps_.openURL(kLoginItemsURL);
}

}  // namespace kelvara::app
