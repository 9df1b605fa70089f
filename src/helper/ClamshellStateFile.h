#pragma once
// clamshell-state.plist: whether the helper itself switched clamshell sleep
// off, and in which boot. A helper started again (launchd starts it on
// demand) must still know it has a setting to give back.
#include <filesystem>
#include <optional>
#include <string>

namespace kelvara::helper {

struct ClamshellState {
    bool disabledByUs = false;
    std::string bootSession;
    bool operator==(const ClamshellState&) const = default;
};

struct ClamshellStateFile {
    static constexpr const char* kFileName = "clamshell-state.plist";

    struct Loaded {
        std::optional<ClamshellState> state;  // what a whole file says
        bool damaged = false;                 // there was a file and it did not read
    };

    // A damaged file is moved aside (".damaged") and logged, so that the
    // next save does not write over it.
    static Loaded load(const std::filesystem::path& path);
    // Nullopt on success, else the reason; a boot session that is not plist
    // text is refused, as a load would refuse the file.
    static std::optional<std::string> save(const std::filesystem::path& path, const ClamshellState& state);
};

}  // namespace kelvara::helper
