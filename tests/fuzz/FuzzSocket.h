#pragma once
// The peer's side of one connection under fuzzing: the input goes out whole,
// then the peer stops writing and reads what comes back until the other side
// closes, so every request in the input has been read and answered.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace kelvara::fuzz {

// libFuzzer's timer interrupts blocking calls now and then.
inline bool receiveAll(int fd, void* out, std::size_t size) {
    auto* bytes = static_cast<char*>(out);
    while (size > 0) {
        ssize_t n = ::recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

inline void drainUntilClosed(int fd) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
    }
}

inline void sendThenDrain(int fd, const std::uint8_t* data, std::size_t size) {
    // Replies may fill the socket while the input still goes out.
    std::thread writer([fd, data, size] {
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
    });
    drainUntilClosed(fd);
    writer.join();
}

}  // namespace kelvara::fuzz
