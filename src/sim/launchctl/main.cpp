// launchctl: the simulated Mac's launchd control tool.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/launchctl/LaunchctlTool.h"
#include "sim/tool/ToolConnection.h"

int main(int argc, char** argv) {
    // Ignoring SIGPIPE makes a write to a closed pipe or socket fail with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    kelvara::sim::LaunchctlTool tool(kelvara::sim::requestAsCaller("cannot reach launchd"), stderr);
    int status = tool.run(std::vector<std::string>(argv + 1, argv + argc));
    std::fflush(stdout);
    return status;
}
