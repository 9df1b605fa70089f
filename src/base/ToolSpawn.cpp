/*
 * Starts a tool with posix_spawn, sending stdout and stderr to the write end of one close-on-exec
 * pipe and reading stdin from /dev/null. The parent closes its write end right after the spawn.
 * The read end therefore reaches end of file once the tool, and whatever inherited the pipe from
 * it, have closed their copies.
 */
#include "base/ToolSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kelvara {

SpawnedTool spawnWithOutput(const std::vector<std::string>& arguments, bool ownGroup) {
    SpawnedTool tool;
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other processes; dup2 in the child gives stdout and
    // stderr copies that lack the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        tool.error = errno;
        return tool;
    }
    // A copy, because argv needs writable char pointers; store must live until posix_spawn
    // returns.
    std::vector<std::string> store = arguments;
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
        // A process group of 0 makes the tool's own pid its group id.
        posix_spawnattr_setpgroup(&attributes, 0);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
    }
    // posix_spawn returns an error number instead of setting errno. store.front() is the path, so
    // arguments must not be empty.
    tool.error = ::posix_spawn(&tool.pid, store.front().c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (tool.error != 0) {
        ::close(pipeFds[0]);
        tool.pid = -1;
        return tool;
    }
    tool.output = pipeFds[0];
    return tool;
}

}  // namespace kelvara
