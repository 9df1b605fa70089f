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
    CliTool(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    int run(const std::vector<std::string>& args);

private:
    int execute(const CliCommand& command);
    int status(bool json);
    int watch(bool json);
    int control(nlohmann::json args);
    int smcRead(const std::string& key);
    int smcWrite(const std::string& key, const std::vector<std::uint8_t>& bytes);
    int sudo(std::vector<std::string> args);
    int sign(const CliCommand& command);
    int launchd(bool json);
    int notices(bool json);
    int native(bool json);

    std::optional<nlohmann::json> request(const std::string& op, nlohmann::json args = nlohmann::json::object(),
                                          double timeoutSeconds = platform::sim::RemoteConnection::kDefaultTimeoutSeconds);
    std::optional<std::string> statusText(bool json);
    int fail(const std::string& message);

    std::FILE* out_;
    std::FILE* err_;
    std::shared_ptr<platform::sim::RemoteConnection> connection_;
    std::string lastError_;
};

}  // namespace kelvara::sim
