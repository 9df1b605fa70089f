// kelvara-sim: looks at and drives the simulated Mac through kelvara-simd.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/cli/CliTool.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    kelvara::sim::CliTool tool(stdout, stderr);
    int status = tool.run(args);
    std::fflush(stdout);
    return status;
}
