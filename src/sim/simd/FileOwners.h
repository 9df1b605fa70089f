#pragma once
// The simulated Mac's record of file owners. Every file under the root
// really belongs to the user running the simulation (a real chown needs
// root), so the simulated chown records the owner it was asked for, kept
// in a file only the daemon writes. A record holds for the file as it was
// chowned: a file replaced at the path, written or changed in any way since
// (its change time moved) is the user's again, since only root could have
// done that to a root-owned file on a Mac. So chmod comes before chown. The
// permission bits are the file's own. Thread-safe.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace kelvara::sim {

class FileOwners {
public:
    struct Owner {
        std::string user;
        std::string group;
    };

    explicit FileOwners(std::filesystem::path file) : file_(std::move(file)) {}

    static std::filesystem::path defaultFile(const std::filesystem::path& root) {
        return root / "var" / "db" / "fileowners" / "owners.json";
    }

    // Reads the file; a missing or unreadable one is an empty record.
    void load();

    // Records the owner (and the group, unless empty: then it stays) of an
    // existing file; false with the reason otherwise.
    bool change(const std::filesystem::path& file, const std::string& user, const std::string& group,
                std::string* error);

    // Advances at every recorded change, so a refusal can be reconsidered.
    std::uint64_t generation() const { return generation_.load(); }

    // The recorded owner, or nullopt when none holds for the file there now.
    std::optional<Owner> ownerOf(const std::filesystem::path& file);

    // "user:group mode" for a listing, e.g. "root:wheel 644"; the user's
    // own files read "user".
    std::string describe(const std::filesystem::path& file);

    // Why launchd may not trust the file as the administrator's, or nullopt
    // when it is root:wheel and writable by its owner only.
    std::optional<std::string> notAdministrators(const std::filesystem::path& file);
    // The same for the file as opened at that path, st its fstat: what the
    // descriptor reads is what was judged, whatever the path names later.
    std::optional<std::string> notAdministrators(const std::filesystem::path& file, const struct stat& st);

private:
    struct Record {
        Owner owner;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t changedNs = 0;
    };

    bool saveLocked(std::string* error);
    std::optional<Owner> ownerOf(const std::filesystem::path& file, const struct stat& st);

    const std::filesystem::path file_;
    std::mutex mutex_;
    std::map<std::string, Record> records_;  // by normalised host path
    std::atomic<std::uint64_t> generation_{0};
};

}  // namespace kelvara::sim
