// chown: the simulated Mac's file-owner tool.
#include <csignal>
#include <string>
#include <vector>

#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteConnection.h"
#include "sim/chown/ChownTool.h"

using namespace kelvara;
using platform::sim::RemoteConnection;

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string connectError;
    auto connection = RemoteConnection::connectAsCaller(platform::SimulationRoot::defaultRoot(), &connectError);
    sim::ChownTool tool(
        [&](const std::string& op, nlohmann::json request, std::string* error) -> std::optional<nlohmann::json> {
            if (!connection) {
                *error = "cannot reach the simulated Mac: " + connectError;
                return std::nullopt;
            }
            return connection->request(op, std::move(request), seconds(RemoteConnection::kDefaultTimeoutSeconds),
                                       error);
        },
        stderr);
    return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
