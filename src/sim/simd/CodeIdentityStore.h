#pragma once
// The simulated Mac's record of code signatures: the identity of every
// executable kelvara-simd was told to sign, keyed by the SHA-256 of its
// bytes, kept in a file only the daemon writes. A team's signature chains to
// Apple's anchor; without a team the signature is self-signed and anchored
// nowhere. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "platform/CodeSigning.h"

namespace kelvara::sim {

class CodeIdentityStore {
public:
    // Object identifiers of the certificate facts a signature carries.
    static constexpr const char* kDeveloperIDIntermediateField = "1.2.840.113635.100.6.2.6";
    static constexpr const char* kDeveloperIDApplicationField = "1.2.840.113635.100.6.1.13";
    static constexpr const char* kWWDRIntermediateField = "1.2.840.113635.100.6.2.1";
    static constexpr const char* kDevelopmentLeafField = "1.2.840.113635.100.6.1.2";

    explicit CodeIdentityStore(std::filesystem::path file) : file_(std::move(file)) {}

    static std::filesystem::path defaultFile(const std::filesystem::path& root) {
        return root / "var" / "db" / "codesign" / "identities.json";
    }

    // Reads the file; a missing file is an empty store, a corrupt one is
    // set aside and logged.
    void load();

    // Records the identity for the file's current content (an empty team
    // records a self-signed one); the hex SHA-256, or nullopt with the
    // reason. Only the administrator signs for a team, and only it replaces
    // a team's signature: the same bytes anywhere share one record.
    std::optional<std::string> sign(const std::filesystem::path& executable, const std::string& identifier,
                                    const std::string& team, bool developerID, bool byAdministrator,
                                    std::string* error);

    // Hashes the running executable of the process; nullopt when it is gone
    // or unsigned.
    std::optional<platform::CodeIdentity> identityOfProcess(std::int64_t pid);
    std::optional<platform::CodeIdentity> identityOfHash(const std::string& sha256) const;
    std::optional<platform::CodeIdentity> identityOfFile(const std::filesystem::path& file);
    // Of everything the descriptor holds, hashed from its start and never
    // from the cache: for bytes that cannot change (a sealed copy).
    std::optional<platform::CodeIdentity> identityOfContent(int fd);
    // The identity with the SHA-256 of the bytes it was found for.
    std::optional<platform::StaticCode> staticCodeOfFile(const std::filesystem::path& file);

    static platform::CodeIdentity makeIdentity(const std::string& identifier, const std::string& team,
                                               bool developerID);
    // Signed through a team, so the chain ends in Apple's anchor.
    static bool verifies(const platform::CodeIdentity& identity) { return identity.anchorAppleGeneric; }

private:
    using FileKey = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t>;

    std::optional<std::string> hashOf(int fd, std::string* error);
    bool saveLocked(std::string* error);

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, platform::CodeIdentity> identities_;
    // Hashing a large executable per connection would be slow; the same
    // inode, size and change time give the same bytes (the change time,
    // unlike the modification time, cannot be set back).
    std::map<FileKey, std::string> hashCache_;
};

}  // namespace kelvara::sim
