#pragma once
// Runs the system's power-management tool and hands back what it printed.
// A tool that does not end in time is killed (with anything it started) and
// counts as failed, so a hung tool never holds a caller for good.
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "shared/HelperCallDuration.h"

namespace kelvara::helper {

struct PmsetResult {
    // The tool started and exited with status 0.
    bool success = false;
    // Its standard output and standard error together; the system's error
    // text when it could not be started.
    std::string output;
};

class PmsetRunner {
public:
    static constexpr const char* kDefaultPath = "/usr/bin/pmset";

    virtual ~PmsetRunner() = default;
    virtual PmsetResult run(const std::vector<std::string>& arguments) = 0;
};

// The tool as a child process. Thread-safe: calls may overlap.
class ProcessPmsetRunner final : public PmsetRunner {
public:
    static constexpr Duration kDefaultTimeout = shared::kHelperLongestCall;

    explicit ProcessPmsetRunner(std::string path = kDefaultPath, Duration timeout = kDefaultTimeout)
        : path_(std::move(path)), timeout_(timeout) {}

    PmsetResult run(const std::vector<std::string>& arguments) override;

private:
    const std::string path_;
    const Duration timeout_;
};

}  // namespace kelvara::helper
