#pragma once
// Code identities on the simulated Mac. kelvara-simd keeps the identities
// of the executables it was told to sign, keyed by the SHA-256 of their
// content; asked about a pid it hashes that process's executable itself
// (/proc/<pid>/exe), so a process cannot claim another's identity.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/CodeSigning.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class SimCodeSigning final : public CodeSigning {
public:
    explicit SimCodeSigning(const std::filesystem::path& root = SimulationRoot::current())
        : SimCodeSigning(RemoteLink::create(root)) {}
    explicit SimCodeSigning(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    std::optional<CodeIdentity> identityOfProcess(std::int32_t pid) override;
    std::optional<StaticCode> staticCodeOfFile(const std::string& path) override;

    // Records an identity for the executable at a host path (what
    // `kelvara-sim sign` does). A team needs the privileged channel; an empty
    // one records a self-signed identity (no team, no Apple anchor).
    // developerID gives the certificate facts of a Developer ID application
    // signature (Apple anchor, Developer ID intermediate and leaf fields, the
    // team as the leaf's OU); without it the facts of a development
    // signature. Nullopt with the reason on failure, else the file's SHA-256
    // in hex.
    std::optional<std::string> sign(const std::filesystem::path& executable, const std::string& identifier,
                                    const std::string& team, bool developerID, std::string* error = nullptr);

    static CodeIdentity identityFromJson(const nlohmann::json& j);
    static nlohmann::json identityToJson(const CodeIdentity& identity);

    static constexpr double kTimeoutSeconds = 10;

private:
    std::shared_ptr<RemoteLink> link_;
};

}  // namespace kelvara::platform::sim
