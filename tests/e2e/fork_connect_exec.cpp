// Usage: fork_connect_exec SOCKET HELPER_PID PROGRAM [ARG...]
// Makes a socket, forks; the child connects it to SOCKET and becomes
// PROGRAM, this process keeps its copy. The helper (HELPER_PID) is held
// stopped until the child runs PROGRAM, so it identifies PROGRAM. Then this
// process calls a method on the shared connection.
// Exit 0: refused (closed, no reply); 1: answered; 2: never admitted;
// 3: something else went wrong.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Every wait here, polls and the watch for the exec, gives up after 30 s, so a silent server
// cannot hang the test.
constexpr int kBoundMs = 30000;

// Prefixes the body with its length as four big-endian bytes; e.g. a 300-byte body starts 00 00 01
// 2C.
std::string frame(const std::string& body) {
    auto n = static_cast<std::uint32_t>(body.size());
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + body;
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    // True only when data or a hang-up arrives within the bound; a timeout or poll error gives
    // false.
    return ::poll(&p, 1, kBoundMs) == 1;
}

std::string exeOf(pid_t pid) {
    char target[PATH_MAX];
    auto link = "/proc/" + std::to_string(pid) + "/exe";
    // Leaves one byte spare because readlink does not terminate the string. On failure the result
    // is empty, which never matches a resolved path.
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

int run(const char* socketPath, pid_t helper, char** program) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath, sizeof addr.sun_path - 1);
    char resolved[PATH_MAX];
    // Resolved once, so it can be compared with /proc/<pid>/exe, which shows an absolute path.
    if (!::realpath(program[0], resolved)) return 3;
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    int connected[2];
    int hold[2];
    if (fd < 0 || ::pipe(connected) != 0 || ::pipe(hold) != 0) return 3;

    // After the fork both processes hold fd, so the socket the child connects is the same one this
    // process later talks on.
    pid_t child = ::fork();
    if (child == 0) {
        char done = 1;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::write(connected[1], &done, 1) != 1) {
            ::_exit(3);
        }
        ::dup2(hold[0], 0);
        ::close(hold[1]);
        ::execv(program[0], program);
        ::_exit(127);
    }
    ::close(connected[1]);
    ::close(hold[0]);
    int result = 3;
    char done = 0;
    // Waits for the child to report that it has connected before watching for the exec.
    if (readable(connected[0]) && ::read(connected[0], &done, 1) == 1) {
        // Polled, bounded: the child becomes the program within moments.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (exeOf(child) != resolved && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(helper, SIGCONT);
        char buffer[4096];
        if (exeOf(child) != resolved) {
            std::puts("the child never ran the program");
        } else if (!readable(fd) || ::recv(fd, buffer, sizeof buffer, 0) <= 0) {
            std::puts("never admitted");
            result = 2;
        } else {
            const std::string call = frame(R"({"id":1,"method":"enableDischargeWithReply:","args":[]})");
            ::send(fd, call.data(), call.size(), MSG_NOSIGNAL);
            ssize_t n = readable(fd) ? ::recv(fd, buffer, sizeof buffer, 0) : -1;
            // A read of zero means the server closed the connection without replying to the call.
            if (n == 0) {
                std::puts("refused");
                result = 0;
            } else if (n > 0) {
                // Prints the first reply received, skipping its four-byte length prefix.
                std::printf("answered: %.*s\n", static_cast<int>(n - 4), buffer + 4);
                result = 1;
            } else {
                std::puts("no answer and still open");
            }
        }
    }
    ::kill(helper, SIGCONT);
    ::kill(child, SIGTERM);
    ::close(hold[1]);
    ::waitpid(child, nullptr, 0);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: fork_connect_exec SOCKET HELPER_PID PROGRAM [ARG...]\n");
        return 3;
    }
    pid_t helper = static_cast<pid_t>(std::atoi(argv[2]));
    // The helper is stopped before the fork, so it cannot act until the child has become PROGRAM.
    if (helper <= 0 || ::kill(helper, SIGSTOP) != 0) {
        std::fprintf(stderr, "cannot stop the helper (pid %s)\n", argv[2]);
        return 3;
    }
    int result = run(argv[1], helper, argv + 3);
    std::fflush(stdout);
    return result;
}
