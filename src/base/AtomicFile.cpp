#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kelvara {

std::optional<std::string> AtomicFile::write(const std::filesystem::path& path, std::string_view bytes) {
    static std::atomic<unsigned> sequence{0};
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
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
