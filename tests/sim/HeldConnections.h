#pragma once
// A process of its own holding connections to kelvara-simd (the end-to-end
// tests' probe), for as long as this object lives: kelvara-simd counts
// sessions by process.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "sim/SimdTestDaemon.h"

#ifndef KELVARA_HELD_CONNECTIONS
#error "the build names the held_connections probe"
#endif

namespace kelvara::sim::testing {

class HeldConnections {
public:
    // mode: what each connection sends first (half, ask or subscribe).
    HeldConnections(const std::filesystem::path& socket, std::size_t count, const std::string& mode) {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        int outFd = -1;
        pid_ = spawn({KELVARA_HELD_CONNECTIONS, socket.string(), std::to_string(count), mode}, &outFd, &errFd_, in[0]);
        ::close(in[0]);
        release_ = in[1];
        if (pid_ < 0) return;
        // "ready N" once every connection was answered or closed.
        std::sscanf(readUntil(outFd, "\n").c_str(), "ready %d", &open_);
        ::close(outFd);
    }
    ~HeldConnections() {
        ::close(release_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (errFd_ >= 0) ::close(errFd_);
    }
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;

    // The connections it held once each had its answer or was closed; -1
    // when it never got that far.
    int open() const { return open_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    int errFd_ = -1;
    int open_ = -1;
};

}  // namespace kelvara::sim::testing
