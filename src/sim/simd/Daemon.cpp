/*
 * Builds the simulated Mac's daemon and runs it. The constructor wires the machine, its driver,
 * the code-identity store, the file-owner record, launchd and the socket server together. open
 * must come before run: it makes the root current, opens the log and binds the socket, and only
 * then loads the stores, installs the tools and starts the policy file. run queues the driver's
 * start on the executor, starts the server and launchd, and blocks in the executor. When the
 * executor returns, run stops the driver, launchd and the server, in that order.
 */
#include "sim/simd/Daemon.h"

#include <filesystem>

#include "base/Log.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteProtocol.h"
#include "sim/PowerdPolicyFile.h"

namespace kelvara::sim {

// Members are built in the order Daemon.h declares them, so options_ exists before machine_,
// identities_ and owners_ read it. launchd_ and context_ hold identities_, owners_ and this. The
// two callbacks reach server_, which is declared last and so built after everything they and
// context_ refer to; nothing may invoke them before it exists. IntentsHost gets true only for
// profiles with an OS major version of 13 or later.
Daemon::Daemon(DaemonOptions options)
    : options_(std::move(options)),
      machine_(options_.profile),
      driver_(machine_, executor_),
      identities_(CodeIdentityStore::defaultFile(options_.root)),
      owners_(FileOwners::defaultFile(options_.root)),
      launchd_(options_.root, identities_, owners_, [this](int fd, int pid) { server_.serve(fd, pid, true, "launchd job"); }),
      intents_(machine_.profile().osMajorVersion() >= 13),
      context_{machine_, driver_, options_.root, [this](int fd, int pid) { server_.serve(fd, pid, true, "privileged tool"); },
               &identities_, &launchd_, &owners_, &intents_},
      server_(context_, executor_) {}

// Stops launchd before the server, the same order run uses once its loop ends.
Daemon::~Daemon() {
    launchd_.stop();
    server_.stop();
}

void Daemon::installTools() {
    // The programs run the simulated Mac's own tools (/usr/bin/pmset,
    // /usr/bin/open, /bin/launchctl, /usr/sbin/chown, /usr/bin/osascript):
    // the ones built beside this daemon, copied in fresh at every start.
    std::error_code ec;
    // The tools are looked for beside the daemon's own binary. If that path cannot be read,
    // nothing is installed and nothing is logged.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    const std::pair<const char*, const char*> tools[] = {
        {"pmset", "usr/bin"},  {"open", "usr/bin"},     {"launchctl", "bin"},
        {"chown", "usr/sbin"}, {"osascript", "usr/bin"}};
    for (const auto& [tool, folder] : tools) {
        auto source = self.parent_path() / tool;
        // A missing tool is logged and skipped, and the remaining tools are still installed.
        if (!std::filesystem::is_regular_file(source, ec)) {
            Log::writef("kelvara-simd", "no %s beside %s; /%s/%s not installed", tool, self.c_str(), folder, tool);
            continue;
        }
        auto target = options_.root / folder / tool;
        // Each tool is copied to "<target>.new", made executable, then renamed over the target, so
        // the target is replaced in one step and never seen half-copied. The first failing step
        // skips the rest, and the error is logged.
        auto temp = target;
        temp += ".new";
        std::filesystem::create_directories(target.parent_path(), ec);
        std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec) std::filesystem::permissions(temp, std::filesystem::perms(0755), ec);
        if (!ec) std::filesystem::rename(temp, target, ec);
        if (ec) Log::writef("kelvara-simd", "cannot install %s: %s", target.c_str(), ec.message().c_str());
    }
}

void Daemon::writePolicyFileOnChange() {
    // Only a system that offers the native limit and optimised charging keeps the file.
    if (!machine_.smartCharge().state().classOffered) return;
    auto file = PowerdPolicyFile::pathIn(options_.root);
    // The path is captured by value, so the observer still has it after this function returns.
    auto write = [file](const SmartChargeState& state) {
        if (!PowerdPolicyFile::write(file, state)) Log::writef("kelvara-simd", "cannot write %s", file.c_str());
    };
    // The current state is written once now, and the observer rewrites the file on each later
    // change.
    write(machine_.smartCharge().state());
    machine_.smartCharge().setObserver(write);
}

bool Daemon::open(std::string* error) {
    // The root is made current first; the home folders below are taken from SimulationRoot after
    // it.
    platform::SimulationRoot::setCurrent(options_.root);
    std::error_code ec;
    auto logs = options_.root / "Library" / "Logs";
    std::filesystem::create_directories(logs, ec);
    // Unlike the home folders below, a log folder that cannot be created makes open fail.
    if (ec) {
        if (error) *error = "cannot create " + logs.string() + ": " + ec.message();
        return false;
    }
    Log::setFile((logs / "kelvara-simd.log").string());
    // The user's home holds the folders the application writes into.
    for (const char* folder : {"Downloads", "Desktop"}) {
        std::filesystem::create_directories(platform::SimulationRoot::homeFolder() / folder, ec);
        if (ec) Log::writef("kelvara-simd", "cannot create the home folder %s: %s", folder, ec.message().c_str());
    }
    // If listen fails, open returns false with listen's reason, and the stores, tools and policy
    // file are left untouched.
    if (!server_.listen(platform::sim::remote::socketPath(options_.root), error)) return false;
    // Only with the root's lock held: another daemon may serve it.
    identities_.load();
    owners_.load();
    installTools();
    writePolicyFileOnChange();
    return true;
}

void Daemon::run() {
    // This runs on the executor's thread once run enters the loop below, so the driver starts from
    // inside the main loop.
    executor_.post([this] {
        driver_.setSpeed(options_.speed);
        driver_.start();
        Log::writef("kelvara-simd", "serving %s (profile %s, speed %g)",
                    platform::sim::remote::socketPath(options_.root).c_str(), options_.profile.name.c_str(),
                    options_.speed);
    });
    server_.start();
    launchd_.start();
    // Blocks until stop() is called from any thread.
    executor_.run();
    driver_.stop();
    launchd_.stop();
    server_.stop();
    Log::write("kelvara-simd", "stopped");
}

}  // namespace kelvara::sim
