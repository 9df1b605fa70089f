/*
 * Records a simulated user and group for files, keyed by their normalised absolute path. A record
 * counts only while the file's device, inode and change time still match the values stored with
 * it, so changing or replacing the file makes its owner unknown. Every successful change writes
 * the whole map to a JSON file through AtomicFile, and load restores it. A mutex guards the map
 * and the generation counter. notAdministrators accepts a file only when it is recorded as
 * root:wheel and is not writable by group or others.
 */
#include "sim/simd/FileOwners.h"

#include <fstream>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "base/AtomicFile.h"
#include "base/Format.h"
#include "base/Log.h"

namespace kelvara::sim {

using nlohmann::json;

namespace {

// The change time in nanoseconds; for example 5 s and 7 ns give 5000000007.
std::int64_t changedNs(const struct stat& st) { return st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec; }

std::string keyOf(const std::filesystem::path& file) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(file, ec);
    // If the absolute path cannot be formed, the path as given is normalised and used instead.
    return (ec ? file : absolute).lexically_normal().string();
}

}  // namespace

void FileOwners::load() {
    std::lock_guard lock(mutex_);
    records_.clear();
    std::ifstream in(file_);
    // A missing or unopenable record file leaves the store empty.
    if (!in) return;
    try {
        json j = json::parse(in);
        for (const auto& [path, r] : j.at("files").items()) {
            records_[path] = Record{{r.at("user").get<std::string>(), r.at("group").get<std::string>()},
                                    r.at("device").get<std::uint64_t>(), r.at("inode").get<std::uint64_t>(),
                                    r.at("changed").get<std::int64_t>()};
        }
    } catch (const json::exception& e) {
        // Records already read before the error are discarded, so a corrupt file never yields a
        // partial map.
        records_.clear();
        Log::writef("kelvara-simd", "file owner record %s unreadable (%s); starting empty", file_.c_str(), e.what());
    }
}

bool FileOwners::saveLocked(std::string* error) {
    json files = json::object();
    for (const auto& [path, r] : records_) {
        files[path] = {{"user", r.owner.user}, {"group", r.owner.group}, {"device", r.device}, {"inode", r.inode},
                       {"changed", r.changedNs}};
    }
    if (auto reason = AtomicFile::write(file_, json{{"files", files}}.dump(2) + "\n")) {
        if (error) *error = "cannot write " + file_.string() + ": " + *reason;
        return false;
    }
    return true;
}

bool FileOwners::change(const std::filesystem::path& file, const std::string& user, const std::string& group,
                        std::string* error) {
    struct stat st{};
    // The stat is done before taking the lock.
    if (::stat(file.c_str(), &st) != 0) {
        if (error) *error = "No such file or directory";
        return false;
    }
    const std::string key = keyOf(file);
    std::lock_guard lock(mutex_);
    auto previous = records_.find(key);
    Owner owner{user, group};
    // With no group given, the recorded group is kept if the record still matches this file;
    // otherwise the group is "staff". For example, a file unchanged since it was recorded as
    // root:wheel stays root:wheel.
    if (group.empty()) {
        bool same = previous != records_.end() && previous->second.device == static_cast<std::uint64_t>(st.st_dev) &&
                    previous->second.inode == static_cast<std::uint64_t>(st.st_ino) &&
                    previous->second.changedNs == changedNs(st);
        owner.group = same ? previous->second.owner.group : "staff";
    }
    // The previous record is copied so that a failed save can restore it, or drop the new key if
    // there was none.
    auto kept = previous != records_.end() ? std::optional<Record>(previous->second) : std::nullopt;
    records_[key] = Record{owner, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                           changedNs(st)};
    if (!saveLocked(error)) {
        if (kept) {
            records_[key] = *kept;
        } else {
            records_.erase(key);
        }
        return false;
    }
    // generation_ advances only when the change reached the file.
    generation_++;
    return true;
}

std::optional<FileOwners::Owner> FileOwners::ownerOf(const std::filesystem::path& file) {
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return ownerOf(file, st);
}

std::optional<FileOwners::Owner> FileOwners::ownerOf(const std::filesystem::path& file, const struct stat& st) {
    std::lock_guard lock(mutex_);
    auto it = records_.find(keyOf(file));
    // Any mismatch is treated as if no owner had been recorded.
    if (it == records_.end() || it->second.device != static_cast<std::uint64_t>(st.st_dev) ||
        it->second.inode != static_cast<std::uint64_t>(st.st_ino) || it->second.changedNs != changedNs(st)) {
        return std::nullopt;
    }
    return it->second.owner;
}

std::string FileOwners::describe(const std::filesystem::path& file) {
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) return "missing";
    auto owner = ownerOf(file);
    // Prints, for example, "root:wheel 644", or "user 644" when there is no valid record.
    return format("%s %03o", owner ? (owner->user + ":" + owner->group).c_str() : "user",
                  static_cast<unsigned>(st.st_mode & 0777));
}

std::optional<std::string> FileOwners::notAdministrators(const std::filesystem::path& file) {
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) return file.string() + " is missing";
    return notAdministrators(file, st);
}

std::optional<std::string> FileOwners::notAdministrators(const std::filesystem::path& file, const struct stat& st) {
    auto owner = ownerOf(file, st);
    if (!owner || owner->user != "root" || owner->group != "wheel") {
        return file.string() + " is not owned by root:wheel";
    }
    // Even a root:wheel file is refused when its mode grants write to group or others, for example
    // 0775.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return file.string() + " is writable by group or others";
    return std::nullopt;
}

}  // namespace kelvara::sim
