#pragma once
// kelvara-simd: one simulated Mac stepped in simulated time on the main
// loop, served to every client over the socket in the simulation root.
#include <memory>
#include <string>

#include "base/RunLoopExecutor.h"
#include "sim/Machine.h"
#include "sim/MachineDriver.h"
#include "sim/simd/CodeIdentityStore.h"
#include "sim/simd/FileOwners.h"
#include "sim/simd/DaemonOptions.h"
#include "sim/simd/Launchd.h"
#include "sim/simd/RequestHandler.h"
#include "sim/simd/SocketServer.h"

namespace kelvara::sim {

class Daemon {
public:
    explicit Daemon(DaemonOptions options);
    ~Daemon();

    // Prepares the root, its log and the socket; false with the reason.
    bool open(std::string* error);
    // Serves until stop(); returns on the main loop's thread.
    void run();
    // Safe from any thread.
    void stop() { executor_.stop(); }

private:
    void installTools();
    // Keeps the power daemon's charging-policy file in step with the native
    // limit and optimised charging.
    void writePolicyFileOnChange();

    DaemonOptions options_;
    RunLoopExecutor executor_;
    Machine machine_;
    MachineDriver driver_;
    CodeIdentityStore identities_;
    FileOwners owners_;
    Launchd launchd_;
    IntentsHost intents_;
    RequestHandler::Context context_;
    SocketServer server_;
};

}  // namespace kelvara::sim
