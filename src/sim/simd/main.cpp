// kelvara-simd: the simulated Mac's daemon.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "base/Log.h"
#include "sim/simd/Daemon.h"

using namespace kelvara;
using namespace kelvara::sim;

int main(int argc, char** argv) {
    // Descriptors 0-2 stay taken, so no socket ever lands on them.
    int spare;
    while ((spare = ::open("/dev/null", O_RDWR)) >= 0 && spare <= 2) {
    }
    if (spare > 2) ::close(spare);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    auto options = DaemonOptions::parse(args, &error, &help);
    if (help) {
        std::fputs(DaemonOptions::usage().c_str(), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "kelvara-simd: %s\n%s", error.c_str(), DaemonOptions::usage().c_str());
        return 2;
    }

    // Signals are taken by one thread that stops the main loop; every other
    // thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Daemon daemon(*options);
    if (!daemon.open(&error)) {
        std::fprintf(stderr, "kelvara-simd: %s\n", error.c_str());
        return 1;
    }
    std::thread([&daemon, signals] {
        int received = 0;
        sigwait(&signals, &received);
        Log::writef("kelvara-simd", "signal %d, stopping", received);
        daemon.stop();
    }).detach();
    daemon.run();
    return 0;
}
