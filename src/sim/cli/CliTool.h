#pragma once
// Carries out a kelvara-sim command against the daemon and reports to the
// given streams; returns the exit status (0 done, 1 failed or refused,
// 2 bad arguments).
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sim/RemoteConnection.h"
#include "sim/cli/CliCommand.h"

namespace kelvara::sim {

class CliTool {
public:
    // The application looks at the battery once a second, and near the
    // limit the battery gains about 0.019 points per simulated second, so
    // one late look lets the level pass the limit by up to 0.019 points
    // times the speed: 1.9 at 100, within the 2-point band (measured over
    // the whole system: up to 1.9 points over at 120, 3 at 180).
    static constexpr double kFastestSpeedHoldingTheLimit = 100;

    CliTool(std::FILE* out, std::FILE* err, std::FILE* in = stdin) : out_(out), err_(err), in_(in) {}

    int run(const std::vector<std::string>& args);

private:
    int execute(const CliCommand& command);
    int status(bool json);
    int watch(bool json);
    int control(nlohmann::json args);
    int speed(double factor);
    int smcRead(const std::string& key);
    int smcWrite(const std::string& key, const std::vector<std::uint8_t>& bytes);
    int sudo(std::vector<std::string> args);
    int sign(const CliCommand& command);
    int launchd(bool json);
    int notices(bool json);
    int pasteboard(bool json);
    int native(bool json);
    int nativeSettings(const std::string& op, nlohmann::json args);
    int port(const CliCommand& command);
    // The workspace: CliWorkspace.cpp.
    int opened(bool json);
    int loginItems(bool json);
    int launchApp(const CliCommand& command);
    int quitApp(const std::string& bundleIdentifier);
    // The Shortcuts host: CliShortcuts.cpp.
    int shortcutsList(bool json);
    int shortcutsRun(const std::string& type, std::vector<std::pair<std::string, std::string>> parameters);
    int shortcutsSay(const std::string& phrase);
    // The running applications' lines of `status`; empty when there are none.
    std::optional<nlohmann::json> runningApps();
    // Processes, IOReport and displays: CliEnergy.cpp.
    int energy(const CliCommand& command);
    // The Mac's time zone and wall clock: CliClock.cpp.
    int clock(const std::string& op, nlohmann::json args);
    // The clock's state and its line of `status` ("text").
    std::optional<nlohmann::json> clockState();
    // Power management: CliPower.cpp.
    int sleep(bool force);
    int idle(double seconds);
    int assertions(bool json);
    int dropAssertion(std::uint32_t id);

    std::optional<nlohmann::json> request(const std::string& op, nlohmann::json args = nlohmann::json::object(),
                                          double timeoutSeconds = platform::sim::RemoteConnection::kDefaultTimeoutSeconds);
    std::optional<std::string> statusText(bool json);
    int fail(const std::string& message);

    std::FILE* out_;
    std::FILE* err_;
    std::FILE* in_;
    std::shared_ptr<platform::sim::RemoteConnection> connection_;
    std::string lastError_;
};

}  // namespace kelvara::sim
