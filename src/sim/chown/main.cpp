// chown: the simulated Mac's file-owner tool.
#include <csignal>
#include <string>
#include <vector>

#include "sim/chown/ChownTool.h"
#include "sim/tool/ToolConnection.h"

int main(int argc, char** argv) {
    // Ignoring SIGPIPE means writing to a closed connection does not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    kelvara::sim::ChownTool tool(kelvara::sim::requestAsCaller("cannot reach the simulated Mac"), stderr);
    // argv[0] is dropped, so run sees only the owner and the paths.
    return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
