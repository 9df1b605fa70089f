#pragma once
// Keeps SMCSavedValues across helper restarts (launchd starts the helper
// again on the next connection), so a restarted helper never takes its own
// earlier value for the machine's. One small file readable by root only,
// replaced whole on every change.
#include <filesystem>

#include "helper/SMCSavedValues.h"

namespace kelvara::helper {

class SMCSavedValuesFile {
public:
    // In the helper's support folder, next to its sleep configuration.
    static constexpr const char* kDefaultPath = "/Library/Application Support/Kelvara/smc-saved-values.json";

    explicit SMCSavedValuesFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_; }
    // Empty when there is no file; a damaged file is moved aside, logged,
    // and read as empty.
    SMCSavedValues load() const;
    // Written to a temporary file and moved into place; false (and logged)
    // when that fails, the previous file then stays as it was.
    bool save(const SMCSavedValues& values) const;
    bool remove() const;

private:
    std::filesystem::path file_;
};

}  // namespace kelvara::helper
