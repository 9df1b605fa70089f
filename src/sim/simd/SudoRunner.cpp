/*
 * Runs a privileged command for a requester and returns what it printed and how it ended. run
 * checks the arguments with refusal, finds kelvara-sim beside the running executable through
 * siblingTool, and passes the full argv to runPrivileged. runShell instead wraps a command in
 * /bin/sh -c with a PATH that puts the simulation root's directories first. runPrivileged builds
 * argv and the environment before forking, points stdin at /dev/null and stdout and stderr at
 * pipes, and either gives the child a socket-pair end at descriptor 3 or holds it on a pipe until
 * started has seen its pid. It then drains both pipes under a deadline, reaps the child and calls
 * ended.
 */
#include "sim/simd/SudoRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Format.h"
#include "platform/sim/RemoteProtocol.h"

extern char** environ;

namespace kelvara::sim {

namespace {

// The descriptor number the tool finds its channel at.
constexpr int kChildChannelFd = 3;

// Commands that make sense privileged; `watch` never ends and `sudo` would
// only nest.
const std::vector<std::string>& allowedCommands() {
    // Only the first argument is compared with these names, as exact strings, so "Status" or
    // "statusx" are refused.
    static const std::vector<std::string> names = {"status", "adapter", "level", "temperature", "load",
                                                   "sleep",  "wake",    "lid",   "speed",       "smc",
                                                   "sign",   "chown"};
    return names;
}

// Takes the slot by reference and sets it to -1, so the cleanup paths in runPrivileged can close
// the same slot twice and the second close does nothing.
void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

// The checks run in order (empty list, argument count, each argument's length and embedded NUL,
// then the command name), and the first failure gives the message. Example: {"level", "80"} passes
// every check and gives nullopt, while 33 arguments are refused before any name is compared.
std::optional<std::string> SudoRunner::refusal(const std::vector<std::string>& args) {
    if (args.empty()) return std::string("sudo needs a kelvara-sim command");
    if (args.size() > 32) return std::string("sudo: too many arguments");
    for (const auto& a : args) {
        if (a.size() > 1024 || a.find('\0') != std::string::npos) return std::string("sudo: bad argument");
    }
    for (const auto& name : allowedCommands()) {
        if (args.front() == name) return std::nullopt;
    }
    // The names in this message are written out by hand and must match allowedCommands.
    return "sudo cannot run \"" + args.front() + "\" (allowed: status, adapter, level, temperature, load, sleep, "
                                                 "wake, lid, speed, smc, sign, chown)";
}

// Resolves the daemon's own executable through /proc/self/exe. On any error it returns an empty
// path, which run reports as not found.
std::filesystem::path SudoRunner::siblingTool() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path() / "kelvara-sim";
}

std::optional<SudoRunner::Result> SudoRunner::run(const std::vector<std::string>& args,
                                                  const std::filesystem::path& root,
                                                  const std::function<void(int fd, int pid)>& servePrivileged,
                                                  Duration timeout, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Result> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (auto why = refusal(args)) return fail(*why);
    const std::string tool = siblingTool().string();
    // Checking X_OK here, before fork, reports a missing tool as a message instead of as exit code
    // 127 from the child.
    if (tool.empty() || ::access(tool.c_str(), X_OK) != 0) return fail("kelvara-sim not found beside kelvara-simd");
    std::vector<std::string> argvStore = {tool, "--root", root.string()};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    // Only the channel callback is set, so runPrivileged creates the socket pair and the child is
    // never held on the go pipe.
    return runPrivileged(std::move(argvStore), {}, root, {servePrivileged, nullptr, nullptr}, timeout, error);
}

std::optional<SudoRunner::Result> SudoRunner::runShell(const std::string& command, const std::filesystem::path& root,
                                                       const std::function<void(int pid)>& started,
                                                       const std::function<void(int pid)>& ended, Duration timeout,
                                                       std::string* error) {
    if (command.find('\0') != std::string::npos) {
        if (error) *error = "bad command";
        return std::nullopt;
    }
    // The simulated Mac's own launchctl, chown and the like come first.
    const std::string path = (root / "usr" / "sbin").string() + ":" + (root / "usr" / "bin").string() + ":" +
                             (root / "bin").string() + ":/usr/sbin:/usr/bin:/sbin:/bin";
    return runPrivileged({"/bin/sh", "-c", command}, {"PATH=" + path}, root, {nullptr, started, ended}, timeout, error);
}

std::optional<SudoRunner::Result> SudoRunner::runPrivileged(std::vector<std::string> argvStore,
                                                            const std::vector<std::string>& extraEnv,
                                                            const std::filesystem::path& root,
                                                            const Privilege& privilege, Duration timeout,
                                                            std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Result> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Everything the child needs is built before fork: after it, only
    // async-signal-safe calls.
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string fdPrefix = std::string(platform::sim::remote::kPrivilegedFdVariable) + "=";
    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        if (entry.rfind(fdPrefix, 0) == 0 || entry.rfind("KELVARA_SIM_ROOT=", 0) == 0) continue;
        bool replaced = false;
        // An extra entry's name is taken up to and including its '=', so "PATH=/r/bin" gives the
        // prefix "PATH=". That prefix replaces an inherited PATH but not PATHEXT.
        for (const auto& extra : extraEnv) replaced = replaced || entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
        if (!replaced) envStore.push_back(std::move(entry));
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    const bool withChannel = static_cast<bool>(privilege.serveChannel);
    if (withChannel) envStore.push_back(fdPrefix + std::to_string(kChildChannelFd));
    envStore.push_back("KELVARA_SIM_ROOT=" + root.string());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Ends that are never created stay -1, so the cleanup loop can close all nine slots without
    // tracking which calls succeeded.
    int channel[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int go[2] = {-1, -1};  // holds the child until the daemon knows its pid
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Short-circuiting stops at the first failing call, so errno still belongs to that call when
    // strerror reads it below.
    if (devNull < 0 || (withChannel && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) ||
        ::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) {
        std::string why = std::strerror(errno);
        for (int* fd : {&devNull, &channel[0], &channel[1], &outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1],
                        &go[0], &go[1]}) {
            closeQuietly(*fd);
        }
        return fail("cannot prepare the privileged channel: " + why);
    }

    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(devNull, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        if (!withChannel) {
            // Root by descent: the daemon knows this process once it may go on.
            ::close(go[1]);
            char c;
            while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::close_range(3, ~0U, 0);
        } else {
            // If the socket end is already at 3, dup2 onto itself would leave close-on-exec set,
            // so the flag is cleared with fcntl instead.
            if (channel[1] != kChildChannelFd) {
                ::dup2(channel[1], kChildChannelFd);
            } else {
                ::fcntl(kChildChannelFd, F_SETFD, 0);
            }
            // Nothing else of the daemon's reaches the tool, whatever its flags.
            ::close_range(kChildChannelFd + 1, ~0U, 0);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // errno is saved at once, because the closes below may change it.
    int forkErrno = errno;
    // The parent drops the child's ends. Otherwise the read pipes would never reach end-of-file
    // when the child exits.
    closeQuietly(devNull);
    closeQuietly(channel[1]);
    closeQuietly(outPipe[1]);
    closeQuietly(errPipe[1]);
    closeQuietly(go[0]);
    if (pid < 0) {
        closeQuietly(channel[0]);
        closeQuietly(outPipe[0]);
        closeQuietly(errPipe[0]);
        closeQuietly(go[1]);
        return fail("cannot start " + argvStore.front() + ": " + std::strerror(forkErrno));
    }
    // The channel is handed over first, then started is called, and only then is go[1] closed.
    // Closing it is the end-of-file that releases a waiting shell child.
    if (withChannel) privilege.serveChannel(channel[0], pid);
    if (privilege.started) privilege.started(pid);
    closeQuietly(go[1]);

    Result result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout);
    std::string* sinks[2] = {&result.out, &result.err};
    int fds[2] = {outPipe[0], errPipe[0]};
    while (fds[0] >= 0 || fds[1] >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // On timeout the child is killed and the loop is left. waitpid below still reaps it, so
        // exitCode becomes 128 + SIGKILL, which is 137.
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd polls[2];
        for (int i = 0; i < 2; ++i) polls[i] = {fds[i], POLLIN, 0};
        // The wait is capped at 60000 ms so the value fits poll's int argument on long timeouts.
        int n = ::poll(polls, 2, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i] < 0 || !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = ::read(fds[i], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                closeQuietly(fds[i]);
                continue;
            }
            // Bytes past the cap are still read and thrown away, so the child never blocks on a
            // full pipe. Example: with 65000 bytes held and 4096 read, room is 536 and only 536
            // are kept.
            std::size_t room = kMaxOutputBytes - std::min(kMaxOutputBytes, sinks[i]->size());
            sinks[i]->append(buffer, std::min(room, static_cast<std::size_t>(got)));
        }
    }
    closeQuietly(fds[0]);
    closeQuietly(fds[1]);

    int status = 0;
    // The child is reaped even after a timeout or a poll failure, and ended runs only after that.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (privilege.ended) privilege.ended(pid);
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitCode = 128 + WTERMSIG(status);
    }
    // The note is added after the cut, so it does not count against kMaxOutputBytes.
    if (result.timedOut) result.err += format("kelvara-simd: stopped after %.0f s\n", timeout.count());
    return result;
}

}  // namespace kelvara::sim
