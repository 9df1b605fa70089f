#pragma once
// osascript as a child process, waited for on a thread of its own: a
// prompt the user never answers holds that thread, never the caller's.
#include <string>

#include "app/charge/AdminCommandRunner.h"

namespace kelvara::app {

class OsascriptRunner final : public AdminCommandRunner {
public:
    // The host path of the system's osascript.
    explicit OsascriptRunner(std::string path) : path_(std::move(path)) {}

    void run(const std::string& script, Completion done) override;

private:
    const std::string path_;
};

}  // namespace kelvara::app
