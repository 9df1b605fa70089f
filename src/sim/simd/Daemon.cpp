#include "sim/simd/Daemon.h"

#include <filesystem>

#include "base/Log.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteProtocol.h"

namespace kelvara::sim {

Daemon::Daemon(DaemonOptions options)
    : options_(std::move(options)),
      machine_(options_.profile),
      driver_(machine_, executor_),
      context_{machine_, driver_, options_.root, [this](int fd) { server_.serve(fd, true, "privileged tool"); }},
      server_(context_) {}

Daemon::~Daemon() { server_.stop(); }

bool Daemon::open(std::string* error) {
    platform::SimulationRoot::setCurrent(options_.root);
    std::error_code ec;
    auto logs = options_.root / "Library" / "Logs";
    std::filesystem::create_directories(logs, ec);
    if (ec) {
        if (error) *error = "cannot create " + logs.string() + ": " + ec.message();
        return false;
    }
    Log::setFile((logs / "kelvara-simd.log").string());
    return server_.listen(platform::sim::remote::socketPath(options_.root), error);
}

void Daemon::run() {
    executor_.post([this] {
        driver_.setSpeed(options_.speed);
        driver_.start();
        Log::writef("kelvara-simd", "serving %s (profile %s, speed %g)",
                    platform::sim::remote::socketPath(options_.root).c_str(), options_.profile.name.c_str(),
                    options_.speed);
    });
    server_.start();
    executor_.run();
    driver_.stop();
    server_.stop();
    Log::write("kelvara-simd", "stopped");
}

}  // namespace kelvara::sim
