#include "helper/PmsetRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include "base/ToolSpawn.h"
#include "base/Utf8.h"

namespace kelvara::helper {

namespace {

constexpr std::size_t kMaxOutputBytes = 256 * 1024;

}  // namespace

PmsetResult ProcessPmsetRunner::run(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv;
    argv.push_back(path_);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A group of its own, so a time-out also ends whatever the tool started.
    const SpawnedTool tool = spawnWithOutput(argv, true);
    if (tool.error != 0) return {false, std::strerror(tool.error)};
    const pid_t pid = tool.pid;

    // One deadline covers reading and the exit: a tool that closes its
    // output and then hangs is as stuck as one that never writes.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::milliseconds>(timeout_);
    int out = tool.output;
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
    if (!isValidUtf8(output)) output.clear();
    return {WIFEXITED(*status) && WEXITSTATUS(*status) == 0, output};
}

}  // namespace kelvara::helper
