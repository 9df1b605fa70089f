/*
 * Runs osascript with the script as its -e argument, collects the output and exit status, and
 * hands them to the completion from a detached thread. A run that blocks therefore never ties up
 * the caller.
 */
#include "app/charge/OsascriptRunner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/ToolSpawn.h"
#include "base/Utf8.h"

namespace kelvara::app {

namespace {

constexpr std::size_t kMaxOutputBytes = 64 * 1024;

AdminCommandResult runOsascript(const std::string& path, const std::string& script) {
    AdminCommandResult result;
    const SpawnedTool tool = spawnWithOutput({path, "-e", script}, false);
    if (tool.error != 0) {
        result.startError = std::strerror(tool.error);
        return result;
    }
    result.started = true;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(tool.output, buffer, sizeof buffer);
        if (got > 0) {
            // Once 64 KiB is reached, later chunks are still read, so the child never stalls on a
            // full pipe, but they are dropped.
            if (result.output.size() < kMaxOutputBytes) result.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(tool.output);
    int status = 0;
    while (::waitpid(tool.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal maps to 128 plus the signal number, as shells report it; SIGKILL
    // gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (!isValidUtf8(result.output)) result.output.clear();
    return result;
}

}  // namespace

void OsascriptRunner::run(const std::string& script, Completion done) {
    std::thread([path = path_, script, done = std::move(done)] { done(runOsascript(path, script)); }).detach();
}

}  // namespace kelvara::app
