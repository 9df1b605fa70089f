// osascript: the simulated Mac's script runner, for administrator commands.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteConnection.h"
#include "platform/sim/RemoteProtocol.h"
#include "sim/osascript/OsascriptTool.h"

using namespace kelvara;
using platform::sim::RemoteConnection;

namespace {

// The administrator's command may take a while; kelvara-simd stops it first.
constexpr double kCommandWaitSeconds = 150;

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string connectError;
    auto connection = RemoteConnection::connect(
        platform::sim::remote::socketPath(platform::SimulationRoot::defaultRoot()), &connectError);
    sim::OsascriptTool tool(
        [&](const std::string& op, nlohmann::json request, std::string* error) -> std::optional<nlohmann::json> {
            if (!connection) {
                *error = "cannot reach the simulated Mac: " + connectError;
                return std::nullopt;
            }
            return connection->request(op, std::move(request), seconds(kCommandWaitSeconds), error);
        },
        stdout, stderr);
    int status = tool.run(std::vector<std::string>(argv + 1, argv + argc));
    std::fflush(stdout);
    return status;
}
