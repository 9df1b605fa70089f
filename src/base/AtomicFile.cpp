#include "base/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <set>

namespace kelvara {

namespace {

// The writer's pid when `entry` is exactly `<name>.tmp.<pid>.<sequence>`.
std::optional<pid_t> temporaryWriter(std::string_view entry, const std::string& name) {
    const std::string prefix = name + ".tmp.";
    if (!entry.starts_with(prefix)) return std::nullopt;
    entry.remove_prefix(prefix.size());
    const auto dot = entry.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view pid = entry.substr(0, dot);
    if (!digits(pid) || !digits(entry.substr(dot + 1))) return std::nullopt;
    pid_t writer = 0;
    const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), writer);
    // Pid 0 would ask kill() about our whole group.
    if (error != std::errc{} || writer <= 0) return std::nullopt;
    return writer;
}

// A writer killed between creating its temporary and renaming it leaves the
// temporary for good. The first write of a path in each process removes
// those of writers that are gone; later writes skip the scan, as the
// preferences are saved on every change.
void removeDeadWritersTemporaries(const std::filesystem::path& path) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(path.string()).second) return;
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string name = path.filename().string();
    while (const dirent* entry = ::readdir(dir)) {
        const auto writer = temporaryWriter(entry->d_name, name);
        // Only ESRCH proves the writer gone (EPERM is a live process of
        // another user), so our own threads' temporaries are always kept.
        if (!writer || ::kill(*writer, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

std::optional<std::string> AtomicFile::write(const std::filesystem::path& path, std::string_view bytes) {
    static std::atomic<unsigned> sequence{0};
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    removeDeadWritersTemporaries(path);
    // Unique per process and call, so two writers never share a temporary.
    const std::string temp =
        path.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(sequence.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) written += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    int error = errno;
    if (fd >= 0) ::close(fd);
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) return std::nullopt;
    if (fd >= 0) ::unlink(temp.c_str());
    return std::string(std::strerror(error));
}

std::optional<std::filesystem::path> AtomicFile::moveAside(const std::filesystem::path& path,
                                                           const std::string& suffix, std::error_code& ec) {
    std::filesystem::path aside = path;
    aside += suffix;
    for (int n = 1; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n) {
        if (ec && ec != std::errc::no_such_file_or_directory) return std::nullopt;
        aside = path;
        aside += suffix + "." + std::to_string(n);
    }
    ec.clear();
    std::filesystem::rename(path, aside, ec);
    if (ec) return std::nullopt;
    return aside;
}

}  // namespace kelvara
