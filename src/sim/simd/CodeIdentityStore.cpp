/*
 * Keeps a persistent map from a file's SHA-256 to the code identity it was signed with, stored as
 * JSON in file_, plus an in-memory cache from file metadata to hash so unchanged files are not
 * reread. sign checks its arguments, hashes the executable, refuses to replace an identity that
 * verifies unless byAdministrator is set, stores the identity makeIdentity builds and writes the
 * file, undoing the map change if the write fails. The identityOf and staticCodeOfFile lookups
 * hash a process image, a path or an open descriptor and look that hash up. mutex_ guards both
 * maps; hashing itself runs outside the lock.
 */
#include "sim/simd/CodeIdentityStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "platform/sim/SimCodeSigning.h"
#include "sim/simd/Sha256.h"

namespace kelvara::sim {

using nlohmann::json;
using platform::sim::SimCodeSigning;

namespace {

constexpr const char* kIdentityStoreLog = "kelvara-simd";
// Cap on hashCache_; on reaching it the whole cache is cleared rather than single entries evicted.
constexpr std::size_t kMaxCacheEntries = 256;

}  // namespace

platform::CodeIdentity CodeIdentityStore::makeIdentity(const std::string& identifier, const std::string& team,
                                                       bool developerID) {
    platform::CodeIdentity identity;
    identity.identifier = identifier;
    if (team.empty()) {
        // One certificate the signer made itself: no team, no Apple anchor.
        identity.certificates = {platform::CertificateFacts{}};
        return identity;
    }
    identity.teamIdentifier = team;
    identity.anchorAppleGeneric = true;
    // A team gets a three-certificate chain: a leaf with the team as subject OU and a Developer ID
    // or development field, an intermediate with the matching field, and an empty root.
    platform::CertificateFacts leaf;
    leaf.subjectOU = team;
    leaf.fields = {developerID ? kDeveloperIDApplicationField : kDevelopmentLeafField};
    platform::CertificateFacts intermediate;
    intermediate.fields = {developerID ? kDeveloperIDIntermediateField : kWWDRIntermediateField};
    identity.certificates = {leaf, intermediate, platform::CertificateFacts{}};
    return identity;
}

void CodeIdentityStore::load() {
    std::lock_guard lock(mutex_);
    // Clearing first makes a missing file load as an empty store instead of keeping old entries.
    identities_.clear();
    std::ifstream in(file_);
    if (!in) return;
    try {
        json j = json::parse(in);
        // at throws when the identities key is missing, so such a file is treated as corrupt too.
        for (const auto& [hash, identity] : j.at("identities").items()) {
            identities_[hash] = SimCodeSigning::identityFromJson(identity);
        }
    } catch (const json::exception& e) {
        identities_.clear();
        std::error_code ec;
        // The unreadable file is moved to the same name plus ".corrupt" and the store continues
        // empty; a failed rename is ignored through ec.
        std::filesystem::rename(file_, file_.string() + ".corrupt", ec);
        Log::writef(kIdentityStoreLog, "code identity store %s unreadable (%s); set aside", file_.c_str(), e.what());
    }
}

bool CodeIdentityStore::saveLocked(std::string* error) {
    json all = json::object();
    for (const auto& [hash, identity] : identities_) all[hash] = SimCodeSigning::identityToJson(identity);
    // The whole map is rewritten each time inside a version 1 wrapper; AtomicFile::write returns a
    // reason on failure and nothing on success.
    const std::string text = json{{"version", 1}, {"identities", all}}.dump(2) + "\n";
    if (auto reason = AtomicFile::write(file_, text)) {
        if (error) *error = "cannot write " + file_.string() + ": " + *reason;
        return false;
    }
    return true;
}

std::optional<std::string> CodeIdentityStore::hashOf(int fd, std::string* error) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = "not a regular file";
        return std::nullopt;
    }
    // The cache key is device, inode, change time in nanoseconds and size, so rewriting a file in
    // place changes ctime and misses the cache; e.g. ctime 10 s and 5 ns gives 10000000005.
    FileKey key{st.st_dev, st.st_ino, st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec, st.st_size};
    {
        std::lock_guard lock(mutex_);
        if (auto it = hashCache_.find(key); it != hashCache_.end()) return it->second;
    }
    // The lock is released while hashing so a long read does not block other lookups; two threads
    // may hash the same file and store the same value.
    auto hash = Sha256::ofDescriptor(fd);
    if (!hash) {
        if (error) *error = std::string("read failed: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    if (hashCache_.size() >= kMaxCacheEntries) hashCache_.clear();
    hashCache_[key] = *hash;
    return hash;
}

std::optional<std::string> CodeIdentityStore::sign(const std::filesystem::path& executable,
                                                   const std::string& identifier, const std::string& team,
                                                   bool developerID, bool byAdministrator, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Rules are checked in this order and the first one broken names the error; a team signature
    // also needs byAdministrator, a self-signed one does not.
    if (identifier.empty() || identifier.size() > 255) return fail("sign: the identifier must be 1 to 255 bytes");
    if (team.size() > 64) return fail("sign: the team must be at most 64 bytes");
    if (team.empty() && developerID) return fail("sign: a Developer ID signature needs a team");
    if (!team.empty() && !byAdministrator) {
        return fail("signing for team " + team + " needs the administrator (kelvara-sim sudo sign ...)");
    }
    int fd = ::open(executable.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("sign: cannot open " + executable.string() + ": " + std::strerror(errno));
    std::string why;
    auto hash = hashOf(fd, &why);
    ::close(fd);
    if (!hash) return fail("sign: " + executable.string() + ": " + why);
    std::lock_guard lock(mutex_);
    auto previous = identities_.find(*hash);
    std::optional<platform::CodeIdentity> kept;
    if (previous != identities_.end()) kept = previous->second;
    // A verifying identity already stored under this hash is replaced only by the administrator;
    // one that does not verify may be re-signed by anyone.
    if (kept && verifies(*kept) && !byAdministrator) {
        return fail("sign: " + executable.string() + " carries team " + kept->teamIdentifier +
                    "'s signature, which only the administrator can replace");
    }
    identities_[*hash] = makeIdentity(identifier, team, developerID);
    // On a failed write the previous entry, or its absence, is restored so the map keeps matching
    // the file; error carries saveLocked's reason.
    if (!saveLocked(error)) {
        if (kept) {
            identities_[*hash] = *kept;
        } else {
            identities_.erase(*hash);
        }
        return std::nullopt;
    }
    const std::string signer = team.empty() ? "self-signed" : "team " + team;
    Log::writef(kIdentityStoreLog, "signed %s as %s (%s%s), sha256 %s", executable.c_str(), identifier.c_str(), signer.c_str(),
                developerID ? ", Developer ID" : "", hash->c_str());
    return hash;
}

std::optional<platform::CodeIdentity> CodeIdentityStore::identityOfProcess(std::int64_t pid) {
    if (pid <= 0) return std::nullopt;
    // The /proc exe link opens the running process's executable image, so the hash is of what
    // runs, not of whatever now sits at its path.
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    int fd = ::open(exe.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto hash = hashOf(fd, nullptr);
    ::close(fd);
    if (!hash) return std::nullopt;
    return identityOfHash(*hash);
}

std::optional<platform::CodeIdentity> CodeIdentityStore::identityOfFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto hash = hashOf(fd, nullptr);
    ::close(fd);
    if (!hash) return std::nullopt;
    return identityOfHash(*hash);
}

std::optional<platform::CodeIdentity> CodeIdentityStore::identityOfContent(int fd) {
    // Rewinds the caller's descriptor to offset 0 and hashes without the metadata cache; a failed
    // seek gives nullopt.
    if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
    auto hash = Sha256::ofDescriptor(fd);
    if (!hash) return std::nullopt;
    return identityOfHash(*hash);
}

std::optional<platform::StaticCode> CodeIdentityStore::staticCodeOfFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto hash = hashOf(fd, nullptr);
    ::close(fd);
    if (!hash) return std::nullopt;
    auto identity = identityOfHash(*hash);
    // A static code is returned only for an identity that verifies, paired with its hash.
    if (!identity || !verifies(*identity)) return std::nullopt;
    return platform::StaticCode{*identity, *hash};
}

// Returns a copy taken under the lock, so the caller's value does not change when a later sign
// updates the map.
std::optional<platform::CodeIdentity> CodeIdentityStore::identityOfHash(const std::string& sha256) const {
    std::lock_guard lock(mutex_);
    auto it = identities_.find(sha256);
    if (it == identities_.end()) return std::nullopt;
    return it->second;
}

}  // namespace kelvara::sim
