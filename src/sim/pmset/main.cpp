// pmset: the simulated Mac's power-management settings tool.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteConnection.h"
#include "platform/sim/RemoteProtocol.h"
#include "sim/pmset/PmsetTool.h"

using namespace kelvara;
using platform::sim::RemoteConnection;

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::shared_ptr<RemoteConnection> connection;
    std::string connectError;
    if (auto fd = RemoteConnection::claimInheritedPrivilegedFd()) {
        connection = RemoteConnection::adopt(*fd, true);
    } else {
        connection = RemoteConnection::connect(
            platform::sim::remote::socketPath(platform::SimulationRoot::defaultRoot()), &connectError);
    }
    sim::PmsetTool tool(
        [&](const std::string& op, nlohmann::json request, std::string* error) -> std::optional<nlohmann::json> {
            if (!connection) {
                *error = "cannot reach the power management service";
                return std::nullopt;
            }
            return connection->request(op, std::move(request), seconds(RemoteConnection::kDefaultTimeoutSeconds),
                                       error);
        },
        stdout, stderr);
    int status = tool.run(args);
    std::fflush(stdout);
    return status;
}
