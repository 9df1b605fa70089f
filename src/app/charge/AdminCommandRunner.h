#pragma once
// Runs an AppleScript through osascript, where the system asks the user for
// an administrator password. The answer comes on a thread of its own.
#include <functional>
#include <string>

namespace kelvara::app {

struct AdminCommandResult {
    bool started = false;
    int exitStatus = 0;        // when started
    std::string output;        // standard output and error together, UTF-8 or empty
    std::string startError;    // when not started
};

class AdminCommandRunner {
public:
    using Completion = std::function<void(AdminCommandResult)>;

    virtual ~AdminCommandRunner() = default;
    // `osascript -e script`; done runs once, on any thread, when it ends.
    virtual void run(const std::string& script, Completion done) = 0;
};

}  // namespace kelvara::app
