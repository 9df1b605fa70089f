#pragma once
// The file that keeps the battery histories between runs: read once at
// start, replaced whole (new file, then rename) on each save. A file that
// cannot be read is the user's history all the same: it is logged once and
// kept aside under a new name, never overwritten.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/model/BatteryHistory.h"

namespace kelvara::app {

class BatteryHistoryFile {
public:
    // Where the application keeps it, as a path of the Mac.
    static constexpr const char* kDefaultPath = "~/Library/Application Support/Kelvara/level-history.json";
    // The program never writes more than 5 × 1800 samples (under half a
    // megabyte); anything larger is not its file and would only hold up
    // start-up.
    static constexpr std::uintmax_t kMaxReadSize = 4 * 1024 * 1024;

    explicit BatteryHistoryFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_; }

    // Once, before any save; creates the folder. A missing file gives
    // nothing; an unreadable, malformed or oversized one is moved aside
    // and gives nothing.
    std::optional<BatteryHistories> load();
    // Replaces the file with these histories; false on any failure. Saves
    // run one at a time, on any thread.
    bool save(const BatteryHistories& histories) const;

private:
    std::filesystem::path file_;
    // Set by load() only, when a damaged file could not be moved aside.
    bool mustNotOverwrite_ = false;
};

}  // namespace kelvara::app
