// A launch daemon for the launchd tests. Started by kelvara-simd's launchd
// with its listening socket and privileged channel inherited:
//   launchd_test_job echo SERVICE        accept one connection, echo one line
//   launchd_test_job privileged SERVICE  low-power mode on for all sources
//                                        through the channel, then off for
//                                        AC through pmset as a child; report
//                                        both to one client
//   launchd_test_job identify SERVICE    tell one client whether the
//                                        channel came and the size of the
//                                        running executable
//   launchd_test_job linger SERVICE      ignore SIGTERM and wait for SIGKILL
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/LaunchActivation.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteConnection.h"

using namespace kelvara;

namespace {

std::string readLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

int runPmset(const char* scopeFlag, const char* value) {
    const std::string tool = platform::SimulationRoot::map("/usr/bin/pmset").string();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(tool.c_str(), "pmset", scopeFlag, "lowpowermode", value, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    auto listener = platform::LaunchActivation::claimListeningSocket(argv[2]);
    if (!listener) {
        std::fprintf(stderr, "no inherited socket for %s\n", argv[2]);
        return 3;
    }
    if (mode == "echo") {
        int client = ::accept(*listener, nullptr, nullptr);
        if (client < 0) return 4;
        std::string line = readLine(client);
        std::printf("echoed %s\n", line.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "done\n");
        writeAll(client, line + "\n");
        ::close(client);
        return 0;
    }
    if (mode == "linger") {
        ::signal(SIGTERM, SIG_IGN);
        for (;;) ::pause();
    }
    if (mode == "identify") {
        struct stat self{};
        if (::stat("/proc/self/exe", &self) != 0) return 5;
        const bool channel = platform::sim::RemoteConnection::claimInheritedPrivilegedFd().has_value();
        int client = ::accept(*listener, nullptr, nullptr);
        if (client < 0) return 4;
        writeAll(client, std::string("channel=") + (channel ? "ok" : "none") +
                             " size=" + std::to_string(static_cast<long long>(self.st_size)) + "\n");
        ::close(client);
        return 0;
    }
    if (mode == "privileged") {
        std::string channel = "none";
        if (auto fd = platform::sim::RemoteConnection::claimInheritedPrivilegedFd()) {
            auto connection = platform::sim::RemoteConnection::adopt(*fd, true);
            std::string error;
            auto reply = connection->request("pmset.set", {{"scope", "all"}, {"enabled", true}}, seconds(30),
                                             &error);
            channel = reply ? "ok" : "refused";
        }
        int pmset = runPmset("-c", "0");
        int client = ::accept(*listener, nullptr, nullptr);
        if (client < 0) return 4;
        writeAll(client, "channel=" + channel + " pmset=" + std::to_string(pmset) + "\n");
        ::close(client);
        return 0;
    }
    return 2;
}
