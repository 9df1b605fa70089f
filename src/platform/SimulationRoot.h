#pragma once
// Where the simulated Mac keeps its files. The macOS paths the programs use
// ("/Library/...", "~/Library/...") map under this folder, so nothing needs
// root and every test can use a fresh temporary root.
#include <filesystem>
#include <string>

namespace kelvara::platform {

class SimulationRoot {
public:
    // From KELVARA_SIM_ROOT, else $XDG_DATA_HOME/kelvara/sim, else
    // ~/.local/share/kelvara/sim.
    static std::filesystem::path defaultRoot();
    static const std::filesystem::path& current();
    static void setCurrent(const std::filesystem::path& root);

    // "/Library/X" -> root/Library/X; "~/Library/X" -> root/Users/user/Library/X.
    // Any other absolute path also lands under the root; a path with ".."
    // components is refused (empty result) so nothing escapes the root.
    static std::filesystem::path map(const std::string& macPath);
    static std::filesystem::path homeFolder();
};

}  // namespace kelvara::platform
