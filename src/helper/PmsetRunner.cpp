#include "helper/PmsetRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/Format.h"

extern char** environ;

namespace kelvara::helper {

namespace {

constexpr std::size_t kMaxOutputBytes = 256 * 1024;

std::string systemErrorText(int error) { return std::strerror(error); }

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

PmsetResult ProcessPmsetRunner::run(const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {false, systemErrorText(errno)};

    std::vector<std::string> argvStore;
    argvStore.push_back(path_);
    argvStore.insert(argvStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so a time-out also ends whatever the tool started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

    pid_t pid = -1;
    int spawnError = ::posix_spawn(&pid, path_.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        return {false, systemErrorText(spawnError)};
    }

    // One deadline covers reading and the exit: a tool that closes its
    // output and then hangs is as stuck as one that never writes.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::milliseconds>(timeout_);
    int out = pipeFds[0];
    ::fcntl(out, F_SETFL, O_NONBLOCK);
    // Without one (an old kernel) the exit is looked for between short waits.
    int exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    std::string output;
    // False once every writer has gone.
    auto readAvailable = [&] {
        char buffer[4096];
        for (;;) {
            ssize_t got = ::read(out, buffer, sizeof buffer);
            if (got > 0) {
                if (output.size() < kMaxOutputBytes) output.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                return false;
            } else if (errno != EINTR) {
                return true;
            }
        }
    };
    std::optional<int> status;
    for (;;) {
        int s = 0;
        if (::waitpid(pid, &s, WNOHANG) == pid) {
            status = s;
            // What the tool left is its output, even while something it
            // started still holds the pipe open.
            if (out >= 0) readAvailable();
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fds[2];
        nfds_t count = 0;
        if (out >= 0) fds[count++] = {out, POLLIN, 0};
        if (exitFd >= 0) fds[count++] = {exitFd, POLLIN, 0};
        auto wait = exitFd >= 0 ? left : std::min(left, std::chrono::milliseconds(50));
        int n = ::poll(fds, count, static_cast<int>(wait.count()));
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && out >= 0 && fds[0].revents != 0 && !readAvailable()) {
            ::close(out);
            out = -1;
        }
    }
    if (out >= 0) ::close(out);
    if (exitFd >= 0) ::close(exitFd);
    if (!status) {
        ::kill(-pid, SIGKILL);
        int s = 0;
        while (::waitpid(pid, &s, 0) < 0 && errno == EINTR) {
        }
        if (!output.empty() && output.back() != '\n') output += '\n';
        output += format("%s 未在 %g 秒内结束，已终止", path_.c_str(), timeout_.count());
        return {false, output};
    }
    if (!validUtf8(output)) output.clear();
    return {WIFEXITED(*status) && WEXITSTATUS(*status) == 0, output};
}

}  // namespace kelvara::helper
