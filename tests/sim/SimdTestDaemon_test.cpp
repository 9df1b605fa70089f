/*
 * Checks that a kelvara-simd daemon ends when the process that started it exits without running
 * destructors. A forked child starts a SimdTestDaemon, writes the daemon's pid and then its root
 * path into a pipe, and calls _exit. The parent reads both, removes the root the child left
 * behind, and waits on a pidfd for the daemon to end.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim/SimdTestDaemon.h"

using namespace kelvara::sim::testing;

// A test that dies without running its destructors, as one stopped by a
// sanitizer report does, takes its daemon with it.
TEST(SimdTestDaemonTest, DaemonEndsWithATestThatDiesWithoutCleaningUp) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t test = ::fork();
    // _exit below skips the daemon's destructor, so only the SIGTERM that spawn arranges for the
    // death of its parent, this child, can end the daemon.
    if (test == 0) {
        SimdTestDaemon daemon;
        pid_t pid = daemon.ready() ? daemon.pid() : -1;
        const std::string root = daemon.root().string();
        (void)!::write(report[1], &pid, sizeof pid);
        (void)!::write(report[1], root.data(), root.size());
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t daemon = -1;
    // The pid comes first; everything after it, read until the child's end of the pipe closes, is
    // the root path.
    const bool reported = ::read(report[0], &daemon, sizeof daemon) == ssize_t(sizeof daemon);
    std::string root;
    char buffer[256];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) root.append(buffer, std::size_t(got));
    ::close(report[0]);
    ::waitpid(test, nullptr, 0);
    // The dead test could not remove its root.
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
    ASSERT_TRUE(reported && daemon > 0);

    // ESRCH here means the daemon is already gone; otherwise the pidfd becomes readable when the
    // process ends, so poll returning 1 within kBoundMs means it ended.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, daemon, 0));
    if (pidfd < 0) {
        EXPECT_EQ(errno, ESRCH) << "the daemon is still there";
        return;
    }
    pollfd ended{pidfd, POLLIN, 0};
    const bool gone = ::poll(&ended, 1, kBoundMs) == 1;
    // A daemon that survives is killed so it does not outlive the run.
    if (!gone) ::kill(daemon, SIGKILL);
    ::close(pidfd);
    EXPECT_TRUE(gone) << "kelvara-simd outlived the test that started it";
}
