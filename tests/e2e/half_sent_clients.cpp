// Usage: half_sent_clients SOCKET COUNT
// Opens COUNT connections to SOCKET and sends half a message on each, prints
// "ready", and holds them until its standard input closes.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: half_sent_clients SOCKET COUNT\n");
        return 2;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, argv[1], sizeof addr.sun_path - 1);
    const std::string body = R"({"id":1,"op":"status","padding":"...................."})";
    const std::string half = std::string{0, 0, 0, static_cast<char>(body.size())} + body.substr(0, body.size() / 2);
    std::vector<int> held;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            std::fprintf(stderr, "connection %d failed\n", i);
            return 1;
        }
        ::send(fd, half.data(), half.size(), MSG_NOSIGNAL);
        held.push_back(fd);
    }
    std::puts("ready");
    std::fflush(stdout);
    char buffer[256];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    for (int fd : held) ::close(fd);
    return 0;
}
