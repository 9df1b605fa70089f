#pragma once
// `kelvara-sim sudo ...` and the administrator prompt of osascript: the
// daemon starts its sibling kelvara-sim (or a shell) with the
// privileged channel (one end of a socket pair, its number in
// KELVARA_PRIVILEGED_FD), captures what it prints and how it ends, and hands
// that back to the requester. For sudo no shell is involved: argv goes as a
// list.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"

namespace kelvara::sim {

class SudoRunner {
public:
    struct Result {
        int exitCode = 0;  // 128 + signal when the tool was killed
        std::string out;
        std::string err;
        bool timedOut = false;
    };

    // Each stream is cut at this length so that the reply fits the wire.
    static constexpr std::size_t kMaxOutputBytes = 64 * 1024;

    // Why these arguments may not run privileged, or nullopt when they may.
    static std::optional<std::string> refusal(const std::vector<std::string>& args);

    // Runs `kelvara-sim --root ROOT args...`; servePrivileged receives the
    // daemon's end of the channel before the tool starts.
    static std::optional<Result> run(const std::vector<std::string>& args, const std::filesystem::path& root,
                                     const std::function<void(int fd, int pid)>& servePrivileged, Duration timeout,
                                     std::string* error);

    // Runs `/bin/sh -c command` as root on the simulated Mac, with a PATH
    // whose launchctl, chown and the like are the simulation's. The shell
    // holds no channel of its own (its programs come and go, one shared
    // socket would not survive them): it is root by descent, from started
    // (before it runs anything) to ended.
    static std::optional<Result> runShell(const std::string& command, const std::filesystem::path& root,
                                          const std::function<void(int pid)>& started,
                                          const std::function<void(int pid)>& ended, Duration timeout,
                                          std::string* error);

    // kelvara-sim beside this executable.
    static std::filesystem::path siblingTool();

private:
    struct Privilege {
        std::function<void(int fd, int pid)> serveChannel;  // null: no channel
        std::function<void(int pid)> started;
        std::function<void(int pid)> ended;
    };
    static std::optional<Result> runPrivileged(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
                                               const std::filesystem::path& root, const Privilege& privilege,
                                               Duration timeout, std::string* error);
};

}  // namespace kelvara::sim
