#pragma once
// A command-line tool started with its output and errors on one pipe and its
// input from /dev/null, for callers that read what it says and wait for it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace kelvara {

struct SpawnedTool {
    int error = 0;    // the start's errno; 0 once the tool runs
    pid_t pid = -1;
    int output = -1;  // the pipe's read end (close-on-exec), the caller's to close
};

// argv[0] is the tool's path. ownGroup: the tool leads a process group of its
// own, with no signal blocked, so the caller can end it and what it started.
SpawnedTool spawnWithOutput(const std::vector<std::string>& argv, bool ownGroup);

}  // namespace kelvara
