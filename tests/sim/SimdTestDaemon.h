#pragma once
// Runs kelvara-simd as a child process on a fresh temporary root, and
// kelvara-sim against it, for the end-to-end tests. Every wait is on a
// reply, a line or an exit, bounded generously; nothing sleeps.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sim/RemoteProtocol.h"

#ifndef KELVARA_SIMD_BINARY
#error "the build names the kelvara-simd binary"
#endif

namespace kelvara::sim::testing {

constexpr int kBoundMs = 30000;

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class TempRoot {
public:
    TempRoot() {
        char pattern[] = "/tmp/kelvara-simd-XXXXXX";  // short: socket paths are limited
        const char* made = ::mkdtemp(pattern);
        if (made) path_ = made;
    }
    ~TempRoot() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Starts a program with its output captured; argv[0] is the binary. inFd:
// its standard input, when given.
inline pid_t spawn(const std::vector<std::string>& argv, int* outFd, int* errFd, int inFd = -1) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return -1;
    std::vector<std::string> store = argv;
    std::vector<char*> args;
    for (auto& a : store) args.push_back(a.data());
    args.push_back(nullptr);
    // The test process holds no privileged channel, and passes none on.
    const std::string hidden = std::string(platform::sim::remote::kPrivilegedFdVariable) + "=";
    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e) {
        if (std::string(*e).rfind(hidden, 0) != 0) envStore.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Ends with the test even when the test dies without cleaning up (a
        // sanitizer report, a crash), so no daemon outlives the run.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        if (inFd >= 0) ::dup2(inFd, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    *outFd = out[0];
    *errFd = err[0];
    return pid;
}

// What fd gives until text has come, the pipe ends or the bound passes.
inline std::string readUntil(int fd, const std::string& text) {
    std::string seen;
    while (seen.find(text) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kBoundMs) <= 0) break;
        char buffer[1024];
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return seen;
}

// Runs a program to its end and collects what it printed.
inline ProcessResult runProgram(const std::vector<std::string>& argv) {
    ProcessResult r;
    int fds[2];
    pid_t pid = spawn(argv, &fds[0], &fds[1]);
    if (pid < 0) return r;
    std::string* sinks[2] = {&r.out, &r.err};
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        int n = ::poll(polls, 2, kBoundMs);
        if (n == 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (n < 0 && errno == EINTR) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i] < 0 || !polls[i].revents) continue;
            char buffer[4096];
            ssize_t got = ::read(fds[i], buffer, sizeof buffer);
            if (got <= 0) {
                ::close(fds[i]);
                fds[i] = -1;
            } else {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    for (int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

inline ProcessResult runTool(const std::filesystem::path& root, std::vector<std::string> args) {
    args.insert(args.begin(), {KELVARA_SIM_BINARY, "--root", root.string()});
    return runProgram(args);
}

// kelvara-simd on its own temporary root, frozen in time by default.
class SimdTestDaemon {
public:
    explicit SimdTestDaemon(std::vector<std::string> extra = {"--speed", "0"}) {
        std::vector<std::string> argv = {KELVARA_SIMD_BINARY, "--root", root_.path().string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        int outFd = -1;
        pid_ = spawn(argv, &outFd, &errFd_);
        if (pid_ < 0) return;
        ::close(outFd);
        // The daemon logs one line once it serves.
        std::string seen = readUntil(errFd_, "serving");
        ready_ = seen.find("serving") != std::string::npos;
        log_ = seen;
        // Keep draining, so the daemon never blocks on a full pipe.
        drain_ = std::thread([fd = errFd_] {
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        });
    }

    ~SimdTestDaemon() {
        stop();
        if (drain_.joinable()) drain_.join();
        if (errFd_ >= 0) ::close(errFd_);
    }

    // Stops the daemon and waits for its end; its root stays for a look.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }
    const std::string& startupLog() const { return log_; }
    const std::filesystem::path& root() const { return root_.path(); }
    std::filesystem::path socketPath() const { return platform::sim::remote::socketPath(root_.path()); }
    ProcessResult tool(std::vector<std::string> args) const { return runTool(root(), std::move(args)); }

private:
    TempRoot root_;
    pid_t pid_ = -1;
    int errFd_ = -1;
    bool ready_ = false;
    std::string log_;
    std::thread drain_;
};

}  // namespace kelvara::sim::testing
