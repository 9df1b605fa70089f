// open: the simulated Mac's application launcher. The only application it
// knows is the screen saver, which it asks kelvara-simd to start.
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteConnection.h"
#include "platform/sim/RemoteProtocol.h"

using namespace kelvara;
using platform::sim::RemoteConnection;

namespace {

constexpr const char* kScreenSaver = "/System/Library/CoreServices/ScreenSaverEngine.app";

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (argc != 2 || std::string(argv[1]) != kScreenSaver) {
        std::fprintf(stderr, "open: only %s can be opened on this Mac\n", kScreenSaver);
        return 1;
    }
    std::string error;
    auto connection =
        RemoteConnection::connect(platform::sim::remote::socketPath(platform::SimulationRoot::defaultRoot()), &error);
    if (connection &&
        connection->request("screensaver.start", nlohmann::json::object(),
                            seconds(RemoteConnection::kDefaultTimeoutSeconds), &error)) {
        return 0;
    }
    std::fprintf(stderr, "open: cannot start %s: %s\n", kScreenSaver, error.c_str());
    return 1;
}
