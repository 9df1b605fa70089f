/*
 * Derives and checks service socket paths under the simulation root, opens client stream sockets
 * to them, and reads which executable file a process runs through /proc. It also writes whole
 * buffers to a socket, retrying until every byte is out.
 */
#include "platform/xpc/XPCSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/SimulationRoot.h"

namespace kelvara::platform::xpcsocket {

std::filesystem::path servicePath(const std::string& serviceName) {
    // Rejecting a leading dot rules out "." and "..". The character set below has no '/', so an
    // accepted name always stays a single file inside run/xpc.
    if (serviceName.empty() || serviceName.size() > 200 || serviceName.front() == '.') return {};
    for (char c : serviceName) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_';
        if (!ok) return {};
    }
    auto path = SimulationRoot::current() / "run" / "xpc" / (serviceName + ".sock");
    // The check uses >=, so after connectTo copies the path into the zeroed address, at least one
    // terminating NUL remains.
    if (path.native().size() >= sizeof(sockaddr_un{}.sun_path)) return {};
    return path;
}

int connectTo(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.native().size() >= sizeof(addr.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.native().size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    // errno is saved around close so that the caller sees the setsockopt or connect error, not one
    // from close.
    if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

std::optional<XPCExecutable> executableOf(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    struct stat st{};
    auto link = "/proc/" + std::to_string(pid) + "/exe";
    // stat follows the exe link, so the device and inode belong to the running program's file, not
    // to the link itself.
    if (::stat(link.c_str(), &st) != 0) return std::nullopt;
    return XPCExecutable{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer surface as an EPIPE failure here instead of raising
        // SIGPIPE in this process.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A return of zero counts as failure, so the loop can never spin without making progress.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace kelvara::platform::xpcsocket
