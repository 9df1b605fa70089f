// Usage: held_connections SOCKET COUNT half|ask|subscribe
// One process holding COUNT connections to kelvara-simd's SOCKET (or the
// helper's), each after sending: half a message (half), a status request
// (ask) or an event subscription (subscribe). Once every one has been
// answered or closed it prints "ready N", N the connections still open, then
// holds them, reading and dropping whatever arrives, until its standard
// input closes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBoundMs = 30000;

std::string frame(const std::string& body) {
    auto n = static_cast<std::uint32_t>(body.size());
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + body;
}

// False once the peer has closed fd (or the bound passed without a byte).
bool answered(int fd) {
    pollfd p{fd, POLLIN, 0};
    char buffer[4096];
    return ::poll(&p, 1, kBoundMs) == 1 && ::recv(fd, buffer, sizeof buffer, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[3] : "";
    std::string message;
    if (mode == "half") {
        const std::string whole = frame(R"({"id":1,"op":"status","padding":"...................."})");
        message = whole.substr(0, whole.size() / 2);
    } else if (mode == "ask") {
        message = frame(R"({"id":1,"op":"status"})");
    } else if (mode == "subscribe") {
        message = frame(R"({"id":1,"op":"subscribe"})");
    } else {
        std::fprintf(stderr, "usage: held_connections SOCKET COUNT half|ask|subscribe\n");
        return 2;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, argv[1], sizeof addr.sun_path - 1);
    std::vector<int> held;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            std::fprintf(stderr, "connection %d failed\n", i);
            return 1;
        }
        ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        if (mode != "half" && !answered(fd)) {
            ::close(fd);
            continue;
        }
        held.push_back(fd);
    }
    std::printf("ready %zu\n", held.size());
    std::fflush(stdout);
    std::vector<pollfd> polls{{0, POLLIN, 0}};
    for (int fd : held) polls.push_back({fd, POLLIN, 0});
    for (;;) {
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[4096];
        if (polls[0].revents && ::read(0, buffer, sizeof buffer) <= 0) break;
        for (std::size_t i = 1; i < polls.size(); ++i) {
            if (polls[i].fd >= 0 && polls[i].revents && ::recv(polls[i].fd, buffer, sizeof buffer, 0) <= 0) {
                ::close(polls[i].fd);
                polls[i].fd = -1;  // poll skips it
            }
        }
    }
    for (const auto& p : polls) {
        if (p.fd > 0) ::close(p.fd);
    }
    return 0;
}
