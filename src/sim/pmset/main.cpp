// pmset: the simulated Mac's power-management settings tool.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/SimulationRoot.h"
#include "sim/pmset/PmsetTool.h"
#include "sim/tool/ToolConnection.h"

using namespace kelvara;
using platform::sim::RemoteConnection;

int main(int argc, char** argv) {
    // SIGPIPE is ignored so a closed peer makes writes fail with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // No connect error text is kept; the fixed message given to requestThrough is the text for an
    // unreachable service.
    auto connection = RemoteConnection::connectAsCaller(platform::SimulationRoot::defaultRoot(), nullptr);
    sim::PmsetTool tool(sim::requestThrough(connection, "cannot reach the power management service"), stdout, stderr);
    int status = tool.run(std::vector<std::string>(argv + 1, argv + argc));
    std::fflush(stdout);
    return status;
}
