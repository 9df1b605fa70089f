// launchctl: the simulated Mac's launchd control tool.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteConnection.h"
#include "sim/launchctl/LaunchctlTool.h"

using namespace kelvara;
using platform::sim::RemoteConnection;

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string connectError;
    auto connection = RemoteConnection::connectAsCaller(platform::SimulationRoot::defaultRoot(), &connectError);
    sim::LaunchctlTool tool(
        [&](const std::string& op, nlohmann::json request, std::string* error) -> std::optional<nlohmann::json> {
            if (!connection) {
                *error = "cannot reach launchd: " + connectError;
                return std::nullopt;
            }
            return connection->request(op, std::move(request), seconds(RemoteConnection::kDefaultTimeoutSeconds),
                                       error);
        },
        stdout, stderr);
    int status = tool.run(std::vector<std::string>(argv + 1, argv + argc));
    std::fflush(stdout);
    return status;
}
