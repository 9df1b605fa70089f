// osascript: the simulated Mac's script runner, for administrator commands.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteProtocol.h"
#include "sim/osascript/OsascriptTool.h"
#include "sim/tool/ToolConnection.h"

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
        sim::requestThrough(connection, "cannot reach the simulated Mac: " + connectError, kCommandWaitSeconds),
        stdout, stderr);
    int status = tool.run(std::vector<std::string>(argv + 1, argv + argc));
    std::fflush(stdout);
    return status;
}
