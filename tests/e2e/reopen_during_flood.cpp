// Usage: reopen_during_flood SOCKET COUNT
// Holds COUNT connections to the application's reopen SOCKET that send
// nothing and COUNT that send garbage, then hands a reopen over as a second
// launch does, and prints how many of the silent ones the application had
// closed by the time it answered: one that waits on each in turn has closed
// them all. Then it waits for the application to close every one it holds.
// Exit 0 once answered and all are closed; 1 otherwise.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBoundMs = 30000;

int connectTo(const sockaddr_un& addr) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// True once the peer has closed fd (a reset when it left bytes unread);
// waits up to ms for it.
bool closedByPeer(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reopen_during_flood SOCKET COUNT\n");
        return 2;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, argv[1], sizeof addr.sun_path - 1);
    const int count = std::atoi(argv[2]);
    std::vector<int> silent, garbage;
    const std::string junk = "GET / HTTP/1.0\r\n\r\n";
    for (int i = 0; i < 2 * count; ++i) {
        int fd = connectTo(addr);
        if (fd < 0) {
            std::printf("connection %d failed\n", i);
            return 1;
        }
        if (i < count) {
            silent.push_back(fd);
        } else {
            ::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
            garbage.push_back(fd);
        }
    }

    int fd = connectTo(addr);
    const std::string line = "reopen\n";
    std::string answer;
    if (fd >= 0 && ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        char c;
        pollfd p{fd, POLLIN, 0};
        while (answer.size() < 3 && ::poll(&p, 1, kBoundMs) == 1 && ::recv(fd, &c, 1, 0) == 1) answer += c;
    }
    int closedFirst = 0;
    for (int s : silent) closedFirst += closedByPeer(s, 0);
    std::printf("answer %s; silent connections closed before it: %d of %d\n", answer == "ok\n" ? "ok" : "none",
                closedFirst, count);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    int open = 0;
    for (auto* group : {&silent, &garbage}) {
        for (int s : *group) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            open += !closedByPeer(s, static_cast<int>(std::max<long long>(left.count(), 0)));
        }
    }
    if (fd >= 0) ::close(fd);
    std::printf("still open after the application's bound: %d\n", open);
    return answer == "ok\n" && open == 0 ? 0 : 1;
}
